// An image and a text that draw only inside a clip rectangle: the aim
// marker and the ladder labels, whose parts past the HUD's window must not
// reach the cockpit around it.
#pragma once
#include <cstdint>

#include "qImage/qImage.h"
#include "qTwoD/CTwoDFlashImage.h"
#include "qTwoD/CTwoDText.h"

// An image's size, 0 for none.
inline int HudImageWidth(const QImgImage* i) { return i ? i->width : 0; }
inline int HudImageHeight(const QImgImage* i) { return i ? i->height : 0; }
// A projected screen coordinate as an int, doubled with Replicate on; a
// point far off the screen stays a far int, a non-number is 0.
int HudScreenInt(float v, bool replicate);

// Draws the part of the source rectangle (null: the whole image) placed at
// x, y that lies inside clip, its right and bottom edges exclusive; nothing
// when none does.
void ClipBlitImage(QImgImage* image, int x, int y, const QVidRect* source, const QVidRect* clip);

class CHudClipImage : public CTwoDFlashImage {
 public:
  // Null: the plain image render.
  void Render() override;
  // Not owned: the rectangle is read at every render.
  void SetClipRect(const QVidRect* rect) { clip_rect = rect; }

  const QVidRect* clip_rect = nullptr;
};

class CHudClipText : public CTwoDText {
 public:
  // Null: the plain text render. Else the text's image, moved left by its
  // width (right alignment) or half of it (centred) for the draw only.
  void Render() override;
  void SetClipRect(const QVidRect* rect) { clip_rect = rect; }

  const QVidRect* clip_rect = nullptr;
};
