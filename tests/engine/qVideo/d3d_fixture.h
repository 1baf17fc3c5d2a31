// The Direct3D driver's tests: images, quads and a fixture that opens the
// video layer with the Direct3D driver on a given configuration.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/plat_d3d.h"
#include "platform/plat_ddraw.h"
#include "platform/plat_window.h"
#include "qImage/qImage.h"
#include "qUtil/qUtlMemory.h"
#include "qVideo/qVidInternal.h"
#include "qVideo/qVideo.h"

namespace d3d_test {

// Reports are echoed so their text can be read back.
inline const int g_d3d_verbose_errors = (setenv("KELVO_ERRORS", "1", 1), 0);

inline QVidState& S = qVidState;

// A 16-bit image owning its pixels (and its mask when one is given).
inline QImgImage* makeImage(int w, int h, const std::vector<uint16_t>& pixels, const std::vector<uint8_t>& mask = {},
                            bool transparent = false) {
  QImgImage* image = qImgNew();
  qImgSetSize(image, w, h);
  auto* p = static_cast<uint16_t*>(qUtlCalloc(w * h, 2));
  for (int i = 0; i < w * h; ++i) p[i] = pixels.empty() ? 0 : pixels[static_cast<size_t>(i) % pixels.size()];
  image->pixels = p;
  image->flags = QIMG_FLAG_16BIT | QIMG_FLAG_OWN_PIXELS | (transparent ? QIMG_FLAG_TRANSPARENT : 0);
  if (!mask.empty()) {
    image->mask = static_cast<uint8_t*>(qUtlCalloc(w * h, 1));
    for (int i = 0; i < w * h; ++i) image->mask[i] = mask[static_cast<size_t>(i) % mask.size()];
    image->flags |= QIMG_FLAG_OWN_MASK;
  }
  return image;
}

// A quad's screen vertices, clockwise from the top left, all at depth z.
inline std::vector<Vec3> quad(float x0, float y0, float x1, float y1, float z) {
  return {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
}
inline const std::vector<QVidUV> kQuadUV = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

inline uint16_t renderPixel(int x, int y) {
  PlatDDLocked m = platDDSurfaceMemory(S.render.surface);
  return m.pixels[y * (m.pitch / 2) + x];
}

class D3DDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)g_d3d_verbose_errors;
    platShutdown();
    platDDResetConfig();
    platDDClearFaults();
    platDDResetCounters();
    window = platWindowCreate("d3d test", 640, 480, platDefWindowProc, nullptr);
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    for (QVidTexture* t : textures) qVidTextureFree(t);
    for (QImgImage* i : images) qImgFree(i);
    qVidClose();
    qVidSetImageResample(nullptr);
    platDDResetConfig();
    platShutdown();
  }
  static PlatDDConfig config(bool format555 = false) {
    PlatDDConfig c = platDDDefaultConfig();
    c.format555 = format555;
    return c;
  }
  // Resets the layer quietly and opens it with the Direct3D driver.
  int open(const PlatDDConfig& c, int mode = QVID_640x480x16, int full_screen = 1) {
    platDDSetConfig(c);
    testing::internal::CaptureStdout();
    qVidInitState();
    qVidSelectDevice(0);
    testing::internal::GetCapturedStdout();
    int r = qVidOpen(window, 1, full_screen, mode);
    qVidClearRender(nullptr);
    return r;
  }
  int open() { return open(config()); }
  uint32_t renderState(uint32_t state) {
    uint32_t v = 0;
    EXPECT_EQ(platD3DDeviceGetRenderState(S.device, state, &v), DD_OK);
    return v;
  }
  uint32_t lightState(uint32_t state) {
    uint32_t v = 0;
    EXPECT_EQ(platD3DDeviceGetLightState(S.device, state, &v), DD_OK);
    return v;
  }
  static uint16_t pixel(int x, int y) { return renderPixel(x, y); }
  QVidTexture* upload(QImgImage* image, int alpha, const char* name = "test") {
    images.push_back(image);
    QVidTexture* t = qVidUploadTexture(name, image, alpha, 0, 0);
    if (t != S.default_texture) textures.push_back(t);
    return t;
  }
  void flat(const std::vector<Vec3>& v, uint32_t color, int alpha, int overwrite = 0) {
    qVidDrawPolyFlat(v.data(), color, alpha, static_cast<int>(v.size()), 0, overwrite);
  }

  PlatWindow* window = nullptr;
  std::vector<QVidTexture*> textures;
  std::vector<QImgImage*> images;
};

}  // namespace d3d_test
