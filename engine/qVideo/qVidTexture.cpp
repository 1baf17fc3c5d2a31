// Hardware textures: the upload rules, the three pixel formats and the
// conversions into the alpha ones, lock, reload and free, and the default
// texture that stands in for every texture that cannot be made.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/plat_d3d.h"
#include "platform/plat_ddraw.h"
#include "qError/qError.h"
#include "qUtil/qUtlMemory.h"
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

namespace {

QVidState& S = qVidState;

// Set by the image module; survives the layer's resets.
void (*g_resample)(QImgImage* image, int n) = nullptr;

int report(int32_t r, int line) { return qVidReportError(r, __FILE__, line); }

// The three layouts are 16 bits wide. An opaque texture takes the screen's own masks, so its
// pixels can be copied unchanged; the two alpha layouts must stay in step with the bits
// qVidConvertAlphaPixels writes.
PlatDDPixelFormat textureFormat(bool alpha, bool mask) {
  if (!alpha) return PlatDDPixelFormat{16, S.red_mask, S.green_mask, S.blue_mask, 0};
  if (mask) return PlatDDPixelFormat{16, 0x0F00, 0x00F0, 0x000F, 0xF000};
  return PlatDDPixelFormat{16, 0x7C00, 0x03E0, 0x001F, 0x8000};
}

// The size comes from the image at the time of the call, so the system and the video surface match
// only if the image is not resized between the two calls. The caller owns the surface put in out.
int32_t createTextureSurface(const QImgImage* image, const PlatDDPixelFormat& format, PlatDDPlacement placement,
                             PlatDDSurface** out) {
  PlatDDSurfaceDesc desc;
  desc.flags = PLAT_DDSD_TEXTURE | PLAT_DDSD_PIXELFORMAT;
  desc.width = image->width;
  desc.height = image->height;
  desc.placement = placement;
  desc.format = format;
  return platDDCreateSurface(S.ddraw, desc, out);
}

// Counted in pixels, not bytes. A row_length of 0 or less means the rows are packed, so a 64-wide
// image then steps by 64.
int stride(const QImgImage* image) { return image->row_length > 0 ? image->row_length : image->width; }

// An image the copy can read: 16-bit pixels, or 8-bit indices into a palette
// of screen colours (which the device does not take, so they are looked up).
bool readable(const QImgImage* image) {
  if (!image || !image->pixels || image->width <= 0 || image->height <= 0) return false;
  return image->palette_size != 0 ? image->palette != nullptr : (image->flags & QIMG_FLAG_16BIT) != 0;
}

// A paletted image as a 16-bit one over `pixels`. Palette buffers hold at
// least the 256 base colours, so every 8-bit index has an entry.
QImgImage flattened(const QImgImage* image, std::vector<uint16_t>* pixels) {
  int w = image->width, h = image->height;
  pixels->resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  const auto* in = static_cast<const uint8_t*>(image->pixels);
  for (int y = 0; y < h; ++y) {
    // An index is one byte, so the stride in pixels is also the step in bytes here. The output
    // rows are packed to w, whatever padding the input had.
    const uint8_t* row = in + static_cast<size_t>(y) * stride(image);
    uint16_t* out = pixels->data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) out[x] = image->palette[row[x]];
  }
  // A shallow copy: the mask still belongs to the original image, and the pixels point into the
  // caller's vector, which must outlive the result and not be resized meanwhile.
  QImgImage flat = *image;
  flat.pixels = pixels->data();
  flat.palette = nullptr;
  flat.palette_size = 0;
  flat.row_length = w;
  flat.flags = static_cast<uint8_t>(flat.flags | QIMG_FLAG_16BIT);
  return flat;
}

// Loads the system copy into the drawn texture.
int32_t loadTexture(QVidTexture* t) {
  PlatD3DTexture* system = nullptr;
  int32_t r = platD3DTextureFromSurface(t->system_surface, &system);
  if (r != DD_OK) return r;
  r = platD3DTextureLoad(t->texture, system);
  // The interface is needed for the load only, so it is released whether or not the load worked;
  // the load's result is what gets returned.
  platD3DTextureRelease(system);
  return r;
}

// Null parts are skipped, so an upload that stopped halfway can hand over whatever it had made so
// far.
void releaseParts(PlatD3DTexture* texture, PlatDDSurface* system, PlatDDSurface* video) {
  if (texture) platD3DTextureRelease(texture);
  if (system) platDDSurfaceRelease(system);
  if (video) platDDSurfaceRelease(video);
}

}  // namespace

void qVidSetImageResample(void (*resample)(QImgImage* image, int n)) {
  QVID_LOCK();
  g_resample = resample;
}

