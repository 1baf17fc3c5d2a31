// The Model3D section reader on arbitrary bytes (after a material section,
// as in a world file): a section it takes leaves models whose every index
// lies inside its array, whose polygons have materials and, when textured,
// one texture coordinate per vertex; bounds, clones and the writer work on
// them, and what is written reads back and writes the same bytes. Single
// models read by index are as sound, and a failed one leaves no record
// taken. The first model is drawn through a camera in front of it into a
// small software target.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine_scene.h"
#include "fuzz_files.h"
#include "fuzz_model.h"
#include "qClass/kwCamera.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwRender.h"
#include "qClass/kwWindow.h"
#include "qClass/kwWorld.h"
#include "qModel/kModel.h"
#include "qRender/qRender.h"
#include "qVideo/qVideo.h"

namespace {

const auto check = fuzzCheck;

void checkModel(Model3D* m) {
  const size_t nv = m->vertices.size(), nn = m->normals.size();
  check(m->morph_offsets.size() <= nv);
  for (const Model3DPolygon& p : m->polygons) {
    const size_t n = p.flags & KMOD_POLY_COUNT_MASK;
    check(n >= 3 && n <= 57 && p.vertex_indices.size() == n && p.material);
    for (int32_t i : p.vertex_indices) check(i >= 0 && static_cast<size_t>(i) < nv);
    if (p.flags & KMOD_POLY_NORMALS) {
      check(p.normal_indices.size() == n);
      for (int32_t i : p.normal_indices) check(i >= 0 && static_cast<size_t>(i) < nn);
    }
    if (p.material->flags & KMOD_MATL_TEXTURED) check(p.uvs.size() == n);
  }
  for (const Model3DPointLight& l : m->point_lights)
    check((l.position_word & 0xFFFF) < (l.positions.empty() ? 1u : l.positions.size()));
  float box[6] = {0, 0, 0, 1, 1, 1};
  kModModel3DBounds(m, box);
  kModModel3DIsAnimated(m);
}

// A world of one cell holding one object, and a camera on a 40 x 30 window;
// made once, the object's model changed per input.
struct View {
  Node* object;
  Node* camera;
};

enum { kWidth = 40, kHeight = 30 };

View makeView() {
  check(qRndrHseOpen(kHeight) == 0);
  Node* world = kwWorldNew();
  kwWorldSetOrigin(world, -1000, 1000);
  kwWorldSetExtents(world, 2000, -2000);
  check(kwWorldSetPartition(world, 2000, -2000) == 0);
  Node* window = kwWindowNew();
  kwWindowSetResolution(window, kWidth, kHeight);
  Node* camera = kwCameraNew();
  kwCameraSetWorld(camera, world);
  kwCameraSetWindow(camera, window);
  kwCameraSetFOV(camera, 1.0f, 0.75f);
  Node* object = kwObject3DNew();
  kwNodeAddChild(world, object);
  kwListFlushUpdates();
  return {object, camera};
}

// The camera backs off along z until the model's box fits the view.
void draw(Model3D* m) {
  static const View view = makeView();
  static uint16_t pixels[kHeight][kWidth];
  float box[6] = {0, 0, 0, 0, 0, 0};
  kModModel3DBounds(m, box);
  float c[3], r = 1;
  for (int i = 0; i < 3; ++i) {
    c[i] = (box[i] + box[i + 3]) / 2;
    r = std::fmax(r, std::fabs(box[i + 3] - box[i]));
  }
  if (!std::isfinite(c[0] + c[1] + c[2] + r) || r > 500 || std::fabs(c[0]) + std::fabs(c[1]) + std::fabs(c[2]) > 500) {
    c[0] = c[1] = c[2] = 0;
    r = 1;
  }
  check(kwNodeSetGraphics(view.object, m) == 0);
  kwCameraSetTranslate(view.camera, c[0], c[1], c[2] + 2 * r);
  kwCameraSetNearFarClip(view.camera, 0.5f, 4 * r + 10);
  kwListFlushUpdates();
  const QVidRect rect{0, 0, kWidth, kHeight};
  qRndrSetTarget(&pixels[0][0], &rect, 16, kWidth * 2);
  qRndrSetupAfterOpen();
  check(kwCameraRender(view.camera, 0) == 0);
  qRndrDrawLightPoints(0, 1.0f);
  check(kwNodeSetGraphics(view.object, nullptr) == 0);
  kwListFlushUpdates();
}

std::vector<uint8_t> writtenModels() { return fuzzWrittenSection(kModWriteModels, kModGetModel3DArraySize()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    static EngineScene scene({.node_pool = 8, .model_pool = 4, .material_pool = 8, .node_saves = false, .renderer = true});
    fuzzRegisterTextures();
    return true;
  }();
  (void)ready;
  // Fresh, small pools each time: nothing of an earlier input stays.
  kModModel3DPoolFree();
  kModSetMaterialArraySize(8);
  kModSetModel3DArraySize(4);
  kModModel3DPoolInit();
  if (size == 0) return 0;
  FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  check(file != nullptr);
  if (kModReadMaterials(file) < 0) std::rewind(file);  // then the bytes are a model section alone
  const long start = std::ftell(file);
  const int n = kModReadModels(file);
  check(n >= -1);

  // Single models, each from the section's start.
  for (int i = 0; i < 4; ++i) {
    const int before = kModGetModel3DCount();
    std::fseek(file, start, SEEK_SET);
    if (Model3D* m = kModReadModel(file, i)) {
      checkModel(m);
      m->ref_count = 0;
      check(kModModel3DFree(m) == 0);
    }
    check(kModGetModel3DCount() == before);
  }
  std::fclose(file);
  if (n <= 0) return 0;

  bool drawn = false;
  for (int i = 0; i < n; ++i) {
    Model3D* m = kModModel3DAt(i);
    if (!m->in_use) continue;
    checkModel(m);
    if (!drawn) draw(m);
    drawn = true;
    if (Model3D* copy = kModModel3DClone(m, 1, 1)) {
      checkModel(copy);
      kModModel3DFree(copy);
    }
  }
  const std::vector<uint8_t> once = writtenModels();
  FILE* again = fmemopen(const_cast<uint8_t*>(once.data()), once.size(), "rb");
  check(again && kModReadModels(again) == n);
  std::fclose(again);
  check(writtenModels() == once);
  return 0;
}
