// Frame time: the per-frame world step over a few thousand nodes with
// callbacks, with and without moving objects whose boxes and matrices follow.
#include <benchmark/benchmark.h>

#include "qClass/kwClass.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwTransform.h"
#include "qClass/kwWorld.h"
#include "qUtil/qUtlMemory.h"

namespace {

float g_box[6] = {-1, 0, -1, 1, 2, 1};

const KWModelLibrary kModels = [] {
  KWModelLibrary ops{};
  ops.add_ref = [](Model3D*) {};
  ops.release = [](Model3D*) {};
  ops.ref_count = [](Model3D*) { return 1; };
  ops.bounds = [](Model3D*, float box[6]) {
    for (int k = 0; k < 6; ++k) box[k] = g_box[k];
  };
  ops.free_model = [](Model3D*) { return 1; };
  return ops;
}();

// An object3d as its reset leaves it; the class module's constructor is not needed here.
Node* object() {
  Node* n = kwNodeNew();
  n->class_type = KW_CLASS_OBJECT3D;
  auto* obj = static_cast<Object3D*>(qUtlCalloc(1, sizeof(Object3D)));
  obj->scale = {1, 1, 1};
  obj->matrix = Matrix34{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}};
  obj->object_flags = KW_OBJ_CHANGED | KW_OBJ_IDENTITY | KW_OBJ_CACHE_STALE;
  n->class_data = obj;
  return n;
}

int g_ticks = 0;

void idle(Node*) { ++g_ticks; }

// A vehicle drives along x: a transform setter's work, then a position query.
void drive(Node* n) {
  auto* obj = static_cast<Object3D*>(n->class_data);
  obj->matrix.t.x += 0.5f;
  obj->rotate.y += 0.01f;
  obj->object_flags = (obj->object_flags & ~KW_OBJ_IDENTITY) | KW_OBJ_CHANGED;
  kwNodeMarkSubtreeStale(n);
  kwNodeQueueUpdate(n, 0);
}

struct Scene {
  explicit Scene(int idle_nodes, int vehicles) {
    kwNodeArrayShutdown();
    kwSetModelLibrary(&kModels);
    kwSetNodeArraySize(idle_nodes + vehicles * 3 + 16);
    kwNodeArrayInit();
    // A real world record: the teardown frees what a world holds.
    Node* world = kwWorldNew();
    for (int i = 0; i < idle_nodes; ++i) {
      Node* n = object();
      kwNodeSetActionPriority(n, i % 3);
      kwNodeSetActionCallback(n, idle);
    }
    // Each vehicle carries a turret and a gun: chains of three under the world.
    for (int i = 0; i < vehicles; ++i) {
      Node* hull = object();
      Node* turret = object();
      Node* gun = object();
      kwNodeAddChild(world, hull);
      kwNodeAddChild(hull, turret);
      kwNodeAddChild(turret, gun);
      for (Node* n : {hull, turret, gun}) kwNodeSetGraphics(n, reinterpret_cast<Model3D*>(&g_box));
      kwNodeSetActionCallback(hull, drive);
    }
    kwListFlushUpdates();
  }
  ~Scene() {
    kwNodeArrayShutdown();
    kwSetModelLibrary(nullptr);
  }
};

void BM_RunFrameIdleCallbacks(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)), 0);
  for (auto _ : state) kwListRunFrame();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RunFrameIdleCallbacks)->Arg(1000)->Arg(4000);

void BM_RunFrameMovingVehicles(benchmark::State& state) {
  Scene scene(2000, static_cast<int>(state.range(0)));
  for (auto _ : state) kwListRunFrame();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RunFrameMovingVehicles)->Arg(100)->Arg(1000);

void BM_WorldPositionCached(benchmark::State& state) {
  Scene scene(0, 1);
  Node* gun = kwListHead(KW_LIST_ALL)->node;  // the newest node
  Vec3 pos;
  for (auto _ : state) {
    kwNodeGetWorldPosition(gun, &pos);
    benchmark::DoNotOptimize(pos);
  }
}
BENCHMARK(BM_WorldPositionCached);

}  // namespace
