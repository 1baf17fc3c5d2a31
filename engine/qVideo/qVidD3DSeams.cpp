// Defaults of the Direct3D driver's routines until that driver is linked:
// the device is the CPU surfaces alone, presents flip, and the table entries
// that only the hardware path calls do nothing. Each is weak, so the
// driver's own definition replaces it.
#include "platform/plat_ddraw.h"
#include "qVideo/qVidInternal.h"

// A weak definition gives way at link time to a normal one of the same name, so the two never
// clash. Without the attribute, linking a second definition would fail with a duplicate symbol.
#define QVID_WEAK __attribute__((weak))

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

// Zero counts as success: qVidSetModeDD gives up the mode change on a non-zero result from here.
QVID_WEAK int qVidCreateDevice() { return 0; }

// Returns QVID_NO_SURFACES before a primary exists, QVID_ERR_DIRECTX after a reported failure and
// 0 once the flip went through. Both rectangles matter only to the keep copy, since a flip shows
// the whole surface.
QVID_WEAK int qVidPresentD3D(const QVidRect* src, const QVidRect* dst, int wait, int keep) {
  QVidState& s = qVidState;
  if (!s.primary.surface) return QVID_NO_SURFACES;
  // For driver type 1, qVidCreateSurfaces makes render the attached back of the flip chain and
  // back a separate surface. The back picture must therefore be copied into render before the
  // flip, or the flip would show render as it was.
  if (keep && s.back.surface && s.render.surface) {
    int32_t r = platDDBlt(s.render.surface, reinterpret_cast<const PlatDDRect*>(dst), s.back.surface,
                          reinterpret_cast<const PlatDDRect*>(src), wait ? PLAT_DDBLT_WAIT : 0);
    if (r != DD_OK) {
      qVidReportError(r, __FILE__, __LINE__);
      return QVID_ERR_DIRECTX;
    }
  }
  int32_t r = DD_OK;
  // The bound stops a display that stays busy from hanging the program. Busy twice and then DD_OK
  // ends at i = 2; sixteen failures leave the last error in r, which is reported below.
  for (int i = 0; i < 16; ++i) {
    r = platDDFlip(s.primary.surface, wait ? PLAT_DDBLT_WAIT : 0);
    if (r == DDERR_WASSTILLDRAWING) continue;
    // A lost surface is worth another flip only if the restore worked; otherwise the loop ends
    // with DDERR_SURFACELOST still in r.
    if (r == DDERR_SURFACELOST && platDDSurfaceRestore(s.primary.surface) == DD_OK) continue;
    break;
  }
  if (r != DD_OK) {
    qVidReportError(r, __FILE__, __LINE__);
    return QVID_ERR_DIRECTX;
  }
  return 0;
}

QVID_WEAK void qVidApplyFogColor() {}
QVID_WEAK void qVidResetTint() {}
QVID_WEAK int qVidBeginScene() { return 0; }
QVID_WEAK int qVidEndScene() { return 0; }

// Callers get a null texture here, so they must cope with having none.
QVID_WEAK QVidTexture* qVidUploadTexture(const char*, QImgImage*, int, int, int) { return nullptr; }
// Neither output is written, so a caller can't rely on the pixel pointer or the pitch after this
// returns.
QVID_WEAK int qVidTextureLock(QVidTexture*, uint16_t**, int*) { return 0; }
QVID_WEAK int qVidTextureUnlock(QVidTexture*) { return 0; }
QVID_WEAK int qVidTextureReleasePalette(void*) { return 0; }
QVID_WEAK int qVidTextureReload(QVidTexture*, QImgImage*) { return 0; }
QVID_WEAK int qVidTextureFree(QVidTexture*) { return 0; }
QVID_WEAK void qVidSetFogEnable(int) {}
QVID_WEAK void qVidSetFogStart(float) {}
QVID_WEAK void qVidSetFogEnd(float) {}
QVID_WEAK void qVidSetFog(float, float) {}
QVID_WEAK void qVidDrawPolyFlat(const void*, uint32_t, int, int, float, int) {}
QVID_WEAK void qVidDrawPolyGouraud(const void*, const uint32_t*, int, int, float, int) {}
QVID_WEAK void qVidDrawPolyLit(const void*, const void*, uint32_t, const float*, const float*, const float*, int, int,
                               float, int) {}
QVID_WEAK void qVidDrawPolyTextured(const void*, const void*, int, QVidTexture*, float, float, int) {}
QVID_WEAK void qVidDrawPolyTexturedLit(const void*, const void*, const float*, const float*, const float*, int,
                                       QVidTexture*, float, float, int) {}
QVID_WEAK void qVidDrawPolyTexturedColorLit(const void*, const void*, const float*, const float*, const float*, int,
                                            QVidTexture*, float, float, int) {}
QVID_WEAK void qVidDrawPoint(const void*, uint32_t) {}
QVID_WEAK void qVidFlushTransparent() {}
QVID_WEAK void qVidFlushOverwrite() {}
QVID_WEAK void qVidDrawTint() {}
