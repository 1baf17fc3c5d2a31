// DirectDraw driver: the object, display mode and surfaces, buffer locks,
// clears, copies and presents, image surfaces and blits, the text context,
// memory queries and the one error reporter of the layer.
#include <algorithm>
#include <cstring>

#include "platform/plat_ddraw.h"
#include "platform/plat_text.h"
#include "app/qAppSettings.h"
#include "qError/qError.h"
#include "qUtil/qUtlMemory.h"
#include "qVideo/qVidInternal.h"

namespace {

// One state record is shared by the whole layer. The buffers in it are named by role, not by
// surface: qVidPresentDD can exchange the contents of render and back, so code should reach a
// surface through S each time and not keep its pointer over a present.
QVidState& S = qVidState;

// The cast needs both rectangle types to hold the same fields in the same order; the assertion
// below checks their size alone. A null rectangle passes through as null.
const PlatDDRect* toPlat(const QVidRect* r) { return reinterpret_cast<const PlatDDRect*>(r); }
static_assert(sizeof(QVidRect) == sizeof(PlatDDRect));

// Bit 0x10000 of the setting for the current mode wins over the device type. A missing setting
// reads as 0, so the choice then falls to non-local memory on an AGP device and system memory
// otherwise.
PlatDDPlacement bufferPlacement() {
  uint32_t flags = qVidSettingValue(qVidHardwareMode ? "GfxFlags_HW" : "GfxFlags_SW");
  if (flags & 0x10000) return PlatDDPlacement::Video;
  return S.current_device && S.current_device->is_agp ? PlatDDPlacement::NonLocal : PlatDDPlacement::System;
}

// The caller passes its own __LINE__, because the macro written here would give this line for
// every failure.
int reportFail(int32_t r, int line) { return qVidReportError(r, __FILE__, line); }

// Hands back the raw DirectDraw result and reports nothing, so each caller decides whether a
// failure is an error. The key counts only when extra carries PLAT_DDSD_COLORKEY.
int32_t createOffscreen(int width, int height, PlatDDPlacement placement, PlatDDSurface** out, uint32_t extra = 0,
                        uint16_t key = 0) {
  PlatDDSurfaceDesc desc;
  desc.flags = PLAT_DDSD_OFFSCREEN | extra;
  desc.width = width;
  desc.height = height;
  desc.placement = placement;
  desc.color_key = key;
  return platDDCreateSurface(S.ddraw, desc, out);
}

}  // namespace

// ---- The steps of a mode change ----

int qVidReadPixelFormat() {
  PlatDDPixelFormat f;
  int32_t r = platDDSurfaceGetPixelFormat(S.primary.surface, &f);
  if (r != DD_OK) return reportFail(r, __LINE__);
  // The green mask alone tells the layouts apart: 0x03E0 has five bits set and 0x07E0 has six. The
  // surface's own masks are passed on in either case, also for 0xFF00, which is given the 5, 6, 5
  // widths.
  if (f.green_mask == 0x03E0) {
    qVidSetPixelFormat(5, 5, 5, f.red_mask, f.green_mask, f.blue_mask);
  } else if (f.green_mask == 0x07E0 || f.green_mask == 0xFF00) {
    qVidSetPixelFormat(5, 6, 5, f.red_mask, f.green_mask, f.blue_mask);
  } else {
    // An unknown layout tears down DirectDraw completely, so S.ddraw is null afterwards and
    // qVidSetModeDD refuses to run until qVidCreateDirectDraw has succeeded again.
    qVidReleaseDirectDraw();
    qErrReport(QERR_MISSING, __FILE__, __LINE__, "Unrecognized pixel format");
    return QVID_ERR_DIRECTX;
  }
  return 0;
}

