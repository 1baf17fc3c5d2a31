// Writes the world-file harness's starting corpus with the program's own
// writers: the demo scene (every class the file stores, with real models,
// materials and textures), the same scene without models, a pool without
// nodes, and one whose only sequence is its record alone (the format's own
// version).
//   world_seeds DIR
#include <cstdio>
#include <string>

#include "fuzz_world.h"
#include "qClass/kClsFile.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwSequence.h"
#include "qClass/kwWorld.h"
#include "tests/engine/qClass/kwDemoScene.h"

namespace {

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
  EngineScene scene(kFuzzWorldScene);
  fuzzWorldPools(scene);
  kwtest::buildDemoScene(fuzzWorldModel);
  // Fog on every world, so that the reader's fog setters see the file's values.
  for (KWListCell* c = kwListHead(KW_LIST_WORLDS); c; c = c->next) {
    if (!c->node) continue;
    kwWorldSetFogState(c->node, 1);
    kwWorldSetFogColor(c->node, 0.5f, 0.6f, 0.7f);
    kwWorldSetFogAltitude(c->node, -10.0f, 400.0f);
    kwWorldSetFogRange(c->node, 50.0f, 900.0f);
    kwWorldSetFogDensity(c->node, 0.25f);
  }
  if (!write(dir + "/demo.qbd")) return 1;
  fuzzWorldPools(scene);
  kwtest::buildDemoScene(nullptr);
  if (!write(dir + "/bare.qbd")) return 1;
  fuzzWorldPools(scene);
  if (!write(dir + "/empty.qbd")) return 1;
  Node* box = kwObject3DNew();
  kwNodeAddChild(box, kwObject3DNew());
  kwSequenceNew();
  if (!write(dir + "/sequence.qbd")) return 1;
  return 0;
}
