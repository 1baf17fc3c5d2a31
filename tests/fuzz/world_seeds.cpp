// Writes the world-file harness's starting corpus with the scene graph's own
// writer: the demo scene (every class the file stores, with models and
// textures), the same scene without models, and a pool without nodes.
//   world_seeds DIR
#include <cstdio>
#include <string>

#include "qClass/kClsFile.h"
#include "qImage/qImgTexture.h"
#include "tests/engine/qClass/kwDemoScene.h"
#include "tests/engine/qClass/kwFakeModels.h"

namespace {

void freshPool(int size) {
  kwNodeArrayShutdown();
  kwSetNodeArraySize(size);
  kwNodeArrayInit();
  kwfake::install();
  qImgResetTextures(0);
}

bool write(const std::string& path) {
  if (kClsWriteFile(path.c_str()) == 0) return true;
  std::fprintf(stderr, "world_seeds: %s not written\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: world_seeds DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  kwSetSaveEnable(0);
  freshPool(40);
  qImgAddTexture("grass");
  qImgAddTexture("steel_1");
  kwtest::buildDemoScene(kwfake::make);
  if (!write(dir + "/demo.qbd")) return 1;
  freshPool(40);
  kwtest::buildDemoScene(nullptr);
  if (!write(dir + "/bare.qbd")) return 1;
  freshPool(4);
  if (!write(dir + "/empty.qbd")) return 1;
  kwNodeArrayShutdown();
  qImgResetTextures(0);
  return 0;
}
