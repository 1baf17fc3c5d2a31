// Texts: the bitmap-font label, the TrueType text rendered once into an
// image of its own and then only blitted, the flash text that draws every
// frame, and the text box, a column of flash-text lines that scrolls up
// when full.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qTwoD/CTwoDElement.h"

struct PlatFont;

enum : int { QTWOD_TEXT_SIZE = 256 };  // 255 characters and the terminator

enum : int32_t { QTWOD_ALIGN_LEFT = 0, QTWOD_ALIGN_CENTRE = 1, QTWOD_ALIGN_RIGHT = 2 };
enum : int32_t { QTWOD_BACK_TRANSPARENT = 1, QTWOD_BACK_OPAQUE = 2 };

class CTwoDLabel : public CTwoDElement {
 public:
  CTwoDLabel(const char* text, int x, int y, int font_number);

  void Render() override;
  void SetBackground(QImgImage* image, const QVidRect* rect) override;
  int HitTest(int x, int y) override;
  // A null format clears the text; at most 255 characters are kept. Only the
  // caller's own format is read as one: a text's "%" is shown as it is.
  [[gnu::format(printf, 2, 3)]] virtual void Printf(const char* format, ...);

  void SetAlignment(int alignment);
  int GetTextWidth();
  // x := the left of the text centred between span_left and span_right;
  // with a patch image the background rectangle follows the text.
  void CentreInSpan();

  char text[QTWOD_TEXT_SIZE] = {};
  int32_t font_number = 0;
  int32_t centring = 0;  // every new text is centred in the span
  int32_t span_left = 0;
  int32_t span_right = 0;
  int32_t alignment = QTWOD_ALIGN_LEFT;
};

// Formats into a text of QTWOD_TEXT_SIZE, cut at a character boundary (a
// UTF-8 sequence is never split) and always terminated.
void qTwoDFormatText(char* out, const char* format, va_list args);
// Copies a text the same way.
void qTwoDCopyText(char* out, const char* in);

class CTwoDText : public CTwoDLabel {
 public:
  CTwoDText();
  // Text, look, colours, rectangles and alignment; the copy makes its own
  // font from the source's description and its own image on first use.
  CTwoDText(const CTwoDText& other);
  CTwoDText& operator=(const CTwoDText& other);
  ~CTwoDText() override;

  void Render() override;
  // Stores the anchor only: a text is redrawn when its text or look changes.
  void SetPosition(int x, int y) override;
  // Asks for a new rendering, then marks the pages dirty.
  void MarkDirty() override;
  int HitTest(int x, int y) override;
  void SetWrapRect(const QVidRect* rect) override;
  void GetBounds(QVidRect* out) override;

  // A changed text is marked dirty and rendered again; the same text is not.
  [[gnu::format(printf, 2, 3)]] void Printf(const char* format, ...) override;
  virtual void ComputeExtent();
  virtual PlatFont* GetFont();
  // height: the character height in pixels; width and the character set
  // are accepted for the callers' sake (the platform font has its own
  // proportions and one character set). A failed creation leaves no font.
  virtual void CreateFont(const char* face, int height, int weight, int width, int italic, int charset,
                          int pitch_and_family);
  // Takes the font over (the text deletes it); no new rendering is asked for.
  virtual void SetFont(PlatFont* font);
  virtual void VPrintf(const char* format, va_list args);
  virtual void SetText(const char* text);
  virtual void RenderText();

  // Windows colour values (red in the low byte); a new rendering only when
  // either changes.
  void SetColors(uint32_t top, uint32_t bottom);
  // Renders first when pending.
  const char* GetText();
  int GetHeight();
  // The rectangle the first n characters take drawn from rect's left and
  // top; for n < 1 the height of "W" and no width. False when the text is
  // shorter than n.
  bool MeasurePrefix(int n, QVidRect* rect);
  // As the label's, measured in the text's own font.
  void CentreInSpan();
  // The accepted text, without rendering.
  const char* Text() const { return current_text; }

