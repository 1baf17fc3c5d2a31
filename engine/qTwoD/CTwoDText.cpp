// Labels, texts, flash texts and the text box. A text renders its string
// through the platform's text context into an image of its own only when
// the text, font or colours change; every other frame costs one blit.
#include "qTwoD/CTwoDText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/plat_text.h"
#include "qError/qError.h"
#include "qImage/qImage.h"
#include "qImage/qImgFont.h"
#include "qRender/qRender.h"
#include "qUtil/qUtlMemory.h"
#include "qUtil/qUtlString.h"

namespace {

constexpr int kMaxTextImage = 2048;

// The stock font of a text that has none of its own, and the context texts
// are measured in; both live for the program's life.
PlatFont* stockFont() {
  static PlatFont* font = platTextCreateFont("Courier New", 12, 400, false);
  return font;
}

PlatTextDC* measureContext() {
  static PlatTextDC* dc = platTextDCCreate(1, 1, 0xF800, 0x07E0, 0x001F);
  return dc;
}

uint32_t colorRef(int r, int g, int b) {
  return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16;
}

void formatText(char* out, const char* format, va_list args) {
  std::vsnprintf(out, QTWOD_TEXT_SIZE, format, args);
  out[QTWOD_TEXT_SIZE - 1] = '\0';
}

}  // namespace

// ---- CTwoDLabel ----

CTwoDLabel::CTwoDLabel(const char* text_in, int x_in, int y_in, int font_in)
    : CTwoDElement(x_in, y_in), font_number(font_in) {
  if (text_in) qUtlStringCopy(text, text_in, sizeof text);
}

void CTwoDLabel::Render() {
  DrawBackground();
  if (!text[0]) return;
  int w = 0;
  if (alignment == QTWOD_ALIGN_RIGHT) w = GetTextWidth();
  else if (alignment == QTWOD_ALIGN_CENTRE) w = GetTextWidth() / 2;
  qRndrDrawText(text, x - w, y, font_number);
}

void CTwoDLabel::SetBackground(QImgImage* image_in, const QVidRect* rect) {
  background = image_in;
  SetBackgroundRect(rect);
  MarkDirty();
}

int CTwoDLabel::HitTest(int px, int py) {
  if (display_flags & QTWOD_HIDDEN) return 0;
  int w = 0, h = 0;
  qImgTextSize(text, font_number, &w, &h);
  return px >= x && px <= x + w && py >= y && py <= y + h ? 1 : 0;
}

void CTwoDLabel::Printf(const char* format, ...) {
  if (!format) {
    text[0] = '\0';
  } else {
    va_list args;
    va_start(args, format);
    formatText(text, format, args);
    va_end(args);
  }
  MarkDirty();
}

void CTwoDLabel::SetAlignment(int a) { alignment = a; }

int CTwoDLabel::GetTextWidth() {
  int w = 0, h = 0;
  qImgTextSize(text, font_number, &w, &h);
  return w;
}

// ---- CTwoDText ----

CTwoDText::CTwoDText() : CTwoDLabel(nullptr, 0, 0, 0) {}

CTwoDText::~CTwoDText() {
  qImgFree(image);
  if (font) platTextDeleteFont(font);
}

void CTwoDText::Accept(const char* formatted) {
  qUtlStringCopy(text, formatted, sizeof text);
  if (std::strcmp(formatted, current_text) == 0) return;
  MarkDirty();
  qUtlStringCopy(current_text, formatted, sizeof current_text);
}

void CTwoDText::Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  VPrintf(format, args);
  va_end(args);
}

void CTwoDText::VPrintf(const char* format, va_list args) {
  if (!format) {
    text[0] = current_text[0] = '\0';
    rerender = 1;
    return;
  }
  char formatted[QTWOD_TEXT_SIZE];
  formatText(formatted, format, args);
  Accept(formatted);
}

void CTwoDText::SetText(const char* in) {
  char copy[QTWOD_TEXT_SIZE];
  qUtlStringCopy(copy, in ? in : "", sizeof copy);
  Accept(copy);
}

const char* CTwoDText::GetText() {
  if (rerender) RenderText();
  return current_text;
}

void CTwoDText::SetPosition(int x_in, int y_in) {
  x = x_in;
  y = y_in;
}

void CTwoDText::MarkDirty() {
  rerender = 1;
  CTwoDElement::MarkDirty();
}

PlatFont* CTwoDText::GetFont() { return font; }

void CTwoDText::CreateFont(const char* face, int height, int weight, int, int italic, int, int) {
  if (font) platTextDeleteFont(font);
  font = platTextCreateFont(face, -height, weight, italic != 0);
  if (!font) qErrReport(0x200, __FILE__, __LINE__, "Cannot get requested font (WinErrCode: 0x%08X)", 0u);
  rerender = 1;
}

