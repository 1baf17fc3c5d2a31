// The effects loader on arbitrary node streams over a small scene with real
// models (templates with a model below them, with their own, without one),
// as a mission uses it: load, spawn every index near, at middle distance and
// far, let every instance finish, spawn again, empty the scene, free. Bound
// records name their entry, template and model; finished instances are all
// pooled and reused; nothing is left once the scene and the effects go.
#include <cstdint>
#include <span>

#include "engine_scene.h"
#include "fuzz_files.h"
#include "qClass/kwCamera.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qEffect/qEffEffects.h"
#include "qEffect/qEffect.h"
#include "qImage/qImgTexture.h"
#include "qModel/kModMaterial.h"
#include "qModel/kModel.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlList.h"
#include "qUtil/qUtlTimer.h"
#include "qVideo/qVideo.h"

namespace {

const auto check = fuzzCheck;

Node* object(const char* name, bool with_model) {
  Node* n = kwObject3DNew();
  kwNodeSetDescription(n, name);
  if (!with_model) return n;
  Model3D* m = kModModel3DNew();
  Material q{};
  kModMatlReset(&q);
  q.flags |= KMOD_MATL_TEXTURED;
  q.texture = qImgAddTexture(name);
  const Vec3 v[3] = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
  const QVidUV uv[3] = {{0, 1}, {1, 1}, {0.5f, 0}};
  kModAddPolygonNoNormals(m, 3, v, uv, 0, nullptr, nullptr, kModMatlFind(&q), 0, 0, nullptr);
  kwNodeSetGraphics(n, m);
  return n;
}

void frames(int count) {
  qutl_frame_time = 0.125f;
  for (int i = 0; i < count; ++i) kwListRunFrame();
}

void spawnEverywhere(int count) {
  for (int i = -1; i <= count; ++i)
    for (float z : {3.0f, -20.0f, -100.0f}) qEffSpawnEffect(i, {0, 0, z});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    static EngineScene scene;
    qImgSetLibrariesEnabled(0);
    return true;
  }();
  (void)ready;
  Node* boom = object("fx_explosion", false);
  kwNodeAddChild(boom, object("fx_explosion_gfx", true));
  object("fx_smoke", true);
  object("fx_splash", false);
  Node* parent = object("fx_parent", false);
  Node* camera = kwCameraNew();

  QRdrNode* tree = qRdrNodeNew(0, 1);
  if (qRdrRead(std::span<const uint8_t>(data, size), tree) == 0) tree = qRdrFree(tree);
  check(_qEffLoadEffectsTree(parent, camera, tree) == (tree ? 0 : -1));
  for (int i = 0; i < qEffEffects.count; ++i) {
    const EffectDef& e = qEffEffects.records[i];
    if (e.index == -1) continue;
    check(e.index == i && e.node && e.model && e.name && kwNodeInUse(e.node));
    check(!(e.node->flags & KW_ACTIVE));
    const int found = qEffFindEffect(e.name);
    check(found >= 0 && found <= i);
  }

  spawnEverywhere(qEffEffects.count);
  const int copies = qEffEffects.copies;
  frames(9);
  check(qListCount(qEffEffects.running) == 0 && qListCount(qEffEffects.pool) == copies);
  spawnEverywhere(qEffEffects.count);
  check(qEffEffects.copies == copies);
  frames(2);

  kwDeleteAllNodes();
  qEffFreeEffects();
  check(kwNodeCountInUse() == 0 && !qEffEffects.loaded && !qEffEffects.records);
  return 0;
}
