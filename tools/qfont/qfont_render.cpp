// Rendering a font strip with FreeType.
#include "qfont_render.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <memory>
#include <vector>

#include "qimg_png.h"

namespace {

constexpr int kFirst = '!', kLast = '~';
// The scan reads the space width as the strip's width / 95 - 1.
constexpr int kSlots = 95;
constexpr uint16_t kKey = 0;     // gap columns and uninked pixels
constexpr uint16_t kMarker = 1;  // masked, only there to keep a blank column inside a glyph
// How far from its origin, in em, a glyph's ink and the space's advance may
// reach. Real faces stay within about 4 even hinted at 4 pixels; a corrupt one
// can reach 30,000 pixels, all rendered and laid into the strip for nothing.
constexpr int kReachEm = 8;
// The most twilight points, storage slots, definitions or stack a face's hinting
// may ask for. Real faces ask for up to about 1,500; a corrupt one asks for
// 65,535, which FreeType sets aside and clears for every face it sizes.
constexpr FT_UShort kMaxHinting = 8192;

struct Glyph {
  int width = 0, rows = 0, top = 0;  // inked columns, bitmap rows, rows above the baseline
  std::vector<uint8_t> ink;          // rows x width
};

// One library serves every face the process renders: making it loads every
// module anew.
FT_Library freeType() {
  static FT_Library library = [] {
    FT_Library made = nullptr;
    return FT_Init_FreeType(&made) ? nullptr : made;
  }();
  return library;
}

struct FreeType {
  FT_Face face = nullptr;
  ~FreeType() {
    if (face) FT_Done_Face(face);
  }
};

// Whether the loaded, unrendered glyph's ink lies within `reach` pixels of
// its origin every way.
bool withinReach(const FT_GlyphSlot slot, FT_Pos reach) {
  FT_Pos left, right, bottom, top;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    reach *= 64;  // the outline is in 1/64 pixels
    left = box.xMin, right = box.xMax, bottom = box.yMin, top = box.yMax;
  } else {
    left = slot->bitmap_left, right = left + slot->bitmap.width;
    top = slot->bitmap_top, bottom = top - static_cast<FT_Pos>(slot->bitmap.rows);
  }
  return left >= -reach && right <= reach && bottom >= -reach && top <= reach;
}

// The glyph's monochrome bitmap with the blank columns at either side cut off.
Glyph renderGlyph(FT_Face face) {
  const FT_Bitmap& b = face->glyph->bitmap;
  Glyph g;
  int first = static_cast<int>(b.width), last = -1;
  auto inked = [&](int x, int y) {
    const uint8_t* row = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
  };
  for (int y = 0; y < static_cast<int>(b.rows); ++y)
    for (int x = 0; x < static_cast<int>(b.width); ++x)
      if (inked(x, y)) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
  if (last < first) return g;
  g.width = last - first + 1;
  g.rows = static_cast<int>(b.rows);
  g.top = face->glyph->bitmap_top;
  g.ink.assign(static_cast<size_t>(g.rows) * g.width, 0);
  for (int y = 0; y < g.rows; ++y)
    for (int x = 0; x < g.width; ++x) g.ink[static_cast<size_t>(y) * g.width + x] = inked(first + x, y);
  return g;
}

// The face opened at the size, its hinting within bounds; false with the
// reason otherwise.
bool openFace(const std::string& face_path, int pixel_height, FreeType& ft, std::string& error) {
  if (pixel_height < 4 || pixel_height > 128) {
    error = "a size of 4 to 128 pixels";
    return false;
  }
  FT_Library library = freeType();
  if (!library || FT_New_Face(library, face_path.c_str(), 0, &ft.face)) {
    error = "cannot open the face";
    return false;
  }
  if (const auto* maxp = static_cast<const TT_MaxProfile*>(FT_Get_Sfnt_Table(ft.face, FT_SFNT_MAXP));
      maxp && maxp->version >= 0x10000 &&
      std::max({maxp->maxTwilightPoints, maxp->maxStorage, maxp->maxFunctionDefs, maxp->maxInstructionDefs,
                maxp->maxStackElements}) > kMaxHinting) {
    error = "the face's hinting asks for more than " + std::to_string(kMaxHinting) + " twilight points, storage slots,"
            " definitions or stack elements";
    return false;
  }
  if (FT_Set_Pixel_Sizes(ft.face, 0, static_cast<FT_UInt>(pixel_height))) {
    error = "the face has no such size";
    return false;
  }
  return true;
}

// Loaded first and rendered once its reach is known.
constexpr FT_Int32 kMonoLoad = FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;

// The character's glyph loaded and rendered monochrome; false with the reason.
bool renderChar(FT_Face face, char c, int reach, std::string& error) {
  const bool loaded = !FT_Load_Char(face, static_cast<FT_ULong>(static_cast<unsigned char>(c)), kMonoLoad);
  if (loaded && !withinReach(face->glyph, reach)) {
    error = std::string("'") + c + "' reaches further than " + std::to_string(kReachEm) + " em (" +
            std::to_string(reach) + " pixels) from its origin";
    return false;
  }
  if (!loaded || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) ||
      face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
    error = std::string("cannot render '") + c + "'";
    return false;
  }
  return true;
}

}  // namespace

