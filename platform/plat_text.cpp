// GDI-style text over FreeType: monochrome glyphs into a 16-bit bitmap.
#include "platform/plat_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

struct PlatFont {
  FT_Face face = nullptr;
  int ascent = 0;   // pixels above the baseline
  int descent = 0;  // pixels below it
};

struct PlatTextDC {
  int width = 0, height = 0;
  uint32_t masks[3] = {};
  std::vector<uint16_t> bits;
  PlatFont* font = nullptr;
  uint16_t color = 0;
};

namespace {

std::mutex g_lock;  // FreeType's library object is not thread-safe
FT_Library g_library = nullptr;

const char* kFontDirs[] = {"/usr/share/fonts/truetype/liberation/", "/usr/share/fonts/truetype/dejavu/"};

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
  if (f == "verdana" || f == "tahoma") {
    add(dv, std::string("DejaVuSans") + (bold && italic ? "-BoldOblique" : bold ? "-Bold" : italic ? "-Oblique" : "") +
                ".ttf");
  } else if (f.find("courier") != std::string::npos) {
    add(lib, std::string("LiberationMono-") + (bold && italic ? "BoldItalic" : bold ? "Bold" : italic ? "Italic" : "Regular") +
                 ".ttf");
  } else if (f.find("times") != std::string::npos) {
    add(lib, std::string("LiberationSerif-") +
                 (bold && italic ? "BoldItalic" : bold ? "Bold" : italic ? "Italic" : "Regular") + ".ttf");
  }
  add(lib, std::string("LiberationSans-") + (bold && italic ? "BoldItalic" : bold ? "Bold" : italic ? "Italic" : "Regular") +
               ".ttf");
  add(lib, "LiberationSans-Regular.ttf");
  add(dv, "DejaVuSans.ttf");
  return out;
}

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

int advanceOf(PlatFont* font, unsigned char c) {
  if (FT_Load_Char(font->face, c, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP)) return 0;
  return static_cast<int>((font->face->glyph->advance.x + 32) >> 6);
}

int textWidth(PlatFont* font, const char* s, size_t n) {
  int w = 0;
  for (size_t i = 0; i < n; ++i) w += advanceOf(font, static_cast<unsigned char>(s[i]));
  return w;
}

