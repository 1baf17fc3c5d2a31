// The reader's archive lookup (qRdrOpen) and the modules that read their
// parameter files through it, on arbitrary archives: the sound
// configuration, the font list, the soils and the terrain features'
// parameters. A file the archive holds is read whole or refused; what each
// module keeps stays within its limits, and every module shuts down clean.
#include <cstdint>

#include "engine_scene.h"
#include "fuzz_files.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwWorld.h"
#include "qDEClient/qDEClient.h"
#include "qImage/qImage.h"
#include "qImage/qImgFont.h"
#include "qModel/kModMaterial.h"
#include "qModel/kModel.h"
#include "qReader/qRdr.h"
#include "qSound/qSndInternal.h"
#include "qUtil/qUtlPath.h"

namespace {

const auto check = fuzzCheck;

// Whether the archive holds a stream the reader takes under that name.
bool readable(const char* name) {
  QRdrNode* tree = qRdrOpen(name, 0);
  qRdrFree(tree);
  return tree != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzFile archive("params.qbd");
  static EngineScene scene({.node_pool = 64, .model_pool = 4, .material_pool = 4, .node_saves = false});
  archive.Write(data, size);
  qRdrInit("");
  if (qRdrOpenArchive(archive.path(), 0) != 1) {
    check(!readable("sounds.qrd"));
    qRdrShutdown();
    return 0;
  }

  _qSndReset();
  check(qSndInit(nullptr) == 1);
  check(qSndLoadConfig(nullptr, "sounds.qrd") == (readable("sounds.qrd") ? 1 : 0));
  for (QSndSet* set : qsnd.sets) check(set->count >= 0 && (set->count == 0 || set->sounds));
  _qSndReset();

  const int fonts = qImgLoadFonts("fonts.qrd");
  check(fonts == 0 || fonts == -1);
  check(fonts == -1 || readable("fonts.qrd"));
  qImgFreeFonts();

  kModResetSoils();
  kModLoadSoils("soils.qrd");
  check(kModGetSoilCount() <= KMOD_MAX_SOILS);
  for (int i = 0; i < kModGetSoilCount(); ++i) check(kModFindSoil(kModGetSoilName(i)) <= i);

  Node* world = kwWorldNew();
  check(world != nullptr && qDecInit(world) == 0);
  qDecShutdown();
  kwDeleteAllNodes();

  qRdrShutdown();
  qUtlPathListFreeGlobal();
  return 0;
}
