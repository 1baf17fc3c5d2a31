// The background video element: the movie loops with the element's clock,
// its frames drawn over the erased patch with the transparent colour.
#include "qTwoD/CTwoDVideo.h"

#include <algorithm>
#include <cmath>

#include "platform/plat_file.h"
#include "qFMV/qFMV.h"
#include "qRender/qRender.h"
#include "qUtil/qUtlDrive.h"
#include "qUtil/qUtlString.h"

// Plays a movie in step with the element's clock over a patch of background. Open makes the stream
// and fits the patch rectangle, Update decodes forward to the frame the clock asks for, and Render
// draws the frame decoded last. shown_ ties them together: it names the frame the stream's pixels
// hold, and while it is -1 no movie is drawn.
CTwoDVideo::~CTwoDVideo() { delete stream; }

int CTwoDVideo::Open(const char* in) {
  delete stream;
  stream = nullptr;
  shown_ = -1;
  qUtlStringCopy(path, in ? in : "", sizeof path);
  if (!path[0]) return 0;
  if (!platPathExists(path)) {
    const char* on_cd = qUtlFindOnDrive(5, path);
    if (!on_cd || !platPathExists(on_cd)) return 0;
    qUtlStringCopy(path, on_cd, sizeof path);
  }
  stream = new CQAviStream(path, 0);
  FitBackground();
  return stream->HasVideo();
}

void CTwoDVideo::SetColorKey(uint32_t pixel) {
  keyed_ = 1;
  transparent = static_cast<uint16_t>(pixel);
}

void CTwoDVideo::FitBackground() {
  const bool video = stream && stream->HasVideo();
  const int frame_w = video ? stream->GetWidth() : 0, frame_h = video ? stream->GetHeight() : 0;
  const int patch_w = background ? background->width : 0, patch_h = background ? background->height : 0;
  const int left = std::max(x, 0), top = std::max(y, 0);
  // With x = 600, a frame 100 wide and a patch 640 wide, the right edge is 640. Without video the
  // sides meet or cross, and DrawBackground draws nothing.
  background_rect = {left, top, std::min(left + frame_w, patch_w), std::min(top + frame_h, patch_h)};
}

void CTwoDVideo::Update(float dt) {
  // The clock stands still while hidden, so the movie goes on from where it stopped.
  if (display_flags & QTWOD_HIDDEN) return;
  if (stream && stream->HasVideo() && stream->GetFrameCount() > 0) {
    const int count = stream->GetFrameCount();
    const int wanted = static_cast<int>(std::fmod(stream->FrameAt(elapsed), static_cast<double>(count)));
    // Frames build on the one before, so each is decoded in turn, at most
    // one loop of them however long the pause was.
    for (int n = 0; shown_ != wanted && n < count; ++n) {
      // With 10 frames, 8 held and 1 wanted, this decodes 9, 0 and 1.
      const int next = shown_ < 0 ? 0 : (shown_ + 1) % count;
      stream->ReadFrame(next);
      shown_ = next;
    }
  }
  CTwoDElement::Update(dt);
  elapsed += dt;
}

void CTwoDVideo::Render() {
  DrawBackground();
  if (!stream || !stream->HasVideo() || shown_ < 0) return;
  frame_.width = static_cast<int16_t>(stream->GetWidth());
  frame_.height = static_cast<int16_t>(stream->GetHeight());
  frame_.pixel_count = stream->GetWidth() * stream->GetHeight();
  // The pitch is in bytes and a pixel takes two, hence the half.
  frame_.row_length = stream->GetPitch() / 2;
  frame_.pixels = const_cast<uint16_t*>(stream->GetPixels());
  frame_.flags = QIMG_FLAG_16BIT | (keyed_ ? QIMG_FLAG_TRANSPARENT : 0);
  qRndrBlit(&frame_, x, y, transparent, nullptr);
}

void CTwoDVideo::DrawBackground() {
  const QVidRect& r = background_rect;
  if (background && r.right > r.left && r.bottom > r.top) qRndrBlit(background, std::max(x, 0), std::max(y, 0), 0, &background_rect);
}
