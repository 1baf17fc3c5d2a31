// The engine's start and stop for tests, in the application's order.
#include "engine_scene.h"

#include "app/qAppSettings.h"
#include "qClass/kwNode.h"
#include "qImage/qImage.h"
#include "qImage/qImgTexture.h"
#include "qModel/kModMaterial.h"
#include "qModel/kModel.h"
#include "qReader/qRdr.h"
#include "qRender/qRender.h"
#include "qUtil/qUtlList.h"
#include "qVideo/qVideo.h"

namespace {

// What any scene leaves behind: each call is harmless on an empty module.
void clearLeftovers() {
  kwNodeArrayShutdown();
  kModModel3DPoolFree();
  qImgFreeAll();
  qRdrShutdown();
}

}  // namespace

void EngineScene::SetFormat(bool format555) {
  if (format555) qVidSetPixelFormat(5, 5, 5, 0x7C00, 0x03E0, 0x001F);
  else qVidSetPixelFormat(5, 6, 5, 0xF800, 0x07E0, 0x001F);
}

EngineScene::EngineScene(const EngineSceneOptions& options) : options_(options) {
  clearLeftovers();
  qVidHardwareMode = options.hardware_mode;
  SetFormat(options.format555);
  qListPoolInit(0);
  qRdrInit(options.reader_path);
  kModInit();
  if (options.model_pool) kModSetModel3DArraySize(options.model_pool);
  if (options.material_pool) kModSetMaterialArraySize(options.material_pool);
  kModModel3DPoolInit();
  kClsInit();
  kwSetSaveEnable(options.node_saves ? 1 : 0);
  if (options.node_pool) kwSetNodeArraySize(options.node_pool);
  kwNodeArrayInit();
  if (options.effects.start) options.effects.start();
  if (options.renderer) qRndrInit();
  qImgInit(nullptr, 0);
}

EngineScene::~EngineScene() {
  qImgShutdown();
  if (options_.renderer) qRndrShutdown();
  if (options_.effects.stop) options_.effects.stop();
  // The node pool only: the tables the modules installed in the scene graph
  // stay, as they are installed once per process.
  kwNodeArrayShutdown();
  kwSetSaveEnable(1);
  kModShutdown();
  qRdrShutdown();
  qListPoolFree();
  qAppFreeSettings();
  qVidHardwareMode = 0;
}
