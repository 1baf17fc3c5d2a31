// Labels, texts, flash texts and the text box. A text renders its string
// through the platform's text context into an image of its own only when
// the text, font or colours change; every other frame costs one blit.
#include "qTwoD/CTwoDText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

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
  // Made on the first call and shared afterwards. A text that uses it keeps its own font member
  // null, so its destructor does not free this one.
  static PlatFont* font = platTextCreateFont("Courier New", 12, 400, false);
  return font;
}

// One per thread: selecting a font and measuring with it are two calls,
// and the loading thread measures while the main thread draws.
PlatTextDC* measureContext() {
  struct Owned {
    // One pixel is enough, as the context is there to measure in; it is freed when its thread
    // ends.
    PlatTextDC* dc = platTextDCCreate(1, 1, 0xF800, 0x07E0, 0x001F);
    ~Owned() { platTextDCDelete(dc); }
  };
  thread_local Owned context;
  return context.dc;
}

// The video layer lends one text context to every text: a rendering holds
// it from the clearing to the copy into the text's image.
std::mutex g_render_lock;

uint32_t colorRef(int r, int g, int b) {
  return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16;
}

// Length of the UTF-8 sequence a byte begins, 1 for any other byte.
int sequenceLength(unsigned char c) { return c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 1; }

// A text cut at its last byte may end inside a character: drop that part.
void cutAtCharacter(char* s) {
  size_t n = std::strlen(s);
  if (n < QTWOD_TEXT_SIZE - 1) return;
  size_t lead = n;
  // Steps back over at most three continuation bytes to the byte that begins the last character. A
  // text ending in E2 82 stops at E2, which announces three bytes where two are left, so the text
  // is ended before it.
  for (int back = 0; back < 3 && lead > 0 && (static_cast<unsigned char>(s[lead - 1]) & 0xC0) == 0x80; ++back) --lead;
  if (lead == 0) return;
  --lead;
  if (lead + sequenceLength(static_cast<unsigned char>(s[lead])) > n) s[lead] = '\0';
}

int absolute(int v) { return v < 0 ? -v : v; }

}  // namespace

// vsnprintf returns the length the whole text would have had, so a result of QTWOD_TEXT_SIZE or
// more means it was cut. A negative result is an error and leaves an empty text.
void qTwoDFormatText(char* out, const char* format, va_list args) {
  int n = std::vsnprintf(out, QTWOD_TEXT_SIZE, format ? format : "", args);
  if (n < 0) out[0] = '\0';
  out[QTWOD_TEXT_SIZE - 1] = '\0';
  if (n >= QTWOD_TEXT_SIZE) cutAtCharacter(out);
}

void qTwoDCopyText(char* out, const char* in) {
  if (!qUtlStringCopy(out, in ? in : "", QTWOD_TEXT_SIZE)) cutAtCharacter(out);
}

// ---- CTwoDLabel ----

CTwoDLabel::CTwoDLabel(const char* text_in, int x_in, int y_in, int font_in)
    : CTwoDElement(x_in, y_in), font_number(font_in) {
  // The text is shown as given: a "%" in it is no directive.
  if (text_in) qTwoDCopyText(text, text_in);
}

// By alignment, x is the left edge, the centre or the right edge of the text: one 60 wide at x 200
// starts at 200, 170 or 140. The background is drawn even for an empty text.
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
    qTwoDFormatText(text, format, args);
    va_end(args);
    if (centring) CentreInSpan();
  }
  MarkDirty();
}

void CTwoDLabel::SetAlignment(int a) { alignment = a; }

int CTwoDLabel::GetTextWidth() {
  int w = 0, h = 0;
  qImgTextSize(text, font_number, &w, &h);
  return w;
}

// A text 50 wide in the span 100..300 gets x = 100 + (300 - 50 - 100) / 2 = 175. The background
// rectangle moves along.
void CTwoDLabel::CentreInSpan() {
  int w = 0, h = 0;
  qImgTextSize(text, font_number, &w, &h);
  x = span_left + (span_right - w - span_left) / 2;
  if (background) background_rect = {x, y, x + w, y + h};
}

