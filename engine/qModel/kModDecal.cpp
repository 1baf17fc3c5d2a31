// Decals: the three write-texture slots and the painting of the selected
// decal, blended by its mask, into a writable material's texture (its image
// on the software path, its hardware texture's copy on the hardware path);
// and texture coordinates scrolled by whole repeats.
#include "qModel/kModDecal.h"

#include <algorithm>
#include <cmath>

#include "qClass/kwQuery.h"
#include "qError/qError.h"
#include "qImage/qImage.h"
#include "qImage/qImgTexture.h"
#include "qModel/kModInternal.h"
#include "qUtil/qUtlTimer.h"

int32_t kModWriteEnabled = 0;
int32_t kModWriteSlot = 0;
QImgTextureEntry* kModWriteTextures[KMOD_WRITE_SLOTS] = {};
float kModWriteU = 0.0f, kModWriteV = 0.0f;

namespace {

// How the destination keeps its pixels: the screen format, or one of the
// two alpha formats of a transparent image's hardware texture.
enum class Texels { Screen, Key1555, Alpha4444 };

struct Format {
  bool f555;  // else 5-6-5
  uint32_t red, green;
  uint32_t low;  // mask bytes up to this leave the pixel
};

Format screenFormat() {
  int r = 0, g = 0, b = 0;
  qVidGetPixelBits(&r, &g, &b);
  if (g == 5) return {true, 0x7C00, 0x03E0, 7};
  return {false, 0xF800, 0x07E0, 3};
}

// Each channel moves towards s by a / 256, on its own bits.
uint16_t blend(uint32_t d, uint32_t s, int32_t a, const Format& f) {
  auto channel = [&](uint32_t mask) {
    const int32_t dc = static_cast<int32_t>(d & mask), sc = static_cast<int32_t>(s & mask);
    return static_cast<uint32_t>(dc + (((sc - dc) * a) >> 8)) & mask;
  };
  return static_cast<uint16_t>(channel(f.red) | channel(f.green) | channel(0x001F));
}

// The alpha formats as the upload converts them, both ways, so that a
// decal on a transparent texture keeps its colours.
uint16_t toScreen(uint16_t t, Texels kind, const Format& f) {
  switch (kind) {
    case Texels::Key1555:
      return f.f555 ? (t & 0x7FFF) : static_cast<uint16_t>(((t & 0x7FE0) << 1) | (t & 0x001F));
    case Texels::Alpha4444: {
      const uint32_t r = (t >> 8) & 0xF, g = (t >> 4) & 0xF, b = t & 0xF;
      return static_cast<uint16_t>(f.f555 ? (r << 11) | (g << 6) | (b << 1) : (r << 12) | (g << 7) | (b << 1));
    }
    case Texels::Screen:
      break;
  }
  return t;
}

uint16_t fromScreen(uint16_t c, uint16_t old, Texels kind, const Format& f) {
  switch (kind) {
    case Texels::Key1555: {
      // Black stays the colour key.
      const uint32_t rgb = f.f555 ? (c & 0x7FFF) : (((c >> 1) & 0x7FE0) | (c & 0x001F));
      return static_cast<uint16_t>(rgb | (c ? 0x8000u : 0u));
    }
    case Texels::Alpha4444: {
      // The texture's own opacity stays, as the image's mask does.
      const uint32_t rgb = f.f555 ? ((c & 0x7800) >> 3) | ((c & 0x03C0) >> 2) | ((c >> 1) & 0x000F)
                                  : ((c & 0xF000) >> 4) | ((c & 0x0780) >> 3) | ((c >> 1) & 0x000F);
      return static_cast<uint16_t>((old & 0xF000) | rgb);
    }
    case Texels::Screen:
      break;
  }
  return c;
}

// Brings a hit coordinate into (-0.01, 1.01] a repeat at a time. Far-off
// values first lose their whole repeats in one exact step, which gives the
// same result without a loop that a huge value would never finish.
float wrapCoordinate(float c) {
  if (c > 2.0f) c = std::fmod(c, 1.0f) + 1.0f;
  if (c < -2.0f) c = std::fmod(c, 1.0f) - 1.0f;
  while (c > 1.01f) c -= 1.0f;
  while (c < -0.01f) c += 1.0f;
  return c;
}

// One axis of the placement: the destination span [first, last) and the
// source index at first. A decal larger than the texture is cropped around
// its middle; a smaller one is moved inside, never cropped.
struct Span {
  int first, last, source;
};
Span place(int centre, int src_size, int dst_size) {
  if (src_size > dst_size) return {0, dst_size, (src_size - dst_size) >> 1};
  int at = centre;
  if (at < 0)
    at = 0;
  else if (at + src_size > dst_size)
    at = dst_size - src_size;
  return {at, at + src_size, 0};
}

bool paintable(const QImgImage* image) {
  return image && image->palette_size == 0 && (image->flags & QIMG_FLAG_16BIT) && image->width > 0 &&
         image->height > 0;
}

}  // namespace

