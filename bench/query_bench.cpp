// Scene query speed on a demo terrain: a world of 16 x 16 cells of 100
// units, each cell a tile of 8 x 8 rolling quads (128 triangles), with a
// crate on every fourth tile. Altitudes under random points, short
// segments straight down (a vehicle's ground probe), and long sight lines
// across a quarter of the world a little above the ground (a weapon's or a
// pilot's line of sight); queries per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine_scene.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwQuery.h"
#include "qClass/kwWorld.h"
#include "qModel/kModel.h"
#include "qUtil/qUtlRandom.h"

namespace {

// Measures altitude and segment queries against one shared world, built on first use and left
// unchanged by the queries. The constructor lays out ground tiles and crates, then draws a fixed
// set of random points; each benchmark walks through those points in order and starts again after
// the last. The sight lines also run with the engine's first-hit-only switch on, a global setting
// that the benchmark puts back afterwards.
constexpr int kCells = 16;
constexpr float kCell = 100;
constexpr int kQuads = 8;

float groundHeight(float x, float z) { return 6.0f * std::sin(x * 0.013f) * std::cos(z * 0.017f); }

struct Terrain {
  Node* world = nullptr;
  std::vector<Vec3> points;
  EngineScene scene{{.node_pool = 2000, .model_pool = kCells * kCells + 8, .node_saves = false}};

  Terrain() {
    Material m{};
    kModMatlReset(&m);
    Material* ground = kModMatlFind(&m);
    world = kwWorldNew();
    kwWorldSetOrigin(world, 0, 0);
    kwWorldSetExtents(world, kCells * kCell, -kCells * kCell);
    kwWorldSetPartition(world, kCell, -kCell);
    const float step = kCell / kQuads;
    for (int row = 0; row < kCells; ++row) {
      for (int col = 0; col < kCells; ++col) {
        const float x0 = col * kCell, z0 = -row * kCell;
        Model3D* tile = kModModel3DNew();
        for (int i = 0; i < kQuads; ++i) {
          for (int k = 0; k < kQuads; ++k) {
            // Heights are sampled at world positions but returned relative to the tile's origin,
            // since add() moves the tile there. Neighbouring tiles thus agree along their shared
            // edge.
            auto at = [&](int a, int b) {
              const float x = x0 + a * step, z = z0 - b * step;
              return Vec3{x - x0, groundHeight(x, z), z - z0};
            };
            const Vec3 t1[] = {at(i, k), at(i + 1, k), at(i + 1, k + 1)};
            const Vec3 t2[] = {at(i, k), at(i + 1, k + 1), at(i, k + 1)};
            kModAddPolygonNoNormals(tile, 3, t1, nullptr, 0, nullptr, nullptr, ground, 0, 0, nullptr);
            kModAddPolygonNoNormals(tile, 3, t2, nullptr, 0, nullptr, nullptr, ground, 0, 0, nullptr);
          }
        }
        add(tile, x0, 0, z0);
        // A row has 16 tiles, so the test picks columns 0, 4, 8 and 12 of every row, 64 crates in
        // all. The crate covers 40 to 50 units into the tile, and its base takes the ground height
        // under its middle, 45.
        if ((row * kCells + col) % 4 == 0) add(crate(ground), x0 + 40, groundHeight(x0 + 45, z0 - 45), z0 - 40);
      }
    }
    kwListFlushUpdates();
    // A fixed seed gives the same points in every run.
    qUtlSRand(7);
    // The count is a power of two, so the benchmarks can wrap their index with & 4095. A draw of
    // 16384 lands at 800, the middle of the 1600-unit world; z is negated, as the world extends
    // towards negative z.
    for (int i = 0; i < 4096; ++i)
      points.push_back({qUtlRand() * (kCells * kCell) / 32768.0f, 50, -qUtlRand() * (kCells * kCell) / 32768.0f});
  }

  // Both surface flags are set, so that ground and crates take part in altitude and segment
  // queries alike.
  void add(Model3D* model, float x, float y, float z) {
    Node* n = kwObject3DNew();
    kwNodeSetGraphics(n, model);
    kwObject3DTranslate(n, x, y, z);
    kwNodeSetAltitudeSurface(n, 1);
    kwNodeSetIntersectSurface(n, 1);
    kwNodeAddChild(world, n);
  }

  // A closed box of six quads, 10 units a side.
  static Model3D* crate(Material* m) {
    Model3D* model = kModModel3DNew();
    const float s = 10;
    const Vec3 c[8] = {{0, 0, 0}, {s, 0, 0}, {s, 0, -s}, {0, 0, -s}, {0, s, 0}, {s, s, 0}, {s, s, -s}, {0, s, -s}};
    // Corners 0 to 3 are the base and 4 to 7 lie directly above them; each face is ordered to
    // point outward.
    const int faces[6][4] = {{3, 2, 1, 0}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {3, 0, 4, 7}, {1, 2, 6, 5}};
    for (const auto& f : faces) {
      const Vec3 v[] = {c[f[0]], c[f[1]], c[f[2]], c[f[3]]};
      kModAddPolygonNoNormals(model, 4, v, nullptr, 0, nullptr, nullptr, m, 0, 0, nullptr);
    }
    return model;
  }
};

Terrain& terrain() {
  static Terrain t;
  return t;
}

void BM_Altitude(benchmark::State& state) {
  Terrain& t = terrain();
  KWHitList hits;
  size_t i = 0;
  for (auto _ : state) {
    const Vec3& p = t.points[i++ & 4095];
    kwDIAltitude(t.world, &hits, p.x, p.y, p.z);
    benchmark::DoNotOptimize(hits.count);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Altitude);

void BM_SegmentDown(benchmark::State& state) {
  Terrain& t = terrain();
  KWHitList hits;
  size_t i = 0;
  for (auto _ : state) {
    const Vec3& p = t.points[i++ & 4095];
    // The ground stays within 6 units of zero and a crate adds 10, so the segment starts above
    // everything at 20 and ends below the ground at -20.
    kwDISegment(t.world, &hits, p.x, 20, p.z, p.x, -20, p.z);
    benchmark::DoNotOptimize(hits.count);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SegmentDown);

void BM_SightLine(benchmark::State& state) {
  Terrain& t = terrain();
  KWHitList hits;
  kwDISetFirstHitOnly(static_cast<int>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    const Vec3& a = t.points[i++ & 4095];
    // The index, already advanced, serves as the bearing in radians, so successive lines point
    // different ways. Both benchmark arguments begin with the same lines, which makes their
    // figures comparable.
    const Vec3 b = {a.x + 400 * std::cos(static_cast<float>(i)), 0, a.z + 400 * std::sin(static_cast<float>(i))};
    // The line falls from 8 to 4 while the ground peaks at 6, so hills as well as crates can block
    // it.
    kwDISegment(t.world, &hits, a.x, 8, a.z, b.x, 4, b.z);
    benchmark::DoNotOptimize(hits.count);
  }
  // Back to 0, or queries made after this benchmark would also stop at their first hit.
  kwDISetFirstHitOnly(0);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SightLine)->Arg(0)->Arg(1);

}  // namespace
