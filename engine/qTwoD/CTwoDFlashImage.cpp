// The flash image's timer: each expiry flips the phase and either swaps the
// images or skips the draws of the off phase.
#include "qTwoD/CTwoDFlashImage.h"

#include "qImage/qImage.h"

CTwoDFlashImage::~CTwoDFlashImage() {
  if (first_owned && image != first_image) qImgRelease(first_image);
  if (first_owned && image == first_image) image_owned = 1;
}

// Back to the first image, owned again when it was before the swap.
void CTwoDFlashImage::EndSwap() {
  SetImage(first_image);
  image_owned = first_owned;
  first_owned = 0;
}

void CTwoDFlashImage::SetFlashPeriod(float period) {
  flashing = 1;
  if (period > 0.0f) half_period = period / 2;
  flash_timer = half_period;
  phase = 1;
}

void CTwoDFlashImage::StartBlink(float period) {
  if (mode == kModeBlink) return;
  if (mode == kModeSwap) EndSwap();
  SetFlashPeriod(period);
  mode = kModeBlink;
}

void CTwoDFlashImage::StartImageSwap(QImgImage* other, float period) {
  if (mode == kModeSwap) return;
  SetFlashPeriod(period);
  mode = kModeSwap;
  first_image = image;
  first_owned = image_owned;
  image_owned = 0;
  second_image = other;
}

void CTwoDFlashImage::StopFlash() {
  if (mode == kModeSwap) EndSwap();
  mode = kModeNone;
  flashing = 0;
}

void CTwoDFlashImage::Update(float dt) {
  if (display_flags & QTWOD_HIDDEN) return;
  if (!flashing || mode == kModeNone) {
    Render();
    return;
  }
  flash_timer -= dt;
  const bool expired = flash_timer < 0.0f;
  if (expired) {
    phase = -phase;
    flash_timer += half_period;
    if (flash_timer < 0.0f) flash_timer = half_period;
    MarkDirty();
  }
  if (mode == kModeSwap) {
    if (expired) {
      QImgImage* shown = image;
      SetImage(second_image);
      second_image = shown;
    }
    Render();
  } else if (phase == 1) {
    Render();
  }
}
