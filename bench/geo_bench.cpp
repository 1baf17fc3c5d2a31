// Impact time: ClipPatch of a crater's 7-point outline (radius 20) on one
// terrain cell of 200 x 200 units, rolling ground of quadrilaterals built
// with the model library's construction calls (the non-planar ones become
// triangles), textured; the patch is freed each time, its models going back.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine_scene.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwWorld.h"
#include "qGeometry/qGeoPatch.h"
#include "qImage/qImgTexture.h"
#include "qModel/kModel.h"
#include "qVideo/qVideo.h"

namespace {

// Measures cutting a ring of points out of ground geometry at two mesh densities. The benchmark's
// argument becomes the grid step of Terrain, whose constructor makes a world, fetches one cell and
// hangs a single ground model in it. The benchmark then lays the ring near the middle of that cell
// and cuts it once per iteration. What the cuts return is summed, and the sum decides whether the
// run stands.
float height(float x, float z) { return 40 + 6 * std::sin(x / 37) * std::cos(z / 53); }

struct Terrain {
  Node* world = nullptr;
  KWCell* cell = nullptr;
  size_t polygons = 0;
  EngineScene scene;

  // The step has to divide 200, or the last quads overhang the cell: 10 gives 20 x 20 quads and 20
  // gives 10 x 10, but 30 would reach 210.
  explicit Terrain(float step) {
    world = kwWorldNew();
    kwWorldSetOrigin(world, 0, 0);
    kwWorldSetExtents(world, 400, -400);
    kwWorldSetPartition(world, 200, -200);
    cell = kwWorldGetCell(world, 0, 0);

    Material m{};
    kModMatlReset(&m);
    m.flags |= KMOD_MATL_TEXTURED;
    m.texture = qImgAddTexture("terrain");
    Material* ground = kModMatlFind(&m);
    Model3D* model = kModModel3DNew();
    for (float x = 0; x < 200; x += step)
      for (float z = 0; z > -200; z -= step) {
        Vec3 v[4] = {{x, height(x, z), z},
                     {x + step, height(x + step, z), z},
                     {x + step, height(x + step, z - step), z - step},
                     {x, height(x, z - step), z - step}};
        QVidUV uv[4];
        // One texture repeat per 20 units; z runs from 0 down to -200, so it is negated to keep v
        // between 0 and 10.
        for (int k = 0; k < 4; ++k) uv[k] = {v[k].x / 20, -v[k].z / 20};
        kModAddPolygonNoNormals(model, 4, v, uv, 0, nullptr, nullptr, ground, 0, 0, nullptr);
      }
    // Read back from the model rather than worked out from the step, since a split quad counts as
    // more than one polygon.
    polygons = model->polygons.size();
    Node* node = kwObject3DNew();
    kwNodeSetGraphics(node, model);
    kwNodeSetCanModify(node, 1);
    kwListFlushUpdates();
    kwNodeAddChild(world, node);
  }
};

void BM_ClipPatchCrater(benchmark::State& state) {
  Terrain terrain(static_cast<float>(state.range(0)));
  std::vector<Vec3> outline;
  float angle = 0;
  // The ring spans about x 77 to 117 and z -123 to -83, well inside the cell, and is level: each
  // point takes the ground height at the centre.
  for (int i = 0; i < 7; ++i, angle += 6.2831853f / 7)
    outline.push_back({97 + 20 * std::sin(angle), height(97, -103), -103 + 20 * std::cos(angle)});
  int64_t pairs = 0, points = 0;
  for (auto _ : state) {
    QGeoPatch* patch = qGeoPatchNew();
    pairs += ClipPatch(7, outline.data(), terrain.cell, patch);
    points += patch->outline_count;
    qGeoPatchFree(patch);
  }
  state.counters["ground_polygons"] = static_cast<double>(terrain.polygons);
  state.counters["outline_points"] = static_cast<double>(points) / static_cast<double>(state.iterations());
  // Each cut has to add one to the sum; a total that differs from the iteration count fails the
  // run.
  if (pairs != state.iterations()) state.SkipWithError("the crater was not cut");
}
BENCHMARK(BM_ClipPatchCrater)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace
