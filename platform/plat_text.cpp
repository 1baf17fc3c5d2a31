// GDI-style text over FreeType: monochrome glyphs into a 16-bit bitmap.
#include "platform/plat_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// One glyph as FreeType rendered it, monochrome, one bit a pixel.
struct Glyph {
  // top counts upward from the baseline while bitmap rows run downward, which is why drawLine
  // subtracts it.
  int left = 0, top = 0;  // bitmap origin from the pen and the baseline
  int width = 0, rows = 0, pitch = 0;
  int advance = 0;
  std::vector<unsigned char> bits;
};

// One font file at one pixel size, shared by every font created with them,
// and the cache of its glyphs.
struct FaceSize {
  FT_Face face = nullptr;
  PlatTextMetrics metrics = {};
  // Filled by glyphOf on first use and never trimmed; it goes when the last font sharing this size
  // is deleted.
  std::unordered_map<uint32_t, Glyph> glyphs;
  // FT_Done_Face changes the shared library object, so the last reference must be dropped with
  // g_lock held, as platTextDeleteFont does.
  ~FaceSize() { FT_Done_Face(face); }
};

}  // namespace

struct PlatFont {
  std::shared_ptr<FaceSize> size;
};

struct PlatTextDC {
  int width = 0, height = 0;
  uint32_t masks[3] = {};
  std::vector<uint16_t> bits;
  // Borrowed: the context never deletes it, so a font must stay alive for as long as it is
  // selected and used here.
  PlatFont* font = nullptr;
  uint16_t color = 0;
  // Holds every pixel that is not black, so that clearing and reading skip
  // the rest; the whole bitmap once its bits were lent out for writing.
  PlatTextRect ink = {};
  // Never reset: the caller may keep the pointer and write at a later time, so ink no longer
  // bounds what the bitmap holds.
  bool lent = false;
};

