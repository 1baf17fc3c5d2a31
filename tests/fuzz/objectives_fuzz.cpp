// The objectives reader on arbitrary node streams, then frames of the
// objectives over a few named nodes: a read either keeps every objective it
// read with links inside the list, or fails and keeps none; frames keep every
// state a state and end the mission at most once.
#include <cstdint>
#include <span>

#include "fuzz_files.h"
#include "game/hud/CHudMarkers.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionContent.h"
#include "game/mission/Objectives.h"
#include "game/mission/MissionTimer.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlList.h"
#include "qUtil/qUtlTimer.h"

namespace {

// Each input is parsed into a node tree, loaded into the global mission, checked for sound links,
// then run for 24 frames and freed. The mission and the named nodes outlive an input, so the entry
// point resets the mission fields and node activity it depends on before reading.
const auto check = fuzzCheck;
constexpr int kFrames = 24;
const char* const kNodeNames[] = {"a", "acarrier_01", "healthy", "bam_healthy", "pilotjet_00"};

Node* g_nodes[5];

// Runs its body once per process; the list pool and node array are set up before the first node is
// created. "healthy" becomes a child of "acarrier_01", the other nodes stay unparented.
void makeNodes() {
  static bool made = false;
  if (made) return;
  made = true;
  qListPoolInit(64);
  kwSetSaveEnable(0);
  kwSetNodeArraySize(16);
  kwNodeArrayInit();
  for (int k = 0; k < 5; ++k) {
    g_nodes[k] = kwObject3DNew();
    kwNodeSetDescription(g_nodes[k], kNodeNames[k]);
  }
  kwNodeAddChild(g_nodes[1], g_nodes[2]);
}

// -1 stands for no link; with a count of 3 the valid values are -1 to 2.
bool link(int32_t index, int count) { return index >= -1 && index < count; }

void checkRead(int result) {
  CMission& m = g_mission;
  check(result == 0 || result == -1);
  if (result == -1) {
    // A failed read must leave no partial result: the count and every slot's number are back at 0.
    check(m.objective_count == 0);
    for (const CObjective& o : m.objectives) check(o.number == 0);
    return;
  }
  check(m.objective_count >= 0 && m.objective_count <= kMaxObjectives);
  for (int i = 0; i < kObjectiveSlots; ++i) {
    const CObjective& o = m.objectives[i];
    // Numbers are the slot index plus one: with two objectives, slots 0 and 1 hold 1 and 2 and the
    // rest hold 0.
    check(i < m.objective_count ? o.number == i + 1 : o.number == 0);
    const int n = m.objective_count;
    check(link(o.tick_depends_on, n) && link(o.sleep_on_complete, n) && link(o.nap_on_complete, n));
    check(link(o.make_primary, n) && link(o.hide_obj, n));
    for (int k = 0; k < kWakeListSize; ++k) check(link(o.wake_on_complete[k], n) && link(o.wake_on_sleep[k], n));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  makeNodes();
  QRdrNode tree{};
  if (!qRdrRead(std::span<const uint8_t>(data, size), &tree)) return 0;
  CMission& m = g_mission;
  m.theatre = m.mission = 1;
  m.ended = m.won = m.lost = 0;
  m.mission_clock = 0;
  // Odd indices start active, here "acarrier_01" and "bam_healthy".
  for (int k = 0; k < 5; ++k) kwNodeSetActive(g_nodes[k], k % 2);
  const int result = m.ReadObjectivesTree(&tree, "fuzz.qrd");
  // The tree goes before any frame runs, so the objectives can't lean on its memory.
  qRdrFreeNode(&tree);
  checkRead(result);
  g_mission_timer.Start();
  qutl_frame_time = 0.7f;
  int ends = 0;
  for (int frame = 0; frame < kFrames; ++frame) {
    // Taken before the update so that only the change from running to ended is counted, not each
    // later frame that finds the flag still set.
    const int was_ended = m.ended;
    const int r = m.UpdateObjectives();
    check(r == 0 || r == 1);
    ends += !was_ended && m.ended;
    // From frame 12 on every node is inactive, so the objectives also see their nodes go out
    // midway.
    if (frame == kFrames / 2)
      for (Node* n : g_nodes) kwNodeSetActive(n, 0);
    for (int i = 0; i < m.objective_count; ++i) {
      const CObjective& o = m.objectives[i];
      check(o.state >= OBJ_DORMANT && o.state <= OBJ_DONE);
    }
  }
  check(ends <= 1);
  // One more update after resuming covers the path past an ended mission, before the objectives
  // are freed for the next input.
  m.ResumeAfterEnd();
  m.UpdateObjectives();
  m.FreeObjectives();
  check(m.objective_count == 0);
  return 0;
}
