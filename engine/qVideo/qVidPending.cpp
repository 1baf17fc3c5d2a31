// The Direct3D driver and hardware textures are not in this build yet: the
// device is the CPU surfaces alone, presents flip, and the table entries that
// only the hardware path calls do nothing.
#include "platform/plat_ddraw.h"
#include "qVideo/qVidInternal.h"

// 8 x 8, each row one pixel further along the cycle.
const uint16_t qVidDefaultTexturePixels[64] = {
    0xF800, 0x03E0, 0x001F, 0x38E3, 0xF800, 0x03E0, 0x001F, 0x38E3,
    0x03E0, 0x001F, 0x38E3, 0xF800, 0x03E0, 0x001F, 0x38E3, 0xF800,
    0x001F, 0x38E3, 0xF800, 0x03E0, 0x001F, 0x38E3, 0xF800, 0x03E0,
    0x38E3, 0xF800, 0x03E0, 0x001F, 0x38E3, 0xF800, 0x03E0, 0x001F,
    0xF800, 0x03E0, 0x001F, 0x38E3, 0xF800, 0x03E0, 0x001F, 0x38E3,
    0x03E0, 0x001F, 0x38E3, 0xF800, 0x03E0, 0x001F, 0x38E3, 0xF800,
    0x001F, 0x38E3, 0xF800, 0x03E0, 0x001F, 0x38E3, 0xF800, 0x03E0,
    0x38E3, 0xF800, 0x03E0, 0x001F, 0x38E3, 0xF800, 0x03E0, 0x001F,
};

// Returns 0, which the set-mode routine takes as success, so opening with driver type 1 goes on
// with the surfaces alone and S.device stays as it was.
int qVidCreateDevice() { return 0; }

// The rectangles serve only the copy made for keep; the flip shows the whole surface. A null
// primary means no surfaces have been created, and that is told apart from a DirectX failure.
int qVidPresentD3D(const QVidRect* src, const QVidRect* dst, int wait, int keep) {
  QVidState& s = qVidState;
  if (!s.primary.surface) return QVID_NO_SURFACES;
  if (keep && s.back.surface && s.render.surface) {
    // The copy has to come before the flip: afterwards the back surface no longer refers to the
    // frame just drawn, and the render buffer would receive an older one.
    int32_t r = platDDBlt(s.render.surface, reinterpret_cast<const PlatDDRect*>(dst), s.back.surface,
                          reinterpret_cast<const PlatDDRect*>(src), wait ? PLAT_DDBLT_WAIT : 0);
    if (r != DD_OK) {
      qVidReportError(r, __FILE__, __LINE__);
      return QVID_ERR_DIRECTX;
    }
  }
  int32_t r = DD_OK;
  // At most 16 tries. A busy flip is repeated at once, a lost primary only after its restore
  // worked. If the restore fails or the tries run out, r still holds the flip's own error for the
  // report below.
  for (int i = 0; i < 16; ++i) {
    r = platDDFlip(s.primary.surface, wait ? PLAT_DDBLT_WAIT : 0);
    if (r == DDERR_WASSTILLDRAWING) continue;
    if (r == DDERR_SURFACELOST && platDDSurfaceRestore(s.primary.surface) == DD_OK) continue;
    break;
  }
  if (r != DD_OK) {
    qVidReportError(r, __FILE__, __LINE__);
    return QVID_ERR_DIRECTX;
  }
  return 0;
}

void qVidApplyFogColor() {}
void qVidResetTint() {}
int qVidBeginScene() { return 0; }
int qVidEndScene() { return 0; }

// The null result is what qVidOpen stores as the default texture for a driver type other than 0.
QVidTexture* qVidUploadTexture(const char*, QImgImage*, int, int, int) { return nullptr; }
int qVidTextureLock(QVidTexture*, uint16_t**, int*) { return 0; }
int qVidTextureUnlock(QVidTexture*) { return 0; }
int qVidTextureReleasePalette(void*) { return 0; }
int qVidTextureReload(QVidTexture*, QImgImage*) { return 0; }
int qVidTextureFree(QVidTexture*) { return 0; }
void qVidSetFogEnable(int) {}
void qVidSetFogStart(float) {}
void qVidSetFogEnd(float) {}
void qVidSetFog(float, float) {}
// The drawing entries have empty bodies instead of being left null, because fillTable installs
// them whatever the driver type, and a call through the table then needs no test.
void qVidDrawPolyFlat(const void*, uint32_t, int, int, float, int) {}
void qVidDrawPolyGouraud(const void*, const uint32_t*, int, int, float, int) {}
void qVidDrawPolyLit(const void*, const void*, uint32_t, const float*, const float*, const float*, int, int, float,
                     int) {}
void qVidDrawPolyTextured(const void*, const void*, int, QVidTexture*, float, float, int) {}
void qVidDrawPolyTexturedLit(const void*, const void*, const float*, const float*, const float*, int, QVidTexture*,
                             float, float, int) {}
void qVidDrawPolyTexturedColorLit(const void*, const void*, const float*, const float*, const float*, int,
                                  QVidTexture*, float, float, int) {}
void qVidDrawPoint(const void*, uint32_t) {}
void qVidFlushTransparent() {}
void qVidFlushOverwrite() {}
void qVidDrawTint() {}
