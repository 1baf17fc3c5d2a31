// The background video element: a looping movie drawn with a transparent
// colour over the page. Without its file it has no stream and only erases
// its patch.
#pragma once
#include <cstdint>

#include "qTwoD/CTwoDElement.h"
#include "qVideo/qVidImage.h"

class CQAviStream;

class CTwoDVideo : public CTwoDElement {
 public:
  enum { kPathSize = 260 };

  CTwoDVideo() = default;
  CTwoDVideo(const CTwoDVideo&) = delete;
  CTwoDVideo& operator=(const CTwoDVideo&) = delete;
  ~CTwoDVideo() override;

  // Keeps the path (looked for on the CD-ROM drive when it is not here).
  // 1 when a stream with video is open.
  int Open(const char* path);
  // The transparent colour as a packed pixel value.
  void SetColorKey(uint32_t pixel);
  // The patch's source rectangle: the frame's rectangle at the element,
  // cut to the patch image.
  virtual void FitBackground();

  void Render() override;
  void DrawBackground() override;
  void Update(float dt) override;

  CQAviStream* stream = nullptr;  // owned; null without a movie
  float elapsed = 0.0f;           // seconds
  uint16_t transparent = 0;
  char path[kPathSize] = {};

 private:
  QImgImage frame_{};  // the stream's pixels, drawn in place
  int keyed_ = 0;
  int shown_ = -1;  // the frame the pixels hold; -1 none
};
