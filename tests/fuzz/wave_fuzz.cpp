// The wave reader on arbitrary bytes: whatever it takes (format, data, cue
// points) must lie inside the bytes it was given. The same bytes as the file
// of a sound set's sounds then load through the set (a buffer made for every
// wave the reader takes whole, of any kind of sound), play and unload.
#include <cstdint>
#include <cstring>

#include "fuzz_files.h"
#include "qSound/CQWaveFile.h"
#include "qSound/qSndInternal.h"
#include "qUtil/qUtlMemory.h"
#include "qUtil/qUtlPath.h"

namespace {

// A set of three sounds of that file, each of another kind: made once, with
// the device, and loaded, played and unloaded for every input.
void loadSet(const FuzzDir& dir, bool whole) {
  static QSndSet* set = [&dir] {
    _qSndReset();
    fuzzCheck(qSndInit(nullptr) == 1 && _qSndOpenDevice() == 1);
    qSndSetUseArchives(0);
    qsnd.sound_path = qUtlPathListNew(dir.path().c_str());
    QSndSet* made = qSndCreateSet("fuzz", 3);
    const uint32_t kinds[3] = {0, QSND_3D | QSND_FREQUENCY | QSND_HARDWARE, QSND_LOOPED | QSND_PURGEABLE};
    for (int i = 0; i < 3; ++i) {
      made->sounds[i].file = "w.wav";
      made->sounds[i].name = "w";
      made->sounds[i].flags = kinds[i];
      made->sounds[i].volume = 1.0f;
    }
    return made;
  }();
  fuzzCheck(qSndLoadSet("fuzz") == 1);
  for (int i = 0; i < 3; ++i) {
    QSndSound* s = &set->sounds[i];
    if (!whole) fuzzCheck(!(s->flags & QSND_LOADED));
    if (s->flags & QSND_LOADED) qSndPlay(s, 0.5f);
  }
  qSndStopAll();
  fuzzCheck(qSndUnloadSet("fuzz") == 1);
  for (int i = 0; i < 3; ++i) fuzzCheck(!set->sounds[i].voice.buffer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzDir dir("wave");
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
  dir.Write("w.wav", data, size);
  loadSet(dir, size && wave.format && wave.data);
  return 0;
}
