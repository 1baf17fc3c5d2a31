// The lamp's three states over its two bitmaps.
#include "game/hud/CHudLamp.h"

#include "game/hud/HudLayout.h"
#include "qImage/qImage.h"
#include "qReader/qRdr.h"

CHudLamp::~CHudLamp() {
  StopFlash();
  SetImage(nullptr);
  qImgRelease(off_bitmap);
  qImgRelease(on_bitmap);
}

void CHudLamp::Read(QRdrNode* block) {
  // A lamp read again (the next mission, a mode block) starts from off, so
  // the exchange below never hands out a bitmap about to be released.
  SetState(HUD_LAMP_OFF);
  int px = 0, py = 0;
  if (HudReadPair(block, "POSITION", &px, &py)) SetPosition(px, py);
  // The control must not show a bitmap while it is released.
  SetImage(nullptr);
  HudReadImage(block, "BITMAP_OFF", &off_bitmap);
  HudReadImage(block, "BITMAP_ON", &on_bitmap);
  SetImage(off_bitmap);
  other_image = on_bitmap;
  float rate = 0;
  if (qRdrGetFloat(block, "FLASHRATE", &rate)) flash_period = rate;
  state = HUD_LAMP_OFF;
}

void CHudLamp::Exchange() {
  QImgImage* shown = image;
  SetImage(other_image);
  other_image = shown;
}

void CHudLamp::SetState(int new_state) {
  const int to = new_state == HUD_LAMP_OFF ? HUD_LAMP_OFF : new_state == HUD_LAMP_ON ? HUD_LAMP_ON : HUD_LAMP_FLASHING;
  switch (to) {
    case HUD_LAMP_ON:
      if (state == HUD_LAMP_FLASHING) StopFlash();  // BITMAP_OFF shown again
      if (state != HUD_LAMP_ON) Exchange();
      break;
    case HUD_LAMP_FLASHING:
      if (state == HUD_LAMP_ON) Exchange();
      if (state != HUD_LAMP_FLASHING) StartImageSwap(other_image, flash_period);
      break;
    default:
      if (state == HUD_LAMP_FLASHING) StopFlash();
      if (state == HUD_LAMP_ON) Exchange();
      break;
  }
  state = to;
}
