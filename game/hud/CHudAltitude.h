// The altitude readout: feet over the ground below 5000 (radar, with its
// "R"), feet over the world's zero level above; and once a second a
// descent test that warns with a sound and the ALTITUDE lamp when the
// ground is less than five seconds away.
#pragma once
#include <cstdint>

#include "game/hud/CHudElement.h"
#include "game/hud/HudLayout.h"
#include "qTwoD/CTwoDControl.h"
#include "qTwoD/CTwoDPrimitives.h"
#include "qTwoD/CTwoDText.h"

class CHud;
struct CVehicle;
struct Node;
struct QSndSound;
struct QSndVoice;

// Shared by the three views, so that a view switch keeps the rhythm.
struct HudAltitudeState {
  float rate_timer = 0;      // seconds since the last descent test
  float prev_radar_alt = 0;  // feet at the last test
  float last_radar_alt = 0;  // feet; 6000 when the last probe found nothing
};
extern HudAltitudeState g_hud_altitude;

inline constexpr float kHudFeetPerUnit = 32.8084f;
inline constexpr float kHudNoGroundFeet = 6000.0f;

// The feet over the highest altitude surface below the vehicle, or 6000
// when there is none; the vehicle's own surface is left out of the probe.
float HudProbeRadarAltitude(Node* world, const CVehicle* vehicle);

class CHudAltitude : public CHudElement {
 public:
  ~CHudAltitude() override { group.Clear(); }
  void Read(QRdrNode* block) override;
  void Attach() override;
  void Hide() override;
  void Update(float dt) override;
  void RefreshColors(const HudColors& colors) override;

  // The texts for radar feet at height y (world units).
  void ShowAltitude(float radar, float y);
  // The descent test's clock and, once a second has passed, the test.
  void DescentTest(float radar, float dt, bool gear_down);

  CHud* hud = nullptr;  // null: the program's HUD
  int32_t laid_out = 0;  // a block was read: without one the view has no widgets
  CTwoDText thousands_text, units_text, r_text;
  CTwoDPolyline frame;
  CTwoDControl picture;  // the 2D cockpit's
  int32_t alt1[2] = {}, alt2[2] = {}, rpos[2] = {};
  int32_t border[4] = {};
  HudFont font_large, font_small;
  float low_warn[3] = {};
  int32_t descending = 0;
  int32_t warning = 0;
  QSndSound* low_alt_sound = nullptr;
  QSndVoice* low_alt_voice = nullptr;
};