// Builds one of three layouts. Doubled modes flip between primary and back, with render a separate
// surface of its own size; driver type 1 flips between primary and render, with back separate; the
// rest have no flip chain and two separate buffers. On failure the surfaces made so far stay in S,
// where qVidReleaseSurfaces can free them.
int qVidCreateSurfaces() {
  int32_t r;
  PlatDDSurfaceDesc primary;
  primary.flags = PLAT_DDSD_PRIMARY;
  if (S.pixel_doubled) {
    primary.flags |= PLAT_DDSD_FLIP;
    if ((r = platDDCreateSurface(S.ddraw, primary, &S.primary.surface)) != DD_OK) return reportFail(r, __LINE__);
    S.flip_chain = 1;
    if ((r = platDDGetAttachedBack(S.primary.surface, &S.back.surface)) != DD_OK) return reportFail(r, __LINE__);
    if ((r = createOffscreen(S.render.width, S.render.height, bufferPlacement(), &S.render.surface)) != DD_OK)
      return reportFail(r, __LINE__);
  } else if (S.driver_type == 1) {
    primary.flags |= PLAT_DDSD_FLIP | PLAT_DDSD_3DDEVICE;
    if ((r = platDDCreateSurface(S.ddraw, primary, &S.primary.surface)) != DD_OK) return reportFail(r, __LINE__);
    S.flip_chain = 1;
    if ((r = platDDGetAttachedBack(S.primary.surface, &S.render.surface)) != DD_OK) return reportFail(r, __LINE__);
    PlatDDPlacement p = S.current_device && S.current_device->is_agp ? PlatDDPlacement::NonLocal : PlatDDPlacement::System;
    if ((r = createOffscreen(S.primary.width, S.primary.height, p, &S.back.surface)) != DD_OK)
      return reportFail(r, __LINE__);
  } else {
    primary.placement = PlatDDPlacement::System;
    if ((r = platDDCreateSurface(S.ddraw, primary, &S.primary.surface)) != DD_OK) return reportFail(r, __LINE__);
    // The lock is a trial of whether a system memory primary can be reached by the CPU. If not, it
    // is replaced by one with default placement. In a window qVidBufferLock skips the primary and
    // returns 0, so the first surface is kept.
    if (qVidBufferLock(&S.primary) != 0) {
      platDDSurfaceRelease(S.primary.surface);
      S.primary.surface = nullptr;
      S.primary.locked = 0;
      primary.placement = PlatDDPlacement::Default;
      if ((r = platDDCreateSurface(S.ddraw, primary, &S.primary.surface)) != DD_OK) return reportFail(r, __LINE__);
    } else {
      qVidBufferUnlock(&S.primary);
    }
    S.flip_chain = 0;
    if ((r = createOffscreen(S.primary.width, S.primary.height, bufferPlacement(), &S.back.surface)) != DD_OK)
      return reportFail(r, __LINE__);
    if ((r = createOffscreen(S.primary.width, S.primary.height, bufferPlacement(), &S.render.surface)) != DD_OK)
      return reportFail(r, __LINE__);
  }
  if (int f = qVidReadPixelFormat()) return f;
  if ((r = platDDSurfaceSetClipWindow(S.primary.surface, S.window)) != DD_OK) return reportFail(r, __LINE__);
  S.clipper = 1;
  return 0;
}

// Stops at the first failure, leaving later buffers unrestored. DirectDraw gives a restored
// surface its memory back but not its old picture, so the contents must be drawn again.
int qVidRestoreSurfaces() {
  for (QVidBuffer* b : {&S.primary, &S.back, &S.render}) {
    if (!b->surface) continue;
    int32_t r = platDDSurfaceRestore(b->surface);
    if (r != DD_OK) return reportFail(r, __LINE__);
  }
  return 0;
}

// The lock is taken for its side effect: qVidBufferLock copies the real size, pitch and pixel
// address into the record, and these stay there after the unlock. In a window the primary is
// skipped and its record keeps the values it had.
int qVidRefreshBuffers() {
  for (QVidBuffer* b : {&S.render, &S.back, &S.primary}) {
    if (qVidBufferLock(b) != 0) return 1;
    if (qVidBufferUnlock(b) != 0) return 1;
  }
  return 0;
}