// ---- CTwoDText ----

CTwoDText::CTwoDText() : CTwoDLabel(nullptr, 0, 0, 0) {}

CTwoDText::~CTwoDText() {
  qImgFree(image);
  if (font) platTextDeleteFont(font);
}

CTwoDText::CTwoDText(const CTwoDText& other) : CTwoDLabel(other) { CopyLook(other); }

CTwoDText& CTwoDText::operator=(const CTwoDText& other) {
  // Assigning a text to itself would otherwise free its own font and image.
  if (this == &other) return *this;
  CTwoDLabel::operator=(other);
  CopyLook(other);
  return *this;
}

// Copies the settings but shares neither image nor font. The image is rendered at the next use. A
// font that came through SetFont has no description, so the copy falls back to the stock face.
void CTwoDText::CopyLook(const CTwoDText& o) {
  top_color = o.top_color;
  bottom_color = o.bottom_color;
  std::memcpy(current_text, o.current_text, sizeof current_text);
  shadow = o.shadow;
  background_mode = o.background_mode;
  background_color = o.background_color;
  external_leading = o.external_leading;
  wrap = o.wrap;
  wrap_rect = o.wrap_rect;
  text_rect = o.text_rect;
  shadow_dx = o.shadow_dx;
  shadow_dy = o.shadow_dy;
  // Sharing the image or the font would free them twice.
  qImgFree(image);
  image = nullptr;
  image_ink = {};
  rendered_width = rendered_height = 0;
  if (font) platTextDeleteFont(font);
  font = nullptr;
  font_request = o.font_request;
  const FontRequest& f = font_request;
  if (f.set) CreateFont(f.face.c_str(), f.height, f.weight, f.width, f.italic, f.charset, f.pitch_and_family);
  rerender = 1;
}

PlatFont* CTwoDText::UseFont() { return font ? font : stockFont(); }

// Common end of SetText and VPrintf. An unchanged text returns before MarkDirty, so a page may set
// the same text each frame without a new rendering.
void CTwoDText::Accept(const char* formatted) {
  qUtlStringCopy(text, formatted, sizeof text);
  if (std::strcmp(formatted, current_text) == 0) return;
  qUtlStringCopy(current_text, formatted, sizeof current_text);
  if (centring) CentreInSpan();
  MarkDirty();
}

void CTwoDText::CentreInSpan() {
  int w = 0, h = 0;
  PlatTextDC* dc = measureContext();
  platTextSelectFont(dc, UseFont());
  platTextMeasure(dc, current_text, -1, &w, &h);
  x = span_left + (span_right - w - span_left) / 2;
  if (background) {
    background_rect.left = x;
    background_rect.top = y;
    ComputeExtent();
  }
}

// Measures the first n bytes of the text from the rectangle's left and top. When n is past the end
// of the text it returns false and leaves the rectangle alone.
bool CTwoDText::MeasurePrefix(int n, QVidRect* rect) {
  if (!rect) return false;
  PlatTextDC* dc = measureContext();
  platTextSelectFont(dc, UseFont());
  PlatTextRect r{rect->left, rect->top, rect->left, rect->top};
  if (n < 1) {
    // A letter gives the line's height; the width is then taken back to zero.
    platTextDraw(dc, "W", 1, &r, PLAT_DT_CALCRECT);
    r.right = r.left;
  } else {
    if (std::strlen(current_text) < static_cast<size_t>(n)) return false;
    platTextDraw(dc, current_text, n, &r, PLAT_DT_CALCRECT);
  }
  *rect = {r.left, r.top, r.right, r.bottom};
  return true;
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
  // Formatted apart from the members, so an argument may point to this text's own string.
  char formatted[QTWOD_TEXT_SIZE];
  qTwoDFormatText(formatted, format, args);
  Accept(formatted);
}

