// The global effect layer, its effect elements and the calls that reach it.
#include "qTwoD/CTwoDEffectLayer.h"

#include "qClass/kwClass.h"
#include "qRender/qRndrDisc.h"
#include "qRender/qRender.h"

// ---- Effect elements ----

void CTwoDEffectElement::Render() {
  // The erase comes once, before the loop; repeated for each rectangle it would wipe what the
  // previous pass drew.
  DrawBackground();
  auto* layer = dynamic_cast<CTwoDEffectLayer*>(parent);
  if (!layer) {
    Draw();
    return;
  }
  if (layer->target_pixels)
    qRndrSetEffectTarget(layer->target_pixels, layer->target_width, layer->target_height, layer->target_pitch);
  for (const QVidRect* rect : layer->effect_rect) {
    if (!rect) continue;
    effect_rect = rect;
    Draw();
  }
  // The loop leaves the pointer at the last rectangle drawn, so slot 0 is put back for whoever
  // reads it between renders.
  effect_rect = layer->effect_rect[0];
}

void CTwoDEffectFlash::Draw() { qRndrSetTint(colour, effect_rect, amount); }

void CTwoDGlow::Set(int px, int py, int inner, int outer, int amp, float wave, float ph) {
  SetPosition(px, py);
  inner_radius = inner;
  outer_radius = outer;
  amplitude = amp;
  wavelength = wave;
  phase = ph;
}

void CTwoDGlow::Draw() { qRndrMirror(x, y, inner_radius, outer_radius, amplitude, wavelength, phase, effect_rect); }

void CTwoDGreenFilter::Draw() { qRndrGreenFilter(effect_rect); }

// ---- The layer ----

CTwoDEffectLayer::CTwoDEffectLayer() {
  // A group starts inactive and its Update would return at once. The flash is added before the
  // glows and is therefore drawn under them.
  active = 1;
  Add(&flash);
  flash.Show(0);
  for (CTwoDGlow& g : glows) {
    Add(&g);
    g.Show(0);
  }
}

void CTwoDEffectLayer::Update(float dt) {
  CTwoDGroup::Update(dt);
  // Only the slot counter goes back to 0 here; the glows themselves were hidden by their timers
  // during the group update above.
  glow_count = 0;
}

void CTwoDEffectLayer::SetEffectRect(int slot, const QVidRect* rect) {
  if (slot < 0 || slot > 1) return;
  effect_rect[slot] = rect;
}

const QVidRect* CTwoDEffectLayer::GetEffectRect(int slot) const {
  return slot >= 0 && slot <= 1 ? effect_rect[slot] : nullptr;
}

// Only remembers the buffer. The effects hand it to the renderer when they draw, and a null buffer
// leaves the renderer's target as it is.
void CTwoDEffectLayer::SetTarget(uint16_t* pixels, int width, int height, int pitch) {
  target_pixels = pixels;
  target_width = width;
  target_height = height;
  target_pitch = pitch;
}

void CTwoDEffectLayer::StartFlash(uint32_t colour, double amount) {
  flash.colour = colour;
  flash.amount = amount;
  flash.Show(1);
  // A timer of 0 still allows one draw, because the countdown runs after it: with dt 0.02 the
  // flash renders, the timer falls to -0.02 and the element hides. A second flash before that
  // update replaces the first.
  flash.SetTimer(0);
}

void CTwoDEffectLayer::AddGlow(int x, int y, int inner, int outer, int amplitude, float wavelength, float phase) {
  CTwoDGlow& g = glows[glow_count];
  g.Set(x, y, inner, outer, amplitude, wavelength, phase);
  g.Show(1);
  g.SetTimer(0);
  // The index stops at 4: five calls fill slots 0 to 4, and a sixth overwrites slot 4 instead of
  // running past the array.
  if (glow_count < kGlows - 1) ++glow_count;
}

CTwoDEffectLayer* qTwoDGetEffectLayer() {
  // The initializer runs once and the layer is never deleted. Both tables are static because their
  // addresses are handed out. The registered functions call back into this one, so registering
  // must not invoke them while the initializer is still running.
  static CTwoDEffectLayer* layer = [] {
    auto* made = new CTwoDEffectLayer;
    static const QVidTwoDTargetOps kOps = {qTwoDSetEffectTarget};
    qVidSetTwoDTargetOps(&kOps);
    static const KWTwoDLibrary kLibrary = {qTwoDUpdateEffects};
    kwSetTwoDLibrary(&kLibrary);
    return made;
  }();
  return layer;
}

void qTwoDSetEffectTarget(uint16_t* pixels, int width, int height, int pitch) {
  qTwoDGetEffectLayer()->SetTarget(pixels, width, height, pitch);
}

void qTwoDUpdateEffects(float dt) { qTwoDGetEffectLayer()->Update(dt); }

void qTwoDSetEffectRect(int slot, const QVidRect* rect) { qTwoDGetEffectLayer()->SetEffectRect(slot, rect); }

void qTwoDAddGlow(int x, int y, int inner_radius, int outer_radius, int amplitude, float wavelength, float phase) {
  qTwoDGetEffectLayer()->AddGlow(x, y, inner_radius, outer_radius, amplitude, wavelength, phase);
}

void qTwoDFlashScreen(uint32_t colour, double amount) { qTwoDGetEffectLayer()->StartFlash(colour, amount); }
