// What the terrain-feature chunk harness and its seed writer share: a world
// of 2 x 2 cells of 100 units with one ground quadrilateral per cell, the
// features' parameter file (quicksand on) in an archive of a private
// directory, and the input format: records of one size byte and that many
// chunk bytes, each handed to the chunk loader under the key its kind gives.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine_scene.h"
#include "fuzz_files.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwWorld.h"
#include "qDEClient/qDEClient.h"
#include "qImage/qImgTexture.h"
#include "qModel/kModel.h"
#include "qReader/CQarFile.h"
#include "qReader/qRdr.h"
#include "qVideo/qVideo.h"
#include "tools/qrd/qrd_text.h"

inline constexpr char kFuzzDecConfig[] =
    "{ CRATER { DEFAULT_TEXTURE crater DEFAULT_ANIM crater_puff TEXTURE_ANIM { ground { crater_ground } } } "
    "QUICK_SAND { DEFAULT_TEXTURE { 3.0 qsand_a qsand_b } } }";

// The engine, started once per process with small pools: the full ones cost
// more to clear than a whole run of the loader.
inline EngineScene& fuzzDecEngine() {
  static EngineScene scene({.node_pool = 96, .model_pool = 64, .material_pool = 16});
  return scene;
}

// Opens the parameter file's archive once per process, in the engine's reader.
inline bool fuzzDecConfig() {
  fuzzDecEngine();
  static FuzzDir dir("declient");
  static bool done = false;
  if (done) return true;
  std::vector<uint8_t> bytes;
  std::string error;
  if (!qrdCompile(kFuzzDecConfig, "declient.qrd", &bytes, &error)) return false;
  const std::string path = dir.path() + "declient.qbd";
  CQarFile qar;
  if (!qar.Create(path.c_str()) || !qar.AddEntry("declient.qrd", bytes.data(), static_cast<int>(bytes.size())) ||
      !qar.Close())
    return false;
  done = qRdrOpenArchive(path.c_str(), 1) == 1;
  return done;
}

// No feature, node, model or texture left; the pools kept.
inline void fuzzDecEmpty() {
  qDecShutdown();
  fuzzDecEngine().EmptyPools();
  qImgFreeAll();
}

// Empty pools and the ground; the world node, or null.
inline Node* fuzzDecScene() {
  fuzzDecEmpty();
  Node* world = kwWorldNew();
  kwWorldSetOrigin(world, 0, 0);
  kwWorldSetExtents(world, 200, -200);
  if (kwWorldSetPartition(world, 100, -100) != KW_OK) return nullptr;
  Material q{};
  kModMatlReset(&q);
  q.flags |= KMOD_MATL_TEXTURED;
  q.texture = qImgAddTexture("ground");
  Material* m = kModMatlFind(&q);
  for (int col = 0; col < 2; ++col)
    for (int row = 0; row < 2; ++row) {
      Model3D* model = kModModel3DNew();
      const float x = 100.0f * col, z = -100.0f * row;
      const Vec3 v[4] = {{x, 0, z}, {x + 100, 0, z}, {x + 100, 0, z - 100}, {x, 0, z - 100}};
      const QVidUV uv[4] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
      kModAddPolygonNoNormals(model, 4, v, uv, 0, nullptr, nullptr, m, 0, 0, nullptr);
      Node* n = kwObject3DNew();
      kwNodeSetGraphics(n, model);
      kwNodeSetCanModify(n, 1);
      kwListFlushUpdates();
      kwNodeAddChild(world, n);
    }
  kwListFlushUpdates();
  return qDecInit(world) == 0 ? world : nullptr;
}

inline const char* fuzzDecKey(const uint8_t* chunk, size_t size) {
  if (size < 4) return "Crater0";
  if (size >= 52 && chunk[48] == 1) return "Dummy";
  return chunk[0] == 3 ? "QSand0" : "Crater0";
}