QVidTexture* qVidGetDefaultTexture() {
  QVID_LOCK();
  return S.default_texture;
}

// Doubles p while it is at most half of n, which also keeps p from overflowing for a large n. For
// 100, p reaches 32, 32 <= 50 makes it 64, and 64 > 50 stops there; for 64 the result is 64
// itself.
int qVidPowerOfTwoBelow(int n) {
  int p = 1;
  while (p <= n / 2) p <<= 1;
  return p;
}

// The rules are checked before any surface is made, and each failure returns the shared default
// texture, so a caller can't take the result as its own. On devices that take only square textures
// the caller's image may be resampled in place.
QVidTexture* qVidUploadTexture(const char* name, QImgImage* image, int alpha, int clamp_u, int clamp_v) {
  QVID_LOCK();
  const char* label = name ? name : "";
  auto refuse = [&](const char* text, int w, int h) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, text, label, w, h);
    return S.default_texture;
  };
  if (!image || !image->pixels || image->width <= 0 || image->height <= 0)
    return refuse("Texture [%s] has no pixels [%d x %d].  Using default texture.", image ? image->width : 0,
                  image ? image->height : 0);
  int w = image->width, h = image->height;
  int max_w = 256, max_h = 256;
  if (S.current_driver) {
    max_w = static_cast<int>(S.current_driver->hw_desc.max_texture_width);
    max_h = static_cast<int>(S.current_driver->hw_desc.max_texture_height);
  }
  if (w > max_w || h > max_h) return refuse("Texture [%s] dimensions [%d x %d] are too large.  Using default texture.", w, h);
  // A size is a power of two exactly when rounding it down changes nothing: 64 stays 64, while 100
  // becomes 64 and is refused.
  if ((S.hw_desc.texture_caps & D3DPTEXTURECAPS_POW2) && (w != qVidPowerOfTwoBelow(w) || h != qVidPowerOfTwoBelow(h)))
    return refuse("Texture [%s] dimensions [%d x %d] are not power of 2.Using default texture.", w, h);
  // The longer side may be at most eight times the shorter: 256 x 32 passes, 256 x 16 is refused
  // because 256 > 128.
  if (w > 8 * h || h > 8 * w)
    return refuse("Texture [%s] dimensions [%d x %d] have bad aspect ratio.Using default texture.", w, h);
  if ((S.hw_desc.texture_caps & D3DPTEXTURECAPS_SQUAREONLY) && w != h) {
    // Picks the square nearest in area from below: 256 x 64 has the root 128 and gives 128, while
    // 128 x 64 has a root of about 90.5 and gives 64.
    int side = qVidPowerOfTwoBelow(static_cast<int>(std::floor(std::sqrt(static_cast<float>(w * h)))));
    if (g_resample) g_resample(image, side);
    // Tests the outcome rather than the hook, which may be absent or may have left the image
    // alone. From here on w and h hold the old size, good for the message only; the surfaces read
    // the image's fields.
    if (image->width != side || image->height != side)
      return refuse("Texture [%s] dimensions [%d x %d] cannot be made square.  Using default texture.", w, h);
  }
  if (!readable(image)) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Texture [%s] Palettes not supported  Using default texture.", label);
    return S.default_texture;
  }

  // A mask counts only when alpha is asked for; an opaque upload ignores it and keeps the screen
  // format.
  bool masked = alpha && image->mask;
  PlatDDPixelFormat format = textureFormat(alpha != 0, masked);
  PlatDDSurface* system = nullptr;
  PlatDDSurface* video = nullptr;
  PlatD3DTexture* texture = nullptr;
  // Captures by reference, so it releases whatever exists at the moment of the failure. DD_OK as
  // the result means that nothing is to be reported here.
  auto fail = [&](int32_t r, int line) {
    if (r != DD_OK) report(r, line);
    releaseParts(texture, system, video);
    return S.default_texture;
  };
  int32_t r = createTextureSurface(image, format, PlatDDPlacement::System, &system);
  if (r != DD_OK) return fail(r, __LINE__);
  if (!qVidTextureCopyPixels(system, image, alpha)) return fail(DD_OK, __LINE__);  // the lock reported it
  PlatDDPlacement placement =
      (S.hw_desc.dev_caps & D3DDEVCAPS_TEXTURENONLOCALVIDMEM) ? PlatDDPlacement::NonLocal : PlatDDPlacement::Video;
  if ((r = createTextureSurface(image, format, placement, &video)) != DD_OK) return fail(r, __LINE__);
  if ((r = platD3DTextureFromSurface(video, &texture)) != DD_OK) return fail(r, __LINE__);
  auto* t = static_cast<QVidTexture*>(qUtlCalloc(1, sizeof(QVidTexture)));
  t->system_surface = system;
  t->video_surface = video;
  t->texture = texture;
  t->palette = nullptr;
  // The blend also records which format the surfaces have: qVidTextureReload reads it back to
  // decide which images fit.
  t->blend = !alpha ? QVID_BLEND_DECAL : (masked ? QVID_BLEND_MODULATE_ALPHA : QVID_BLEND_DECAL_MASK);
  t->address_u = clamp_u ? QVID_ADDRESS_CLAMP : QVID_ADDRESS_WRAP;
  t->address_v = clamp_v ? QVID_ADDRESS_CLAMP : QVID_ADDRESS_WRAP;
  if ((r = loadTexture(t)) != DD_OK) {
    // The locals still hold the same three pointers, so only the structure is freed here and fail
    // releases the parts; qVidTextureDestroy in this place would lead to a second release.
    qUtlFree(t);
    return fail(r, __LINE__);
  }
  return t;
}

