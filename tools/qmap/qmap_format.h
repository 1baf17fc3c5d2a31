// The theatre map file: its text outline, compiled into the little-endian
// file the map page reads, and any such file dumped back to the outline.
//
// Outline, one statement a line, "#" starts a comment:
//   qmap <version>                 the file's version (the page reads 5)
//   header <word>                  the header word (kept, not used)
//   extent <x0 y0 z0 x1 y1 z1>     optional: else the points' bounds
//   line <r g b> <word>            a record: colour bytes, record word,
//     <x y z> or <x z>             then its points, one a line (y 0)
//   end                            closes the record
// Numbers are written back with nine significant digits, so an outline that
// is a dump compiles to the same bytes and dumps to the same text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct QMapRecord {
  uint8_t color[3] = {255, 255, 255};
  int32_t word = -1;
  std::vector<float> points;  // x, y, z each
};

struct QMapFile {
  int32_t version = 5;
  int32_t header_word = 0;
  float extent[6] = {};
  std::vector<QMapRecord> records;
};

// The outline; false with a message naming the line on any fault.
bool QMapParse(const std::string& text, QMapFile* out, std::string* error);
std::vector<uint8_t> QMapEncode(const QMapFile& file);
// The file's bytes; false unless they are a header and whole records.
bool QMapDecode(const std::vector<uint8_t>& bytes, QMapFile* out, std::string* error);
std::string QMapDump(const QMapFile& file);