void kModSetWriteTextureType(int slot) {
  if (slot < 0 || slot >= KMOD_WRITE_SLOTS) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Write texture slot %d refused (0 to %d)", slot, KMOD_WRITE_SLOTS - 1);
    return;
  }
  kModWriteSlot = slot;
}

void kModSetWriteTextureMap(QImgTextureEntry* entry) {
  if (kModWriteSlot < 0 || kModWriteSlot >= KMOD_WRITE_SLOTS) kModWriteSlot = 0;
  kModWriteTextures[kModWriteSlot] = entry;
  kModWriteEnabled = 1;
}

int kModWriteTextureEnabled() { return kModWriteEnabled; }

void kModSetWriteTexturePos(float u, float v) {
  kModWriteU = u;
  kModWriteV = v;
}

int kModIsWriteTexture(const QImgTextureEntry* entry) {
  if (!entry) return 0;
  for (const QImgTextureEntry* slot : kModWriteTextures)
    if (slot == entry) return 1;
  return 0;
}

void kModPaintDecal(Material* material) {
  if (!kModWriteEnabled || !material) return;
  if ((material->flags & (KMOD_MATL_TEXTURED | KMOD_MATL_WRITABLE)) != (KMOD_MATL_TEXTURED | KMOD_MATL_WRITABLE) ||
      (material->flags & KMOD_MATL_CYCLE))
    return;
  // A coordinate that is no number paints nothing.
  if (!std::isfinite(kModWriteU) || !std::isfinite(kModWriteV)) return;
  kModWriteU = wrapCoordinate(kModWriteU);
  kModWriteV = wrapCoordinate(kModWriteV);

  if (kModWriteSlot < 0 || kModWriteSlot >= KMOD_WRITE_SLOTS) return;
  const QImgTextureEntry* decal = kModWriteTextures[kModWriteSlot];
  QImgTextureEntry* target = material->texture;
  const QImgImage* src = decal ? decal->image : nullptr;
  QImgImage* dst = target ? target->image : nullptr;
  if (!paintable(src) || !src->pixels || !paintable(dst)) return;
  // The default image and texture stand in for every missing texture: a
  // mark on them would show on all of those surfaces.
  if (dst == qImgGetDefaultImage()) return;

  const int sw = src->width, sh = src->height, dw = dst->width, dh = dst->height;
  const Span cols = place(static_cast<int>(kModWriteU * static_cast<float>(dw)) - (sw >> 1), sw, dw);
  const Span rows = place(static_cast<int>(kModWriteV * static_cast<float>(dh)) - (sh >> 1), sh, dh);

  QVidTexture* texture = target->texture;
  uint16_t* pixels = nullptr;
  int pitch = 0;  // in pixels
  Texels kind = Texels::Screen;
  if (texture) {
    int tw = 0, th = 0;
    // The copy must be the image's size: a texture refused at upload is
    // the shared default one, and a reload may have refused a new image.
    if (texture == qVidGetDefaultTexture() || !qVidTextureGetSize(texture, &tw, &th) || tw != dw || th != dh) return;
    if (!QVidDriverTable.texture_lock || !QVidDriverTable.texture_lock(texture, &pixels, &pitch)) return;
    pitch /= 2;
    if (texture->blend == QVID_BLEND_DECAL_MASK) kind = Texels::Key1555;
    if (texture->blend == QVID_BLEND_MODULATE_ALPHA) kind = Texels::Alpha4444;
  } else {
    if (!dst->pixels) return;
    pixels = static_cast<uint16_t*>(dst->pixels);
    pitch = dw;
  }

  const Format format = screenFormat();
  const auto* in = static_cast<const uint16_t*>(src->pixels);
  const uint8_t* mask = src->mask;
  for (int y = rows.first; y < rows.last; ++y) {
    const size_t from = static_cast<size_t>(rows.source + (y - rows.first)) * sw;
    uint16_t* out = pixels + static_cast<size_t>(y) * pitch;
    for (int x = cols.first; x < cols.last; ++x) {
      const size_t i = from + static_cast<size_t>(cols.source + (x - cols.first));
      const uint16_t s = in[i];
      uint16_t c;
      if (!mask) {
        if (s == 0) continue;
        c = s;
      } else {
        const int32_t a = mask[i];
        if (a <= static_cast<int32_t>(format.low)) continue;
        c = a >= 252 ? s : blend(toScreen(out[x], kind, format), s, a, format);
      }
      out[x] = fromScreen(c, out[x], kind, format);
    }
  }

  if (texture) {
    if (QVidDriverTable.texture_unlock) QVidDriverTable.texture_unlock(texture);
    const QVidRect painted{cols.first, rows.first, cols.last, rows.last};
    qVidTextureReloadRect(texture, &painted);
  }
}