void CTwoDText::SetFont(PlatFont* f) { font = f; }

void CTwoDText::SetColors(uint32_t top, uint32_t bottom) {
  if (top == top_color && bottom == bottom_color) return;
  top_color = top;
  bottom_color = bottom;
  rerender = 1;
}

void CTwoDText::SetWrapRect(const QVidRect* rect) {
  if (!rect) return;
  wrap = 1;
  wrap_rect = *rect;
}

void CTwoDText::ComputeExtent() {
  if (wrap) {
    background_rect = {x, y, x + wrap_rect.right, y + wrap_rect.bottom};
    return;
  }
  int w = 0, h = 0;
  PlatTextDC* dc = measureContext();
  platTextSelectFont(dc, font ? font : stockFont());
  platTextMeasure(dc, current_text, -1, &w, &h);
  int left = background_rect.left;
  if (alignment != QTWOD_ALIGN_LEFT) {
    if (rerender) RenderText();
    if (alignment == QTWOD_ALIGN_CENTRE)
      left = background_rect.left + (background_rect.right - background_rect.left) / 2 - rendered_width / 2;
    else
      left = background_rect.right - rendered_width;
  }
  background_rect.left = left;
  background_rect.right = left + w;
  background_rect.bottom = background_rect.top + h;
  if (shadow) {
    background_rect.right += shadow_dx < 0 ? -shadow_dx : shadow_dx;
    background_rect.bottom += shadow_dy < 0 ? -shadow_dy : shadow_dy;
  }
}

void CTwoDText::RenderText() {
  rerender = 0;
  if (!current_text[0]) {
    text_rect = {};
    rendered_width = rendered_height = 0;
    return;
  }
  PlatFont* use = font ? font : stockFont();
  unsigned format = 0;
  PlatTextRect r{0, 0, 0, 0};
  if (wrap) {
    r = {wrap_rect.left, wrap_rect.top, wrap_rect.right, wrap_rect.bottom};
    format = PLAT_DT_WORDBREAK;
  } else {
    PlatTextDC* measure = measureContext();
    platTextSelectFont(measure, use);
    platTextDraw(measure, current_text, -1, &r, PLAT_DT_CALCRECT);
  }
  int ax = shadow_dx < 0 ? -shadow_dx : shadow_dx, ay = shadow_dy < 0 ? -shadow_dy : shadow_dy;
  if (shadow) {
    r.right += ax;
    r.bottom += ay;
  }
  // The blit draws nothing from a source larger than this, and image
  // sizes are 16-bit: a huge font gives a cropped text, never a wrapped size.
  r.right = std::min(r.right, kMaxTextImage);
  r.bottom = std::min(r.bottom, kMaxTextImage);
  text_rect = {r.left, r.top, r.right, r.bottom};
  rendered_width = r.right - r.left;
  rendered_height = r.bottom - r.top;
  int need_w = r.right > 0 ? r.right : 0, need_h = r.bottom > 0 ? r.bottom : 0;
  if (!image || image->width < need_w || image->height < need_h) {
    qImgFree(image);
    image = nullptr;
    if (need_w <= 0 || need_h <= 0) return;
    image = qImgNew();
    qImgSetSize(image, need_w, need_h);
    image->row_length = need_w;
    image->pixels = qUtlCalloc(static_cast<size_t>(need_w) * need_h, 2);
    image->flags = QIMG_FLAG_16BIT | QIMG_FLAG_TRANSPARENT | QIMG_FLAG_OWN_PIXELS;
  }
  std::memset(image->pixels, 0, static_cast<size_t>(image->width) * image->height * 2);
  PlatTextDC* dc = nullptr;
  if (!QVidDriverTable.get_text_dc || !QVidDriverTable.get_text_dc(image, &dc) || !dc) return;
  platTextSelectFont(dc, use);
  if (background_mode == QTWOD_BACK_OPAQUE)
    platTextDCFill(dc, r.right, r.bottom, static_cast<uint16_t>(qVidPackColor(
        background_color & 0xFF, background_color >> 8 & 0xFF, background_color >> 16 & 0xFF)));
  PlatTextRect at = r;
  if (shadow) {
    // An offset below 1 moves the text away from the shadow instead.
    PlatTextRect behind = r;
    if (shadow_dx < 1) at.left += ax, at.right += ax;
    else behind.left += shadow_dx, behind.right += shadow_dx;
    if (shadow_dy < 1) at.top += ay, at.bottom += ay;
    else behind.top += shadow_dy, behind.bottom += shadow_dy;
    platTextSetColor(dc, colorRef(20, 20, 20));
    platTextDraw(dc, current_text, -1, &behind, format);
  }
  // Different top and bottom colours would make a gradient of white text;
  // the platform context gives no font metrics to grade by yet, so the top
  // colour serves alone.
  platTextSetColor(dc, top_color);
  platTextDraw(dc, current_text, -1, &at, format);
  if (QVidDriverTable.text_dc_to_image) QVidDriverTable.text_dc_to_image(image);
}

