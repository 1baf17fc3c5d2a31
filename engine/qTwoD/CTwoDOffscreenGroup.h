// A group whose children draw into an image (software) or a hardware
// texture instead of the screen.
#pragma once
#include <cstdint>

#include "qImage/qImgTexture.h"
#include "qTwoD/CTwoDElement.h"

class CTwoDOffscreenGroup : public CTwoDGroup {
 public:
  // The children drawn into the target, unless only a dirty group redraws
  // and this one is clean; the renderer's target is restored after.
  void Update(float dt) override;
  // A dirty group's pixel buffer reloaded into its texture (hardware).
  void Upload();
  void MarkDirty() { dirty = 1; }

  QImgImage* image = nullptr;                   // software target; not owned
  QImgTextureEntry* texture_entry = nullptr;    // hardware target; its image serves software without one
  QImgImage* upload_pixels = nullptr;           // reloaded into the texture with the upload flag
  int32_t upload = 0;
  int32_t redraw_when_dirty = 0;  // 0: every update
  int32_t dirty = 1;
};
