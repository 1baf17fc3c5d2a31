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

// The model library, then the scene graph, each with its pool.
void EngineScene::startPools() {
  kModInit();
  if (options_.model_pool) kModSetModel3DArraySize(options_.model_pool);
  if (options_.material_pool) kModSetMaterialArraySize(options_.material_pool);
  kModModel3DPoolInit();
  kClsInit();
  kwSetSaveEnable(options_.node_saves ? 1 : 0);
  if (options_.node_pool) kwSetNodeArraySize(options_.node_pool);
  kwNodeArrayInit();
}

// The node pool only: the tables the modules installed in the scene graph
// stay, as they are installed once per process.
void EngineScene::stopPools() {
  kwNodeArrayShutdown();
  kwSetSaveEnable(1);
  kModShutdown();
}

void EngineScene::ResetPools() {
  stopPools();
  startPools();
}

void EngineScene::EmptyPools() {
  kwNodeArrayEmpty(options_.node_pool);
  kModModel3DPoolInit();
}

void EngineScene::SetFormat(bool format555) {
  if (format555) qVidSetPixelFormat(5, 5, 5, 0x7C00, 0x03E0, 0x001F);
  else qVidSetPixelFormat(5, 6, 5, 0xF800, 0x07E0, 0x001F);
}

EngineScene::EngineScene(const EngineSceneOptions& options) : options_(options) {
  clearLeftovers();
  qVidHardwareMode = options.hardware_mode;
  SetFormat(options.format555);
  qListPoolInit(0);
  qRdrInit("");
  startPools();
  if (options.effects.start) options.effects.start();
  if (options.renderer) qRndrInit();
  // No fonts and no image library: a test registers the textures it draws.
  qImgInit(nullptr, 0);
}

EngineScene::~EngineScene() {
  qImgShutdown();
  if (options_.renderer) qRndrShutdown();
  if (options_.effects.stop) options_.effects.stop();
  stopPools();
  qRdrShutdown();
  qListPoolFree();
  qAppFreeSettings();
  qVidHardwareMode = 0;
}
