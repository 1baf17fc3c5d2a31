// The screen the demo world tests draw on: the run tree as the working
// directory, a 640 x 480 window in 16-bit colour on the software (0) or
// Direct3D (1) path, and the renderer, model, node and image state the demo
// world is built into, as the program opens them.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/demo/DemoWorld.h"
#include "platform/plat_app.h"
#include "platform/plat_ddraw.h"
#include "platform/plat_window.h"
#include "qClass/kwNode.h"
#include "qImage/qImage.h"
#include "qModel/kModel.h"
#include "qRender/qRender.h"
#include "qUtil/qUtlTimer.h"
#include "qVideo/qVideo.h"
#include "test_golden.h"

class DemoScreen {
 public:
  static constexpr int kWidth = 640, kHeight = 480;

  // Call with ASSERT_NO_FATAL_FAILURE.
  void Open(const char* title, int driver) {
    before_ = std::filesystem::current_path();
    std::filesystem::current_path(KELVO_RUN_DIR);
    platShutdown();
    platDDResetConfig();
    window_ = platWindowCreate(title, kWidth, kHeight, platDefWindowProc, nullptr);
    ASSERT_NE(window_, nullptr);
    testing::internal::CaptureStdout();
    qVidInitState();
    qVidSelectDevice(driver ? 0 : -1);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(qVidOpen(window_, driver, 1, QVID_640x480x16), 0);
    qRndrInit();
    DemoWorldOpenRenderer();
    kModInit();
    kwNodeArrayShutdown();
    kwNodeArrayInit();
    qImgInit(nullptr, 0);
    kModModel3DPoolInit();
  }

  // After the test's own modules are shut down, the scene's nodes among them.
  void Close() {
    kModModel3DPoolFree();
    qImgShutdown();
    qRndrShutdown();
    qVidClose();
    platShutdown();
    qutl_frame_time = 0;
    std::filesystem::current_path(before_);
  }

  // Every `step`th pixel of every `step`th row of the frame just drawn.
  static std::string Dump(int step) {
    const QVidBuffer* b = qVidGetBuffer(QVID_BUFFER_RENDER);
    PlatDDLocked m = platDDSurfaceMemory(b->surface);
    return goldenDump(kWidth / step, kHeight / step,
                      [&](int x, int y) { return m.pixels[y * step * (m.pitch / 2) + x * step]; });
  }

  // The window, for the input module's devices.
  PlatWindow* Window() const { return window_; }

 private:
  std::filesystem::path before_;
  PlatWindow* window_ = nullptr;
};
