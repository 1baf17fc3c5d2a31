// What the world-file harness and its seed writer share: the engine, started
// once per process, with small pools of nodes, materials and models on a 5-6-5
// software screen, and the demo scene's models made real, a triangle spanning
// each box, the first with a cycled texture and the others flat.
#pragma once
#include "engine_scene.h"
#include "qClass/kwNode.h"
#include "qImage/qImgTexture.h"
#include "qModel/kModel.h"
#include "qVideo/qVideo.h"

inline constexpr EngineSceneOptions kFuzzWorldScene = {
    .node_pool = 40, .model_pool = 16, .material_pool = 8, .node_saves = false};

// Empties every pool and the texture table, and makes the pools again, small.
inline void fuzzWorldPools(EngineScene& scene) {
  scene.ResetPools();
  qImgFreeAll();
}

inline Model3D* fuzzWorldModel(const float box[6]) {
  Material m{};
  kModMatlReset(&m);
  const bool first = kModGetModel3DCount() == 0;
  if (first) {
    m.flags |= KMOD_MATL_TEXTURED;
    m.texture = qImgAddTexture("grass_1");
    kModMatlSetCycle(&m, 2);
    kModMatlAddCycleFrame(&m, m.texture);
    kModMatlAddCycleFrame(&m, qImgAddTexture("grass_2"));
  } else {
    m.r = box[3] > 100 ? 200.0f : 90.0f;
  }
  Material* pooled = kModMatlFind(&m);
  kModMatlFreeCycle(&m);
  Model3D* model = kModModel3DNew();
  if (!model) return nullptr;
  const Vec3 v[] = {{box[0], box[1], box[2]}, {box[3], box[1], box[2]}, {box[3], box[4], box[5]}};
  const QVidUV uv[] = {{0, 0}, {1, 0}, {1, 1}};
  kModAddPolygonNoNormals(model, 3, v, first ? uv : nullptr, 0, nullptr, nullptr, pooled, 0, 0, nullptr);
  return model;
}
