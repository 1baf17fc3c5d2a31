// The offscreen group: the renderer's target switched to the group's own
// pixels for the children's draws.
#include "qTwoD/CTwoDOffscreenGroup.h"

#include "qImage/qImage.h"
#include "qRender/qRender.h"
#include "qVideo/qVideo.h"

namespace {

struct SavedTarget {
  uint16_t* pixels;
  int width, height, bits, pitch;
};

SavedTarget saveTarget() {
  SavedTarget t{};
  t.pixels = qRndrGetTarget(&t.width, &t.height, &t.bits, &t.pitch);
  return t;
}

void restoreTarget(const SavedTarget& t) {
  const QVidRect r{0, 0, t.width, t.height};
  qRndrSetTarget(t.pixels, &r, t.bits, t.pitch);
}

}  // namespace

void CTwoDOffscreenGroup::Update(float dt) {
  if (redraw_when_dirty && !dirty) return;
  if (qVidHardwareMode && texture_entry && texture_entry->texture) {
    QVidTexture* t = texture_entry->texture;
    int w = 0, h = 0;
    uint16_t* pixels = nullptr;
    int pitch = 0;
    // The locked copy's own size bounds the draws, whatever the image says.
    if (!qVidTextureGetSize(t, &w, &h) || !qVidTextureLock(t, &pixels, &pitch)) return;
    const SavedTarget saved = saveTarget();
    const QVidRect r{0, 0, w, h};
    qRndrSetTarget(pixels, &r, 16, pitch);
    CTwoDGroup::Update(dt);
    qVidTextureUnlock(t);
    if (upload) {
      qVidTextureReload(t, upload_pixels);
      dirty = 0;
    }
    restoreTarget(saved);
    return;
  }
  QImgImage* target = image ? image : texture_entry ? texture_entry->image : nullptr;
  // Only 16-bit pixels that fill the image's rows can take the draws.
  if (!target || !target->pixels || qImgBytesPerPixel(target) != 2 || target->palette_size ||
      target->pixel_count < int32_t{target->width} * target->height)
    return;
  const SavedTarget saved = saveTarget();
  const QVidRect r{0, 0, target->width, target->height};
  qRndrSetTarget(static_cast<uint16_t*>(target->pixels), &r, 16, target->width * 2);
  CTwoDGroup::Update(dt);
  restoreTarget(saved);
  dirty = 0;
}

void CTwoDOffscreenGroup::Upload() {
  if (!dirty) return;
  if (qVidHardwareMode && texture_entry && texture_entry->texture)
    qVidTextureReload(texture_entry->texture, upload_pixels);
  dirty = 0;
}
