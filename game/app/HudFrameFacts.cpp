// The HUD's facts gathered from their owners: the weapon layer's missiles
// and lock range, the camera's padlock, the driver's counts, the mission's
// countdown and marker health, the landing lamp's approach; and after the
// tick what the HUD left to them.
#include "game/app/HudFrameFacts.h"

#include "game/hud/CHudMarkers.h"
#include "game/hud/Hud.h"
#include "game/hud/HudFacts.h"
#include "game/mission/MissionTimer.h"
#include "game/mission/Objectives.h"
#include "game/mission/VehicleDriver.h"
#include "game/vehicles/CameraViews.h"
#include "game/vehicles/LandingSites.h"
#include "game/weapons/Weapons.h"

void TellHudFrameFacts() {
  HudFrameFacts& f = HudFacts();
  f.missile_count = RadarMissiles(f.missiles, HUD_FACT_MISSILES);
  const CVehicle* own = HudOwnVehicle();
  f.lock_on_range = own ? SelectedStationLockRange(own) : 0;
  f.camera_follows_tracked = g_view.padlock;
  f.ai_active = g_active_vehicle_count;
  f.ai_visited = g_visited_vehicle_count;
  f.countdown_running = g_mission_timer.IsRunning();
  f.countdown_remaining = g_mission_timer.GetRemaining();
  for (int i = 0; i < HudMarkerCount(); ++i) {
    CHudMarker* m = HudGetMarker(i);
    m->health_known = GetNodeHealth(m->HealthNode(), &m->health, &m->health_maximum);
  }
  TellIlsLamp();
}

void SettleHudFrame() { SettleIlsApproach(); }
