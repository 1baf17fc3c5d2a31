// The screen harnesses' display: the headless video layer at 640 x 480 and
// the demo's dialog images, opened once.
#pragma once
#include "platform/plat_window.h"
#include "qImage/qImage.h"
#include "qImage/qImgTexture.h"
#include "qRender/qRender.h"
#include "qVideo/qVideo.h"

inline void fuzzOpenScreenOnce(const char* title, void (*check)(bool)) {
  static bool opened = false;
  if (opened) return;
  opened = true;
  PlatWindow* window = platWindowCreate(title, 640, 480, platDefWindowProc, nullptr);
  qVidInitState();
  qRndrInit();
  check(window && qVidOpen(window, 0, 1, QVID_640x480x16) == 0);
  qRndrSetupAfterOpen();
  qImgAddPath(KELVO_DATA_DIR "/common/images/dialog/shared");
  qImgAddImageLibrary("image", 0, 1);
}