void kModWriteTexture(const KWHit* hit) { kModPaintDecal(hit ? hit->material : nullptr); }

// ---- Texture scroll ----

void kModScrollPolygonUV(const QImgImage* image, QVidUV* uvs, const float rates[2], int n) {
  if (!uvs || !rates || n <= 0) return;
  const int32_t limit = qVidHardwareMode ? 128 : 2048;
  auto limitFor = [&](int log2) { return log2 < 31 ? limit >> log2 : 0; };
  const int32_t limits[2] = {limitFor(image ? image->log2_width : 0), limitFor(image ? image->log2_height : 0)};
  const float step[2] = {rates[0] * qutl_frame_time, rates[1] * qutl_frame_time};
  for (int axis = 0; axis < 2; ++axis) {
    if (rates[axis] == 0.0f) continue;
    auto at = [&](int k) -> float& { return axis == 0 ? uvs[k].u : uvs[k].v; };
    float lo = 0.0f, hi = 0.0f;
    for (int k = 0; k < n; ++k) {
      float& c = at(k);
      c += step[axis];
      lo = k == 0 ? c : std::min(lo, c);
      hi = k == 0 ? c : std::max(hi, c);
    }
    // Coordinates beyond any int (a wild rate) cannot be brought back by
    // whole repeats; they are left as they are.
    const double low = std::floor(static_cast<double>(lo)), high = std::ceil(static_cast<double>(hi));
    if (!(low > -2147483648.0 && high < 2147483647.0)) continue;
    const int64_t lo_i = static_cast<int64_t>(low), hi_i = static_cast<int64_t>(high);
    const int64_t lim = limits[axis];
    int64_t shift = 0;
    if (lo_i > -lim) {
      if (hi_i >= lim) shift = -(lo_i + lim);
    } else {
      shift = lim - hi_i;
    }
    if (shift != 0)
      for (int k = 0; k < n; ++k) at(k) += static_cast<float>(shift);
  }
}

int kModScrollTextures(Model3D* model) {
  if (!model) return -1;
  if (model->extra == qVidFrameCounter) return 0;
  model->extra = qVidFrameCounter;
  const float rates[2] = {model->scroll_rate_1, model->scroll_rate_2};
  for (Model3DPolygon& p : model->polygons) {
    const Material* m = p.material;
    if (!m || !(m->flags & KMOD_MATL_TEXTURED)) continue;
    const QImgImage* image = m->texture ? m->texture->image : nullptr;
    const size_t n = std::min<size_t>(p.flags & KMOD_POLY_COUNT_MASK, p.uvs.size());
    kModScrollPolygonUV(image, p.uvs.data(), rates, static_cast<int>(n));
  }
  return 0;
}