int CTwoDText::GetHeight() {
  if (rerender) RenderText();
  return rendered_height - external_leading;
}

void CTwoDText::GetBounds(QVidRect* out) {
  if (!out) return;
  int h = GetHeight();
  *out = {x, y, x + rendered_width, y + h};
}

int CTwoDText::HitTest(int px, int py) {
  if ((display_flags & QTWOD_HIDDEN) || px < x || py < y) return 0;
  if (rerender) RenderText();
  return px < x + rendered_width && py < y + GetHeight() ? 1 : 0;
}

void CTwoDText::Render() {
  if (rerender) RenderText();
  if (!image) return;
  if (!current_text[0]) {
    DrawBackground();
    return;
  }
  QVidRect source = text_rect;
  if (alignment == QTWOD_ALIGN_LEFT) {
    DrawBackground();
    qRndrBlit(image, x, y, 0, &source);
    return;
  }
  int s = background_rect.right - background_rect.left, w = rendered_width;
  if (alignment == QTWOD_ALIGN_CENTRE) {
    s /= 2;
    w /= 2;
  }
  int anchor = x;
  x = anchor - s;
  DrawBackground();
  x = anchor;
  qRndrBlit(image, x - w, y, 0, &source);
}

// ---- CTwoDFlashText ----

void CTwoDFlashText::Update(float dt) {
  // A hidden flash text leaves its last image: its owner redraws beneath it.
  if (display_flags & QTWOD_HIDDEN) return;
  if (display_flags & QTWOD_TIMED) {
    display_timer -= dt;
    if (display_timer <= 0.0f) {
      Show(0);
      return;
    }
  }
  Render();
}

// ---- CTwoDTextBox ----

CTwoDTextBox::CTwoDTextBox(int count) {
  SetText("W");
  if (count < 1) count = 1;
  for (int i = 0; i < count; ++i) lines.push_back(std::make_unique<CTwoDFlashText>());
}

CTwoDTextBox::~CTwoDTextBox() { qTwoDTextWindowFreeLines(this); }

void qTwoDTextWindowFreeLines(CTwoDTextBox* box) {
  if (!box) return;
  box->lines.clear();
  box->current_line = 0;
}

void CTwoDTextBox::Update(float dt) {
  if (display_flags & QTWOD_HIDDEN) return;
  for (auto& line : lines) line->Update(dt);
}

void CTwoDTextBox::SetPosition(int x_in, int y_in) {
  CTwoDText::SetPosition(x_in, y_in);
  int h = GetHeight();
  for (size_t i = 0; i < lines.size(); ++i) lines[i]->SetPosition(x_in, y_in + static_cast<int>(i) * h);
}

void CTwoDTextBox::Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  VPrintf(format, args);
  va_end(args);
}

void CTwoDTextBox::VPrintf(const char* format, va_list args) {
  if (lines.empty()) return;
  CTwoDFlashText* line = lines[static_cast<size_t>(current_line)].get();
  line->VPrintf(format, args);
  line->Show(1);
  NewLine();
}

void CTwoDTextBox::CreateFont(const char* face, int height, int weight, int width, int italic, int charset,
                              int pitch_and_family) {
  CTwoDText::CreateFont(face, height, weight, width, italic, charset, pitch_and_family);
  for (auto& line : lines) line->CreateFont(face, height, weight, width, italic, charset, pitch_and_family);
  SetPosition(x, y);
}

void CTwoDTextBox::NewLine() {
  if (lines.empty()) return;
  ++current_line;
  if (current_line >= GetLineCount()) {
    for (size_t i = 0; i + 1 < lines.size(); ++i) lines[i]->SetText(lines[i + 1]->Text());
    current_line = GetLineCount() - 1;
  }
  MarkDirty();
}

const char* CTwoDTextBox::GetCurrentText() const {
  return lines.empty() ? "" : lines[static_cast<size_t>(current_line)]->Text();
}

void CTwoDTextBox::SetCurrentText(const char* in) {
  if (lines.empty()) return;
  CTwoDFlashText* line = lines[static_cast<size_t>(current_line)].get();
  line->SetText(in);
  line->Show(1);
}

int CTwoDTextBox::GetTotalHeight() { return GetHeight() * GetLineCount(); }