namespace {

// One lock around every public call: FreeType's library object, the face
// table and the glyph caches are shared by the threads that draw text.
std::mutex g_lock;
FT_Library g_library = nullptr;
// Weak references, so the table does not keep a face open. An entry whose fonts are all gone stays
// as an expired pointer until the same key is opened again.
std::map<std::string, std::weak_ptr<FaceSize>> g_faces;  // "file|em x|em y"
// What sizing a font takes from its file's face, read once per file: a font
// of a face and size already open then opens no face to find its size.
struct FaceUnits {
  long per_em = 0, ascender = 0, descender = 0, avg_width = 0;
};
// Entries are never removed; they hold plain numbers and stay valid after the face they came from
// is closed.
std::map<std::string, FaceUnits> g_units;
long g_glyph_misses = 0;

const char* kFontDirs[] = {"/usr/share/fonts/truetype/liberation/", "/usr/share/fonts/truetype/dejavu/"};

// Null gives an empty string. The cast matters because tolower is undefined for most negative
// values, which bytes above 0x7F would be where char is signed.
std::string lower(const char* s) {
  std::string out = s ? s : "";
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Font file candidates for a face, best first.
std::vector<std::string> fontFiles(const char* face, bool bold, bool italic) {
  std::string f = lower(face);
  std::vector<std::string> out;
  auto add = [&](const char* dir, const std::string& file) { out.push_back(std::string(dir) + file); };
  const char* lib = kFontDirs[0];
  const char* dv = kFontDirs[1];
  if (f == "qhud") {
    // The head-up display's figures change every frame: a fixed pitch
    // keeps them from shifting sideways.
    add(dv, std::string("DejaVuSansMono") + (bold && italic ? "-BoldOblique" : bold ? "-Bold" : italic ? "-Oblique" : "") +
                ".ttf");
  } else if (f == "verdana" || f == "tahoma") {
    add(dv, std::string("DejaVuSans") + (bold && italic ? "-BoldOblique" : bold ? "-Bold" : italic ? "-Oblique" : "") +
                ".ttf");
  } else if (f.find("courier") != std::string::npos) {
    add(lib, std::string("LiberationMono-") + (bold && italic ? "BoldItalic" : bold ? "Bold" : italic ? "Italic" : "Regular") +
                 ".ttf");
  } else if (f.find("times") != std::string::npos) {
    add(lib, std::string("LiberationSerif-") +
                 (bold && italic ? "BoldItalic" : bold ? "Bold" : italic ? "Italic" : "Regular") + ".ttf");
  }
  // Added for every face: the first choice for names not matched above, the fallback for the
  // others. The two plain files after it let text appear unstyled when a styled file is missing.
  add(lib, std::string("LiberationSans-") + (bold && italic ? "BoldItalic" : bold ? "Bold" : italic ? "Italic" : "Regular") +
               ".ttf");
  add(lib, "LiberationSans-Regular.ttf");
  add(dv, "DejaVuSans.ttf");
  return out;
}

// Finds each mask's lowest bit and width and keeps that many top bits of the 8-bit channel. With
// masks 0xF800, 0x07E0 and 0x001F, the colour 0x00FF8040 has red 0x40, green 0x80 and blue 0xFF;
// these become 8 << 11, 32 << 5 and 31, together 0x441F.
uint16_t pack(const uint32_t masks[3], uint32_t colorref) {
  uint32_t channel[3] = {colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF};
  uint32_t out = 0;
  for (int i = 0; i < 3; ++i) {
    uint32_t m = masks[i];
    if (!m) continue;
    int shift = 0;
    while (!((m >> shift) & 1)) ++shift;
    int bits = 0;
    while ((m >> (shift + bits)) & 1) ++bits;
    out |= ((channel[i] >> (8 - std::min(bits, 8))) << shift) & m;
  }
  return static_cast<uint16_t>(out);
}

// The next character of a text: a valid UTF-8 sequence, else one byte.
uint32_t nextChar(const char* s, size_t n, size_t* i) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(*i);
  // The number of continuation bytes the lead byte announces. 0xC0, 0xC1 and 0xF5 upward begin no
  // valid sequence and give 0, as do ASCII and stray continuation bytes.
  int extra = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 ? (c < 0xF0 ? 2 : 0) : c >= 0xC2 ? 1 : 0;
  if (extra && *i + extra < n) {
    // Strips the length bits from the lead byte, leaving 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra
    // bytes. The bytes C3 A9 give 3, then 3 << 6 | 0x29 = 0xE9.
    uint32_t code = c & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra && ok; ++k) {
      if ((b(*i + k) & 0xC0) != 0x80) ok = false;
      else code = code << 6 | (b(*i + k) & 0x3F);
    }
    // Refuses overlong forms, surrogates and values beyond Unicode's last code point; the lead
    // byte of such a sequence is then returned as a character of its own.
    if (ok && code >= (extra == 2 ? 0x800u : extra == 3 ? 0x10000u : 0x80u) && code <= 0x10FFFF &&
        (code < 0xD800 || code > 0xDFFF)) {
      *i += static_cast<size_t>(extra) + 1;
      return code;
    }
  }
  // Moving on by one even after a bad sequence guarantees that the loops over a text end.
  ++*i;
  return c;
}

