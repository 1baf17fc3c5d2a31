// The animations' three save-chunk loaders on arbitrary bytes over the demo
// world's nodes and animations: whatever the chunks hold, every animation
// is left in a state it can have, a running one ticks from an event inside
// its own data, the runner steps them for a while without harm, and the
// unload leaves the scene as it was. The input is a run of chunks, each
// [u8 kind][u32 size][bytes] (fuzz_anim_save.h).
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_anim_save.h"
#include "fuzz_files.h"
#include "qClass/kwList.h"
#include "qEffect/qEffActivation.h"
#include "qEffect/qEffAnimRun.h"
#include "qUtil/qUtlBytes.h"
#include "qUtil/qUtlTimer.h"

namespace {

bool sane(const Animation& a) {
  if (a.state < QEFF_ANIM_IDLE || a.state > QEFF_ANIM_RUNNING_MARKED) return false;
  for (int k = 0; k < a.sequence_count; ++k) {
    const AnimSequence& s = a.sequences[k];
    if (s.current && (s.current < s.events || s.current > s.events + s.event_size)) return false;
  }
  for (int k = 1; k < a.light_count; ++k)
    if (a.lights[k].node && !kwNodeInUse(a.lights[k].node)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzFile file("anim_save.qbd");
  static const std::vector<uint8_t> anim = [] {
    std::vector<uint8_t> bytes = fuzzAnimSaveFile();
    fuzzCheck(!bytes.empty());
    return bytes;
  }();
  file.Write(anim.data(), anim.size());
  qEffInit();
  int nodes = fuzzAnimSaveScene();
  qEffAnimSetFile(file.path());
  fuzzCheck(qEffAnimLoadAll(nullptr) == 0);

  qEffBeginAnimLoad();
  const QLoadFunc loaders[] = {qEffLoadActivation, qEffLoadRunningAnim, qEffLoadAnimState};
  QUtlByteReader in(data, size);
  while (in.remaining() >= 5) {
    uint8_t kind = in.get_u8() % 3;
    uint32_t n = in.get_u32();
    if (n > in.remaining()) n = static_cast<uint32_t>(in.remaining());
    // A copy of exactly the chunk's bytes, so that a read past it is caught.
    std::vector<uint8_t> chunk(in.rest().begin(), in.rest().begin() + n);
    in.skip(n);
    loaders[kind](nullptr, "", chunk.data(), static_cast<int>(chunk.size()), nullptr);
  }

  Animation* table = qEffAnimTable();
  for (int i = 1; i < qEffAnimCount(); ++i)
    for (const Animation* a = &table[i]; a; a = a->next_instance) fuzzCheck(sane(*a));
  qutl_frame_time = 0.05f;
  for (int f = 0; f < 40; ++f) {
    qutl_total_time += qutl_frame_time;
    kwListRunFrame();
  }
  qutl_frame_time = 0;
  qEffAnimFreeAll();
  fuzzCheck(kwNodeCountInUse() == nodes);
  qEffShutdown();
  // The scene goes before the input ends: what one input leaves for the
  // next to free makes libFuzzer run every input again to look for leaks.
  fuzzAnimSaveEmpty();
  return 0;
}
