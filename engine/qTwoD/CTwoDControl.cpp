// The image control's look and its deferred draws.
#include "qTwoD/CTwoDControl.h"

#include "qImage/qImage.h"
#include "qRender/qRender.h"

CTwoDControl::CTwoDControl(int centred_in) : centred(centred_in) {}

CTwoDControl::~CTwoDControl() { ReleaseImage(); }

QImgImage* CTwoDControl::LoadImage(const char* name) {
  if (!name) return nullptr;
  ReleaseImage();
  image = qImgFind(name);
  image_owned = image != nullptr;
  MarkDirty();
  return image;
}

QImgImage* CTwoDControl::SetImage(QImgImage* shared) {
  ReleaseImage();
  image = shared;
  MarkDirty();
  return image;
}

void CTwoDControl::ReleaseImage() {
  // A shared image is left alone, pointer included; LoadImage and SetImage overwrite it right
  // after.
  if (image_owned && image) image = qImgRelease(image);
  image_owned = 0;
}

void CTwoDControl::Render() {
  if (!image) return;
  if (pending_draws <= 0) {
    DrawBackground();
    qRndrBlit(image, x, y, 0, source_rect);
    return;
  }
  // Deferred mode: no erase, each armed record draws and counts down.
  for (DeferredDraw& d : deferred) {
    if (d.frames_left <= 0) continue;
    qRndrBlit(image, d.x, d.y, 0, d.source);
    // pending_draws counts armed records, not frames. When the last record runs out it reaches 0,
    // and the next Render erases and draws at the anchor again.
    if (--d.frames_left == 0) --pending_draws;
  }
}

void CTwoDControl::SetPosition(int px, int py) {
  // The image must be set before the position, since its size gives the shift. An image 64 wide
  // placed at 200 gets x 168, and GetX adds the same half back to return 200.
  if (centred && image) {
    px -= image->width / 2;
    py -= image->height / 2;
  }
  CTwoDElement::SetPosition(px, py);
}

int CTwoDControl::GetX() { return centred && image ? x + image->width / 2 : x; }
int CTwoDControl::GetY() { return centred && image ? y + image->height / 2 : y; }

void CTwoDControl::SetBackgroundRectFromImage() {
  const int w = image ? image->width : 0;
  const int h = image ? image->height : 0;
  const QVidRect r = {x, y, x + w, y + h};
  SetBackgroundRect(&r);
}