namespace {

// Page lock comes off before the release, while the surface still exists. Clearing the fields
// makes a second call harmless, as a null surface returns at once.
void releaseBuffer(QVidBuffer& b) {
  if (!b.surface) return;
  if (b.page_locked) {
    int32_t r = platDDSurfacePageUnlock(b.surface);
    // Reported, but the release goes on: a surface left behind would live until exit.
    if (r != DD_OK) reportFail(r, __LINE__);
    b.page_locked = 0;
  }
  platDDSurfaceRelease(b.surface);
  b.surface = nullptr;
  b.locked = 0;
  b.pixels = nullptr;  // the memory went with the surface
  b.pitch = 0;
}

int copyBuffers(QVidBuffer& dst, QVidBuffer& src, const QVidRect* src_rect, const QVidRect* dst_rect) {
  // A missing surface is not an error: nothing is copied and the result is still 0.
  if (!dst.surface || !src.surface) return 0;
  int32_t r = platDDBlt(dst.surface, toPlat(dst_rect), src.surface, toPlat(src_rect), PLAT_DDBLT_WAIT);
  return r == DD_OK ? 0 : reportFail(r, __LINE__);
}

int fillWithRetry(PlatDDSurface* surface, const QVidRect* rect, uint32_t value, bool depth) {
  int32_t r = qVidRetry(surface, [&] {
    return depth ? platDDDepthFill(surface, toPlat(rect), value) : platDDColorFill(surface, toPlat(rect), value);
  });
  return r == DD_OK ? 0 : reportFail(r, __LINE__);
}

}  // namespace

// Moves a plain 16-bit image into a new surface, after which the image's pixels are the surface's
// memory. Masked and palette images are refused, since the copy is two bytes per pixel and
// see-through pixels can only be marked by the colour key, 0. Until the lock has succeeded the
// image is untouched, so a null result leaves it usable as before.
PlatDDSurface* qVidCreateImageSurface(QImgImage* image, PlatDDPlacement placement) {
  if (!image || image->mask || !image->pixels || image->width <= 0 || image->height <= 0 || !S.ddraw ||
      image->palette_size != 0 || !(image->flags & QIMG_FLAG_16BIT))
    return nullptr;
  PlatDDSurface* surface = nullptr;
  if (createOffscreen(image->width, image->height, placement, &surface, PLAT_DDSD_COLORKEY, 0) != DD_OK)
    return nullptr;
  PlatDDLocked locked;
  if (qVidSurfaceLock(surface, &locked) != 0) {
    platDDSurfaceRelease(surface);
    return nullptr;
  }
  int stride = image->row_length > 0 ? image->row_length : image->width;
  const auto* in = static_cast<const uint16_t*>(image->pixels);
  // Rows are copied one at a time because the two strides differ: the surface's pitch is in bytes,
  // the image's stride in pixels.
  for (int y = 0; y < image->height; ++y)
    std::memcpy(reinterpret_cast<uint8_t*>(locked.pixels) + static_cast<size_t>(y) * locked.pitch,
                in + static_cast<size_t>(y) * stride, static_cast<size_t>(image->width) * 2);
  if (image->flags & QIMG_FLAG_OWN_PIXELS) qUtlFree(image->pixels);
  // The flag has to go with the old buffer, or the surface's memory could later be handed to
  // qUtlFree. An image that did not own its pixels just stops pointing at them.
  image->flags &= static_cast<uint8_t>(~QIMG_FLAG_OWN_PIXELS);
  image->pixels = locked.pixels;
  // Pitch is in bytes and row_length in pixels: a 100-pixel row in a surface with a pitch of 256
  // gives 128, so row_length can exceed the width.
  image->row_length = locked.pitch / 2;
  image->surface = surface;
  qVidSurfaceUnlock(surface);
  return surface;
}