// Renders a character on first use and caches it. The returned reference stays valid while more
// glyphs are added, since unordered_map does not move its elements; it ends with the FaceSize. The
// caller must hold g_lock.
const Glyph& glyphOf(FaceSize& fs, uint32_t code) {
  auto it = fs.glyphs.find(code);
  if (it != fs.glyphs.end()) return it->second;
  ++g_glyph_misses;
  Glyph g;
  // A failed load is cached as well, as an empty glyph without an advance, so it draws nothing and
  // is not tried again.
  if (FT_Load_Char(fs.face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
    FT_GlyphSlot slot = fs.face->glyph;
    // Anything but a one-bit bitmap is rendered again as monochrome, because drawLine reads one
    // bit a pixel.
    bool mono = slot->format == FT_GLYPH_FORMAT_BITMAP && slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    if (mono || FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) == 0) {
      const FT_Bitmap& bm = slot->bitmap;
      g.left = slot->bitmap_left;
      g.top = slot->bitmap_top;
      g.width = static_cast<int>(bm.width);
      g.rows = static_cast<int>(bm.rows);
      g.pitch = (g.width + 7) / 8;
      g.bits.resize(static_cast<size_t>(g.pitch) * g.rows);
      for (int r = 0; r < g.rows; ++r)
        std::memcpy(g.bits.data() + static_cast<size_t>(r) * g.pitch, bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch,
                    static_cast<size_t>(g.pitch));
    }
    // Advances come in 1/64 pixel, and adding 32 rounds to the nearest: 480 (7.5 pixels) gives 512
    // >> 6 = 8.
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  }
  return fs.glyphs.emplace(code, std::move(g)).first->second;
}

// Sums the advances without kerning, just as drawLine moves the pen, so measured and drawn widths
// agree.
int textWidth(PlatFont* font, const char* s, size_t n) {
  int w = 0;
  for (size_t i = 0; i < n;) w += glyphOf(*font->size, nextChar(s, n, &i)).advance;
  return w;
}

bool isEmpty(const PlatTextRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// Grows the ink by a rectangle, clipped to the bitmap.
void addInk(PlatTextDC* dc, PlatTextRect r) {
  r = {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, dc->width), std::min(r.bottom, dc->height)};
  // An empty rectangle must not count: its coordinates would stretch the ink towards a place where
  // nothing was drawn.
  if (isEmpty(r)) return;
  PlatTextRect& ink = dc->ink;
  ink = isEmpty(ink) ? r
                     : PlatTextRect{std::min(ink.left, r.left), std::min(ink.top, r.top), std::max(ink.right, r.right),
                                    std::max(ink.bottom, r.bottom)};
}

PlatTextRect inkOf(const PlatTextDC* dc) { return dc->lent ? PlatTextRect{0, 0, dc->width, dc->height} : dc->ink; }

void drawLine(PlatTextDC* dc, PlatFont* font, const char* s, size_t n, int x, int baseline, const PlatTextRect* clip) {
  for (size_t i = 0; i < n;) {
    const Glyph& g = glyphOf(*font->size, nextChar(s, n, &i));
    int ox = x + g.left, oy = baseline - g.top;
    // The glyph's cell cut to the bitmap and the clip, once a glyph.
    PlatTextRect cell = {std::max(ox, 0), std::max(oy, 0), std::min(ox + g.width, dc->width),
                         std::min(oy + g.rows, dc->height)};
    if (clip)
      cell = {std::max(cell.left, clip->left), std::max(cell.top, clip->top), std::min(cell.right, clip->right),
              std::min(cell.bottom, clip->bottom)};
    addInk(dc, cell);
    for (int y = cell.top; y < cell.bottom; ++y) {
      const unsigned char* line = g.bits.data() + static_cast<size_t>(y - oy) * g.pitch;
      uint16_t* out = dc->bits.data() + static_cast<size_t>(y) * dc->width;
      for (int px = cell.left; px < cell.right; ++px) {
        const int c = px - ox;
        // The leftmost pixel is the top bit of a byte: column 10 is in byte 1 under the mask 0x80
        // >> 2 = 0x20. Clear bits leave the background as it is.
        if (line[c >> 3] & (0x80 >> (c & 7))) out[px] = dc->color;
      }
    }
    x += g.advance;
  }
}

struct Line {
  size_t start, length;
};

// Lines of the text as DrawText breaks them.
std::vector<Line> layout(PlatFont* font, const char* text, size_t n, int width, unsigned format) {
  std::vector<Line> lines;
  if (format & PLAT_DT_SINGLELINE) {
    lines.push_back({0, n});
    return lines;
  }
  size_t pos = 0;
  // The <= lets a text that is empty or ends in '\n' yield a last, empty line: "a\n" gives two
  // lines.
  while (pos <= n) {
    size_t end = pos;
    while (end < n && text[end] != '\n') ++end;
    size_t para_end = end;
    size_t start = pos;
    if (format & PLAT_DT_WORDBREAK) {
      // With room for five characters of equal width, "aa bb cc" takes "aa", then "aa bb", and
      // stops at "aa bb cc". The line "aa bb" is stored, the space after it is skipped, and "cc"
      // starts the next line.
      while (start < para_end) {
        size_t fit = start, i = start;
        // Take whole words while they fit; a single word that is too wide stays on its own line.
        while (i < para_end) {
          size_t word_end = i;
          while (word_end < para_end && text[word_end] == ' ') ++word_end;
          while (word_end < para_end && text[word_end] != ' ') ++word_end;
          std::string candidate(text + start, word_end - start);
          // While fit is still at start no word has been taken, so the first one is accepted at
          // any width; without that the outer loop would not move on.
          if (fit != start && textWidth(font, candidate.data(), candidate.size()) > width) break;
          fit = word_end;
          i = word_end;
        }
        size_t len = fit - start;
        while (len > 0 && text[start + len - 1] == ' ') --len;
        lines.push_back({start, len});
        start = fit;
        while (start < para_end && text[start] == ' ') ++start;
      }
      // An empty paragraph never enters the loop above but must still take up a line.
      if (pos == para_end) lines.push_back({pos, 0});
    } else {
      lines.push_back({pos, para_end - pos});
    }
    if (end >= n) break;
    pos = end + 1;
    // Takes '\n' followed by '\r' as one break; the '\r' of the usual order ends up at a line's
    // end and is trimmed below.
    if (pos < n && text[pos - 1] == '\n' && text[pos] == '\r') ++pos;
  }
  for (Line& l : lines)
    while (l.length > 0 && text[l.start + l.length - 1] == '\r') --l.length;
  return lines;
}

}  // namespace

PlatTextDC* platTextDCCreate(int width, int height, uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask) {
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return nullptr;
  auto* dc = new PlatTextDC;
  dc->width = width;
  dc->height = height;
  dc->masks[0] = red_mask;
  dc->masks[1] = green_mask;
  dc->masks[2] = blue_mask;
  dc->bits.assign(static_cast<size_t>(width) * height, 0);
  dc->color = pack(dc->masks, 0xFFFFFF);
  return dc;
}

void platTextDCDelete(PlatTextDC* dc) {
  std::lock_guard<std::mutex> lock(g_lock);
  delete dc;
}

uint16_t* platTextDCBits(PlatTextDC* dc, int* pitch_bytes, int* width, int* height) {
  if (!dc) return nullptr;
  std::lock_guard<std::mutex> lock(g_lock);
  if (pitch_bytes) *pitch_bytes = dc->width * 2;
  if (width) *width = dc->width;
  if (height) *height = dc->height;
  dc->lent = true;
  return dc->bits.data();
}

const uint16_t* platTextDCInk(PlatTextDC* dc, int* pitch_bytes, PlatTextRect* ink) {
  if (!dc) return nullptr;
  std::lock_guard<std::mutex> lock(g_lock);
  if (pitch_bytes) *pitch_bytes = dc->width * 2;
  if (ink) *ink = inkOf(dc);
  return dc->bits.data();
}