bool qfontRender(const std::string& face_path, const QfontOptions& options, QfontStrip& out, std::string& error) {
  FreeType ft;
  if (!openFace(face_path, options.pixel_height, ft, error)) return false;
  const int reach = kReachEm * options.pixel_height;
  std::vector<Glyph> glyphs;
  int above = 0, below = 0, columns = 0;
  for (int c = kFirst; c <= kLast; ++c) {
    if (!renderChar(ft.face, static_cast<char>(c), reach, error)) return false;
    Glyph g = renderGlyph(ft.face);
    if (g.width == 0) {
      error = std::string("'") + static_cast<char>(c) + "' has no ink at this size";
      return false;
    }
    above = std::max(above, g.top);
    below = std::max(below, g.rows - g.top);
    columns += g.width + 1;  // and its gap
    glyphs.push_back(std::move(g));
  }
  int space = options.space;
  if (space < 0) {
    if (FT_Load_Char(ft.face, ' ', FT_LOAD_DEFAULT)) {
      error = "no space in the face";
      return false;
    }
    if (ft.face->glyph->advance.x > static_cast<FT_Pos>(reach) * 64) {
      error = "the space is wider than " + std::to_string(kReachEm) + " em (" + std::to_string(reach) + " pixels)";
      return false;
    }
    space = static_cast<int>(ft.face->glyph->advance.x >> 6);
    // The widest space whose strip still holds the glyphs is the narrowest
    // one allowed: width / 95 - 1 = space for widths up to (space + 2) x 95 - 1.
    space = std::max(space, (columns + 1 + kSlots - 1) / kSlots - 2);
  }
  const int max_width = (space + 2) * kSlots - 1;
  if (space < 0 || columns > max_width) {
    error = "the glyphs take " + std::to_string(columns) + " columns; a space of " + std::to_string(space) +
            " allows at most " + std::to_string(max_width);
    return false;
  }
  const int width = std::max(columns, (space + 1) * kSlots);
  const int height = above + below + 1;  // the blank last row
  if (width > INT16_MAX) {
    error = "the strip is too wide";
    return false;
  }
  if (height > INT16_MAX) {
    error = "the strip is too tall";
    return false;
  }

  QimgBlock& b = out.block;
  b = QimgBlock{};
  b.flags = 0x01 | 0x08;  // 16-bit, a mask follows
  b.width = static_cast<int16_t>(width);
  b.height = static_cast<int16_t>(height);
  b.pixels.assign(static_cast<size_t>(width) * height, kKey);
  b.mask.assign(b.pixels.size(), 0);
  const uint16_t ink = qimgPackColour(options.red, options.green, options.blue, QimgFormat::k565);
  if (ink == kKey) {
    error = "the ink must not be black: black is the gap colour";
    return false;
  }
  int x0 = 0;
  for (const Glyph& g : glyphs) {
    const int y0 = above - g.top;
    for (int x = 0; x < g.width; ++x) {
      bool any = false;
      for (int y = 0; y < g.rows; ++y) {
        if (!g.ink[static_cast<size_t>(y) * g.width + x]) continue;
        size_t i = static_cast<size_t>(y0 + y) * width + x0 + x;
        b.pixels[i] = ink;
        b.mask[i] = 255;
        any = true;
      }
      // A column of the glyph without ink (between the two marks of '"')
      // would read as a gap: one masked pixel on the baseline keeps it.
      if (!any) b.pixels[static_cast<size_t>(std::max(above - 1, 0)) * width + x0 + x] = kMarker;
    }
    x0 += g.width + 1;
  }
  out.space = width / kSlots - 1;
  out.glyph_columns = columns;
  return true;
}

bool qfontRenderLine(const std::string& face_path, int pixel_height, const std::string& text, QfontLine& out,
                     std::string& error) {
  FreeType ft;
  if (!openFace(face_path, pixel_height, ft, error)) return false;
  const int reach = kReachEm * pixel_height;
  // Each character's bitmap at its pen position, the pen moved by its advance.
  struct Placed {
    int x, top, width, rows, pitch;
    std::vector<uint8_t> bits;
  };
  std::vector<Placed> placed;
  int pen = 0, above = 0, below = 0, right = 0;
  for (char c : text) {
    if (!renderChar(ft.face, c, reach, error)) return false;
    const FT_GlyphSlot g = ft.face->glyph;
    const FT_Bitmap& b = g->bitmap;
    Placed p{pen + g->bitmap_left, g->bitmap_top, static_cast<int>(b.width), static_cast<int>(b.rows), b.pitch, {}};
    p.bits.assign(b.buffer, b.buffer + static_cast<ptrdiff_t>(b.rows) * b.pitch);
    above = std::max(above, p.top);
    below = std::max(below, p.rows - p.top);
    right = std::max(right, p.x + p.width);
    pen += static_cast<int>(g->advance.x >> 6);
    placed.push_back(std::move(p));
  }
  out = QfontLine{};
  out.width = std::max(right, pen);
  out.height = above + below;
  out.baseline = above;
  out.ink.assign(static_cast<size_t>(out.width) * out.height, 0);
  for (const Placed& p : placed)
    for (int y = 0; y < p.rows; ++y)
      for (int x = 0; x < p.width; ++x) {
        const int at_x = p.x + x, at_y = above - p.top + y;
        const bool set = (p.bits[static_cast<size_t>(y) * p.pitch + (x >> 3)] >> (7 - (x & 7))) & 1;
        if (!set || at_x < 0 || at_x >= out.width) continue;
        out.ink[static_cast<size_t>(at_y) * out.width + at_x] = 1;
      }
  return true;
}
