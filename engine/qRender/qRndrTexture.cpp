// The textured polygon rasterisers: the texture planes of a polygon (from
// its plane triangle or its camera-space mapping), the frame of an animation
// or level chain that suits its texel density, the perspective segments of
// each visible piece, and the fill chosen by image kind.
#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

#include "qImage/qImage.h"
#include "qImage/qImgTexture.h"
#include "qMath/qMath.h"
#include "qRender/qRndrInternal.h"
#include "qRender/qRndrScan.h"

namespace {

QRndrState& S = qRndrState;
QRndrTexSpanState& T = qRndrState.tex;

// Wider or higher textures cannot be addressed: v carries 11 whole bits.
constexpr int32_t kMaxTextureSize = 2048;
// Texel coordinates are 12.20 fixed point.
constexpr float kTexelScale = 1048576.0f;

// nearest(v) in 64 bits. Coordinates far outside a texture keep only their
// low 32 bits, which the addressing masks; values beyond 2^61 (and not a
// number) are held where a difference of two still fits.
int64_t nearest64(float v) {
  constexpr float kLimit = 2305843009213693952.0f;  // 2^61
  if (std::isnan(v)) return 0;
  if (v <= -kLimit) return -(int64_t{1} << 61);
  if (v >= kLimit) return int64_t{1} << 61;
  return std::llrint(v);
}

int32_t low32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// d / k to the nearest integer, halves away from zero; k > 0.
int64_t divNearest(int64_t d, int64_t k) { return d >= 0 ? (d + k / 2) / k : -((-d + k / 2) / k); }

// An image the span routines can address without reading past its pixels:
// prepared as a software texture (its masks and shift agree), at most 2048
// each way, and every index the masks allow lies inside it.
bool drawable(const QImgImage* image) {
  if (!image || !image->pixels) return false;
  if (image->width <= 0 || image->height <= 0 || image->width > kMaxTextureSize || image->height > kMaxTextureSize)
    return false;
  if (image->palette_size != 0 && !image->palette) return false;
  const int32_t u_mask = image->u_mask;
  if (u_mask < 0 || u_mask >= kMaxTextureSize || (u_mask & (u_mask + 1)) != 0) return false;
  if (image->v_shift != 20 - std::countr_zero(static_cast<uint32_t>(u_mask + 1))) return false;
  const int64_t last = int64_t{u_mask} + ((image->v_mask & 0x7FFFFFFF) >> image->v_shift);
  const int64_t texels = int64_t{image->width} * image->height;
  return last < texels && last < image->pixel_count;
}

// The planes of one textured polygon and the frame it is drawn with.
struct Mapping {
  QImgImage* image;
  QRndrTexGradients planes;  // s / w and t / w are texels of the first frame
  float scale;               // 12.20 units per texel of the first frame
  float x_ref, w_ref;        // where the adaptive segment length measures w from
};

bool buildMapping(QImgTextureEntry* texture, const QRndrScreenVertex* plane, const QVidUV* uv, const Vec3* camera,
                  Mapping* m) {
  if (!texture || !texture->image || !uv) return false;
  const float W = texture->image->width, H = texture->image->height;
  QRndrTexGradients& g = m->planes;
  if (camera) {
    const float uv6[6] = {uv[0].u, uv[0].v, uv[1].u, uv[1].v, uv[2].u, uv[2].v};
    float w_xy[2], w_c, u_xy[2], u_c, v_xy[2], v_c;
    qMthTextureGradients(camera, uv6, w_xy, &w_c, u_xy, &u_c, v_xy, &v_c);
    // The gradients are about the projection centre; the planes about pixel 0.
    const float cx = qMthProjection.cx, cy = qMthProjection.cy;
    auto centred = [&](float c, float dx, float dy) {
      return QRndrPlane{c - (cx - 0.5f) * dx - (cy - 0.5f) * dy, dx, dy};
    };
    g.w = centred(w_c, w_xy[0], w_xy[1]);
    g.s = centred(u_c * W, u_xy[0] * W, u_xy[1] * W);
    g.t = centred(v_c * H, v_xy[0] * H, v_xy[1] * H);
    m->x_ref = cx;
    m->w_ref = w_c;
  } else {
    const float w0 = plane[0].w, w1 = plane[1].w, w2 = plane[2].w;
    g.w = qRndrMakePlane(plane, w0, w1, w2);
    g.s = qRndrMakePlane(plane, uv[0].u * w0 * W, uv[1].u * w1 * W, uv[2].u * w2 * W);
    g.t = qRndrMakePlane(plane, uv[0].v * w0 * H, uv[1].v * w1 * H, uv[2].v * w2 * H);
    m->x_ref = plane[0].x;
    m->w_ref = w0;
  }
  m->image = texture->next ? qRndrPolygonTexture(texture, plane, &g) : texture->image;
  if (!drawable(m->image)) return false;
  float ratio = m->image->frame_ratio;
  if (!(ratio > 0.0f && ratio <= kMaxTextureSize)) ratio = 1.0f;  // an image never prepared
  m->scale = kTexelScale / ratio;
  return true;
}

// Pixels per perspective division: the span length, or with the adaptive
// correction on, about factor x w / (dw/dx) pixels between the minimum and
// the maximum. Never below 1, whatever the script set, so segments advance.
int32_t segmentLength(const Mapping& m, const QRndrScreenVertex* v, int count) {
  int64_t length = S.span_length;
  if (S.adaptive_short != 0) {
    const float dwdx = m.planes.w.dx;
    float wmin = 1000.0f;
    for (int i = 0; i < count; ++i) {
      float w = m.w_ref + (v[i].x - m.x_ref) * dwdx;
      if (w > 0.0f && w < wmin) wmin = w;
    }
    const float exact = std::fabs(wmin * S.adaptive_threshold / dwdx);
    const int64_t longest = S.adaptive_long;
    if (dwdx == 0.0f || !(exact <= static_cast<float>(longest))) length = longest;
    else length = std::min(nearest64(exact), longest);
    if (length < S.adaptive_short) length = S.adaptive_short;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(length, 1, INT32_MAX));
}

// 12.20 texel coordinates of pixel x of row j.
void texelAt(const Mapping& m, int32_t x, int32_t j, int64_t* u, int64_t* v) {
  const float w = m.planes.w.at(x, j);
  *u = nearest64(m.planes.s.at(x, j) / w * m.scale);
  *v = nearest64(m.planes.t.at(x, j) / w * m.scale);
}

// Cuts the piece x0..x1 of row j, from its left, into segments of `length`
// pixels and a last one of the rest; coordinates are exact at each
// segment's start a and end point e (the next start, or x1 for the last)
// and linear between. Per segment span_dest, du and dv are set and
// seg(a, e, k, u, v) called with the first pixel's coordinates: u(a) itself,
// or one step on when `ahead`, so the last pixel of the piece lands on u(x1).
template <class Seg>
void segments(const Mapping& m, int32_t j, int32_t x0, int32_t x1, int32_t length, bool ahead, Seg seg) {
  uint16_t* dest = T.span_dest;
  int64_t ua, va;
  texelAt(m, x0, j, &ua, &va);
  for (int32_t a = x0;;) {
    const int32_t left = x1 - a + 1;
    const bool last = left <= length;
    const int32_t k = last ? left : length;
    const int32_t e = last ? x1 : a + length;
    int64_t ue, ve;
    texelAt(m, e, j, &ue, &ve);
    const int64_t du = divNearest(ue - ua, k), dv = divNearest(ve - va, k);
    T.span_dest = dest;
    T.du = low32(du);
    T.dv = low32(dv);
    seg(a, e, k, low32(ahead ? ua + du : ua), low32(ahead ? va + dv : va));
    if (last) return;
    dest += k;
    a = e;
    ua = ue;
    va = ve;
  }
}

// The palette colours of a shade index: the base colours for -1 (and for an
// index no shade set holds), else the level's 256 entries.
const uint16_t* shadeTable(const QImgImage* image, int level) {
  if (level < 0 || level >= QIMG_SHADE_LEVELS * qImgGetShadeSetCount()) return image->palette;
  return image->palette + QIMG_PALETTE_BASE * (level + 1);
}

void bindTexture(const QImgImage* image, int level) {
  T.tex_pixels = image->pixels;
  T.tex_mask = image->mask;
  T.tex_shades = image->palette_size != 0 ? shadeTable(image, level) : nullptr;
  T.u_mask = image->u_mask;
  T.v_mask = image->v_mask;
}

bool validPolygon(const QRndrScreenVertex* vertices, const QRndrScreenVertex* plane, int count) {
  return vertices && plane && count >= 3 && count <= QRNDR_MAX_POLY_VERTICES;
}

bool isPalette(const QImgImage* image) { return image->palette_size != 0; }

// Perspective-divided textures: opaque (inserted, coordinates one step
// ahead) and translucent (queried, from u(a)).
void rasterPerspective(QImgTextureEntry* texture, const QRndrScreenVertex* vertices, const Vec3* camera,
                       const QRndrScreenVertex* plane, const QVidUV* uv, int count, int level, bool opaque) {
  Mapping m;
  if (!validPolygon(vertices, plane, count) || !buildMapping(texture, plane, uv, camera, &m)) return;
  const bool pal = isPalette(m.image);
  QRndrFillTexFn fill = opaque ? (pal ? S.spans.fill_pal : S.spans.fill_tex) : (pal ? S.spans.blend_pal : S.spans.blend_tex);
  if (!fill) return;
  bindTexture(m.image, level);
  const int32_t length = segmentLength(m, vertices, count);
  const int v_shift = m.image->v_shift;
  qRndrRasterPieces(vertices, plane, count, opaque, [&](int32_t j, int32_t x0, int32_t x1) {
    segments(m, j, x0, x1, length, opaque,
             [&](int32_t, int32_t, int32_t k, int32_t u, int32_t v) { fill(u, v, k, v_shift); });
  });
}

// Colour-keyed textures: queried, exact only at the ends of each piece.
void rasterKeyed(QImgTextureEntry* texture, const QRndrScreenVertex* vertices, const QRndrScreenVertex* plane,
                 const QVidUV* uv, int count, int level, bool blend) {
  Mapping m;
  if (!validPolygon(vertices, plane, count) || !buildMapping(texture, plane, uv, nullptr, &m)) return;
  const bool pal = isPalette(m.image), masked = m.image->mask != nullptr;
  const QRndrSpanRoutines& r = S.spans;
  QRndrFillTexFn fill = blend ? (pal ? (masked ? r.keyblend_pal_mask : r.keyblend_pal)
                                     : (masked ? r.keyblend_tex_mask : r.keyblend_tex))
                              : (pal ? (masked ? r.key_pal_mask : r.key_pal) : (masked ? r.key_tex_mask : r.key_tex));
  if (!fill) return;
  bindTexture(m.image, level);
  const int v_shift = m.image->v_shift;
  qRndrRasterPieces(vertices, plane, count, false, [&](int32_t j, int32_t x0, int32_t x1) {
    segments(m, j, x0, x1, INT32_MAX, false,
             [&](int32_t, int32_t, int32_t k, int32_t u, int32_t v) { fill(u, v, k, v_shift); });
  });
}

}  // namespace

