// The AVI reader on arbitrary bytes: an open that succeeds describes streams
// that hold (sizes within the limits, frames that fit the buffer they say),
// every frame decodes without a write past its picture, and sound reads stay
// within what was asked for.
#include <cstdint>
#include <vector>

#include "fuzz_files.h"
#include "platform/plat_avi.h"

// Works on a private copy of the input and checks video and sound separately, so a file holding
// just one of the two is still exercised. The caps on input size, frames and sound reads bound the
// time one input can take.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 22)) return 0;
  int result = -1;
  PlatAvi* avi = platAviOpenMemory(std::vector<uint8_t>(data, data + size), &result);
  fuzzCheck((avi != nullptr) == (result == PLAT_AVI_OK));
  if (!avi) return 0;
  platAviDescribe(avi);
  PlatAviVideoInfo v;
  if (platAviVideo(avi, &v) == PLAT_AVI_OK) {
    fuzzCheck(v.width >= 1 && v.width <= PLAT_AVI_MAX_SIZE && v.height >= 1 && v.height <= PLAT_AVI_MAX_SIZE);
    fuzzCheck(v.frames >= 1 && v.buffer_bytes <= PLAT_AVI_MAX_BUFFER && v.header.rate && v.header.scale);
    PlatAviDecoder* d = platAviDecompressBegin(avi, 0xF800, 0x07E0, 0x001F, nullptr);
    fuzzCheck(d != nullptr);
    constexpr uint16_t kGuard = 0xA55A;
    const size_t pixels = static_cast<size_t>(v.width) * static_cast<size_t>(v.height);
    // The pitch passed below is exactly one row, so the picture fills the first `pixels` entries
    // and the 64 after it must keep the guard value. For a 4 by 2 picture, entries 8 to 71 are
    // checked after every frame.
    std::vector<uint16_t> screen(pixels + 64, kGuard);
    std::vector<uint8_t> buffer(v.buffer_bytes);
    for (uint32_t f = 0; f < v.frames && f < 64; ++f) {
      uint32_t n = 0;
      int r = platAviReadFrame(avi, f, buffer.data(), static_cast<uint32_t>(buffer.size()), &n);
      // The buffer is just the size the stream states, so a larger frame may be refused as too
      // big, and is then not decoded.
      fuzzCheck(r == PLAT_AVI_OK || r == PLAT_AVI_ERR_TOO_BIG);
      fuzzCheck(n <= buffer.size());
      if (r == PLAT_AVI_OK) platAviDecompress(d, buffer.data(), n, screen.data(), v.width * 2);
      for (size_t i = pixels; i < screen.size(); ++i) fuzzCheck(screen[i] == kGuard);
    }
    // Frames count from 0, so the frame count itself is the first index out of range.
    fuzzCheck(platAviReadFrame(avi, v.frames, buffer.data(), static_cast<uint32_t>(buffer.size()), nullptr) ==
              PLAT_AVI_ERR_RANGE);
    platAviDecompressEnd(d);
  }
  PlatAviAudioInfo a;
  if (platAviAudio(avi, &a) == PLAT_AVI_OK) {
    const uint32_t block = a.format.block_align;
    fuzzCheck(block >= 1 && block <= 4 && a.buffer_bytes >= block && a.buffer_bytes <= PLAT_AVI_MAX_BUFFER);
    std::vector<uint8_t> out(4096 + 4);
    // Whole blocks that fit in 4096 bytes: 1024 for a block of 4, 1365 (4095 bytes) for a block of
    // 3.
    const uint32_t step = 4096 / block;
    // The end is included: with 2048 samples and a step of 1024 the last read starts at 2048,
    // where it must still succeed.
    for (uint32_t at = 0, reads = 0; at <= a.samples && reads < 64; at += step, ++reads) {
      out.back() = 0x5A;
      uint32_t got = 0;
      fuzzCheck(platAviReadAudio(avi, at, step, out.data(), 4096, &got) == PLAT_AVI_OK);
      fuzzCheck(got <= step && out.back() == 0x5A);
    }
  }
  platAviClose(avi);
  return 0;
}
