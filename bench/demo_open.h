// The benchmarks' demo world: the run tree as the working directory, a
// 640 x 480 x 16 window on the software path, and the world built into the
// renderer, model, node and image state as the program opens them.
#pragma once
#include <filesystem>

#include "game/demo/DemoWorld.h"
#include "platform/plat_window.h"
#include "qClass/kwNode.h"
#include "qImage/qImage.h"
#include "qModel/kModel.h"
#include "qRender/qRender.h"
#include "qVideo/qVideo.h"

// False when the screen cannot be opened or the world not built.
inline bool DemoBenchOpen(const char* title, DemoWorld* world) {
  std::filesystem::current_path(KELVO_RUN_DIR);
  PlatWindow* window = platWindowCreate(title, 640, 480, platDefWindowProc, nullptr);
  qVidInitState();
  qVidSelectDevice(-1);
  if (qVidOpen(window, 0, 1, QVID_640x480x16) != 0) return false;
  qRndrInit();
  DemoWorldOpenRenderer();
  kModInit();
  kwNodeArrayInit();
  qImgInit(nullptr, 0);
  kModModel3DPoolInit();
  return DemoWorldBuild(world) == 0;
}
