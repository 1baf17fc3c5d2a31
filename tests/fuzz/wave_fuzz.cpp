// The wave reader on arbitrary bytes: whatever it takes (format, data, cue
// points) must lie inside the bytes it was given.
#include <cstdint>
#include <cstring>

#include "qSound/CQWaveFile.h"
#include "qUtil/qUtlMemory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 24)) return 0;
  CQWaveFile wave(nullptr, 0);
  wave.bytes = static_cast<uint8_t*>(qUtlCalloc(size ? static_cast<int>(size) : 1, 1));
  if (size) std::memcpy(wave.bytes, data, size);
  wave.file_size = static_cast<int32_t>(size);
  int result = wave.Parse();
  if (result != (size ? 1 : 0)) __builtin_trap();
  const uint8_t* begin = wave.bytes;
  const uint8_t* end = wave.bytes + size;
  if (wave.data && (wave.data < begin || wave.data_size > static_cast<size_t>(end - wave.data))) __builtin_trap();
  if (!wave.data && wave.data_size) __builtin_trap();
  if (wave.cue_count < 0) __builtin_trap();
  if (wave.cue_count) {
    if (!wave.cue_points || wave.cue_points < begin ||
        static_cast<size_t>(wave.cue_count) * QSND_CUE_POINT_SIZE > static_cast<size_t>(end - wave.cue_points))
      __builtin_trap();
    uint32_t sum = 0;
    for (int i = 0; i < wave.cue_count; ++i) sum += wave.CuePosition(i);
    (void)sum;
  }
  return 0;
}