void drawLine(PlatTextDC* dc, PlatFont* font, const char* s, size_t n, int x, int baseline, const PlatTextRect* clip) {
  for (size_t i = 0; i < n; ++i) {
    if (FT_Load_Char(font->face, static_cast<unsigned char>(s[i]), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) continue;
    FT_GlyphSlot g = font->face->glyph;
    if (g->format != FT_GLYPH_FORMAT_BITMAP || g->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
      if (FT_Render_Glyph(g, FT_RENDER_MODE_MONO)) continue;
    }
    const FT_Bitmap& b = g->bitmap;
    int ox = x + g->bitmap_left, oy = baseline - g->bitmap_top;
    for (unsigned r = 0; r < b.rows; ++r) {
      int y = oy + static_cast<int>(r);
      if (y < 0 || y >= dc->height || (clip && (y < clip->top || y >= clip->bottom))) continue;
      const unsigned char* line = b.buffer + static_cast<ptrdiff_t>(r) * b.pitch;
      for (unsigned c = 0; c < b.width; ++c) {
        if (!(line[c >> 3] & (0x80 >> (c & 7)))) continue;
        int px = ox + static_cast<int>(c);
        if (px < 0 || px >= dc->width || (clip && (px < clip->left || px >= clip->right))) continue;
        dc->bits[static_cast<size_t>(y) * dc->width + px] = dc->color;
      }
    }
    x += static_cast<int>((g->advance.x + 32) >> 6);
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
  while (pos <= n) {
    size_t end = pos;
    while (end < n && text[end] != '\n') ++end;
    size_t para_end = end;
    size_t start = pos;
    if (format & PLAT_DT_WORDBREAK) {
      while (start < para_end) {
        size_t fit = start, i = start;
        // Take whole words while they fit; a single word that is too wide stays on its own line.
        while (i < para_end) {
          size_t word_end = i;
          while (word_end < para_end && text[word_end] == ' ') ++word_end;
          while (word_end < para_end && text[word_end] != ' ') ++word_end;
          std::string candidate(text + start, word_end - start);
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
      if (pos == para_end) lines.push_back({pos, 0});
    } else {
      lines.push_back({pos, para_end - pos});
    }
    if (end >= n) break;
    pos = end + 1;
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

void platTextDCDelete(PlatTextDC* dc) { delete dc; }

uint16_t* platTextDCBits(PlatTextDC* dc, int* pitch_bytes, int* width, int* height) {
  if (!dc) return nullptr;
  if (pitch_bytes) *pitch_bytes = dc->width * 2;
  if (width) *width = dc->width;
  if (height) *height = dc->height;
  return dc->bits.data();
}

void platTextDCFill(PlatTextDC* dc, int w, int h, uint16_t pixel) {
  if (!dc) return;
  w = std::clamp(w, 0, dc->width);
  h = std::clamp(h, 0, dc->height);
  for (int y = 0; y < h; ++y) std::fill_n(dc->bits.begin() + static_cast<ptrdiff_t>(y) * dc->width, w, pixel);
}

PlatFont* platTextCreateFont(const char* face, int height, int weight, bool italic) {
  std::lock_guard<std::mutex> lock(g_lock);
  if (!g_library && FT_Init_FreeType(&g_library)) {
    g_library = nullptr;
    return nullptr;
  }
  FT_Face ft = nullptr;
  for (const std::string& file : fontFiles(face, weight >= 700, italic)) {
    if (FT_New_Face(g_library, file.c_str(), 0, &ft) == 0) break;
    ft = nullptr;
  }
  if (!ft) return nullptr;
  int em = height < 0 ? -height : 16;
  if (height > 0) {
    // A cell height covers ascender and descender; scale the em to fit it.
    long cell_units = ft->ascender - ft->descender;
    em = cell_units > 0 ? static_cast<int>((static_cast<long>(height) * ft->units_per_EM + cell_units / 2) / cell_units)
                        : height;
  }
  em = std::clamp(em, 1, 512);
  FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(em));
  auto* font = new PlatFont;
  font->face = ft;
  font->ascent = static_cast<int>((ft->size->metrics.ascender + 63) >> 6);
  font->descent = static_cast<int>((-ft->size->metrics.descender + 63) >> 6);
  return font;
}

void platTextDeleteFont(PlatFont* font) {
  if (!font) return;
  std::lock_guard<std::mutex> lock(g_lock);
  FT_Done_Face(font->face);
  delete font;
}

PlatFont* platTextSelectFont(PlatTextDC* dc, PlatFont* font) {
  if (!dc) return nullptr;
  PlatFont* old = dc->font;
  dc->font = font;
  return old;
}

void platTextSetColor(PlatTextDC* dc, uint32_t colorref) {
  if (dc) dc->color = pack(dc->masks, colorref);
}

void platTextMeasure(PlatTextDC* dc, const char* text, int count, int* width, int* height) {
  int w = 0, h = 0;
  if (dc && dc->font && text) {
    std::lock_guard<std::mutex> lock(g_lock);
    size_t n = count < 0 ? std::strlen(text) : static_cast<size_t>(count);
    w = textWidth(dc->font, text, n);
    h = dc->font->ascent + dc->font->descent;
  }
  if (width) *width = w;
  if (height) *height = h;
}

int platTextDraw(PlatTextDC* dc, const char* text, int count, PlatTextRect* rect, unsigned format) {
  if (!dc || !dc->font || !text || !rect) return 0;
  std::lock_guard<std::mutex> lock(g_lock);
  PlatFont* font = dc->font;
  size_t n = count < 0 ? std::strlen(text) : static_cast<size_t>(count);
  int box_w = rect->right - rect->left;
  std::vector<Line> lines = layout(font, text, n, box_w, format);
  int line_h = font->ascent + font->descent;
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
    if (format & PLAT_DT_VCENTER) y = rect->top + (rect->bottom - rect->top - line_h) / 2;
    else if (format & PLAT_DT_BOTTOM) y = rect->bottom - line_h;
  }
  const PlatTextRect* clip = (format & PLAT_DT_NOCLIP) ? nullptr : rect;
  for (const Line& l : lines) {
    int w = textWidth(font, text + l.start, l.length);
    int x = rect->left;
    if (format & PLAT_DT_CENTER) x = rect->left + (box_w - w) / 2;
    else if (format & PLAT_DT_RIGHT) x = rect->right - w;
    drawLine(dc, font, text + l.start, l.length, x, y + font->ascent, clip);
    y += line_h;
  }
  return total;
}
