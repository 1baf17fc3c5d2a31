// Image data blocks, library palettes and whole library files as the engine
// reads them, built in memory and written field by field. The image tool,
// the library packers and the tests' fixtures all write them here.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qUtil/qUtlBytes.h"

// One block. The sections are written as given, in the form the header
// implies, without checking their lengths: fixtures write cut or lying
// blocks on purpose.
struct QimgBlock {
  uint8_t flags = 0;  // QIMG_FLAG_... bits as the reader takes them
  int16_t width = 0;
  int16_t height = 0;
  uint8_t tag = 0;
  int16_t palette_size = 0;  // non-zero: pixels are 8-bit palette indices
  uint16_t hw_flags = 0;     // bit 0 clamp u, bit 1 clamp v
  // 5-6-5 colours when 16-bit without a palette; otherwise one byte each
  // (the low 8 bits are written).
  std::vector<uint16_t> pixels{};
  std::vector<uint8_t> mask{};      // written when flags has 0x08; 0 = transparent
  std::vector<uint16_t> palette{};  // written unless the palette is shared (0x10)
};

enum : int {
  QIMG_LIBRARY_PALETTE_COLOURS = 256,  // a library palette on file: 512 bytes
};

// The 16-byte header, then pixels, mask and palette.
void qimgPutBlock(QUtlByteWriter& out, const QimgBlock& block);
std::vector<uint8_t> qimgBlockBytes(const QimgBlock& block);
// A library palette: 256 5-6-5 colours; missing ones are written as 0.
void qimgPutPalette(QUtlByteWriter& out, const std::vector<uint16_t>& colours);

// A texture or image library file: a 24-byte header (type, palette count,
// entry count), a directory of 40-byte entries (name, block offset, palette
// index within the file), the palettes, then the blocks in entry order.
struct QimgLibraryEntry {
  std::string name;  // written cut to 31 characters
  std::vector<uint8_t> block{};  // a whole image data block
  int32_t palette = -1;  // the library palette its pixels index, -1 none
};
struct QimgLibrary {
  uint32_t type = 1;  // the engine reads only type 1
  std::vector<std::vector<uint16_t>> palettes{};  // 5-6-5, 256 each
  std::vector<QimgLibraryEntry> entries{};
};
enum : int {
  QIMG_LIBRARY_HEADER_BYTES = 24,
  QIMG_LIBRARY_ENTRY_BYTES = 40,
  QIMG_LIBRARY_NAME_BYTES = 32,
};
std::vector<uint8_t> qimgLibraryBytes(const QimgLibrary& library);
