// The countdown's readout: the time left as hours, minutes and seconds, a
// flashing warning colour in the last two minutes and the last minutes and
// seconds spoken as message lines.
#pragma once
#include <cstdint>

#include "game/hud/CHudElement.h"
#include "game/hud/HudLayout.h"
#include "qTwoD/CTwoDText.h"

// Whether the current view's timer is updated: its last Show or Hide.
extern int32_t g_hud_timer_shown;

// What the readout shows for a time left: the text, whether it is in the
// warning flash, and the message line it adds (0 none) for how long.
struct HudTimerReading {
  char text[32] = {};
  bool warning = false;
  int32_t message = 0;
  float message_seconds = 0;
};
HudTimerReading HudReadTimer(float remaining);

class CHudTimer : public CHudElement {
 public:
  ~CHudTimer() override { group.Clear(); }
  void Read(QRdrNode* block) override;
  void Attach() override;
  void Show() override;
  void Hide() override;
  void Update(float dt) override;
  // The text, colour and message of the countdown's time left; hides the
  // timer when the countdown is not running.
  void Render() override;

  CTwoDFlashText text;
  int32_t x = 0, y = 0;
  uint32_t text_color = 0;  // red in the low byte
  HudFont font;
};
