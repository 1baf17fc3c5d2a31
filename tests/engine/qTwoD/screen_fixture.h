// Screens under test: the headless video layer at 640 x 480, an image
// library of solid images written by the test, a sound device in memory,
// and screen files compiled from text.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/qRender/render_fixture.h"
#include "qError/qError.h"
#include "qImage/qImage.h"
#include "qImage/qImgInternal.h"
#include "qImage/qImgTexture.h"
#include "qReader/qRdr.h"
#include "qSound/qSndInternal.h"
#include "qSound/qSound.h"
#include "qTwoD/qTwoD.h"
#include "qUtil/qUtlPath.h"
#include "test_files.h"
#include "test_temp_dir.h"
#include "tools/qimg/qimg_block.h"
#include "tools/qrd/qrd_screen.h"

// The images the screen files of the tests name, each of one colour.
struct ScreenTestImage {
  const char* name;
  int width, height;
  uint16_t colour;
};
inline constexpr ScreenTestImage kScreenTestImages[] = {
    {"back", 64, 32, 0x1111},     {"btn", 40, 20, 0x2222},  {"btn_roll", 40, 20, 0x3333},
    {"btn_press", 40, 20, 0x4444}, {"btn_off", 40, 20, 0x5555}, {"fill", 100, 10, 0x6666},
    {"ptr", 8, 8, 0x7777},         {"checked", 40, 20, 0x0888},
};

class ScreenFixture : public RenderVideoTest {
 protected:
  void SetUp() override {
    RenderVideoTest::SetUp();
    ASSERT_EQ(open(QVID_640x480x16), 0);
    QimgLibrary library;
    for (const ScreenTestImage& i : kScreenTestImages) {
      QimgBlock b;
      b.flags = QIMG_FLAG_16BIT;
      b.width = static_cast<int16_t>(i.width);
      b.height = static_cast<int16_t>(i.height);
      b.pixels.assign(static_cast<size_t>(i.width) * i.height, i.colour);
      library.entries.push_back({i.name, qimgBlockBytes(b), -1});
    }
    ASSERT_TRUE(testWriteFile((dir_.path() / "scrtest.qbd").string(), qimgLibraryBytes(library)));
    qImgAddPath(dir_.path().c_str());
    qImgAddImageLibrary("scrtest", 0, 0);
    qInGetMouseState()->x = qInGetMouseState()->y = -100;
    target();
  }
  // The renderer draws into the back buffer, as a page's state has it.
  static void target() {
    const QVidRect r = {0, 0, qVidGetBackWidth(), qVidGetBackHeight()};
    qRndrSetTarget(qVidGetBackPixels(), &r, 16, qVidGetBackPitch());
  }
  void TearDown() override {
    qImgFreeTextures();
    qImgState.image_libraries.clear();
    qUtlPathListFreeGlobal();
    _qSndReset();
    qRdrShutdown();
    *qInGetMouseState() = {};
    RenderVideoTest::TearDown();
  }

  // The demo's base reader archive (its screen files) and its dialog images.
  static bool openDemoScreens() {
    qRdrInit("");
    if (qRdrOpenArchive(KELVO_RUN_DIR "/qbd/qrdr.qbd", 0) != 1) return false;
    qImgAddPath(KELVO_DATA_DIR "/common/images/dialog/shared");
    qImgAddImageLibrary("image", 0, 1);
    return true;
  }
  // A reader tree of the text, for LoadSection to take over.
  static QRdrNode* tree(const std::string& text) {
    std::string error;
    QRdrNode* root = qrdCompileTree(text, "screen.qrd", &error);
    EXPECT_NE(root, nullptr) << error;
    return root;
  }
  static uint16_t back(int x, int y) { return qVidGetBackPixels()[y * (qVidGetBackPitch() / 2) + x]; }
  static void fillBack(uint16_t colour) {
    uint16_t* p = qVidGetBackPixels();
    for (int y = 0; y < qVidGetBackHeight(); ++y)
      for (int x = 0; x < qVidGetBackWidth(); ++x) p[y * (qVidGetBackPitch() / 2) + x] = colour;
  }
  // One dispatch and draw of the screen with the mouse at (x, y).
  static void frame(CTwoDScreen& s, int x, int y, int left = 0) {
    QInMouseState* m = qInGetMouseState();
    m->x = x;
    m->y = y;
    m->left = left;
    qVidLockBack();
    target();
    s.Update(0.0f);
    qVidUnlockBack();
  }
  // A looped sound in memory on the headless device.
  QSndSound* sound() {
    if (!qsnd.device_open) {
      qRdrInit("");
      qSndInit(nullptr);
      qSndLoadConfig(nullptr, "none.qrd");  // no file, but the device opens
    }
    PlatWaveFormat format;
    std::vector<uint8_t> data(4096, 0);
    return qSndCreateFromMemory(&format, data.data(), static_cast<uint32_t>(data.size()));
  }

  TestTempDir dir_;
};
