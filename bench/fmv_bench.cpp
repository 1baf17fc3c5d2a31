// Movie frames decoded into the 5-6-5 screen format by CQAviStream::ReadFrame:
// a 320 x 240 run-length frame and a 640 x 480 16-bit (5-5-5) frame, beside a
// memcpy of the same output bytes. Every frame read is a whole picture.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/plat_file.h"
#include "platform/plat_window.h"
#include "qFMV/qFMV.h"
#include "qVideo/qVideo.h"
#include "tools/qavi/avi_write.h"

namespace {

constexpr int kFrames = 8;

// Sky rows over a checkered deck that moves with the frame: runs of 16.
uint8_t benchIndex(int x, int y, int f) {
  if (y < 120) return static_cast<uint8_t>(y * 40 / 240);
  return static_cast<uint8_t>(((x + f * 4) / 16 + y / 8) % 2 ? 100 : 140);
}

std::string benchMovie(const char* name, bool rle) {
  AviMovie m;
  m.width = rle ? 320 : 640;
  m.height = rle ? 240 : 480;
  if (rle) m.palette = aviMoviePalette();
  m.bit_count = rle ? 8 : 16;
  m.compression = rle ? PLAT_BI_RLE8 : PLAT_BI_RGB;
  for (int f = 0; f < kFrames; ++f) {
    std::vector<uint8_t> idx(static_cast<size_t>(m.width * m.height));
    std::vector<uint16_t> px(idx.size());
    for (int y = 0; y < m.height; ++y)
      for (int x = 0; x < m.width; ++x) {
        uint8_t i = benchIndex(x, y * 240 / m.height, f);
        idx[static_cast<size_t>(y * m.width + x)] = i;
        px[static_cast<size_t>(y * m.width + x)] = static_cast<uint16_t>(i * 0x0421u);
      }
    m.frames.push_back(rle ? aviEncodeRle8(idx.data(), m.width, m.height, nullptr)
                           : aviPackRows(px.data(), m.width, m.height, 2));
  }
  std::string path = platTempDir() + "kelvo_fmv_bench_" + std::to_string(platProcessId()) + name;
  platWriteFile(path.c_str(), aviWrite(m));
  return path;
}

void benchReadFrame(benchmark::State& state, bool rle) {
  // The headless video layer in a 16-bit mode gives the screen format.
  static PlatWindow* window = [] {
    PlatWindow* w = platWindowCreate("fmv bench", 640, 480, platDefWindowProc, nullptr);
    qVidInitState();
    qVidOpen(w, 0, 1, QVID_640x480x16);
    return w;
  }();
  if (!window) state.SkipWithError("no window");
  std::string path = benchMovie(rle ? "_rle.avi" : "_16.avi", rle);
  {
    CQAviStream s(path.c_str(), 0);
    if (!s.HasVideo()) state.SkipWithError("the movie did not open");
    for (auto _ : state) benchmark::DoNotOptimize(s.ReadFrame(-1));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * s.GetPitch() * s.GetHeight());
  }
  platRemove(path.c_str());
}

void BM_ReadFrameRle8_320x240(benchmark::State& state) { benchReadFrame(state, true); }
void BM_ReadFrame16_640x480(benchmark::State& state) { benchReadFrame(state, false); }

void benchCopy(benchmark::State& state, size_t bytes) {
  std::vector<uint8_t> from(bytes, 7), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
void BM_Memcpy_320x240x2(benchmark::State& state) { benchCopy(state, 320 * 240 * 2); }
void BM_Memcpy_640x480x2(benchmark::State& state) { benchCopy(state, 640 * 480 * 2); }

BENCHMARK(BM_ReadFrameRle8_320x240);
BENCHMARK(BM_Memcpy_320x240x2);
BENCHMARK(BM_ReadFrame16_640x480);
BENCHMARK(BM_Memcpy_640x480x2);

}  // namespace
