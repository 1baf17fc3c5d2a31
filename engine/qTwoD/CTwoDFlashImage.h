// An image control that blinks, or alternates between two images, every
// half period.
#pragma once
#include <cstdint>

#include "qTwoD/CTwoDControl.h"

class CTwoDFlashImage : public CTwoDControl {
 public:
  enum { kModeNone = 0, kModeBlink = 1, kModeSwap = 2 };

  using CTwoDControl::CTwoDControl;
  ~CTwoDFlashImage() override;

  // Flashing on, phase +1, the timer at half the period (a period of 0 or
  // less keeps the half period as it was).
  void SetFlashPeriod(float period);
  // Nothing while blinking; a swap in progress shows its first image again.
  void StartBlink(float period);
  // Nothing while swapping: alternates between the current image and this one.
  void StartImageSwap(QImgImage* other, float period);
  // A swap shows its first image again.
  void StopFlash();
  void Update(float dt) override;

  float half_period = 0.0f;
  float flash_timer = 0.0f;
  int32_t flashing = 0;
  int32_t mode = kModeNone;
  int32_t phase = 1;
  QImgImage* first_image = nullptr;
  // The control's own image while a swap shares it between the two; given
  // back when the swap ends.
  int32_t first_owned = 0;
  QImgImage* second_image = nullptr;  // the one shown at the next swap

 private:
  void EndSwap();
};