  QImgImage* image = nullptr;  // owned; null until the first rendering
  uint32_t top_color = 0xFFFFFF;
  uint32_t bottom_color = 0xFFFFFF;
  PlatFont* font = nullptr;  // owned; null draws in the stock font
  char current_text[QTWOD_TEXT_SIZE] = {};
  int32_t rendered_width = 0;
  int32_t rendered_height = 0;
  int32_t shadow = 0;
  int32_t background_mode = QTWOD_BACK_TRANSPARENT;
  uint32_t background_color = 0;
  int32_t rerender = 1;
  int32_t external_leading = 0;
  int32_t wrap = 0;
  QVidRect wrap_rect = {};
  QVidRect text_rect = {};
  int32_t shadow_dx = 0;
  int32_t shadow_dy = 0;

 protected:
  // The text's font, or the stock face when it has none: never null while a
  // font file can be opened.
  PlatFont* UseFont();

  // The last CreateFont, from which copies and added lines make their fonts.
  struct FontRequest {
    bool set = false;
    std::string face;
    int height = 0, weight = 0, width = 0, italic = 0, charset = 0, pitch_and_family = 0;
  } font_request;

 private:
  // The part of the image that can hold a drawn pixel: the rest is clear,
  // so a rendering clears and a drawing blits no more than this.
  QVidRect image_ink = {};

  // Cuts a source rectangle of the image to its ink and moves the target
  // point with it; false when nothing of the ink is left to draw.
  bool InkedSource(QVidRect* source, int* x, int* y) const;
  void Accept(const char* formatted);
  void CopyLook(const CTwoDText& other);
  // Recolours the white text from the top colour to the bottom one down
  // each line.
  void ApplyGradient(PlatFont* use);
};

enum : int32_t { QTWOD_FLASH_NONE = 0, QTWOD_FLASH_BLINK = 1, QTWOD_FLASH_COLOURS = 2 };

class CTwoDFlashText : public CTwoDText {
 public:
  // Draws every frame while shown, whatever the dirty bits.
  void Update(float dt) override;

  // Flashing on; a period above 0 sets the half period to period / 2.
  void SetFlashPeriod(float period);
  // Shown one half period, not drawn the next; unless already blinking.
  void StartBlink(float period);
  // Alternates with (colour, colour) each half period; unless already doing so.
  void StartColorFlash(uint32_t colour, float period);
  // Back to the text's own colours, not flashing.
  void StopFlash();

  float flash_timer = 0.0f;
  float half_period = 0.35f;
  uint32_t second_top = 0;
  uint32_t second_bottom = 0;
  int32_t flashing = 0;
  int32_t mode = QTWOD_FLASH_NONE;
  int32_t phase = 1;

 private:
  void SwapColours();
};

class CTwoDTextBox : public CTwoDText {
 public:
  explicit CTwoDTextBox(int lines);
  ~CTwoDTextBox() override;

  void Update(float dt) override;
  // Line i at (x, y + i x line height).
  void SetPosition(int x, int y) override;
  // Into the current line, shown, then NewLine.
  [[gnu::format(printf, 2, 3)]] void Printf(const char* format, ...) override;
  void VPrintf(const char* format, va_list args) override;
  // The same font on the box and every line, then the lines laid out again.
  void CreateFont(const char* face, int height, int weight, int width, int italic, int charset,
                  int pitch_and_family) override;
  // The next line becomes current; past the last, every line takes the text
  // of the one below it and the last stays current.
  virtual void NewLine();

  // The same count clears every line; else lines are added (empty) or
  // removed at the end, the current line is the first new one (the last
  // when the box shrank), and the lines are laid out again.
  void SetLineCount(int n);
  // Empties and hides the lines from start to end (clamped); current := start.
  void ClearLines(int start, int end);
  void ClearAll();

  int GetCurrentLine() const { return current_line; }
  const char* GetCurrentText() const;
  void SetCurrentText(const char* text);
  int GetTotalHeight();
  int GetLineCount() const { return static_cast<int>(lines.size()); }
  CTwoDFlashText* GetLine(int i) { return i >= 0 && i < GetLineCount() ? lines[i].get() : nullptr; }

  int32_t current_line = 0;
  std::vector<std::unique_ptr<CTwoDFlashText>> lines;
};

// Destroys the box's line texts (its destructor's body).
void qTwoDTextWindowFreeLines(CTwoDTextBox* box);
