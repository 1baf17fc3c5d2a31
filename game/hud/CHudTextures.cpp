// The cockpit-display groups and their upload list.
#include "game/hud/CHudTextures.h"

#include "qImage/qImage.h"
#include "qImage/qImgTexture.h"
#include "qVideo/qVideo.h"

#include <algorithm>

namespace {

// Rows of pitch bytes: kept into face on the first call (face empty), else
// given the face back; a face of another size is left alone.
void keepOrRestore(std::vector<uint16_t>& face, int32_t& face_w, int32_t& face_h, uint16_t* pixels, int w, int h,
                   int pitch) {
  if (!pixels || w <= 0 || h <= 0 || pitch < w * 2) return;
  const bool keep = face.empty();
  if (keep) {
    face.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    face_w = w;
    face_h = h;
  } else if (face_w != w || face_h != h) {
    return;
  }
  auto* bytes = reinterpret_cast<uint8_t*>(pixels);
  for (int y = 0; y < h; ++y) {
    uint16_t* line = reinterpret_cast<uint16_t*>(bytes + static_cast<size_t>(y) * static_cast<size_t>(pitch));
    uint16_t* kept = face.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    if (keep) std::copy(line, line + w, kept);
    else std::copy(kept, kept + w, line);
  }
}

}  // namespace

void CHudDisplayGroup::Bind(QImgTextureEntry* entry) {
  if (entry != texture_entry) {
    face.clear();
    face_width = face_height = 0;
  }
  texture_entry = entry;
}

void CHudDisplayGroup::Update(float dt) {
  if (!active || !texture_entry) return;
  // A display texture the libraries lack stands in the image every missing
  // texture shares: drawn on, it would show on all of them.
  if (texture_entry->image == qImgGetDefaultImage()) return;
  RestoreFace();
  // Immediate groups reload the texture themselves; deferred ones wait.
  upload = deferred ? 0 : 1;
  CTwoDOffscreenGroup::Update(dt);
  ++draws;
  changed = 1;
}

void CHudDisplayGroup::RestoreFace() {
  if (qVidHardwareMode && texture_entry->texture) {
    QVidTexture* t = texture_entry->texture;
    int w = 0, h = 0, pitch = 0;
    uint16_t* pixels = nullptr;
    if (!qVidTextureGetSize(t, &w, &h) || !qVidTextureLock(t, &pixels, &pitch)) return;
    keepOrRestore(face, face_width, face_height, pixels, w, h, pitch);
    qVidTextureUnlock(t);
    return;
  }
  QImgImage* image = texture_entry->image;
  // The draws take only 16-bit pixels filling the image's rows, as here.
  if (!image || !image->pixels || qImgBytesPerPixel(image) != 2 || image->palette_size ||
      image->pixel_count < int32_t{image->width} * image->height)
    return;
  keepOrRestore(face, face_width, face_height, static_cast<uint16_t*>(image->pixels), image->width, image->height,
                image->width * 2);
}

void CHudDisplayGroup::Upload() {
  if (!changed || !texture_entry) return;
  // On the software path the image is the texture itself and nothing moves.
  dirty = 1;
  CTwoDOffscreenGroup::Upload();
  ++uploads;
  changed = 0;
}

int CHudTextures::Add(CHudDisplayGroup* group) {
  if (!group || count >= kMaxGroups) return 0;
  groups[count++] = group;
  return 1;
}

void CHudTextures::Attach() {
  Clear();
  Show(1);
}

void CHudTextures::Clear() {
  for (CHudDisplayGroup*& g : groups) g = nullptr;
  count = 0;
}

void CHudTextures::UploadAll() {
  for (int i = 0; i < count; ++i) groups[i]->Upload();
}
