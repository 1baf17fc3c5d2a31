// The mouse cursor: an image control that saves the pixels under itself
// before it draws and puts them back before the page below is drawn again.
#pragma once
#include <cstdint>

#include "qTwoD/CTwoDControl.h"

class CTwoDCursor : public CTwoDControl {
 public:
  // Not centred; with a name the bitmap is loaded at once.
  CTwoDCursor(const char* bitmap, int capture);
  ~CTwoDCursor() override;

  // A shared image (never released here); then the save-under image is
  // made for it.
  virtual QImgImage* SetImage(QImgImage* image);
  // An owned image found by name.
  virtual QImgImage* LoadBitmap(const char* name);

  void Render() override;
  void DrawBackground() override;
  // The control's positioning, then the pixels under the new anchor are saved.
  void SetPosition(int x, int y) override;

  // Off frees the save-under image and the patch; on makes one when missing.
  void SetCapture(int flag);
  // Only while capturing with an image: a 16-bit image of the cursor's
  // size, filled from the current anchor.
  void AllocSaveImage();
  // Copies the buffer under (x, y) clipped to the buffer; the patch is the
  // copied part relative to (x, y), or none when nothing was copied.
  void SaveUnder(int x, int y);

  QImgImage* save_image = nullptr;  // owned
  int32_t capture = 1;
  int32_t source_buffer = 1;  // the back buffer

 private:
  void FreeSaveImage();
};

// The cursor every screen embeds: no image until the screen file names one,
// saving the pixels under it.
class CTwoDScreenCursor : public CTwoDCursor {
 public:
  CTwoDScreenCursor() : CTwoDCursor(nullptr, 1) {}
  ~CTwoDScreenCursor() override;
};