namespace {

// Clips one axis of a blit to 0..limit, moving the source edges with the
// destination's; false when nothing is left to draw.
bool clipAxis(int& src_lo, int& src_hi, int& dst_lo, int& dst_hi, int limit) {
  // A blit of 10 pixels at -4 becomes source 4..10 onto 0..6. At -10 both ranges become empty yet
  // the result is true, so blitImage must still test for an empty source.
  if (dst_lo < 0) {
    src_lo -= dst_lo;
    dst_lo = 0;
  }
  if (dst_lo > limit - 1) return false;
  if (dst_hi > limit) {
    src_hi -= dst_hi - limit;
    dst_hi = limit;
  }
  return dst_hi >= 0;
}

// Blits an image surface onto the back buffer with the sizes kept equal.
int blitImage(QImgImage* image, int key, QVidRect src, int x, int y) {
  if (!S.back.surface) return 0;
  // The source is cut to the image first and the destination sized from what is left, so both have
  // equal size and nothing is stretched. The point x, y stays the top left corner even when the
  // source was cut on that side.
  if (src.left < 0) src.left = 0;
  if (src.top < 0) src.top = 0;
  if (src.right > image->width) src.right = image->width;
  if (src.bottom > image->height) src.bottom = image->height;
  QVidRect dst{x, y, x + (src.right - src.left), y + (src.bottom - src.top)};
  if (!clipAxis(src.left, src.right, dst.left, dst.right, S.back.width) ||
      !clipAxis(src.top, src.bottom, dst.top, dst.bottom, S.back.height))
    return 0;
  if (src.right <= src.left || src.bottom <= src.top) return 0;
  bool relock = S.back.locked != 0;
  // DirectDraw does not blit to a locked surface, so the lock is dropped for the blit and taken
  // again after it. Locking again also refreshes S.back.pixels, so a caller must reread the
  // address and not use one saved before the call.
  if (relock) qVidBufferUnlock(&S.back);
  uint32_t flags = PLAT_DDBLT_WAIT | PLAT_DDBLT_ASYNC | (key ? PLAT_DDBLT_KEYSRC : 0);
  int32_t r = platDDBlt(S.back.surface, toPlat(&dst), image->surface, toPlat(&src), flags);
  if (relock) qVidBufferLock(&S.back);
  // The result is 1 for a blit, 0 when there was nothing to draw and -1 after a reported failure.
  return r == DD_OK ? 1 : reportFail(r, __LINE__);
}

}  // namespace

// Missing settings and those of another kind both read as 0, so a caller can't tell them from a
// stored 0. A negative integer wraps: -1 becomes 0xFFFFFFFF.
uint32_t qVidSettingValue(const char* name) {
  QSetting* setting = qAppFindSetting(name);
  return setting && setting->kind == QSETTING_INT ? static_cast<uint32_t>(setting->value.i) : 0;
}

// Routines such as qVidCopyRenderToBack already hold QVID_LOCK when they fail and come here, so
// one thread enters the lock twice. The result is -1 and not QVID_ERR_DIRECTX, so callers that
// promise the latter return it themselves.
int qVidReportError(int32_t result, const char* file, int line) {
  QVID_LOCK();
  const char* name = platDDResultName(result);
  if (!name) name = "Unknown Error";
  if (result == DDERR_OUTOFVIDEOMEMORY && QVidDriverTable.get_texture_memory && QVidDriverTable.get_video_memory) {
    uint32_t total = 0, free = 0;
    QVidDriverTable.get_texture_memory(-1, &total, &free);
    QVidDriverTable.get_video_memory(-1, &total, &free);
  }
  qErrReport(QERR_MISSING, file, line, "DirectDraw Error [%s] %s:%d\n", name, file ? file : "", line);
  return -1;
}

int qVidSurfaceLock(PlatDDSurface* surface, PlatDDLocked* out) {
  int32_t r = qVidRetry(surface, [&] { return platDDSurfaceLock(surface, out); });
  if (r == DD_OK) return 0;
  reportFail(r, __LINE__);
  return QVID_ERR_DIRECTX;
}

int qVidSurfaceUnlock(PlatDDSurface* surface) {
  int32_t r = qVidRetry(surface, [&] { return platDDSurfaceUnlock(surface); });
  if (r == DD_OK) return 0;
  reportFail(r, __LINE__);
  return QVID_ERR_DIRECTX;
}

int qVidCreateDirectDraw() {
  PlatDDraw* dd = nullptr;
  int32_t r = platDDCreate(S.current_device ? S.current_device->guid_ptr : nullptr, &dd);
  if (r != DD_OK) return reportFail(r, __LINE__);
  S.ddraw = dd;
  return 0;
}

void qVidReleaseSurfaces() {
  // The device draws into the render surface: it goes first. Textures are
  // surfaces of their own and outlive a mode change.
  qVidReleaseDevice();
  S.clipper = 0;
  if (S.depth) {
    platDDSurfaceRelease(S.depth);
    S.depth = nullptr;
  }
  // The primary goes last, after the surface attached to it, which is back in doubled modes and
  // render for driver type 1.
  releaseBuffer(S.render);
  releaseBuffer(S.back);
  releaseBuffer(S.primary);
  S.flip_chain = 0;
}

