// The animation file reader on arbitrary bytes over a small scene: a load
// either fails and leaves no node it made, or binds every valid record,
// whose animations then all run for 200 frames; the unload leaves the scene
// as it was; whatever the decompiler accepts compiles back to the same bytes.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "fuzz_files.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwNode.h"
#include "qClass/kwList.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwWorld.h"
#include "qEffect/qEffAnim.h"
#include "qEffect/qEffAnimRun.h"
#include "qEffect/qEffect.h"
#include "qUtil/qUtlRandom.h"
#include "qUtil/qUtlTimer.h"
#include "tools/qanim/qanim_text.h"

namespace {

constexpr int kNodes = 160;

// The scene that the starting corpus names, made again for every input,
// since the animations move and relink it; the animation world beside it.
// Returns the nodes it holds.
int scene() {
  // A small pool (a full one only refuses the load), made at the first
  // input and emptied in place after.
  kwNodeArrayEmpty(kNodes);
  for (int i = 0; i < 2; ++i) {
    Node* crate = kwObject3DNew();
    kwNodeSetDescription(crate, "crate");
    Node* part = kwObject3DNew();
    kwNodeSetDescription(part, "part");
    kwNodeAddChild(crate, part);
  }
  for (const char* name : {"world1", "pilotjet_00", "acarrier_01", "landing_vector1", "g372", "tower_0"}) {
    Node* n = kwObject3DNew();
    kwNodeSetDescription(n, name);
  }
  Node* world = kwWorldNew();
  kwNodeSetDescription(world, "fuzz_world");
  qEffSetWorld(world);
  return kwNodeCountInUse();
}

// Every sequence's current event lies inside its data.
bool sequencesInside(const Animation& a) {
  for (int i = 0; a.sequences && i < a.sequence_count; ++i) {
    const AnimSequence& s = a.sequences[i];
    if (s.current && (s.current < s.events || s.current > s.events + s.event_size)) return false;
  }
  return true;
}

// Starts every animation that is idle and runs the scene's frames.
void run(int frames) {
  qUtlSRand(1);
  qEffAnimFillRandom();
  for (int i = 1; i < qEffAnimCount(); ++i)
    if (qEffAnimTable()[i].state == QEFF_ANIM_IDLE) _qEffAnimActivate(&qEffAnimTable()[i], nullptr, 0, 0, 0);
  qutl_frame_time = 1.0f / 30;
  for (int f = 0; f < frames; ++f) {
    qutl_total_time += qutl_frame_time;
    kwListRunFrame();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzFile file("anim.qbd");
  qEffInit();
  int nodes = scene();
  file.Write(data, size);
  qEffAnimSetFile(file.path());
  if (qEffAnimLoadAll(nullptr) != 0) {
    fuzzCheck(kwNodeCountInUse() == nodes && qEffAnimCount() == 0);
  } else {
    Animation* table = qEffAnimTable();
    for (int i = 1; i < qEffAnimCount(); ++i) {
      const Animation& a = table[i];
      if (a.state == QEFF_ANIM_INVALID) continue;
      fuzzCheck(a.root != nullptr && a.action_node != nullptr);
      for (int k = 1; k < a.node_ref_count; ++k) fuzzCheck(kwNodeInUse(a.node_refs[k].node));
      fuzzCheck(qEffAnimFind(a.name) != nullptr);
    }
    run(200);
    for (int i = 1; i < qEffAnimCount(); ++i) fuzzCheck(sequencesInside(table[i]));
  }
  qEffAnimFreeAll();
  fuzzCheck(kwNodeCountInUse() == nodes);
  qEffShutdown();
  // Emptied before the input ends: what one input leaves for the next to
  // free makes libFuzzer run every input again to look for leaks.
  kwNodeArrayEmpty(kNodes);

  std::span<const uint8_t> bytes(data, size);
  std::string text, error;
  bool exact = false;
  if (qanimDecompile(bytes, &text, &error, &exact)) {
    std::vector<uint8_t> again;
    fuzzCheck(qanimCompile({{text, "again", "", 0}}, {}, &again, &error));
    if (exact) fuzzCheck(again.size() == size && std::memcmp(again.data(), data, size) == 0);
    // Either way its text reads back as itself.
    std::string text_again;
    bool again_exact = false;
    fuzzCheck(qanimDecompile(again, &text_again, &error, &again_exact) && again_exact && text_again == text);
  }
  return 0;
}
