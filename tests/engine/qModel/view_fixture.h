// A camera looking through a window node in a fresh scene (scene_options,
// set before SetUp, choose its screen and pools), set up as the camera render
// sets it up (the camera's own set-up, then the model library's view), on
// either path; and the span buffer for the tests that draw or probe.
#pragma once
#include <gtest/gtest.h>

#include <optional>

#include "engine_scene.h"
#include "qClass/kwCamera.h"
#include "qClass/kwClass.h"
#include "qClass/kwNode.h"
#include "qClass/kwWindow.h"
#include "qModel/kModel.h"
#include "qRender/qRender.h"
#include "qVideo/qVideo.h"

constexpr float kHalfPi = 1.57079632679f;

// The pool's material of one colour (0..255) and opacity, as a script finds it.
inline Material* testFlatMaterial(int r, int g, int b, int opacity = 255) {
  Material m{};
  kModMatlReset(&m);
  m.flags = static_cast<uint16_t>((m.flags & 0xFF00) | opacity);
  m.r = static_cast<float>(r);
  m.g = static_cast<float>(g);
  m.b = static_cast<float>(b);
  m.color16 = static_cast<uint16_t>(qVidPackColor(r, g, b));
  return kModMatlFind(&m);
}

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene_.emplace(scene_options);
    kModResetView();
  }
  void TearDown() override {
    scene_.reset();
    kModResetView();
  }

  // A w x h window at (x, y) and a camera at the origin looking along -z
  // through it, near 1 and far 1000, 90 degrees wide and high.
  Camera* view(int w = 320, int h = 240, int x = 0, int y = 0) {
    window_ = kwWindowNew();
    kwWindowSetResolution(window_, w, h);
    kwWindowSetOrigin(window_, x, y);
    camera_ = kwCameraNew();
    kwCameraSetWindow(camera_, window_);
    kwCameraSetNearFarClip(camera_, 1.0f, 1000.0f);
    kwCameraSetFOV(camera_, kHalfPi, kHalfPi);
    return setUp();
  }
  // The set-up again after the camera moved.
  Camera* setUp() {
    kwCameraSetup(camera_);
    Camera* c = record();
    kModSetView(c);
    return c;
  }
  Camera* record() { return static_cast<Camera*>(camera_->class_data); }

  // The software span buffer for the view's rows, empty.
  static void openSpanBuffer(int rows) {
    qRndrInit();
    qRndrHseOpen(rows);
    qRndrHseReset();
  }
  // An opaque span of one row at inverse depth w.
  static void insertSpan(int row, int x0, int x1, float w) {
    QRndrSpan* s = qRndrHsePending();
    s->x0 = x0;
    s->x1 = x1;
    s->z0 = s->z1 = w;
    s->dz = 0.0f;
    QRndrPieces pieces;
    qRndrHseInsert(row, &pieces);
  }

  Node* window_ = nullptr;
  Node* camera_ = nullptr;
  EngineSceneOptions scene_options;
  std::optional<EngineScene> scene_;
};
