// Impact time: qDecCrater of the demo's default crater (7 points, radius 20)
// on the demo world's grass, read from the run tree: the cut through the
// tile's ground quadrilateral, the bowl and its node. The ground is given
// its world-file model again between craters, outside the timing. Run from
// the build tree on one core:
//   taskset -c 0 build/default/bench/declient_bench
#include <benchmark/benchmark.h>

#include <filesystem>

#include "game/demo/DemoWorld.h"
#include "platform/plat_window.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwQuery.h"
#include "qDEClient/qDEClient.h"
#include "qImage/qImage.h"
#include "qModel/kModel.h"
#include "qReader/qRdr.h"
#include "qRender/qRender.h"
#include "qUtil/qUtlRandom.h"
#include "qVideo/qVideo.h"
#include "demo_open.h"

namespace {

struct Demo {
  DemoWorld world;
  bool ready = false;

  Demo() {
    if (!DemoBenchOpen("declient bench", &world)) return;
    qRdrOpenArchive("qbd\\qrdr.qbd", 1);
    qDecSetSaveEnabled(0);
    ready = qDecInit(world.world) == 0;
    qUtlSRand(51);
  }
};

void BM_DemoCrater(benchmark::State& state) {
  static Demo demo;
  if (!demo.ready) {
    state.SkipWithError("the demo world did not load");
    return;
  }
  // The hit, as the weapons take it: straight down onto tile ground_6_5.
  KWHitList hits{};
  const Vec3 from = {-380, 200, 620}, to = {-380, -50, 620};
  if (kwDISegmentNearest(demo.world.world, &from, &to, &hits) != 0) {
    state.SkipWithError("nothing under the impact");
    return;
  }
  QDecCraterParams p{};
  qDecGetCraterParams(&p);
  p.surface = hits.hits[hits.count].material;
  p.node = hits.hits[hits.count].node;
  p.x = -380, p.y = hits.hits[hits.count].point.y, p.z = 620;
  int64_t failed = 0;
  for (auto _ : state) {
    failed += qDecCrater(&p) != 0;
    state.PauseTiming();
    qDecRemoveAll();
    kwListFlushUpdates();
    state.ResumeTiming();
  }
  state.counters["failed"] = static_cast<double>(failed);
}
BENCHMARK(BM_DemoCrater)->Unit(benchmark::kMicrosecond);

}  // namespace
