// Whether something drawn is on the picture shown, as a player would see it.
#pragma once
#include <cstdint>
#include <vector>

#include "qImage/qImage.h"
#include "qRender/qRender.h"
#include "qVideo/qVideo.h"

// The share of the pixels that `draw` puts down that the picture shown has:
// the draw made again on two cleared screens of the caller's own (one black,
// one white, so that no colour hides). 0 when nothing would be drawn.
// Between the program's frames only: the next frame sets its own target
// again.
template <class Draw>
double DrawnOnScreen(Draw draw) {
  QImgImage* shot = qVidCaptureBuffer(QVID_BUFFER_PRIMARY);
  if (!shot) return 0;
  const int w = shot->width, h = shot->height;
  const QVidRect screen{0, 0, w, h};
  std::vector<uint16_t> black(static_cast<size_t>(w) * h, 0), white(black.size(), 0xFFFF);
  for (std::vector<uint16_t>* s : {&black, &white}) {
    qRndrSetTarget(s->data(), &screen, 16, w * 2);
    draw();
  }
  const auto* shown = static_cast<const uint16_t*>(shot->pixels);
  int drawn_pixels = 0, matched = 0;
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      const size_t i = static_cast<size_t>(row) * w + col;
      if (black[i] == 0 && white[i] == 0xFFFF) continue;
      const uint16_t drawn = black[i] != 0 ? black[i] : white[i];
      ++drawn_pixels;
      matched += shown[static_cast<size_t>(row) * shot->row_length + col] == drawn;
    }
  qImgRelease(shot);
  return drawn_pixels > 0 ? static_cast<double>(matched) / drawn_pixels : 0;
}
