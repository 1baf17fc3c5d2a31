// The projectile step: weapon_tick with 200 projectiles of the first
// theatre's weapons ("weapons.qrd" from the run tree) in flight over the
// demo world, each step's segment tests included, beside the same tick with
// nothing in flight. Projectiles leave the air as they hit the ground or end
// their range; those are launched again between steps, outside the timing.
// The per-projectile counter is the tick's time over the projectiles it
// stepped. Run from the build tree on one core:
//   taskset -c 0 build/default/bench/weapon_bench
#include <benchmark/benchmark.h>

#include <cmath>

#include "game/demo/DemoWorld.h"
#include "qClass/kwList.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlRandom.h"
#include "qUtil/qUtlTimer.h"
#include "qWeapon/qWeapon.h"
#include "demo_open.h"

namespace {

constexpr int kInFlight = 200;
constexpr float kFrame = 1.0f / 60.0f;

struct Demo {
  DemoWorld world;
  bool ready = false;
  Vec3 target = {0, 150, 0};
  Vec3 target_velocity = {10, 0, 0};
  QWepLockPair pair{&target, &target_velocity};

  Demo() {
    if (!DemoBenchOpen("weapon bench", &world)) return;
    qRdrOpenArchive("qbd\\qrdr.qbd", 1);
    qRdrOpenArchive("qbd\\c1\\qrdr.qbd", 0);
    qWepInit();
    ready = qWepLoad(world.world, "weapons.qrd", 0) == 0 && qWepPoolSize() >= kInFlight;
    qUtlSRand(69);
  }

  static int inFlight() {
    int n = 0;
    for (int i = 0; i < qWepCount(); ++i)
      for (const Projectile* p = qWepGet(i)->active; p; p = p->next) ++n;
    return n;
  }

  // Launches from 50 to 300 units up over the ground, level or falling a
  // little, the weapons in turn, until kInFlight are in the air.
  void fill() {
    const float half = kDemoGroundSize / 2 - 200;
    for (int i = inFlight(), k = 0; i < kInFlight && k < 4 * kInFlight; ++k) {
      WeaponDef* w = qWepGet(k % qWepCount());
      const Vec3 from = {(qUtlRand() / 32768.0f * 2 - 1) * half, 50 + qUtlRand() / 32768.0f * 250,
                         (qUtlRand() / 32768.0f * 2 - 1) * half};
      const float heading = qUtlRand() / 32768.0f * 6.2831853f;
      const Vec3 d = {-std::sin(heading) * 0.99f, -0.14f, -std::cos(heading) * 0.99f};
      int launches = 1;
      qWepSetLockTarget(&launches, &pair);
      if (qWepFire(w, nullptr, nullptr, from, d, {}, nullptr)) ++i;
    }
  }
};

Demo& demo() {
  static Demo d;
  return d;
}

void BM_WeaponTick(benchmark::State& state) {
  Demo& d = demo();
  if (!d.ready) {
    state.SkipWithError("the demo world or its weapons did not load");
    return;
  }
  qWepRecallAll();
  int64_t stepped = 0;
  for (auto _ : state) {
    state.PauseTiming();
    d.fill();
    stepped += Demo::inFlight();
    qutl_frame_time = kFrame;
    qutl_total_time += kFrame;
    state.ResumeTiming();
    weapon_tick(nullptr);
  }
  qWepRecallAll();
  state.counters["per_projectile"] =
      benchmark::Counter(static_cast<double>(stepped), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["in_flight"] = static_cast<double>(stepped) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WeaponTick)->Unit(benchmark::kMicrosecond);

void BM_WeaponTickEmpty(benchmark::State& state) {
  Demo& d = demo();
  if (!d.ready) {
    state.SkipWithError("the demo world or its weapons did not load");
    return;
  }
  qWepRecallAll();
  qutl_frame_time = kFrame;
  for (auto _ : state) weapon_tick(nullptr);
}
BENCHMARK(BM_WeaponTickEmpty)->Unit(benchmark::kMicrosecond);

}  // namespace