// Order matters: textures and surfaces belong to the DirectDraw object and go before it, and the
// display mode can only be restored while the object is still alive. Each pointer is cleared, so
// calling this again, as qVidCloseDD may after a failed format check, does nothing to DirectDraw.
void qVidReleaseDirectDraw() {
  qVidTextureDestroy(S.default_texture);
  S.default_texture = nullptr;
  qVidReleaseSurfaces();
  if (S.ddraw) {
    platDDRestoreDisplayMode(S.ddraw);
    platDDRelease(S.ddraw);
    S.ddraw = nullptr;
  }
}

int qVidOpenDD(int) {
  // The window keeps its frame: the platform window has no menu or styles to change.
  return qVidCreateDirectDraw();
}

int qVidCloseDD() {
  if (S.text_dc) {
    platTextDCDelete(S.text_dc);
    S.text_dc = nullptr;
  }
  qVidReleaseDirectDraw();
  return 0;
}

int qVidSetCooperativeDD() {
  // Windowed mode stays a window: exclusive control of the screen only in full screen.
  uint32_t level = PLAT_DDSCL_EXCLUSIVE | (S.full_screen ? PLAT_DDSCL_FULLSCREEN : 0);
  int32_t r = platDDSetCooperativeLevel(S.ddraw, S.window, level);
  // The mode is taken from the primary's size and S.bits_per_pixel, so these must hold the new
  // mode before the call.
  if (r == DD_OK) r = platDDSetDisplayMode(S.ddraw, S.primary.width, S.primary.height, S.bits_per_pixel);
  return r == DD_OK ? 0 : reportFail(r, __LINE__);
}

// The display mode is set first, then the old surfaces are replaced by ones that fit it, and the
// device is created last because it draws into the render surface. The final refresh fills in the
// new pixel addresses and pitches. Each failing step returns 1 and leaves the earlier steps in
// place.
int qVidSetModeDD(int) {
  if (!S.ddraw) return 1;
  if (qVidSetCooperativeDD() != 0) return 1;
  if (qVidRestoreSurfaces() != 0) return 1;
  qVidReleaseSurfaces();
  if (qVidCreateSurfaces() != 0) return 1;
  if (S.driver_type == 1 && qVidCreateDevice() != 0) return 1;
  if (qVidRestoreSurfaces() != 0) return 1;
  if (qVidRefreshBuffers() != 0) return 1;
  return 0;
}

int qVidSetPaletteDD(int, int, const uint8_t*) {
  // Every mode of the table is 16-bit: there is no palette to set.
  return 0;
}

// Locks are not counted: a second lock does nothing and returns 0, and the first unlock then ends
// it for both users. A windowed primary also returns 0 without being locked, so success there does
// not mean that pixels is valid.
int qVidBufferLock(QVidBuffer* b) {
  if (!b) return 0;
  if ((b == &S.primary && !S.full_screen) || b->locked) return 0;
  PlatDDLocked locked;
  int r = qVidSurfaceLock(b->surface, &locked);
  if (r != 0) return r;
  b->width = locked.width;
  b->height = locked.height;
  b->pitch = locked.pitch;
  b->pixels = locked.pixels;
  b->locked = 1;
  return 0;
}

int qVidBufferUnlock(QVidBuffer* b) {
  if (!b) return 0;
  if ((b == &S.primary && !S.full_screen) || !b->locked) return 0;
  // Cleared before the call, so the buffer counts as unlocked even if the unlock fails and the
  // next qVidBufferLock tries afresh.
  b->locked = 0;
  return qVidSurfaceUnlock(b->surface);
}

int qVidClearBufferDD(const QVidRect* rect, QVidBuffer* b) {
  if (!b) return 0;
  if (S.clear_enable && b->surface) {
    int r = fillWithRetry(b->surface, rect, S.clear_color, false);
    if (r != 0) return r;
  }
  // Depth belongs to the render buffer alone and is cleared with it even when clear_enable is off.
  if (S.depth && b == &S.render) return fillWithRetry(S.depth, rect, 0, true);
  return 0;
}

int qVidClearDepthDD(const QVidRect* rect) {
  if (!S.depth) return 0;
  return fillWithRetry(S.depth, rect, 0, true);
}

