// Writing AVI files: the demo movies that qavi makes and the fixtures of the
// movie tests both come from here. The records are the platform reader's own
// field lists, so writer and reader cannot drift apart.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/plat_avi.h"

struct AviMovie {
  int width = 0, height = 0;  // height > 0: rows bottom-up, as the file stores them
  uint32_t rate = 15, scale = 1;  // frames per second = rate / scale
  uint16_t bit_count = 8;
  uint32_t compression = PLAT_BI_RLE8;
  uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};  // BI_BITFIELDS
  std::vector<uint32_t> palette;                 // 8 bits: 0x00RRGGBB
  std::vector<std::vector<uint8_t>> frames;      // each frame's chunk as stored
  // Sound: none when empty; in chunks of one frame's length after each frame,
  // the rest after the last one.
  PlatWaveFormat audio_format;
  std::vector<uint8_t> audio;
  bool index = true;  // write "idx1"
  uint32_t suggested_audio_bytes = 0;  // 0: one second
};

std::vector<uint8_t> aviWrite(const AviMovie& movie);

// Rows of pixels (top-down, bytes_per_pixel each) as a bitmap stores them:
// bottom-up, each row padded to 4 bytes.
std::vector<uint8_t> aviPackRows(const void* pixels, int width, int height, int bytes_per_pixel);
// One 8-bit frame (top-down indices) as run-length data; with the previous
// frame, pixels it already shows are skipped.
std::vector<uint8_t> aviEncodeRle8(const uint8_t* indices, int width, int height, const uint8_t* previous);

// The one palette of the demo movies (6 x 7 x 6 colours and greys) and the
// index of its colour nearest to an RGB one.
std::vector<uint32_t> aviMoviePalette();
uint8_t aviNearestIndex(uint8_t r, uint8_t g, uint8_t b);