void CTwoDText::SetText(const char* in) {
  char copy[QTWOD_TEXT_SIZE];
  qTwoDCopyText(copy, in);
  Accept(copy);
}

const char* CTwoDText::GetText() {
  if (rerender) RenderText();
  return current_text;
}

// The image does not depend on the position, so moving needs no rendering.
void CTwoDText::SetPosition(int x_in, int y_in) {
  x = x_in;
  y = y_in;
}

void CTwoDText::MarkDirty() {
  rerender = 1;
  CTwoDElement::MarkDirty();
}

PlatFont* CTwoDText::GetFont() { return font; }

void CTwoDText::CreateFont(const char* face, int height, int weight, int width, int italic, int charset,
                           int pitch_and_family) {
  font_request = {true, face ? face : "", height, weight, width, italic, charset, pitch_and_family};
  if (font) platTextDeleteFont(font);
  font = platTextCreateFont(face, -height, weight, italic != 0, width);
  // Without a font the text draws in the stock face (UseFont), never with none.
  if (!font) qErrReport(0x200, __FILE__, __LINE__, "Cannot get requested font (WinErrCode: 0x%08X)", 0u);
  rerender = 1;
}

// Takes the font over: it is freed when replaced and with the text. The same pointer given again
// must return first, or the font in use would be deleted.
void CTwoDText::SetFont(PlatFont* f) {
  if (f == font) return;
  if (font) platTextDeleteFont(font);
  font = f;
  font_request.set = false;  // a font from elsewhere has no description to copy
}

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

// Fits background_rect to the text. A wrapped text takes its size from the wrap rectangle;
// otherwise the old rectangle serves as the frame to align in: in 100..300 a text 60 wide starts
// at 170 when centred and at 240 on the right.
void CTwoDText::ComputeExtent() {
  if (wrap) {
    background_rect = {x, y, x + wrap_rect.right, y + wrap_rect.bottom};
    return;
  }
  int w = 0, h = 0;
  PlatTextDC* dc = measureContext();
  platTextSelectFont(dc, UseFont());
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
    background_rect.right += absolute(shadow_dx);
    background_rect.bottom += absolute(shadow_dy);
  }
}

