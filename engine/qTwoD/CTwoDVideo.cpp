// The background video element without a movie reader: the path is kept,
// the time runs and the element erases itself.
#include "qTwoD/CTwoDVideo.h"

#include <algorithm>

#include "platform/plat_file.h"
#include "qRender/qRender.h"
#include "qUtil/qUtlDrive.h"
#include "qUtil/qUtlString.h"

CTwoDVideo::~CTwoDVideo() = default;

int CTwoDVideo::Open(const char* in) {
  qUtlStringCopy(path, in ? in : "", sizeof path);
  if (!path[0]) return 0;
  if (!platPathExists(path)) {
    const char* on_cd = qUtlFindOnDrive(5, path);
    if (!on_cd || !platPathExists(on_cd)) return 0;
    qUtlStringCopy(path, on_cd, sizeof path);
  }
  // The file is there, but no stream can be read from it yet.
  FitBackground();
  return 0;
}

void CTwoDVideo::SetColorKey(uint32_t pixel) { transparent = static_cast<uint16_t>(pixel); }

void CTwoDVideo::FitBackground() {
  const int frame_w = 0, frame_h = 0;  // no stream, no frame
  const int patch_w = background ? background->width : 0, patch_h = background ? background->height : 0;
  const int left = std::max(x, 0), top = std::max(y, 0);
  background_rect = {left, top, std::min(left + frame_w, patch_w), std::min(top + frame_h, patch_h)};
}

void CTwoDVideo::Update(float dt) {
  if (display_flags & QTWOD_HIDDEN) return;
  CTwoDElement::Update(dt);
  elapsed += dt;
}

void CTwoDVideo::Render() { DrawBackground(); }

void CTwoDVideo::DrawBackground() {
  const QVidRect& r = background_rect;
  if (background && r.right > r.left && r.bottom > r.top) qRndrBlit(background, std::max(x, 0), std::max(y, 0), 0, &background_rect);
}
