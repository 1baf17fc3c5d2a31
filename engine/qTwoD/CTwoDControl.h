// The element that shows an image: every picture on a page, every button
// and the mouse cursor.
#pragma once
#include <cstdint>

#include "qTwoD/CTwoDElement.h"

class CTwoDControl : public CTwoDElement {
 public:
  // While frames_left > 0, Render draws the image here instead of at the
  // anchor. Armed by the owner, which also raises pending_draws.
  struct DeferredDraw {
    int32_t frames_left;
    int32_t x, y;
    const QVidRect* source;
  };
  enum { kDeferredDraws = 4 };

  explicit CTwoDControl(int centred = 0);
  CTwoDControl(const CTwoDControl&) = delete;
  CTwoDControl& operator=(const CTwoDControl&) = delete;
  ~CTwoDControl() override;

  // Null name: null, nothing changes. Else the owned image (null when not
  // found) replaces the old one.
  QImgImage* LoadImage(const char* name);
  // A shared image, never released by the control.
  QImgImage* SetImage(QImgImage* image);
  void ReleaseImage();

  void Render() override;
  // Centred with an image: (x, y) names the image's centre.
  void SetPosition(int x, int y) override;
  int GetX() override;
  int GetY() override;
  // The background patch becomes the image's rectangle at the anchor.
  virtual void SetBackgroundRectFromImage();

  int32_t image_owned = 0;
  int32_t pending_draws = 0;
  QImgImage* image = nullptr;
  const QVidRect* source_rect = nullptr;  // null: the whole image
  int32_t centred = 0;
  DeferredDraw deferred[kDeferredDraws] = {};
};