// Measures the text, makes sure the image is large enough, clears the old ink, draws shadow and
// text in the lent context, copies the result into the image and notes the area it covers. Render
// then needs no text work until the next change.
void CTwoDText::RenderText() {
  rerender = 0;
  if (!current_text[0]) {
    text_rect = {};
    rendered_width = rendered_height = 0;
    return;
  }
  PlatFont* use = UseFont();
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
  int ax = absolute(shadow_dx), ay = absolute(shadow_dy);
  if (shadow) {
    // Room for the offset in either direction: 100 by 16 with a shadow of (2, -1) becomes 102 by
    // 17.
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
  // The image is addressed from 0, so a wrap rectangle that starts at 10 and ends at 110 needs 110
  // columns, not 100.
  int need_w = r.right > 0 ? r.right : 0, need_h = r.bottom > 0 ? r.bottom : 0;
  // Reused while it is large enough, so it does not shrink with a shorter text; text_rect tells
  // which part counts.
  if (!image || image->width < need_w || image->height < need_h) {
    qImgFree(image);
    image = nullptr;
    image_ink = {};
    if (need_w <= 0 || need_h <= 0) return;
    image = qImgNew();
    qImgSetSize(image, need_w, need_h);
    image->row_length = need_w;
    image->pixels = qUtlCalloc(static_cast<size_t>(need_w) * need_h, 2);
    image->flags = QIMG_FLAG_16BIT | QIMG_FLAG_TRANSPARENT | QIMG_FLAG_OWN_PIXELS;
  }
  auto* pixels = static_cast<uint16_t*>(image->pixels);
  const int stride = image->row_length > 0 ? image->row_length : image->width;
  // Clearing the last ink is enough, as the rest of the image is still zero from qUtlCalloc.
  for (int row = image_ink.top; row < image_ink.bottom; ++row)
    std::memset(pixels + static_cast<size_t>(row) * stride + image_ink.left, 0,
                static_cast<size_t>(image_ink.right - image_ink.left) * 2);
  image_ink = {};
  std::lock_guard<std::mutex> lock(g_render_lock);
  PlatTextDC* dc = nullptr;
  if (!QVidDriverTable.get_text_dc || !QVidDriverTable.get_text_dc(image, &dc) || !dc) {
    // Nothing was drawn, but GetHeight still needs the leading that this reads from the font.
    ApplyGradient(use);
    return;
  }
  platTextSelectFont(dc, use);
  if (background_mode == QTWOD_BACK_OPAQUE)
    platTextDCFill(dc, r.right, r.bottom, static_cast<uint16_t>(qVidPackColor(
        background_color & 0xFF, background_color >> 8 & 0xFF, background_color >> 16 & 0xFF)));
  PlatTextRect at = r;
  if (shadow) {
    // An offset below 1 moves the text away from the shadow instead.
    PlatTextRect behind = r;
    // With an offset of -2 the shadow stays at 0 and the text moves to 2; with an offset of 2 it
    // is the other way round. Either way the drawing starts no further left than r.
    if (shadow_dx < 1) at.left += ax, at.right += ax;
    else behind.left += shadow_dx, behind.right += shadow_dx;
    if (shadow_dy < 1) at.top += ay, at.bottom += ay;
    else behind.top += shadow_dy, behind.bottom += shadow_dy;
    // Not quite black, because black pixels are not copied to the image. The shadow is drawn
    // first, so the text covers it.
    platTextSetColor(dc, colorRef(20, 20, 20));
    platTextDraw(dc, current_text, -1, &behind, format);
  }
  // A gradient is drawn white and recoloured afterwards.
  platTextSetColor(dc, top_color == bottom_color ? top_color : 0xFFFFFF);
  platTextDraw(dc, current_text, -1, &at, format);
  if (QVidDriverTable.text_dc_to_image) QVidDriverTable.text_dc_to_image(image);
  // The copy takes the context's pixels that are not black, all in its ink.
  PlatTextRect ink{};
  platTextDCInk(dc, nullptr, &ink);
  // Held within the image, since the next rendering clears exactly this area in it.
  image_ink = {std::max(ink.left, 0), std::max(ink.top, 0), std::min<int>(ink.right, image->width),
               std::min<int>(ink.bottom, image->height)};
  if (image_ink.right <= image_ink.left || image_ink.bottom <= image_ink.top) image_ink = {};
  ApplyGradient(use);
}

// Cuts a blit down to the part of the image with ink and moves the target by the same amount:
// source 0..100 with ink 10..60 drawn at 200 becomes 10..60 at 210. False means there is nothing
// to draw. The cut suits images whose empty pixels are transparent, so others are left whole.
bool CTwoDText::InkedSource(QVidRect* source, int* x, int* y) const {
  // A larger source draws nothing at all (the blit refuses it): left as it is.
  const int w = source->right - source->left, h = source->bottom - source->top;
  if (!(image->flags & QIMG_FLAG_TRANSPARENT) || image->mask || image->palette_size != 0 || w < 0 || w > kMaxTextImage ||
      h < 0 || h > kMaxTextImage)
    return true;
  const QVidRect cut = {std::max(source->left, image_ink.left), std::max(source->top, image_ink.top),
                        std::min(source->right, image_ink.right), std::min(source->bottom, image_ink.bottom)};
  if (cut.right <= cut.left || cut.bottom <= cut.top) return false;
  *x += cut.left - source->left;
  *y += cut.top - source->top;
  *source = cut;
  return true;
}

// Recolours the white text row by row from top_color to bottom_color, starting again for each line
// of a wrapped text. Pixels that are not exactly white, such as the shadow's, stay.
void CTwoDText::ApplyGradient(PlatFont* use) {
  PlatTextMetrics m{};
  if (!platTextGetMetrics(use, &m)) return;
  // Read even without a gradient, as GetHeight subtracts it.
  external_leading = m.external_leading;
  if (top_color == bottom_color || !image || !image->pixels) return;
  const uint16_t white = static_cast<uint16_t>(qVidPackColor(255, 255, 255));
  const int line_height = m.height + m.external_leading;
  const float span = static_cast<float>(m.ascent - m.internal_leading);
  const int top[3] = {static_cast<int>(top_color & 0xFF), static_cast<int>(top_color >> 8 & 0xFF),
                      static_cast<int>(top_color >> 16 & 0xFF)};
  const int bottom[3] = {static_cast<int>(bottom_color & 0xFF), static_cast<int>(bottom_color >> 8 & 0xFF),
                         static_cast<int>(bottom_color >> 16 & 0xFF)};
  auto* pixels = static_cast<uint16_t*>(image->pixels);
  const int stride = image->row_length > 0 ? image->row_length : image->width;
  for (int r = 0; r < image->height; ++r) {
    int u = r + (shadow ? shadow_dy : 0);
    // The second remainder brings a negative u into range: with a line height of 16, -1 becomes
    // 15.
    int within = line_height > 0 ? ((u % line_height) + line_height) % line_height : 0;
    // Runs from 0 at the internal leading to 1 at the baseline: with a leading of 3 and an ascent
    // of 13, row 8 gives 0.5, and a channel going from 255 to 55 becomes 155. Rows above and below
    // take the plain end colours.
    float f = span > 0 ? static_cast<float>(within - m.internal_leading) / span : 1.0f;
    int c[3];
    for (int i = 0; i < 3; ++i) {
      if (f < 0.001f) c[i] = top[i];
      else if (f > 0.999f) c[i] = bottom[i];
      else c[i] = static_cast<int>((1.0f - f) * static_cast<float>(top[i]) + f * static_cast<float>(bottom[i]));
    }
    const uint16_t colour = static_cast<uint16_t>(qVidPackColor(c[0], c[1], c[2]));
    uint16_t* row = pixels + static_cast<size_t>(r) * stride;
    for (int x = 0; x < image->width; ++x)
      if (row[x] == white) row[x] = colour;
  }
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
    int at_x = x, at_y = y;
    if (InkedSource(&source, &at_x, &at_y)) qRndrBlit(image, at_x, at_y, 0, &source);
    return;
  }
  // For a centred or right-aligned text x is the middle or the right edge. With x 300, a
  // background 200 wide and a text 60 wide, centring starts them at 200 and 270, right alignment
  // at 100 and 240.
  int s = background_rect.right - background_rect.left, w = rendered_width;
  if (alignment == QTWOD_ALIGN_CENTRE) {
    s /= 2;
    w /= 2;
  }
  int anchor = x;
  // DrawBackground gets its place from x, so x is moved for the call and then put back; left
  // moved, the text would drift by s every frame.
  x = anchor - s;
  DrawBackground();
  x = anchor;
  int at_x = x - w, at_y = y;
  if (InkedSource(&source, &at_x, &at_y)) qRndrBlit(image, at_x, at_y, 0, &source);
}

