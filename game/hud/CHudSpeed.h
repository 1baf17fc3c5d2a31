// The SPEED box: the speed in knots in a framed box, the throttle setting
// (flashing "THR: AB" in afterburner) and the G load.
#pragma once
#include <cstdint>
#include <string>

#include "game/hud/CHudElement.h"
#include "game/hud/HudLayout.h"
#include "qTwoD/CTwoDPrimitives.h"
#include "qTwoD/CTwoDText.h"

class CHudSpeed : public CHudElement {
 public:
  void Read(QRdrNode* block) override;
  void Attach() override;
  void RefreshColors(const HudColors& colors) override;

  // km/h and throttle percent; only while the box is shown.
  void SetSpeed(int speed_kmh, int throttle_percent);
  void SetG(float g);

  CTwoDText speed_text;
  CTwoDFlashText throttle_text;
  CTwoDText g_text;
  int32_t position[2] = {};
  int32_t speed_offset[2] = {};
  int32_t throttle_offset[2] = {};
  int32_t g_offset[2] = {};
  HudFont speed_font;
  HudFont throttle_font;
  CTwoDPolyline frame;
  float g_force = 0;
  int32_t laid_out = 0;  // a SPEED block was read
};
