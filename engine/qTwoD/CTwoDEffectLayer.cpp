// The global effect layer and the calls that reach it.
#include "qTwoD/CTwoDEffectLayer.h"

#include "qClass/kwClass.h"

CTwoDEffectLayer::CTwoDEffectLayer() { active = 1; }

void CTwoDEffectLayer::Update(float dt) {
  CTwoDGroup::Update(dt);
  glow_count = 0;
}

void CTwoDEffectLayer::SetEffectRect(int slot, const QVidRect* rect) {
  if (slot < 0 || slot > 1) return;
  effect_rect[slot] = rect;
}

const QVidRect* CTwoDEffectLayer::GetEffectRect(int slot) const {
  return slot >= 0 && slot <= 1 ? effect_rect[slot] : nullptr;
}

void CTwoDEffectLayer::SetTarget(uint16_t* pixels, int width, int height, int pitch) {
  target_pixels = pixels;
  target_width = width;
  target_height = height;
  target_pitch = pitch;
}

CTwoDEffectLayer* qTwoDGetEffectLayer() {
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
