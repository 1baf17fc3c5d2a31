// The effect layer: the one group drawn over each rendered camera view. It
// keeps the buffer it draws into and the two screen rectangles its effects
// apply to; its children are the effect elements and the interpreter console.
#pragma once
#include <cstdint>

#include "qTwoD/CTwoDElement.h"

class CTwoDEffectLayer : public CTwoDGroup {
 public:
  CTwoDEffectLayer();

  // The group update, then this frame's glows are forgotten.
  void Update(float dt) override;

  // Slot 0 or 1; the rectangle is the caller's and must outlive its use
  // (null clears the slot). Larger slots are ignored.
  void SetEffectRect(int slot, const QVidRect* rect);
  const QVidRect* GetEffectRect(int slot) const;
  void SetTarget(uint16_t* pixels, int width, int height, int pitch);

  const QVidRect* effect_rect[2] = {};
  uint16_t* target_pixels = nullptr;
  int32_t target_width = 0;
  int32_t target_height = 0;
  int32_t target_pitch = 0;  // bytes
  int32_t glow_count = 0;
};

// The global layer, built on first use; building it has the video locks
// hand it every buffer they lock and the camera renders update it.
CTwoDEffectLayer* qTwoDGetEffectLayer();
// The layer's target: the buffer locked last (pitch in bytes).
void qTwoDSetEffectTarget(uint16_t* pixels, int width, int height, int pitch);
// Once per camera view, over the finished 3D picture.
void qTwoDUpdateEffects(float dt);
void qTwoDSetEffectRect(int slot, const QVidRect* rect);

// What the animations' screen events ask of the layer and of the message
// lines.
// A ripple around (x, y) for the current frame only.
void qTwoDAddGlow(int x, int y, int inner_radius, int outer_radius, int amplitude, float wavelength, float phase);
// The whole screen flashed in a packed colour (qVidPackColor) for that time.
void qTwoDFlashScreen(uint32_t colour, float seconds);
// A line of the on-screen message lines, shown for that time.
void qTwoDShowMessage(const char* text, float seconds);
