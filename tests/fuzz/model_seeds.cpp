// Writes the world-file sections of the model library for the model
// harnesses, as the program's own writers make them:
//   model_seeds DIR   DIR/materials.sec: a material section with textured,
//                     flat, writable and cycled materials and free records
#include <cstdio>
#include <string>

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
  qVidSetPixelFormat(5, 6, 5, 0xF800, 0x07E0, 0x001F);
  fuzzRegisterTextures();
  kModInit();
  // A small pool: the replay runs every truncation of the seed.
  kModSetMaterialArraySize(8);
  kModModel3DPoolInit();
  bool ok = writeMaterials(dir + "/materials.sec");
  kModModel3DPoolFree();
  if (!ok) std::fprintf(stderr, "model_seeds: cannot write %s\n", dir.c_str());
  return ok ? 0 : 1;
}