void platTextDCFill(PlatTextDC* dc, int w, int h, uint16_t pixel) {
  if (!dc) return;
  std::lock_guard<std::mutex> lock(g_lock);
  PlatTextRect area = {0, 0, std::clamp(w, 0, dc->width), std::clamp(h, 0, dc->height)};
  if (pixel == 0) {
    // Black over black changes nothing: only the ink within the area is cleared.
    const PlatTextRect ink = inkOf(dc);
    // The fill starts at the top-left corner, so only the right and bottom edges need comparing.
    // After a partial clear the ink keeps its old bounds, which still hold every pixel that is not
    // black but are wider than needed.
    const bool covered = ink.right <= area.right && ink.bottom <= area.bottom;
    area = {ink.left, ink.top, std::min(ink.right, area.right), std::min(ink.bottom, area.bottom)};
    if (covered && !dc->lent) dc->ink = {};
  } else {
    addInk(dc, area);
  }
  for (int y = area.top; y < area.bottom; ++y)
    std::fill_n(dc->bits.begin() + static_cast<ptrdiff_t>(y) * dc->width + area.left, std::max(area.right - area.left, 0),
                pixel);
}

namespace {

// The face of a file at a size, opened once while any font uses it.
std::shared_ptr<FaceSize> openFaceSize(const std::string& file, int height, int width) {
  FT_Face ft = nullptr;
  auto units = g_units.find(file);
  if (units == g_units.end()) {
    if (FT_New_Face(g_library, file.c_str(), 0, &ft) != 0) return nullptr;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    units = g_units.emplace(file, FaceUnits{ft->units_per_EM, ft->ascender, ft->descender,
                                            os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : ft->units_per_EM / 2})
                .first;
  }
  const FaceUnits& u = units->second;
  int em = height < 0 ? -height : 16;
  if (height > 0) {
    // A cell height covers ascender and descender; scale the em to fit it.
    long cell_units = u.ascender - u.descender;
    // Rounded to the nearest. With per_em 2048 and a cell of 2400 units, height 30 gives (61440 +
    // 1200) / 2400 = 26.
    em = cell_units > 0 ? static_cast<int>((static_cast<long>(height) * u.per_em + cell_units / 2) / cell_units)
                        : height;
  }
  em = std::clamp(em, 1, 512);
  int em_x = em;
  if (width > 0 && u.avg_width > 0) {
    // A width is the average character width: scale the em across to give it.
    em_x = std::clamp(static_cast<int>((static_cast<long>(width) * u.per_em + u.avg_width / 2) / u.avg_width), 1, 512);
  }
  // Built from the final em sizes, so requests that differ but come to the same pixels share one
  // face and one cache.
  std::string key = file + "|" + std::to_string(em_x) + "x" + std::to_string(em);
  auto found = g_faces.find(key);
  if (found != g_faces.end()) {
    if (std::shared_ptr<FaceSize> shared = found->second.lock()) {
      // This face was opened only to read the units; the shared size has its own, so this one must
      // be closed here.
      if (ft) FT_Done_Face(ft);
      return shared;
    }
  }
  if (!ft && FT_New_Face(g_library, file.c_str(), 0, &ft) != 0) return nullptr;
  FT_Set_Pixel_Sizes(ft, static_cast<FT_UInt>(em_x), static_cast<FT_UInt>(em));
  auto fs = std::make_shared<FaceSize>();
  fs->face = ft;
  PlatTextMetrics& m = fs->metrics;
  // FreeType gives these in 1/64 pixel, the descender normally negative. Both are rounded up to
  // whole rows: 928 (14.5 pixels) gives an ascent of 15, -208 (3.25 below the baseline) a descent
  // of 4, and the height is 19.
  m.ascent = static_cast<int>((ft->size->metrics.ascender + 63) >> 6);
  m.descent = static_cast<int>((-ft->size->metrics.descender + 63) >> 6);
  m.height = m.ascent + m.descent;
  m.internal_leading = std::max(0, m.height - em);
  m.external_leading = std::max(0, static_cast<int>((ft->size->metrics.height + 32) >> 6) - m.height);
  g_faces[key] = fs;
  return fs;
}

}  // namespace