// ---- CTwoDFlashText ----

void CTwoDFlashText::Update(float dt) {
  // A hidden flash text leaves its last image: its owner redraws beneath it.
  if (display_flags & QTWOD_HIDDEN) return;
  bool drawn = true;
  if (flashing) {
    flash_timer -= dt;
    if (mode == QTWOD_FLASH_BLINK) {
      if (flash_timer < 0.0f) {
        rerender = 1;
        phase = -phase;
        // Adding keeps the overrun, so the blinking holds its rhythm: with a half period of 0.5, a
        // timer at -0.05 goes to 0.45. The colour mode below starts a full half period again.
        flash_timer += half_period;
      }
      drawn = phase > 0;
    } else if (mode == QTWOD_FLASH_COLOURS && flash_timer < 0.0f) {
      flash_timer = half_period;
      phase = -phase;
      SwapColours();
    }
  }
  if (drawn) Render();
  CountDown(dt);
}

// Each call undoes the one before: the text's own colours wait in the second pair while the others
// show.
void CTwoDFlashText::SwapColours() {
  std::swap(top_color, second_top);
  std::swap(bottom_color, second_bottom);
  rerender = 1;
}

void CTwoDFlashText::SetFlashPeriod(float period) {
  flashing = 1;
  if (period > 0.0f) half_period = period / 2.0f;
  phase = 1;
  flash_timer = half_period;
}

