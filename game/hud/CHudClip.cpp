// The clipped image and text.
#include "game/hud/CHudClip.h"

#include <algorithm>
#include <cmath>

#include "qImage/qImage.h"
#include "qRender/qRender.h"

// Draws an image or a text's image cut to a clip rectangle, both through ClipBlitImage, which
// intersects the placed source with the clip and blits the overlap alone. Without a clip rectangle
// both classes fall back to their base render. HudScreenInt turns projected floats into ints,
// clamping to 1e8 first so that the cast and the doubling stay within an int.
int HudScreenInt(float v, bool replicate) {
  if (!std::isfinite(v)) return 0;
  const double d = std::clamp(static_cast<double>(v), -1.0e8, 1.0e8);
  const int i = static_cast<int>(std::trunc(d));
  return replicate ? i * 2 : i;
}

void ClipBlitImage(QImgImage* image, int x, int y, const QVidRect* source, const QVidRect* clip) {
  if (!image || !clip) return;
  const QVidRect src = source ? *source : QVidRect{0, 0, image->width, image->height};
  const int left = std::max(x, clip->left);
  const int top = std::max(y, clip->top);
  const int right = std::min(x + (src.right - src.left), clip->right);
  const int bottom = std::min(y + (src.bottom - src.top), clip->bottom);
  if (left >= right || top >= bottom) return;
  // What is cut at the left and top moves into the source: an image 20 wide at x 95, clipped to
  // 100 through 110, is drawn at 100 from source columns 5 to 15.
  const QVidRect part = {src.left + (left - x), src.top + (top - y), src.left + (right - x),
                         src.top + (bottom - y)};
  qRndrBlit(image, left, top, 0, &part);
}

void CHudClipImage::Render() {
  if (!clip_rect) {
    CTwoDFlashImage::Render();
    return;
  }
  if (!image) return;
  DrawBackground();
  ClipBlitImage(image, x, y, source_rect, clip_rect);
}

void CHudClipText::Render() {
  if (!clip_rect) {
    CTwoDText::Render();
    return;
  }
  if (rerender) RenderText();
  DrawBackground();
  if (!image || !current_text[0]) return;
  int left = x;
  if (alignment == QTWOD_ALIGN_RIGHT) left -= rendered_width;
  else if (alignment == QTWOD_ALIGN_CENTRE) left -= rendered_width / 2;
  const QVidRect source = text_rect;
  ClipBlitImage(image, left, y, &source, clip_rect);
}