// Copies back to primary in one of two ways. Doubled modes, or swap_mode off, do a plain blit.
// Otherwise the back buffer is page-locked for an asynchronous blit and, unless keep is set,
// trades places with render so that drawing can go on in the other surface.
int qVidPresentDD(const QVidRect* src, const QVidRect* dst, int wait, int keep) {
  if (!S.primary.surface || !S.back.surface) return QVID_NO_SURFACES;
  uint32_t flags = PLAT_DDBLT_WAIT | (wait ? 0 : PLAT_DDBLT_ASYNC);
  int32_t r;
  if (S.pixel_doubled || !S.swap_mode) {
    // Doubled modes were stretched by the render-to-back copy already.
    r = qVidRetry(S.primary.surface,
                  [&] { return platDDBlt(S.primary.surface, toPlat(dst), S.back.surface, toPlat(src), flags); });
    if (r != DD_OK) {
      reportFail(r, __LINE__);
      return QVID_ERR_DIRECTX;
    }
    return 0;
  }
  // The blit may still be reading the pixels after it returns, so their pages must stay in memory
  // until it is done.
  r = platDDSurfacePageLock(S.back.surface);
  if (r != DD_OK) {
    reportFail(r, __LINE__);
    return QVID_ERR_DIRECTX;
  }
  S.back.page_locked = 1;
  r = qVidRetry(S.primary.surface, [&] {
    return platDDBlt(S.primary.surface, toPlat(dst), S.back.surface, toPlat(src), PLAT_DDBLT_ASYNC);
  });
  if (r != DD_OK) {
    reportFail(r, __LINE__);
    return QVID_ERR_DIRECTX;
  }
  if (!keep) {
    QVidBuffer t = S.render;
    S.render = S.back;
    S.back = t;
    // After the swap, back is the former render, which may still be page-locked from the present
    // before. So with surfaces A and B, presenting A locks it, and presenting B next locks B and
    // frees A.
    if (S.back.page_locked) {
      r = platDDSurfacePageUnlock(S.back.surface);
      if (r != DD_OK) {
        reportFail(r, __LINE__);
        return QVID_ERR_DIRECTX;
      }
      S.back.page_locked = 0;
    }
  }
  return 0;
}

// ---- Table routines ----

int qVidCopyRenderToBack(const QVidRect* src, const QVidRect* dst) {
  QVID_LOCK();
  return copyBuffers(S.back, S.render, src, dst);
}

int qVidCopyBackToRender(const QVidRect* src, const QVidRect* dst) {
  QVID_LOCK();
  return copyBuffers(S.render, S.back, src, dst);
}

int qVidBlitImageDD(QImgImage* image, int key, const QVidRect* src, const QVidRect* dst) {
  QVID_LOCK();
  if (!image) return 0;
  // The surface is made on first use and kept for later blits. An image that can't have one, such
  // as a masked image, draws nothing and returns 0.
  if (!image->surface) {
    PlatDDPlacement p = S.current_device && S.current_device->is_agp ? PlatDDPlacement::NonLocal : PlatDDPlacement::System;
    if (!qVidCreateImageSurface(image, p)) return 0;
  }
  QVidRect s = src ? *src : QVidRect{0, 0, image->width, image->height};
  // Only the corner of dst is used; its right and bottom edges have no effect, as the blit never
  // scales.
  int x = dst ? dst->left : 0, y = dst ? dst->top : 0;
  return blitImage(image, key, s, x, y);
}

// Unlike qVidBlitImageDD, this never creates a surface, and it takes the colour key from the
// image's own flag.
int qVidBlitImageSurface(QImgImage* image, int x, int y, const QVidRect* src) {
  QVID_LOCK();
  if (!image || !image->surface || !S.back.surface) return 0;
  QVidRect s = src ? *src : QVidRect{0, 0, image->width, image->height};
  return blitImage(image, (image->flags & QIMG_FLAG_TRANSPARENT) ? 1 : 0, s, x, y);
}

// Null means the image was left as it was, with its pixels in ordinary memory.
PlatDDSurface* qVidImageSurfaceNew(QImgImage* image) {
  QVID_LOCK();
  if (S.current_device && S.current_device->is_agp) return qVidCreateImageSurface(image, PlatDDPlacement::NonLocal);
  if (S.pixel_doubled) return qVidCreateImageSurface(image, PlatDDPlacement::Video);
  return nullptr;
}