PlatFont* platTextCreateFont(const char* face, int height, int weight, bool italic, int width) {
  std::lock_guard<std::mutex> lock(g_lock);
  if (!g_library && FT_Init_FreeType(&g_library)) {
    g_library = nullptr;
    return nullptr;
  }
  for (const std::string& file : fontFiles(face, weight >= 700, italic)) {
    if (std::shared_ptr<FaceSize> fs = openFaceSize(file, height, width)) {
      auto* font = new PlatFont;
      font->size = std::move(fs);
      return font;
    }
  }
  return nullptr;
}

void platTextDeleteFont(PlatFont* font) {
  if (!font) return;
  std::lock_guard<std::mutex> lock(g_lock);
  delete font;  // the last font of a face and size closes it
}

int platTextGetMetrics(PlatFont* font, PlatTextMetrics* out) {
  if (!font || !out) return 0;
  std::lock_guard<std::mutex> lock(g_lock);
  *out = font->size->metrics;
  return 1;
}

long platTextGlyphMisses() {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_glyph_misses;
}

// Selecting null is allowed: measuring then gives zeros and drawing returns 0. Do it, or select
// another font, before deleting the one in use.
PlatFont* platTextSelectFont(PlatTextDC* dc, PlatFont* font) {
  if (!dc) return nullptr;
  std::lock_guard<std::mutex> lock(g_lock);
  PlatFont* old = dc->font;
  dc->font = font;
  return old;
}

void platTextSetColor(PlatTextDC* dc, uint32_t colorref) {
  if (!dc) return;
  std::lock_guard<std::mutex> lock(g_lock);
  dc->color = pack(dc->masks, colorref);
}

// Without a context, text or font the result is 0 by 0; the outputs are written in that case too.
void platTextMeasure(PlatTextDC* dc, const char* text, int count, int* width, int* height) {
  int w = 0, h = 0;
  if (dc && text) {
    std::lock_guard<std::mutex> lock(g_lock);
    if (PlatFont* font = dc->font) {
      size_t n = count < 0 ? std::strlen(text) : static_cast<size_t>(count);
      w = textWidth(font, text, n);
      h = font->size->metrics.height;
    }
  }
  if (width) *width = w;
  if (height) *height = h;
}

int platTextDraw(PlatTextDC* dc, const char* text, int count, PlatTextRect* rect, unsigned format) {
  if (!dc || !text || !rect) return 0;
  std::lock_guard<std::mutex> lock(g_lock);
  PlatFont* font = dc->font;
  if (!font) return 0;
  size_t n = count < 0 ? std::strlen(text) : static_cast<size_t>(count);
  int box_w = rect->right - rect->left;
  std::vector<Line> lines = layout(font, text, n, box_w, format);
  int line_h = font->size->metrics.height;
  int ascent = font->size->metrics.ascent;
  int total = line_h * static_cast<int>(lines.size());
  if (format & PLAT_DT_CALCRECT) {
    int widest = 0;
    for (const Line& l : lines) widest = std::max(widest, textWidth(font, text + l.start, l.length));
    rect->right = rect->left + widest;
    rect->bottom = rect->top + total;
    return total;
  }
  int y = rect->top;
  if (format & PLAT_DT_SINGLELINE) {
    // A box from 10 to 50 with a line height of 20 puts the line at 10 + (40 - 20) / 2 = 20. A
    // line taller than the box starts above it and is cut by the clip unless NOCLIP is set.
    if (format & PLAT_DT_VCENTER) y = rect->top + (rect->bottom - rect->top - line_h) / 2;
    else if (format & PLAT_DT_BOTTOM) y = rect->bottom - line_h;
  }
  const PlatTextRect* clip = (format & PLAT_DT_NOCLIP) ? nullptr : rect;
  for (const Line& l : lines) {
    int w = textWidth(font, text + l.start, l.length);
    int x = rect->left;
    if (format & PLAT_DT_CENTER) x = rect->left + (box_w - w) / 2;
    else if (format & PLAT_DT_RIGHT) x = rect->right - w;
    drawLine(dc, font, text + l.start, l.length, x, y + ascent, clip);
    y += line_h;
  }
  return total;
}
