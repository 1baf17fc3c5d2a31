// What the rooms above the HUD know and the HUD shows: the flying frame
// fills this record just before HudFrameTick, and the elements read it
// there. The HUD calls nothing above it for these.
#pragma once
#include <cstdint>

#include "qMath/qMath.h"

// Four times the scope's missile symbols (HUD_RADAR_MISSILES): the missiles
// it skips are told too.
enum { HUD_FACT_MISSILES = 400 };

// A missile in flight as the scope draws it.
struct HudRadarMissile {
  Vec3 position;
  Vec3 direction;
  int32_t launcher_kind = 0;  // 0 others, 1 skipped, others the player's side
  int32_t heat_seeking = 0;
};

struct HudFrameFacts {
  // The radar: the missiles in flight (more than the scope shows, some of
  // them skipped), and the lock-on range of its vehicle's selected station
  // while the weapon exists and its pylons hold rounds; 0 or below: none.
  int32_t missile_count = 0;
  HudRadarMissile missiles[HUD_FACT_MISSILES];
  float lock_on_range = 0;
  // The padlock: the cockpit camera follows the tracked target.
  bool camera_follows_tracked = false;
  // The driver's vehicles of the last world step: taking part, and visited.
  int32_t ai_active = 0, ai_visited = 0;
  // The mission's countdown.
  int32_t countdown_running = 0;
  float countdown_remaining = 0;
};

// The program's record; a new one reads as nothing known.
HudFrameFacts& HudFacts();
