// The animation runner's cost per frame: 100 running animations over a
// small world, each moving its own node the way the demo's stroke does (a
// translate blend) with a path, a ballistic motion over the ground and an
// aim and stretch beside it, all long enough to run throughout. The demo's
// own animations wait for the effects and the sequence control, so these
// are written here. Run from the build tree on one core:
//   taskset -c 0 build/default/bench/anim_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/plat_file.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwWorld.h"
#include "qEffect/qEffAnim.h"
#include "qEffect/qEffAnimRun.h"
#include "qEffect/qEffect.h"
#include "qUtil/qUtlRandom.h"
#include "qUtil/qUtlTimer.h"
#include "tools/qanim/qanim_text.h"

namespace {

constexpr int kAnimations = 100;

std::string animation(int i) {
  std::string n = "n" + std::to_string(i), b = "b" + std::to_string(i);
  return "{ NAME a" + std::to_string(i) + " ROOT " + n +
         " SEQUENCES {"
         "  { NAME stroke EVENTS { { transform_blend FLAGS { TRANSLATE ROTATE } NODE " + n +
         "    TRANSLATE_RATE { 0.0 0.0 -3.2 } ROTATE_RATE { 0.0 0.1 0.0 } TRANSLATE_END { 0.0 0.0 -3200.0 }"
         "    DURATION 1000000.0 } } }"
         "  { NAME path EVENTS { { path NODE " + b + " SEGMENTS {"
         "    { START 0.0 END 500.0 TRANSLATE { 0.0 1.0 0.0 0.0 0.01 0.0 } ROTATE { 1.0 0.0 0.0 0.0 0.0 0.5 0.0 } }"
         "    { START 500.0 END 1000000.0 TRANSLATE { 0.0 6.0 0.0 0.0 -0.01 0.0 } } } } } }"
         "  { NAME aim EVENTS { { aim_stretch NODE " + b + " START_REFERENCE " + n + " END_REFERENCE ground"
         "    FLAGS { START_NODE END_NODE END_FRACTION_GROWING } END_FRACTION { 0.0 1.0 } END_FRACTION_RATE 0.01"
         "    DURATION 1000000.0 } } }"
         "  { NAME toss EVENTS { { motion NODE " + b + " FLAGS { GIVEN SPIN TIME_LIMIT }"
         "    VELOCITY { 0.1 0.0 0.0 } SPIN { 0.0 1.0 0.0 } TIME_LIMIT 1000000.0 } } }"
         "} }";
}

struct Scene {
  bool ready = false;
  std::string file;

  Scene() {
    kwNodeArrayInit();
    Node* world = kwWorldNew();
    kwNodeSetDescription(world, "world1");
    Node* ground = kwObject3DNew();
    kwNodeSetDescription(ground, "ground");
    kwNodeAddChild(world, ground);
    std::string text = "{ ANIMATIONS { ";
    for (int i = 0; i < kAnimations; ++i) {
      Node* n = kwObject3DNew();
      kwNodeSetDescription(n, ("n" + std::to_string(i)).c_str());
      kwObject3DTranslate(n, static_cast<float>(i), 12, 40);
      Node* b = kwObject3DNew();
      kwNodeSetDescription(b, ("b" + std::to_string(i)).c_str());
      kwNodeAddChild(n, b);
      kwNodeAddChild(world, n);
      text += animation(i) + " ";
    }
    text += "} }";
    std::vector<uint8_t> bytes;
    std::string error;
    if (!qanimCompile({{text, "bench.qanim", "", 0}}, {}, &bytes, &error)) {
      std::fprintf(stderr, "anim_bench: %s\n", error.c_str());
      return;
    }
    file = platTempDir() + "kelvo_anim_bench.qbd";
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    qEffInit();
    qEffSetWorld(world);
    qEffAnimSetFile(file.c_str());
    if (qEffAnimLoadAll(nullptr) != 0) return;
    qUtlSRand(1);
    qEffAnimFillRandom();
    for (int i = 1; i < qEffAnimCount(); ++i)
      if (!_qEffAnimActivate(&qEffAnimTable()[i], nullptr, 0, 0, 0)) return;
    ready = true;
  }
  ~Scene() {
    qEffShutdown();
    kwNodeArrayShutdown();
    if (!file.empty()) std::remove(file.c_str());
  }
};

// One frame of the world's action callbacks: every animation's tick.
void BM_AnimTick100(benchmark::State& state) {
  static Scene scene;
  if (!scene.ready) {
    state.SkipWithError("the animations did not load");
    return;
  }
  qutl_frame_time = 1.0f / 60;
  for (auto _ : state) {
    qutl_total_time += qutl_frame_time;
    kwListRunFrame();
  }
  int running = 0;
  for (int i = 1; i < qEffAnimCount(); ++i) running += qEffAnimTable()[i].state == QEFF_ANIM_RUNNING;
  state.counters["running"] = running;
  state.counters["per_animation_ns"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kAnimations,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AnimTick100)->Unit(benchmark::kMicrosecond);

}  // namespace