PlatDDSurface* qVidImageSurfaceFree(QImgImage* image) {
  QVID_LOCK();
  if (!image) return nullptr;
  PlatDDSurface* old = image->surface;
  // The returned pointer only tells whether there was a surface: with the layer open it has been
  // released by now and must not be used.
  if (old && S.is_open) platDDSurfaceRelease(old);
  if (old) {
    image->surface = nullptr;
    // The pixels lay inside the surface, so this pointer has to go with it.
    image->pixels = nullptr;
  }
  return old;
}

int qVidGetVideoMemory(int device, uint32_t* total, uint32_t* available) {
  QVID_LOCK();
  uint32_t t = 0, a = 0;
  int result = 0;
  // Stops at 0, where plain unsigned subtraction would wrap to a huge number.
  auto less = [](uint32_t v, uint32_t by) { return v > by ? v - by : 0u; };
  if (S.driver_type != 0) {
    result = 1;
    if (device == -1) {
      if (!S.ddraw || platDDGetAvailableVidMem(S.ddraw, PLAT_DDSCAPS_VIDEOMEMORY, &t, &a) != DD_OK) {
        t = a = 0;
      } else if (S.current_device) {
        a = less(a, S.current_device->texture_total);
      }
    } else if (QVidDevice* d = device >= 0 && device < S.device_count ? &S.devices[device] : nullptr) {
      t = d->video_total;
      // Texture memory is taken off the free amount. When the two totals are equal that would
      // always leave nothing, so a fixed 2048000 is used: a total of 8000000 with 6000000 free
      // gives 3952000.
      a = less(d->video_free, d->video_total == d->texture_total ? 2048000u : d->texture_total);
    } else {
      result = 0;
    }
  }
  if (total) *total = t;
  if (available) *available = a;
  return result;
}

// Both outputs are optional and are set to 0 when the query fails or the index is out of range. A
// valid index answers from the stored device record, while -1 asks DirectDraw for the current
// figures.
int qVidGetTextureMemory(int device, uint32_t* total, uint32_t* free) {
  QVID_LOCK();
  uint32_t t = 0, f = 0;
  int result = 0;
  if (S.ddraw) {
    result = 1;
    if (device == -1) {
      if (platDDGetAvailableVidMem(S.ddraw, PLAT_DDSCAPS_TEXTURE, &t, &f) != DD_OK) t = f = 0;
    } else if (device >= 0 && device < S.device_count) {
      t = S.devices[device].texture_total;
      f = S.devices[device].texture_free;
    } else {
      result = 0;
    }
  }
  if (total) *total = t;
  if (free) *free = f;
  return result;
}

int qVidIsDeviceAGP(int device) {
  QVID_LOCK();
  return device >= 0 && device < S.device_count ? S.devices[device].is_agp : 0;
}

int qVidGetTextDC(QImgImage* image, PlatTextDC** dc) {
  QVID_LOCK();
  if (!S.text_dc || !image) return 0;
  // The fill with 0 prepares for qVidTextDCToImage, which treats 0 as no ink, so text must be
  // drawn between the two calls. Every caller shares this one context, and the next call wipes
  // what the last one drew.
  platTextDCFill(S.text_dc, image->width, image->height, 0);
  if (dc) *dc = S.text_dc;
  return 1;
}

int qVidTextDCToImage(QImgImage* image) {
  QVID_LOCK();
  if (!S.text_dc || !image || !image->pixels || !(image->flags & QIMG_FLAG_16BIT)) return 0;
  int pitch = 0;
  PlatTextRect ink{};
  // Only the ink can hold a pixel to copy.
  const uint16_t* bits = platTextDCInk(S.text_dc, &pitch, &ink);
  // Ink past the image is cut off: ink from 4 to 40 on an image 32 wide copies columns 4 to 31.
  const int w = std::min<int>(ink.right, image->width), h = std::min<int>(ink.bottom, image->height);
  int stride = image->row_length > 0 ? image->row_length : image->width;
  auto* out = static_cast<uint16_t*>(image->pixels);
  for (int y = ink.top; y < h; ++y) {
    const uint16_t* in = bits + static_cast<size_t>(y) * (pitch / 2);
    uint16_t* o = out + static_cast<size_t>(y) * stride;
    for (int x = ink.left; x < w; ++x)
      if (in[x]) o[x] = in[x];
  }
  return 1;
}
