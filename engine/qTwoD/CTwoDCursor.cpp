// The cursor's save-under image and its clipped draws.
#include "qTwoD/CTwoDCursor.h"

#include <algorithm>

#include "qImage/qImage.h"
#include "qRender/qRender.h"
#include "qUtil/qUtlMemory.h"

CTwoDCursor::CTwoDCursor(const char* bitmap, int capture_in) : CTwoDControl(0), capture(capture_in) {
  if (bitmap) LoadBitmap(bitmap);
}

CTwoDCursor::~CTwoDCursor() { FreeSaveImage(); }

CTwoDScreenCursor::~CTwoDScreenCursor() = default;

void CTwoDCursor::FreeSaveImage() {
  // The patch may be this very image, so the pointer is dropped before the image is freed;
  // otherwise DrawBackground would read freed pixels.
  if (background == save_image) background = nullptr;
  qImgFree(save_image);
  save_image = nullptr;
}

QImgImage* CTwoDCursor::SetImage(QImgImage* shared) {
  CTwoDControl::SetImage(shared);
  if (image) AllocSaveImage();
  return image;
}

QImgImage* CTwoDCursor::LoadBitmap(const char* name) {
  QImgImage* found = LoadImage(name);
  if (found) AllocSaveImage();
  return found;
}

void CTwoDCursor::SetCapture(int flag) {
  capture = flag;
  if (!flag) {
    FreeSaveImage();
    SetBackground(nullptr, nullptr);
  } else if (!save_image) {
    AllocSaveImage();
  }
}

void CTwoDCursor::AllocSaveImage() {
  if (!capture || !image || image->width <= 0 || image->height <= 0) return;
  // The save-under image must match the cursor image in size, so a new one is made for each image.
  FreeSaveImage();
  save_image = qImgNew();
  qImgSetSize(save_image, image->width, image->height);
  save_image->row_length = image->width;
  // Two bytes a pixel: a 32 by 32 cursor takes 2048 bytes.
  save_image->pixels = qUtlCalloc(static_cast<size_t>(image->width) * image->height, 2);
  save_image->flags = QIMG_FLAG_16BIT | QIMG_FLAG_OWN_PIXELS;
  SaveUnder(x, y);
}

void CTwoDCursor::SetPosition(int px, int py) {
  // This overwrites the old anchor and the line below the old pixels, so DrawBackground has to run
  // before the cursor moves.
  CTwoDControl::SetPosition(px, py);
  // The anchor, not the point asked for: a centred cursor draws there.
  SaveUnder(x, y);
}

void CTwoDCursor::SaveUnder(int px, int py) {
  if (!save_image) return;
  const QVidRect rect = {px, py, px + save_image->width, py + save_image->height};
  if (!qVidCaptureRect(source_buffer, &rect, save_image)) {
    background = nullptr;
    return;
  }
  const QVidSize size = qVidGetBackSize();
  background = save_image;
  // The patch is relative to the cursor's corner. At px -5 with width 32 it covers columns 5 to
  // 32; at px 630 on a buffer 640 wide, columns 0 to 10.
  background_rect = {std::max(px, 0) - px, std::max(py, 0) - py, std::min(rect.right, size.width) - px,
                     std::min(rect.bottom, size.height) - py};
}

void CTwoDCursor::Render() {
  if (!image) return;
  // Without a patch nothing was saved, and the renderer clips the image.
  if (!background) {
    qRndrBlit(image, x, y, 0, source_rect);
    return;
  }
  // The clipped part starts at the buffer's edge: at x -5, column 5 of the image is drawn at 0.
  qRndrBlit(image, std::max(x, 0), std::max(y, 0), 0, &background_rect);
}

void CTwoDCursor::DrawBackground() {
  if (background) qRndrBlit(background, std::max(x, 0), std::max(y, 0), 0, &background_rect);
}
