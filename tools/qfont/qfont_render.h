// A font strip from a TrueType face: the 94 glyphs from '!' to '~' side by
// side, rendered monochrome, as the engine's glyph scan cuts them apart.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qimg_block.h"

struct QfontOptions {
  int pixel_height = 12;  // the face's size in pixels
  int space = -1;         // the space's advance; -1: the face's own, widened if the glyphs need it
  uint8_t red = 255, green = 255, blue = 255;  // the ink
};

struct QfontStrip {
  QimgBlock block;
  int space = 0;          // the space width the scan will read from the strip's width
  int glyph_columns = 0;  // columns the glyphs and their gaps take, before padding
};

// Each glyph is its inked columns (a column inside it without ink holds one
// masked pixel, so the scan never splits it) followed by one gap column of
// the key colour 0; the strip is padded with gap columns until its width /
// 95 - 1 is the space width; its last row stays blank (the text blit leaves
// a glyph's last row out). The block is 16-bit with a mask and not marked
// transparent, so the library lookup keeps the masked pixels as they are.
// Refused: a glyph whose ink, or a space whose advance, reaches further than
// 8 em from the origin, and a face whose hinting asks for more than 8,192
// twilight points, storage slots, function or instruction definitions or
// stack elements; real faces stay within about 4 em and ask for at most a
// few thousand.
bool qfontRender(const std::string& face_path, const QfontOptions& options, QfontStrip& out, std::string& error);

// A line of text laid out as the face sets it (each character at its pen
// position, the pen moved by its advance), monochrome: width x height ink
// flags, row by row, with the baseline `baseline` rows down. For pictures
// drawn at build time. The same refusals as a strip's.
struct QfontLine {
  int width = 0, height = 0, baseline = 0;
  std::vector<uint8_t> ink;
};
bool qfontRenderLine(const std::string& face_path, int pixel_height, const std::string& text, QfontLine& out,
                     std::string& error);