// The surface must have the format that textureFormat gives for this alpha and mask, since only
// the size is compared below. Returns 1 when the pixels were written, else 0 with the surface's
// pixels unchanged.
int qVidTextureCopyPixels(PlatDDSurface* surface, const QImgImage* image, int alpha) {
  PlatDDLocked m;
  if (!readable(image)) return 0;
  // Declared out here because flat points into it until the copy below is done.
  std::vector<uint16_t> expanded;
  QImgImage flat;
  if (image->palette_size != 0) {
    flat = flattened(image, &expanded);
    image = &flat;
  }
  if (qVidSurfaceLock(surface, &m) != 0) return 0;
  // The loops run over the image's size, so a smaller surface would be written past its end. The
  // lock is given back before leaving.
  if (m.width != image->width || m.height != image->height) {
    qVidSurfaceUnlock(surface);
    return 0;
  }
  if (alpha) {
    qVidConvertAlphaPixels(m.pixels, image, m.pitch);
  } else {
    const auto* in = static_cast<const uint16_t*>(image->pixels);
    // Goes row by row because the two sides step differently: the surface by its pitch in bytes,
    // the source by its stride in pixels. A 64-wide row copies 128 bytes.
    for (int y = 0; y < image->height; ++y)
      std::memcpy(reinterpret_cast<uint8_t*>(m.pixels) + static_cast<size_t>(y) * m.pitch,
                  in + static_cast<size_t>(y) * stride(image), static_cast<size_t>(image->width) * 2);
  }
  qVidSurfaceUnlock(surface);
  return 1;
}

void qVidConvertAlphaPixels(uint16_t* destination, const QImgImage* image, int pitch) {
  // A green mask of 0x03E0 means 5-5-5 screen pixels; with any other mask the source is read as
  // 5-6-5.
  bool is555 = S.green_mask == 0x03E0;
  const auto* in = static_cast<const uint16_t*>(image->pixels);
  for (int y = 0; y < image->height; ++y) {
    auto* out = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(destination) + static_cast<size_t>(y) * pitch);
    const uint16_t* row = in + static_cast<size_t>(y) * stride(image);
    for (int x = 0; x < image->width; ++x) {
      uint32_t c = row[x];
      uint32_t v;
      // The mask is indexed by the width, not the stride, so its rows must be packed even where
      // the pixel rows are padded. In 5-6-5, red 0xF800 under a mask value of 0xFF becomes 0x0F00
      // with alpha 0xF, so 0xFF00.
      if (image->mask) {
        // 4-4-4-4: the mask's top four bits, then each channel's.
        uint32_t a = image->mask[static_cast<size_t>(y) * image->width + x] >> 4;
        uint32_t rgb = is555 ? ((c & 0x7800) >> 3) | ((c & 0x03C0) >> 2) | ((c >> 1) & 0x000F)
                             : ((c & 0xF000) >> 4) | ((c & 0x0780) >> 3) | ((c >> 1) & 0x000F);
        v = (a << 12) | rgb;
      } else {
        // 1-5-5-5: black is the colour key, fully transparent.
        uint32_t rgb = is555 ? (c & 0x7FFF) : (((c >> 1) & 0x7FE0) | (c & 0x001F));
        // The test is on the source pixel, not on the converted one: 0x0020 in 5-6-5 loses its
        // only green bit and becomes 0x8000, an opaque black. Red 0xF800 becomes 0xFC00.
        v = rgb | (c ? 0x8000u : 0u);
      }
      out[x] = static_cast<uint16_t>(v);
    }
  }
}

