// A warning lamp: a bitmap that is off, flashing between its two images, or
// steadily on.
#pragma once
#include <cstdint>

#include "qTwoD/CTwoDFlashImage.h"

struct QRdrNode;

enum { HUD_LAMP_OFF = 0, HUD_LAMP_FLASHING = 1, HUD_LAMP_ON = 2 };

class CHudLamp : public CTwoDFlashImage {
 public:
  CHudLamp() = default;
  ~CHudLamp() override;

  // POSITION, BITMAP_OFF, BITMAP_ON, FLASHRATE (each only when present); the
  // lamp is off after.
  void Read(QRdrNode* block);
  // 0 off, 2 on, anything else flashing.
  void SetState(int new_state);

  // The image not shown at the moment (BITMAP_ON while off).
  QImgImage* other_image = nullptr;
  float flash_period = 0;
  int32_t state = HUD_LAMP_OFF;

 private:
  void Exchange();
  // The lamp owns both bitmaps; the control only shows one of them.
  QImgImage* off_bitmap = nullptr;
  QImgImage* on_bitmap = nullptr;
};
