// The benchmarks' demo world: the run tree as the working directory, a
// 640 x 480 x 16 window on the software (0) or Direct3D (1) path, and the
// world built into the renderer, model, node and image state as the program
// opens them. Benchmarks run without a display: the headless platform is
// chosen here, before the layer starts.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "engine_scene.h"
#include "game/demo/DemoWorld.h"
#include "platform/plat_app.h"
#include "platform/plat_window.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qImage/qImage.h"
#include "qModel/kModel.h"
#include "qRender/qRender.h"
#include "qVideo/qVideo.h"

inline std::optional<EngineScene>& DemoBenchScene() {
  static std::optional<EngineScene> scene;
  return scene;
}

// False when the screen cannot be opened or the world not built.
inline bool DemoBenchOpen(const char* title, DemoWorld* world, int driver = 0) {
  setenv("KELVO_PLATFORM", "headless", 1);
  std::filesystem::current_path(KELVO_RUN_DIR);
  PlatWindow* window = platWindowCreate(title, 640, 480, platDefWindowProc, nullptr);
  qVidInitState();
  qVidSelectDevice(driver ? 0 : -1);
  if (qVidOpen(window, driver, 1, QVID_640x480x16) != 0) return false;
  // The engine on the screen the device gave.
  int red = 0, green = 0, blue = 0;
  qVidGetPixelBits(&red, &green, &blue);
  DemoBenchScene().emplace(
      EngineSceneOptions{.format555 = green == 5, .hardware_mode = qVidHardwareMode, .renderer = true});
  DemoWorldOpenRenderer();
  return DemoWorldBuild(world) == 0;
}

// Undoes DemoBenchOpen, so the other path can be opened in the same run.
inline void DemoBenchClose() {
  DemoBenchScene().reset();
  qVidClose();
  platShutdown();
}

// One frame of the camera's fixed flight t seconds in: the world's step and
// the draw into the render buffer, not presented.
inline void DemoBenchFrame(const DemoWorld& world, float t) {
  DemoWorldFly(world, t);
  kwListRunFrame();
  DemoWorldDraw(world);
}