QImgImage* qRndrPolygonTexture(QImgTextureEntry* texture, const QRndrScreenVertex* plane,
                               const QRndrTexGradients* gradients) {
  if (!texture) return qImgTextureFrame(nullptr, 0);
  if (!plane || !gradients) return texture->image;
  int nearest = 0;
  for (int i = 1; i < 3; ++i)
    if (plane[i].w > plane[nearest].w) nearest = i;
  const float x = plane[nearest].x, y = plane[nearest].y;
  const QRndrTexGradients& g = *gradients;
  const float w = g.w.atPoint(x, y), s = g.s.atPoint(x, y), t = g.t.atPoint(x, y);
  const float u = s / w, v = t / w;
  const float steps[4] = {(s + g.s.dx) / (w + g.w.dx) - u, (s + g.s.dy) / (w + g.w.dy) - u,
                          (t + g.t.dx) / (w + g.w.dx) - v, (t + g.t.dy) / (w + g.w.dy) - v};
  float most = steps[0];
  for (float step : steps)
    if (step > most) most = step;
  // A chain is a few frames long: anything beyond counts as its last.
  int frame = 0;
  if (most >= 0.0f) frame = static_cast<int>(std::lrint(std::min(most, 1024.0f))) >> 1;
  return qImgTextureFrame(texture, frame);
}

