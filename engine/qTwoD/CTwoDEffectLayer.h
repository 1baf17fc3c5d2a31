// The effect layer: the one group drawn over each rendered camera view. It
// keeps the buffer it draws into and the two screen rectangles its effects
// apply to; its children are the one-frame flash and glows, the weather's
// particles and the interpreter console.
#pragma once
#include <cstdint>

#include "qTwoD/CTwoDElement.h"

// An element that draws a screen effect over a rectangle: under the layer
// once for each of the layer's rectangles, else once over its own.
class CTwoDEffectElement : public CTwoDElement {
 public:
  using CTwoDElement::CTwoDElement;
  // Erases, then draws as above; under a layer with no rectangle set
  // nothing is drawn.
  void Render() override;
  virtual void Draw() {}

  const QVidRect* effect_rect = nullptr;
};

// A tint of the rectangle toward a colour.
class CTwoDEffectFlash : public CTwoDEffectElement {
 public:
  void Draw() override;

  uint32_t colour = 0;  // packed pixel
  double amount = 0.0;  // 0..1
};

// A ripple around the element's position.
class CTwoDGlow : public CTwoDEffectElement {
 public:
  void Set(int px, int py, int inner_radius, int outer_radius, int amplitude, float wavelength, float phase);
  void Draw() override;

  int32_t inner_radius = 0, outer_radius = 0, amplitude = 0;
  float wavelength = 0.0f, phase = 0.0f;
};

// Keeps only the green of the rectangle's pixels. The briefing screen calls
// Draw directly, without erase or layer.
class CTwoDGreenFilter : public CTwoDEffectElement {
 public:
  void Draw() override;
};

class CTwoDEffectLayer : public CTwoDGroup {
 public:
  enum { kGlows = 5 };

  CTwoDEffectLayer();

  // The group update, then this frame's glows are forgotten.
  void Update(float dt) override;

  // Slot 0 or 1; the rectangle is the caller's and must outlive its use
  // (null clears the slot). Larger slots are ignored.
  void SetEffectRect(int slot, const QVidRect* rect);
  const QVidRect* GetEffectRect(int slot) const;
  void SetTarget(uint16_t* pixels, int width, int height, int pitch);
  // The flash for the next update only.
  void StartFlash(uint32_t colour, double amount);
  // The next glow slot for the next update only; past the fifth glow of a
  // frame the fifth slot is taken again.
  void AddGlow(int x, int y, int inner_radius, int outer_radius, int amplitude, float wavelength, float phase);

  const QVidRect* effect_rect[2] = {};
  uint16_t* target_pixels = nullptr;
  int32_t target_width = 0;
  int32_t target_height = 0;
  int32_t target_pitch = 0;  // bytes
  CTwoDEffectFlash flash;
  CTwoDGlow glows[kGlows];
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

// What the animations' screen events and the view effects ask of the layer,
// each for the next layer update alone: callers wanting more call it every
// frame.
// A ripple around (x, y).
void qTwoDAddGlow(int x, int y, int inner_radius, int outer_radius, int amplitude, float wavelength, float phase);
// The effect rectangles tinted toward a packed colour (qVidPackColor) by
// amount 0..1.
void qTwoDFlashScreen(uint32_t colour, double amount);
