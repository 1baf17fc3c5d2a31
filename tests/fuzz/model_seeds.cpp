// Writes the world-file sections of the model library for the model
// harnesses, as the program's own writers make them:
//   model_seeds DIR   DIR/materials.sec: a material section with textured,
//                     flat, writable and cycled materials and free records;
//                     DIR/models.sec: such a material section followed by a
//                     Model3D section of models with every kind of array
#include <cstdio>
#include <string>

#include "engine_scene.h"
#include "fuzz_model.h"
#include "qModel/kModel.h"
#include "qVideo/qVideo.h"

namespace {

Material flat(float r, float g, float b, int soil) {
  Material m{};
  kModMatlReset(&m);
  m.r = r;
  m.g = g;
  m.b = b;
  m.soil = soil;
  return m;
}

// A textured quad with normals, a morphing triangle, a point light and an
// empty model, with a free record between them.
void buildModels() {
  Material* plain = kModMatlAt(0);
  Material* deck = kModMatlFindByTexture(qImgFindTexture("deck"));
  Model3D* rich = kModModel3DNew();
  Model3D* gap = kModModel3DNew();
  kModModel3DNew();
  kModModel3DFree(gap);
  const Vec3 v[] = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}};
  const Vec3 n[] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
  const QVidUV uv[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const uint8_t region[4] = {1, 2, 0, 0};
  kModAddPolygon(rich, 4, v, n, uv, 0, nullptr, nullptr, deck, 1, 1, region);
  const Vec3 w[] = {{5, 5, 5}, {6, 5, 5}, {5, 6, 5}};
  const Vec3 wm[] = {{5, 6, 5}, {6, 6, 5}, {5, 7, 5}};
  kModAddPolygon(rich, 3, w, nullptr, nullptr, 1, wm, nullptr, plain, 0, 0, nullptr);
  Model3DPointLight light{};
  light.kind = 1;
  light.period = 0.5f;
  light.position_word = 0x00200001;
  light.r = 255;
  light.flare = {1, 10.0f, 90.0f};
  light.positions = {{1, 2, 3}, {4, 5, 6}};
  rich->point_lights.push_back(light);
  float box[6];
  kModModel3DBounds(rich, box);
}

bool writeMaterials(const std::string& path) {
  Material red = flat(255, 0, 0, 0), sand = flat(200, 180, 90, 3), gone = flat(1, 1, 1, 0);
  Material deck = flat(255, 255, 255, 2);
  deck.flags |= KMOD_MATL_TEXTURED | KMOD_MATL_WRITABLE;
  deck.texture = qImgFindTexture("deck");
  Material sea = flat(255, 255, 255, 1);
  sea.texture = qImgFindTexture("sea_1");
  kModMatlSetCycle(&sea, 4);
  for (const char* name : {"sea_1", "sea_2", "sea_3"}) kModMatlAddCycleFrame(&sea, qImgFindTexture(name));
  SetCycleTextureLoop(&sea, 1);
  kModMatlFind(&red);
  kModMatlFree(kModMatlFind(&gone));
  kModMatlFind(&deck);
  kModMatlFind(&sea);
  kModMatlFind(&sand);
  kModMatlFreeCycle(&sea);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = kModWriteMaterials(f) == kModGetMaterialArraySize();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: model_seeds DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  // Small pools: the replay runs every truncation of each seed file.
  EngineScene scene({.model_pool = 4, .material_pool = 8});
  fuzzRegisterTextures();
  bool ok = writeMaterials(dir + "/materials.sec");
  buildModels();
  FILE* f = std::fopen((dir + "/models.sec").c_str(), "wb");
  ok = ok && f && kModWriteMaterials(f) == 8 && kModWriteModels(f) == 4;
  if (f && std::fclose(f) != 0) ok = false;
  // The seeds must be what the readers take whole.
  f = ok ? std::fopen((dir + "/models.sec").c_str(), "rb") : nullptr;
  ok = ok && f && kModReadMaterials(f) == 8 && kModReadModels(f) == 4 && kModGetModel3DCount() == 2;
  if (f) std::fclose(f);
  kModModel3DPoolFree();
  if (!ok) std::fprintf(stderr, "model_seeds: cannot write %s\n", dir.c_str());
  return ok ? 0 : 1;
}