void CTwoDFlashText::StartBlink(float period) {
  // A page may call this every frame; a restart each time would hold the text in its first phase.
  if (mode == QTWOD_FLASH_BLINK) return;
  SetFlashPeriod(period);
  mode = QTWOD_FLASH_BLINK;
}

void CTwoDFlashText::StartColorFlash(uint32_t colour, float period) {
  if (mode == QTWOD_FLASH_COLOURS) return;
  SetFlashPeriod(period);
  mode = QTWOD_FLASH_COLOURS;
  second_top = second_bottom = colour;
}

void CTwoDFlashText::StopFlash() {
  // A negative phase means the colours are swapped at this moment.
  if (mode == QTWOD_FLASH_COLOURS && phase < 0) SwapColours();
  mode = QTWOD_FLASH_NONE;
  flashing = 0;
}

// ---- CTwoDTextBox ----

CTwoDTextBox::CTwoDTextBox(int count) {
  // The box's own text is not drawn; it is there so that GetHeight gives the height of one line.
  SetText("W");
  if (count < 1) count = 1;
  for (int i = 0; i < count; ++i) lines.push_back(std::make_unique<CTwoDFlashText>());
}

CTwoDTextBox::~CTwoDTextBox() { qTwoDTextWindowFreeLines(this); }

void qTwoDTextWindowFreeLines(CTwoDTextBox* box) {
  if (!box) return;
  // With no lines left, the calls that write to the box return at once.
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
  // The new font changes the line height, so the lines are placed again.
  SetPosition(x, y);
}

void CTwoDTextBox::NewLine() {
  if (lines.empty()) return;
  ++current_line;
  if (current_line >= GetLineCount()) {
    // Going upwards reads each line before it is overwritten. Texts move, not the line objects,
    // which keep their fonts and colours.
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

// Asking for the present count clears the box. When growing, writing goes on at the first new
// line; when shrinking, the lines at the end are dropped and the last one left becomes current.
// Lines that remain keep their texts.
void CTwoDTextBox::SetLineCount(int n) {
  if (n < 1) n = 1;
  const int old = GetLineCount();
  if (n == old) {
    ClearAll();
    return;
  }
  if (n > old) {
    for (int i = old; i < n; ++i) {
      auto line = std::make_unique<CTwoDFlashText>();
      const FontRequest& f = font_request;
      // New lines get the box's font, or the stock face if the box has no font description.
      if (f.set) line->CreateFont(f.face.c_str(), f.height, f.weight, f.width, f.italic, f.charset, f.pitch_and_family);
      lines.push_back(std::move(line));
    }
    current_line = old;
  } else {
    lines.resize(static_cast<size_t>(n));
    current_line = n - 1;
  }
  SetPosition(x, y);
}

void CTwoDTextBox::ClearLines(int start, int end) {
  if (lines.empty()) return;
  // Numbers out of range are pulled to the nearest line. With start past end nothing is cleared,
  // yet start still becomes the current line.
  start = std::clamp(start, 0, GetLineCount() - 1);
  end = std::clamp(end, 0, GetLineCount() - 1);
  for (int i = start; i <= end; ++i) {
    lines[static_cast<size_t>(i)]->SetText("");
    // Hidden until VPrintf or SetCurrentText writes to the line again.
    lines[static_cast<size_t>(i)]->Show(0);
  }
  current_line = start;
}

void CTwoDTextBox::ClearAll() { ClearLines(0, GetLineCount() - 1); }