void qRndrRasterTextured(QImgTextureEntry* texture, const QRndrScreenVertex* vertices, const Vec3* mapping,
                         const QRndrScreenVertex* plane, const QVidUV* uv, int count, int level) {
  rasterPerspective(texture, vertices, mapping, plane, uv, count, level, true);
}

void qRndrRasterTexturedBlend(QImgTextureEntry* texture, const QRndrScreenVertex* vertices, const Vec3* mapping,
                              const QRndrScreenVertex* plane, const QVidUV* uv, int count, int alpha, int level) {
  T.alpha = alpha;
  rasterPerspective(texture, vertices, mapping, plane, uv, count, level, false);
}

void qRndrRasterTexturedKey(QImgTextureEntry* texture, const QRndrScreenVertex* vertices,
                            const QRndrScreenVertex* plane, const QVidUV* uv, int count, int level) {
  rasterKeyed(texture, vertices, plane, uv, count, level, false);
}

void qRndrRasterTexturedKeyBlend(QImgTextureEntry* texture, const QRndrScreenVertex* vertices,
                                 const QRndrScreenVertex* plane, const QVidUV* uv, int count, float alpha, int level) {
  T.alpha_scale = alpha;
  T.alpha = static_cast<int32_t>(std::clamp<int64_t>(nearest64(alpha * 255.0f), 0, 255));
  rasterKeyed(texture, vertices, plane, uv, count, level, true);
}

