// The mixer's cost: one second of 44.1 kHz stereo output from N voices, each
// a looping 22.05 kHz 16-bit mono buffer with its own Doppler-shifted rate,
// volume and pan. Divide the time by N for the cost per voice.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/plat_dsound.h"

namespace {

PlatDSBuffer* makeVoice(PlatDSound* ds, int index) {
  const uint32_t rate = 22050;
  PlatWaveFormat f{PLAT_WAVE_FORMAT_PCM, 1, rate, rate * 2, 2, 16};
  PlatDSBufferDesc desc;
  desc.flags = PLAT_DSBCAPS_CTRLVOLUME | PLAT_DSBCAPS_CTRLPAN | PLAT_DSBCAPS_CTRLFREQUENCY;
  desc.buffer_bytes = rate * 2;  // one second
  desc.format = &f;
  PlatDSBuffer* b = nullptr;
  platDSCreateSoundBuffer(ds, desc, &b);
  void* p1;
  void* p2;
  uint32_t n1, n2;
  platDSBufferLock(b, 0, 0, &p1, &n1, &p2, &n2, PLAT_DSBLOCK_ENTIREBUFFER);
  auto* s = static_cast<uint8_t*>(p1);
  for (uint32_t i = 0; i + 1 < n1; i += 2) {
    auto v = static_cast<int16_t>(8000.0 * std::sin(0.05 * (i / 2) * (1 + index % 5)));
    s[i] = static_cast<uint8_t>(v & 0xFF);
    s[i + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
  }
  platDSBufferUnlock(b, p1, n1, p2, n2);
  platDSBufferSetVolume(b, -300 * (index % 7));
  platDSBufferSetPan(b, -1600 + 100 * (index % 33));
  // A source moving at up to a tenth of the speed of sound either way.
  platDSBufferSetFrequency(b, static_cast<uint32_t>(rate * (0.9 + 0.2 * (index % 11) / 10.0)));
  platDSBufferPlay(b, PLAT_DSBPLAY_LOOPING);
  return b;
}

void BM_MixOneSecond(benchmark::State& state) {
  PlatDSound* ds = nullptr;
  platDSCreate(&ds);
  auto voices = static_cast<int>(state.range(0));
  for (int i = 0; i < voices; ++i) makeVoice(ds, i);
  std::vector<int16_t> out(2 * PLAT_DS_MIX_RATE);
  for (auto _ : state) {
    platDSMix(ds, out.data(), PLAT_DS_MIX_RATE);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["voices"] = voices;
  platDSRelease(ds);
}
BENCHMARK(BM_MixOneSecond)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace
