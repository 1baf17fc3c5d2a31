// Text into 16-bit images, the part of GDI the engine draws text with: a
// memory device context over a top-down 16-bit bitmap whose bit fields are
// the screen format's, fonts by face name, and DrawText with word breaking
// and measuring. Glyphs come from FreeType, monochrome (no anti-aliasing:
// callers copy every non-black pixel). Faces map to Debian fonts: "Arial" to
// Liberation Sans, "Verdana" to DejaVu Sans, "QHUD" to DejaVu Sans Mono;
// unknown faces use Liberation Sans. Texts are UTF-8; a byte that begins no
// valid sequence is a Latin-1 character. Every call takes one lock.
#pragma once
#include <cstdint>

struct PlatTextDC;
struct PlatFont;

// A memory context with its own width x height bitmap, cleared to black.
// Null for a non-positive size.
PlatTextDC* platTextDCCreate(int width, int height, uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask);
void platTextDCDelete(PlatTextDC* dc);
// The bitmap's first row and its stride in bytes; the memory never moves.
// The caller may write through it.
uint16_t* platTextDCBits(PlatTextDC* dc, int* pitch_bytes, int* width, int* height);
// The bitmap to read, its stride in bytes, and a rectangle that holds every
// pixel that is not black (drawn or filled): the whole bitmap once its bits
// were lent out for writing.
struct PlatTextRect;
const uint16_t* platTextDCInk(PlatTextDC* dc, int* pitch_bytes, PlatTextRect* ink);
// Fills the top-left w x h of the bitmap (clamped) with a packed pixel.
void platTextDCFill(PlatTextDC* dc, int w, int h, uint16_t pixel);

// CreateFont: height < 0 is the character (em) height in pixels, > 0 the cell
// height, 0 a default of 16; weight 700 and above is bold; width > 0 the
// average character width in pixels, 0 the face's own proportions. Null when
// no font file can be opened. Fonts of the same face and size share one
// glyph cache, kept while any of them lives.
PlatFont* platTextCreateFont(const char* face, int height, int weight, bool italic, int width = 0);
void platTextDeleteFont(PlatFont* font);

// GetTextMetrics: in pixels; height = ascent + descent, the internal leading
// the part of the height above the em, the external leading the spacing
// the face adds between lines.
struct PlatTextMetrics {
  int height, ascent, descent, internal_leading, external_leading;
};
int platTextGetMetrics(PlatFont* font, PlatTextMetrics* out);
// Glyphs rendered because no cache held them, since the start.
long platTextGlyphMisses();
// Selects the font into the context; returns the previous one.
PlatFont* platTextSelectFont(PlatTextDC* dc, PlatFont* font);
// Text colour as a Windows COLORREF (0x00BBGGRR), converted with the masks.
void platTextSetColor(PlatTextDC* dc, uint32_t colorref);

struct PlatTextRect {
  int left, top, right, bottom;
};

enum : unsigned {
  PLAT_DT_LEFT = 0x0,
  PLAT_DT_CENTER = 0x1,
  PLAT_DT_RIGHT = 0x2,
  PLAT_DT_VCENTER = 0x4,
  PLAT_DT_BOTTOM = 0x8,
  PLAT_DT_WORDBREAK = 0x10,
  PLAT_DT_SINGLELINE = 0x20,
  PLAT_DT_NOCLIP = 0x100,
  PLAT_DT_CALCRECT = 0x400,
};

// DrawText: lays the text out in the rectangle (lines break at '\n' and, with
// WORDBREAK, between words that do not fit) and draws it in the text colour
// on a transparent background; CALCRECT only measures, setting the
// rectangle's right and bottom. Returns the height of the text drawn.
int platTextDraw(PlatTextDC* dc, const char* text, int count, PlatTextRect* rect, unsigned format);
// Width and height of one line of text in the selected font.
void platTextMeasure(PlatTextDC* dc, const char* text, int count, int* width, int* height);