void qRndrRasterTexturedLit(QImgTextureEntry* texture, const QRndrScreenVertex* vertices, const Vec3* mapping,
                            const QRndrScreenVertex* plane, const QVidUV* uv, const float* intensities, int count,
                            int same_mapping, int level) {
  if (!validPolygon(vertices, plane, count) || !intensities) return;
  auto& kept = S.lit_mapping;
  Mapping m;
  if (same_mapping && texture && kept.texture == texture && kept.first == texture->image && kept.image) {
    m = Mapping{kept.image, kept.planes, kept.scale, kept.x_ref, kept.w_ref};
  } else {
    kept.texture = nullptr;
    if (!buildMapping(texture, plane, uv, mapping, &m)) return;
    kept.texture = texture;
    kept.first = texture->image;
    kept.image = m.image;
    kept.planes = m.planes;
    kept.scale = m.scale;
    kept.x_ref = m.x_ref;
    kept.w_ref = m.w_ref;
  }
  const bool pal = isPalette(m.image);
  QRndrFillTexFn fill = pal ? S.spans.fill_pal : S.spans.fill_tex;
  QRndrLitBlendFn lit = S.spans.lit_blend;
  if (!fill || !lit) return;
  bindTexture(m.image, level);
  // Palette textures without a level shade through a set: the selected
  // second set, else the one toward the current blend colour.
  int32_t set = -1;
  if (pal && level < 0) {
    const float blend[3] = {S.blend.r, S.blend.g, S.blend.b};
    set = S.fx.shade_set >= 0 ? S.fx.shade_set : qImgFindShadeSet(blend);
    if (set >= qImgGetShadeSetCount()) set = -1;
  }
  if (set >= 0) T.tex_shades = m.image->palette + QIMG_PALETTE_BASE + int64_t{set} * QIMG_SHADE_SET_SIZE;
  const QRndrPlane shade = qRndrMakePlane(vertices, intensities[0], intensities[1], intensities[2]);
  const int32_t length = segmentLength(m, vertices, count);
  const int v_shift = m.image->v_shift;
  qRndrRasterPieces(vertices, plane, count, true, [&](int32_t j, int32_t x0, int32_t x1) {
    // 16.16 on the 0..255 scale.
    auto intensity = [&](int32_t x) {
      float i = shade.at(x, j);
      i = i > 0.0f ? (i < 255.0f ? i : 255.0f) : 0.0f;
      return nearest64(i * 65536.0f);
    };
    segments(m, j, x0, x1, length, true, [&](int32_t a, int32_t e, int32_t k, int32_t u, int32_t v) {
      const int64_t ia = intensity(a), step = divNearest(intensity(e) - ia, k);
      if (set >= 0) {
        T.level = low32(ia + step);
        T.level_step = low32(step);
        qRndrFillPalShaded(u, v, k, v_shift);
      } else {
        uint16_t* dest = T.span_dest;
        fill(u, v, k, v_shift);
        lit(dest, k, low32(ia), low32(step));
      }
    });
  });
}
