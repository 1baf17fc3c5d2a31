// The weapons file reader on arbitrary node streams over a small world (a
// ground and a target with a hit handler), as a mission uses it: load, then
// one launch of every weapon toward the target, a few steps, a detonation
// at a point, recall and unload. Every kept weapon has a bounded name and
// usable numbers, the pool stays within its bound and whole, and nothing is
// left in flight or in the node pool once the weapons go.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>

#include "engine_scene.h"
#include "fuzz_files.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwWorld.h"
#include "qModel/kModMaterial.h"
#include "qModel/kModel.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlTimer.h"
#include "qWeapon/qWepInternal.h"

namespace {

const auto check = fuzzCheck;

int g_hits = 0;
int countHit(void*, WeaponDef*, const WeaponHit*, float) { return ++g_hits, 0; }

Node* boxNode(const char* name, float h) {
  Node* n = kwObject3DNew();
  kwNodeSetDescription(n, name);
  Model3D* m = kModModel3DNew();
  Material q{};
  kModMatlReset(&q);
  const Vec3 top[4] = {{-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}};
  kModAddPolygonNoNormals(m, 4, top, nullptr, 0, nullptr, nullptr, kModMatlFind(&q), 0, 1, nullptr);
  kwNodeSetGraphics(n, m);
  return n;
}

int inFlight() {
  int n = 0;
  for (int i = 0; i < qWepCount(); ++i)
    for (const Projectile* p = qWepGet(i)->active; p; p = p->next) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static EngineScene* scene = new EngineScene(EngineSceneOptions{.node_pool = 2048, .model_pool = 64,
                                                                 .material_pool = 64});
  scene->EmptyPools();
  qWepInit();
  Node* world = kwWorldNew();
  kwWorldSetOrigin(world, -1000, 1000);
  kwWorldSetExtents(world, 1000, -1000);
  kwWorldSetPartition(world, 500, -500);
  Node* ground = boxNode("ground", 1000);
  kwObject3DTranslate(ground, 0, -1000, 0);
  kwNodeSetCanModify(ground, 1);
  kwNodeAddChild(world, ground);
  Node* target = boxNode("target", 5);
  kwObject3DTranslate(target, 0, 5, -100);
  kwNodeAddChild(world, target);
  qWepSetHitHandler(nullptr, target, countHit);
  kwListFlushUpdates();
  const int nodes_before = kwNodeCountInUse();

  QRdrNode* tree = qRdrNodeNew(0, 1);
  if (qRdrRead(std::span<const uint8_t>(data, size), tree) == 0) tree = qRdrFree(tree);
  const int loaded = _qWepLoadTree(world, tree, "weapons.qrd", static_cast<int>(size & 1), nullptr, nullptr);
  check(loaded == 0 || loaded == -1);
  check(loaded == 0 || qWepCount() == 0);
  check(qWepPoolSize() >= 0 && qWepPoolSize() <= QWEP_MAX_PROJECTILES);
  check(qWepPoolFree() == qWepPoolSize());
  for (int i = 0; i < qWepCount(); ++i) {
    WeaponDef* w = qWepGet(i);
    check(w->index == i && qWepFind(w->key) != nullptr);
    check(std::memchr(w->key, 0, QWEP_NAME_SIZE) && std::memchr(w->name, 0, QWEP_NAME_SIZE));
    check(!(w->velocity <= 0) || w->gravity != 0);
    check(!(w->flags & QWEP_HOMING) || w->lock_on > 0);
    check(!w->impact.empty() && w->damage_anim_count >= 0 && w->damage_anim_count <= QWEP_DAMAGE_ANIMS);
    check(w->fire.sound_count >= 0 && w->fire.sound_count <= QWEP_FIRE_SOUNDS);
  }

  // One launch each from above the target's side, a few steps, one blast.
  Vec3 at = {0, 5, -100}, still = {0, 0, 0};
  QWepLockPair pair{&at, &still};
  for (int i = 0; i < qWepCount(); ++i) {
    int launches = 1;
    qWepSetLockTarget(&launches, &pair);
    qWepFire(qWepGet(i), nullptr, nullptr, {0, 20, 0}, {0, -0.15f, -0.99f}, {0, 0, -1}, nullptr);
  }
  check(inFlight() + qWepPoolFree() == qWepPoolSize());
  for (int step = 0; step < 8; ++step) {
    qutl_frame_time = 0.125f;
    qutl_total_time += 0.125f;
    weapon_tick(nullptr);
    check(inFlight() + qWepPoolFree() == qWepPoolSize());
    check(qWepPendingCount() >= 0 && qWepPendingCount() <= QWEP_PENDING_HITS);
  }
  if (qWepCount() > 0) qWepDetonateAt(qWepGet(0), &at, nullptr);
  qWepForgetTarget(&at, &still, target);
  qWepRecallAll();
  check(inFlight() == 0 && qWepPoolFree() == qWepPoolSize());
  qWepUnload();
  qWepClearHitHandler(target);
  check(qWepCount() == 0 && qWepPoolSize() == 0);
  check(kwNodeCountInUse() == nodes_before);
  qutl_frame_time = 0;
  qutl_total_time = 0;
  g_hits = 0;
  // The scene goes before the input ends: what one input leaves for the
  // next to free makes libFuzzer run every input again to look for leaks.
  scene->EmptyPools();
  return 0;
}