// On success the system surface stays locked until qVidTextureUnlock. What is painted there
// reaches the drawn texture only through qVidTextureReload or qVidTextureReloadRect. The pitch is
// in bytes, and on failure neither output is written.
int qVidTextureLock(QVidTexture* t, uint16_t** pixels, int* pitch) {
  QVID_LOCK();
  if (!t || !t->system_surface) return 0;
  PlatDDLocked m;
  if (qVidSurfaceLock(t->system_surface, &m) != 0) return 0;
  if (pixels) *pixels = m.pixels;
  if (pitch) *pitch = m.pitch;
  return 1;
}

int qVidTextureUnlock(QVidTexture* t) {
  QVID_LOCK();
  if (!t || !t->system_surface) return 0;
  return qVidSurfaceUnlock(t->system_surface) == 0 ? 1 : 0;
}

int qVidTextureReleasePalette(QVidTexture* t) {
  QVID_LOCK();
  if (t) t->palette = nullptr;
  return 0;
}

// With a null image it only loads the system copy again, which shows what was painted under a
// lock.
int qVidTextureReload(QVidTexture* t, QImgImage* image) {
  QVID_LOCK();
  if (!t || !t->system_surface) return 0;
  if (image) {
    // The image comes in the texture's own format, and only an image of the
    // texture's kind and size fits; the shared default texture takes none.
    bool alpha = t->blend != QVID_BLEND_DECAL;
    // Decal needs an image without the transparent flag, modulate-alpha one with the flag and a
    // mask, decal-mask one with the flag and no mask. For an opaque texture a mask on the image
    // makes no difference.
    bool kind_fits = ((image->flags & QIMG_FLAG_TRANSPARENT) != 0) == alpha &&
                     (!alpha || (image->mask != nullptr) == (t->blend == QVID_BLEND_MODULATE_ALPHA));
    if (t == S.default_texture) return 0;
    // The kind is tested first, so an image of the wrong kind never reaches the pixels and the old
    // picture stays.
    if (!kind_fits || !qVidTextureCopyPixels(t->system_surface, image, alpha)) {
      qErrReport(QERR_DATA, __FILE__, __LINE__, "Texture reload: the image [%d x %d] does not fit its texture",
                 image->width, image->height);
      return 0;
    }
  }
  int32_t r = loadTexture(t);
  if (r != DD_OK) {
    report(r, __LINE__);
    return 0;
  }
  return 1;
}

int qVidTextureReloadRect(QVidTexture* t, const QVidRect* rect) {
  QVID_LOCK();
  if (!t || !t->system_surface || !t->video_surface) return 0;
  int32_t r;
  if (!rect) {
    r = loadTexture(t);
  } else {
    const PlatDDLocked m = platDDSurfaceMemory(t->system_surface);
    // Clips to the texture: on a 64 x 64 one, left -4, top 0, right 20, bottom 300 becomes 0, 0,
    // 20, 64.
    PlatDDRect part{std::max(rect->left, 0), std::max(rect->top, 0), std::min(rect->right, m.width),
                    std::min(rect->bottom, m.height)};
    // A rectangle wholly outside leaves nothing to load, which counts as success.
    if (part.left >= part.right || part.top >= part.bottom) return 1;
    // Both surfaces share the size and format, so the blit is a plain copy.
    r = platDDBlt(t->video_surface, &part, t->system_surface, &part, PLAT_DDBLT_WAIT);
  }
  if (r != DD_OK) {
    report(r, __LINE__);
    return 0;
  }
  return 1;
}

int qVidTextureGetSize(const QVidTexture* t, int* width, int* height) {
  QVID_LOCK();
  PlatDDLocked m;
  if (t && t->system_surface) m = platDDSurfaceMemory(t->system_surface);
  if (width) *width = m.width;
  if (height) *height = m.height;
  return t && t->system_surface ? 1 : 0;
}

// Every refused upload shares the default texture, so freeing it for one holder would take it from
// all the others.
int qVidTextureFree(QVidTexture* t) {
  QVID_LOCK();
  if (t && t != S.default_texture) qVidTextureDestroy(t);
  return 0;
}

// Unlike qVidTextureFree this makes no exception for the default texture, and it leaves
// S.default_texture as it was.
void qVidTextureDestroy(QVidTexture* t) {
  if (!t) return;
  // The device must not keep drawing from a texture that is gone.
  if (S.device) platD3DDeviceSetTexture(S.device, nullptr);
  releaseParts(t->texture, t->system_surface, t->video_surface);
  qUtlFree(t);
}
