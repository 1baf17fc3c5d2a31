// The CPU 3D device: states, scenes, textures and the rasteriser whose rules
// plat_d3d.h writes down.
#include "platform/plat_d3d.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <type_traits>
#include <vector>

#include "platform/plat_ddraw_surface.h"

struct PlatD3D {
  PlatDDraw* dd = nullptr;
};

struct PlatD3DTexture {
  PlatDDSurface* surface = nullptr;
};

struct PlatD3DDevice {
  PlatDDSurface* target = nullptr;
  PlatD3DDeviceInfo info;
  PlatD3DViewport viewport;
  uint32_t render[PLAT_D3D_RENDER_STATE_COUNT] = {};
  uint32_t light[PLAT_D3D_LIGHT_STATE_COUNT] = {};
  PlatD3DTexture* texture = nullptr;
  bool in_scene = false;
};

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// ---- States ----

bool validRenderState(uint32_t state, uint32_t value) {
  switch (state) {
    case D3DRENDERSTATE_TEXTUREPERSPECTIVE:
    case D3DRENDERSTATE_ZENABLE:
    case D3DRENDERSTATE_ZWRITEENABLE:
    case D3DRENDERSTATE_DITHERENABLE:
    case D3DRENDERSTATE_ALPHABLENDENABLE:
    case D3DRENDERSTATE_FOGENABLE:
    case D3DRENDERSTATE_SPECULARENABLE: return value <= 1;
    case D3DRENDERSTATE_FILLMODE: return value == D3DFILL_WIREFRAME || value == D3DFILL_SOLID;
    case D3DRENDERSTATE_SHADEMODE: return value == D3DSHADE_FLAT || value == D3DSHADE_GOURAUD;
    case D3DRENDERSTATE_TEXTUREMAG:
    case D3DRENDERSTATE_TEXTUREMIN: return value == D3DFILTER_NEAREST || value == D3DFILTER_LINEAR;
    case D3DRENDERSTATE_SRCBLEND:
    case D3DRENDERSTATE_DESTBLEND:
      return value == D3DBLEND_ZERO || value == D3DBLEND_ONE || value == D3DBLEND_SRCALPHA ||
             value == D3DBLEND_INVSRCALPHA;
    case D3DRENDERSTATE_TEXTUREMAPBLEND:
      return value == D3DTBLEND_DECAL || value == D3DTBLEND_MODULATE || value == D3DTBLEND_MODULATEALPHA ||
             value == D3DTBLEND_DECALMASK;
    case D3DRENDERSTATE_CULLMODE: return value == D3DCULL_NONE;
    case D3DRENDERSTATE_ZFUNC: return value >= D3DCMP_NEVER && value <= D3DCMP_ALWAYS;
    case D3DRENDERSTATE_FOGCOLOR: return value <= 0xFFFFFF;
    case D3DRENDERSTATE_TEXTUREADDRESSU:
    case D3DRENDERSTATE_TEXTUREADDRESSV: return value == D3DTADDRESS_WRAP || value == D3DTADDRESS_CLAMP;
    default: return false;
  }
}

bool knownRenderState(uint32_t state) {
  switch (state) {
    case D3DRENDERSTATE_TEXTUREPERSPECTIVE: case D3DRENDERSTATE_ZENABLE: case D3DRENDERSTATE_FILLMODE:
    case D3DRENDERSTATE_SHADEMODE: case D3DRENDERSTATE_ZWRITEENABLE: case D3DRENDERSTATE_TEXTUREMAG:
    case D3DRENDERSTATE_TEXTUREMIN: case D3DRENDERSTATE_SRCBLEND: case D3DRENDERSTATE_DESTBLEND:
    case D3DRENDERSTATE_TEXTUREMAPBLEND: case D3DRENDERSTATE_CULLMODE: case D3DRENDERSTATE_ZFUNC:
    case D3DRENDERSTATE_DITHERENABLE: case D3DRENDERSTATE_ALPHABLENDENABLE: case D3DRENDERSTATE_FOGENABLE:
    case D3DRENDERSTATE_SPECULARENABLE: case D3DRENDERSTATE_FOGCOLOR: case D3DRENDERSTATE_TEXTUREADDRESSU:
    case D3DRENDERSTATE_TEXTUREADDRESSV: return true;
    default: return false;
  }
}

void setDefaults(PlatD3DDevice* d) {
  uint32_t* r = d->render;
  r[D3DRENDERSTATE_TEXTUREPERSPECTIVE] = 0;
  r[D3DRENDERSTATE_ZENABLE] = d->target->zbuffer ? 1 : 0;
  r[D3DRENDERSTATE_FILLMODE] = D3DFILL_SOLID;
  r[D3DRENDERSTATE_SHADEMODE] = D3DSHADE_GOURAUD;
  r[D3DRENDERSTATE_ZWRITEENABLE] = 1;
  r[D3DRENDERSTATE_TEXTUREMAG] = D3DFILTER_NEAREST;
  r[D3DRENDERSTATE_TEXTUREMIN] = D3DFILTER_NEAREST;
  r[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
  r[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
  r[D3DRENDERSTATE_TEXTUREMAPBLEND] = D3DTBLEND_MODULATE;
  r[D3DRENDERSTATE_CULLMODE] = D3DCULL_NONE;
  r[D3DRENDERSTATE_ZFUNC] = D3DCMP_LESSEQUAL;
  r[D3DRENDERSTATE_TEXTUREADDRESSU] = D3DTADDRESS_WRAP;
  r[D3DRENDERSTATE_TEXTUREADDRESSV] = D3DTADDRESS_WRAP;
  d->light[D3DLIGHTSTATE_FOGMODE] = D3DFOG_NONE;
}

// ---- Pixel formats ----

// A channel widens to 8 bits as (value * repeat) >> drop: the value's bits
// side by side as often as 8 bits need, the surplus cut off the low end. It
// narrows from 8 bits by losing the low `cut` ones.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  uint32_t repeat = 1;
  int drop = 0;
  int cut = 8;
};

struct Format {
  Channel r, g, b, a;
};

Channel channelOf(uint32_t mask) {
  Channel c;
  c.mask = mask & 0xFFFF;
  if (c.mask) {
    c.shift = std::countr_zero(c.mask);
    c.bits = std::popcount(c.mask);
    int filled = c.bits;
    while (filled < 8) {
      c.repeat = (c.repeat << c.bits) | 1;
      filled += c.bits;
    }
    c.drop = filled - 8;
    c.cut = c.bits < 8 ? 8 - c.bits : 0;
  }
  return c;
}

Format formatOf(const PlatDDPixelFormat& f) {
  return Format{channelOf(f.red_mask), channelOf(f.green_mask), channelOf(f.blue_mask), channelOf(f.alpha_mask)};
}

// A channel's bits repeated to fill 8 (0xA in 4 bits is 0xAA).
int widen(uint16_t pixel, const Channel& c, int none) {
  if (!c.bits) return none;
  return static_cast<int>((((pixel & c.mask) >> c.shift) * c.repeat) >> c.drop);
}

// Channels in the order red, green, blue, alpha.
struct Rgba {
  int c[4];
};

Rgba decode(uint16_t pixel, const Format& f) {
  return Rgba{{widen(pixel, f.r, 0), widen(pixel, f.g, 0), widen(pixel, f.b, 0), widen(pixel, f.a, 255)}};
}

constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// A channel the format lacks has no mask bits: it comes out 0.
[[gnu::always_inline]] inline uint32_t narrow(int v, const Channel& c, int dither) {
  if (dither >= 0 && c.cut > 0) v = std::min(255, v + (c.cut >= 4 ? dither << (c.cut - 4) : dither >> (4 - c.cut)));
  return ((static_cast<uint32_t>(v) >> c.cut) << c.shift) & c.mask;
}

// n / 255 for 0 <= n < 65535, without a divide.
int div255(int n) { return (n + 1 + (n >> 8)) >> 8; }

int mul8(int x, int y) { return div255(x * y + 127); }

// n / 255 in 16-bit lanes, as div255 gives it for the sums mul8 and the
// fog's mix form (every one below 2^16): n * 0x8081 >> 23 is exact there.
[[gnu::always_inline]] inline __m128i div255Lanes(__m128i n) {
  return _mm_srli_epi16(_mm_mulhi_epu16(n, _mm_set1_epi16(static_cast<int16_t>(0x8081))), 7);
}

// ---- The rasteriser ----

// floor(v) for |v| < 2^62 without the library call: the truncation, one
// lower where it went up. From 2^52 on every double is whole, so the
// comparison is exact wherever it matters.
[[gnu::always_inline]] inline int64_t floorOf(double v) {
  const int64_t i = static_cast<int64_t>(v);
  return i - (static_cast<double>(i) > v);
}

// One texture as the sampler sees it: texels decoded once into R, G, B, A
// bytes (the lowest first), which is the device's working format, with the
// first column repeated after the last and the first row after the last, so
// that a wrapped bilinear fetch reads each row's pair of texels at once.
struct Sampler {
  const uint32_t* texels = nullptr;  // stride per row
  int stride = 0;                    // width + 1
  int width = 0, height = 0;
  bool has_alpha = false;
  bool clamp_u = false, clamp_v = false;
  int wrap_u = -1, wrap_v = -1;  // size - 1 for a power of two that wraps, else -1
  // Both ways a power of two up to 2^15 that wraps: a coordinate then
  // matters only modulo 2^32 in 16.16, so four go in 32-bit lanes.
  bool quads = false;
  int log2_width = 0;

  [[gnu::always_inline]] static int address(int i, int size, bool clamp, int wrap) {
    if (wrap >= 0) return i & wrap;
    if (clamp) return std::clamp(i, 0, size - 1);
    int m = i % size;
    return m < 0 ? m + size : m;
  }
  [[gnu::always_inline]] uint32_t texel(int s, int t) const {
    s = address(s, width, clamp_u, wrap_u);
    t = address(t, height, clamp_v, wrap_v);
    return texels[static_cast<size_t>(t) * stride + s];
  }
  // A texel coordinate (u * size) in 16.16, held within +-2^20 texels so the
  // conversions stay defined; NaN counts as the low end.
  static int64_t fixedOf(double texel) {
    return floorOf((texel > -1048576.0 ? (texel < 1048576.0 ? texel : 1048576.0) : -1048576.0) * 65536.0);
  }
  // s, t: texel coordinates in 16.16.
  [[gnu::always_inline]] uint32_t nearest(int64_t s, int64_t t) const {
    return texel(static_cast<int>(s >> 16), static_cast<int>(t >> 16));
  }
  // The four channels at once, in 16-bit lanes (the low four): along u the
  // weighed pair stays below 2^16, and along v the products widen to 32
  // bits, so the sum is the exact one of the four weights.
  [[gnu::always_inline]] __m128i bilinearLanes(int64_t s, int64_t t) const {
    const int64_t fx = (s - 32768) >> 8, fy = (t - 32768) >> 8;
    const int x0 = static_cast<int>(fx >> 8), y0 = static_cast<int>(fy >> 8);
    const int ax = static_cast<int>(fx & 255), ay = static_cast<int>(fy & 255);
    const int s0 = address(x0, width, clamp_u, wrap_u), s1 = address(x0 + 1, width, clamp_u, wrap_u);
    const uint32_t* r0 = texels + static_cast<size_t>(address(y0, height, clamp_v, wrap_v)) * stride;
    const uint32_t* r1 = texels + static_cast<size_t>(address(y0 + 1, height, clamp_v, wrap_v)) * stride;
    const __m128i zero = _mm_setzero_si128();
    auto pair = [&](int a, int b) {
      return _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(a), _mm_cvtsi32_si128(b)), zero);
    };
    const __m128i left = pair(static_cast<int>(r0[s0]), static_cast<int>(r1[s0]));
    const __m128i right = pair(static_cast<int>(r0[s1]), static_cast<int>(r1[s1]));
    const __m128i rows = _mm_add_epi16(_mm_mullo_epi16(left, _mm_set1_epi16(static_cast<int16_t>(256 - ax))),
                                       _mm_mullo_epi16(right, _mm_set1_epi16(static_cast<int16_t>(ax))));
    const int16_t wt = static_cast<int16_t>(256 - ay), wb = static_cast<int16_t>(ay);
    const __m128i wy = _mm_set_epi16(wb, wb, wb, wb, wt, wt, wt, wt);
    const __m128i lo = _mm_mullo_epi16(rows, wy), hi = _mm_mulhi_epu16(rows, wy);
    __m128i sum = _mm_add_epi32(_mm_unpacklo_epi16(lo, hi), _mm_unpackhi_epi16(lo, hi));
    sum = _mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(32768)), 16);
    return _mm_packs_epi32(sum, zero);
  }
  [[gnu::always_inline]] uint32_t bilinear(int64_t s, int64_t t) const {
    const __m128i lanes = bilinearLanes(s, t);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(lanes, lanes)));
  }

  // ---- Four texels at once, for a sampler with quads set ----

  // s + i ds for the lanes i = 0..3, modulo 2^32.
  [[gnu::always_inline]] static __m128i stepLanes(int64_t s, int64_t ds) {
    const auto low = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
    return _mm_add_epi32(_mm_set1_epi32(low(s)), _mm_set_epi32(low(3 * ds), low(2 * ds), low(ds), 0));
  }
  // The texels at the four indices, lane by lane.
  [[gnu::always_inline]] __m128i fetch(__m128i index) const {
    alignas(16) uint32_t i[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(i), index);
    return _mm_set_epi32(static_cast<int>(texels[i[3]]), static_cast<int>(texels[i[2]]),
                         static_cast<int>(texels[i[1]]), static_cast<int>(texels[i[0]]));
  }
  // s, t: four coordinates in 16.16, modulo 2^32.
  [[gnu::always_inline]] __m128i nearestQuad(__m128i s, __m128i t) const {
    const __m128i x = _mm_and_si128(_mm_srli_epi32(s, 16), _mm_set1_epi32(wrap_u));
    const __m128i y = _mm_and_si128(_mm_srli_epi32(t, 16), _mm_set1_epi32(wrap_v));
    return fetch(_mm_add_epi32(_mm_add_epi32(_mm_sll_epi32(y, _mm_cvtsi32_si128(log2_width)), y), x));
  }
  // bilinear() for four texels, the same sums lane by lane: each pixel's
  // four channels in 16-bit lanes, pixels 0 and 1 in *first, 2 and 3 in
  // *second. Along u each weighed pair stays below 2^16; along v the rows
  // go through the signed multiply-add moved down by 2^15 (the weights sum
  // to 256, so the shift is 2^23 on every sum and is given back).
  [[gnu::always_inline]] void bilinearQuad(__m128i s, __m128i t, __m128i* first, __m128i* second) const {
    const __m128i half = _mm_set1_epi32(32768), byte = _mm_set1_epi32(255);
    const __m128i sx = _mm_sub_epi32(s, half), sy = _mm_sub_epi32(t, half);
    const __m128i mu = _mm_set1_epi32(wrap_u), mv = _mm_set1_epi32(wrap_v), lw = _mm_cvtsi32_si128(log2_width);
    // The texel right of the last column and the row below the last are
    // the repeated ones, so x0 + 1 and y0 + 1 need no wrap.
    const __m128i x0 = _mm_and_si128(_mm_srli_epi32(sx, 16), mu);
    const __m128i y0 = _mm_and_si128(_mm_srli_epi32(sy, 16), mv);
    alignas(16) uint32_t at[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_add_epi32(_mm_add_epi32(_mm_sll_epi32(y0, lw), y0), x0));
    const __m128i ax = _mm_and_si128(_mm_srli_epi32(sx, 8), byte), ay = _mm_and_si128(_mm_srli_epi32(sy, 8), byte);
    const __m128i zero = _mm_setzero_si128();
    // Per pixel [256 - ax four times, ax four times] for the u pass, and
    // [256 - ay, ay] four times for the v pass.
    const __m128i ax16 = _mm_packs_epi32(ax, ax), ay16 = _mm_packs_epi32(ay, ay);
    const __m128i full = _mm_set1_epi16(256);
    const __m128i left4 = _mm_unpacklo_epi16(_mm_sub_epi16(full, ax16), _mm_sub_epi16(full, ax16));
    const __m128i right4 = _mm_unpacklo_epi16(ax16, ax16);
    const __m128i l01 = _mm_unpacklo_epi32(left4, left4), l23 = _mm_unpackhi_epi32(left4, left4);
    const __m128i r01 = _mm_unpacklo_epi32(right4, right4), r23 = _mm_unpackhi_epi32(right4, right4);
    const __m128i wu[4] = {_mm_unpacklo_epi64(l01, r01), _mm_unpackhi_epi64(l01, r01), _mm_unpacklo_epi64(l23, r23),
                           _mm_unpackhi_epi64(l23, r23)};
    const __m128i wv = _mm_unpacklo_epi16(_mm_sub_epi16(full, ay16), ay16);
    const __m128i wvs[4] = {_mm_shuffle_epi32(wv, 0x00), _mm_shuffle_epi32(wv, 0x55), _mm_shuffle_epi32(wv, 0xAA),
                            _mm_shuffle_epi32(wv, 0xFF)};
    const uint32_t* below = texels + stride;
    auto pair = [](const uint32_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
    // One row's pass along u for pixels a and b: their four channels each.
    auto across = [&](const uint32_t* row, int a, int b) {
      const __m128i pa = _mm_mullo_epi16(_mm_unpacklo_epi8(pair(row + at[a]), zero), wu[a]);
      const __m128i pb = _mm_mullo_epi16(_mm_unpacklo_epi8(pair(row + at[b]), zero), wu[b]);
      return _mm_xor_si128(_mm_add_epi16(_mm_unpacklo_epi64(pa, pb), _mm_unpackhi_epi64(pa, pb)),
                           _mm_set1_epi16(static_cast<int16_t>(0x8000)));
    };
    const __m128i back = _mm_set1_epi32((1 << 23) + 32768);
    auto down = [&](int a, int b) {
      const __m128i top = across(texels, a, b), bottom = across(below, a, b);
      const __m128i pa = _mm_madd_epi16(_mm_unpacklo_epi16(top, bottom), wvs[a]);
      const __m128i pb = _mm_madd_epi16(_mm_unpackhi_epi16(top, bottom), wvs[b]);
      return _mm_packs_epi32(_mm_srli_epi32(_mm_add_epi32(pa, back), 16), _mm_srli_epi32(_mm_add_epi32(pb, back), 16));
    };
    *first = down(0, 1);
    *second = down(2, 3);
  }

  // ---- Eight texels at once, their red, green and blue each in one
  // register of 16-bit lanes (alpha is not read), for a sampler with quads ----

  // Eight packed texels (pixels 0-3 in a, 4-7 in b) as planes.
  [[gnu::always_inline]] static void planes(__m128i a, __m128i b, __m128i* red, __m128i* green, __m128i* blue) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i p01 = _mm_unpacklo_epi8(a, zero), p23 = _mm_unpackhi_epi8(a, zero);
    const __m128i p45 = _mm_unpacklo_epi8(b, zero), p67 = _mm_unpackhi_epi8(b, zero);
    const __m128i e0 = _mm_unpacklo_epi16(p01, p23), e1 = _mm_unpackhi_epi16(p01, p23);
    const __m128i e2 = _mm_unpacklo_epi16(p45, p67), e3 = _mm_unpackhi_epi16(p45, p67);
    const __m128i f0 = _mm_unpacklo_epi16(e0, e1), f1 = _mm_unpackhi_epi16(e0, e1);
    const __m128i f2 = _mm_unpacklo_epi16(e2, e3), f3 = _mm_unpackhi_epi16(e2, e3);
    *red = _mm_unpacklo_epi64(f0, f2), *green = _mm_unpackhi_epi64(f0, f2), *blue = _mm_unpacklo_epi64(f1, f3);
  }
  // The texel indices of four coordinates (16.16, modulo 2^32).
  [[gnu::always_inline]] __m128i indexQuad(__m128i s, __m128i t) const {
    const __m128i x = _mm_and_si128(_mm_srli_epi32(s, 16), _mm_set1_epi32(wrap_u));
    const __m128i y = _mm_and_si128(_mm_srli_epi32(t, 16), _mm_set1_epi32(wrap_v));
    return _mm_add_epi32(_mm_add_epi32(_mm_sll_epi32(y, _mm_cvtsi32_si128(log2_width)), y), x);
  }
  [[gnu::always_inline]] void nearestEight(__m128i s0, __m128i t0, __m128i s1, __m128i t1, __m128i* red,
                                           __m128i* green, __m128i* blue) const {
    planes(fetch(indexQuad(s0, t0)), fetch(indexQuad(s1, t1)), red, green, blue);
  }
  // bilinear() for eight pixels, the same sums plane by plane.
  [[gnu::always_inline]] void bilinearEight(__m128i s0, __m128i t0, __m128i s1, __m128i t1, __m128i* red,
                                            __m128i* green, __m128i* blue) const {
    const __m128i half = _mm_set1_epi32(32768), byte = _mm_set1_epi32(255), zero = _mm_setzero_si128();
    s0 = _mm_sub_epi32(s0, half), t0 = _mm_sub_epi32(t0, half), s1 = _mm_sub_epi32(s1, half), t1 = _mm_sub_epi32(t1, half);
    alignas(16) uint32_t at[8];
    // The texel right of the last column and the row below the last are
    // the repeated ones, so x0 + 1 and y0 + 1 need no wrap.
    _mm_store_si128(reinterpret_cast<__m128i*>(at), indexQuad(s0, t0));
    _mm_store_si128(reinterpret_cast<__m128i*>(at + 4), indexQuad(s1, t1));
    auto fraction = [&](__m128i a, __m128i b) {
      return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(a, 8), byte), _mm_and_si128(_mm_srli_epi32(b, 8), byte));
    };
    const __m128i full = _mm_set1_epi16(256);
    const __m128i ax = fraction(s0, s1), nx = _mm_sub_epi16(full, ax);
    const __m128i ay = fraction(t0, t1), ny = _mm_sub_epi16(full, ay);
    const __m128i wlo = _mm_unpacklo_epi16(ny, ay), whi = _mm_unpackhi_epi16(ny, ay);
    auto pair = [](const uint32_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
    // One row's left and right texels of the eight pixels, planes along u
    // weighed: each below 2^16, then moved into the signed range.
    const __m128i bias16 = _mm_set1_epi16(static_cast<int16_t>(0x8000));
    auto across = [&](const uint32_t* row, __m128i out[3]) __attribute__((always_inline)) {
      const __m128i u0 = _mm_unpacklo_epi8(pair(row + at[0]), pair(row + at[1]));
      const __m128i u1 = _mm_unpacklo_epi8(pair(row + at[2]), pair(row + at[3]));
      const __m128i u2 = _mm_unpacklo_epi8(pair(row + at[4]), pair(row + at[5]));
      const __m128i u3 = _mm_unpacklo_epi8(pair(row + at[6]), pair(row + at[7]));
      const __m128i v0 = _mm_unpacklo_epi16(u0, u1), v1 = _mm_unpackhi_epi16(u0, u1);
      const __m128i v2 = _mm_unpacklo_epi16(u2, u3), v3 = _mm_unpackhi_epi16(u2, u3);
      const __m128i left_rg = _mm_unpacklo_epi32(v0, v2), left_b = _mm_unpackhi_epi32(v0, v2);
      const __m128i right_rg = _mm_unpacklo_epi32(v1, v3), right_b = _mm_unpackhi_epi32(v1, v3);
      auto mix = [&](__m128i l, __m128i r) {
        return _mm_xor_si128(_mm_add_epi16(_mm_mullo_epi16(l, nx), _mm_mullo_epi16(r, ax)), bias16);
      };
      out[0] = mix(_mm_unpacklo_epi8(left_rg, zero), _mm_unpacklo_epi8(right_rg, zero));
      out[1] = mix(_mm_unpackhi_epi8(left_rg, zero), _mm_unpackhi_epi8(right_rg, zero));
      out[2] = mix(_mm_unpacklo_epi8(left_b, zero), _mm_unpacklo_epi8(right_b, zero));
    };
    __m128i top[3], bottom[3];
    across(texels, top);
    across(texels + stride, bottom);
    const __m128i back = _mm_set1_epi32((1 << 23) + 32768);
    auto down = [&](__m128i t, __m128i b) {
      const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(t, b), wlo);
      const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(t, b), whi);
      return _mm_packs_epi32(_mm_srli_epi32(_mm_add_epi32(lo, back), 16), _mm_srli_epi32(_mm_add_epi32(hi, back), 16));
    };
    *red = down(top[0], bottom[0]), *green = down(top[1], bottom[1]), *blue = down(top[2], bottom[2]);
  }
};

int byteOf(uint32_t packed, int channel) { return static_cast<int>((packed >> (8 * channel)) & 255); }

uint32_t pack(const Rgba& c) {
  return static_cast<uint32_t>(c.c[0]) | static_cast<uint32_t>(c.c[1]) << 8 | static_cast<uint32_t>(c.c[2]) << 16 |
         static_cast<uint32_t>(c.c[3]) << 24;
}

// Every 16-bit pixel of a texture format decoded, made at the format's
// first decode, so that a texture's decode is one look-up a texel (the HUD's
// displays are loaded again every frame). The engine uses a handful of
// formats; one past the table's size is decoded pixel by pixel.
struct DecodeTables {
  static constexpr int kCount = 8;
  struct Table {
    PlatDDPixelFormat format;
    std::vector<uint32_t> packed;  // by pixel value
  } tables[kCount];
  int count = 0;
};
DecodeTables g_decode;

bool sameFormat(const PlatDDPixelFormat& a, const PlatDDPixelFormat& b) {
  return a.red_mask == b.red_mask && a.green_mask == b.green_mask && a.blue_mask == b.blue_mask &&
         a.alpha_mask == b.alpha_mask;
}

// Under plat_ddraw's lock, as every caller is; null when the tables are full.
const uint32_t* decodeTable(const PlatDDPixelFormat& format) {
  for (int i = 0; i < g_decode.count; ++i)
    if (sameFormat(g_decode.tables[i].format, format)) return g_decode.tables[i].packed.data();
  if (g_decode.count == DecodeTables::kCount) return nullptr;
  DecodeTables::Table& t = g_decode.tables[g_decode.count++];
  const Format f = formatOf(format);
  t.format = format;
  t.packed.resize(65536);
  for (uint32_t p = 0; p < 65536; ++p) t.packed[p] = pack(decode(static_cast<uint16_t>(p), f));
  return t.packed.data();
}

// A texture surface's decoded texels, made again only when its pixels may
// have changed since, and then only for the rows that did.
const uint32_t* decodedTexels(PlatDDSurface* s) {
  if (s->texels_version == s->version) return s->texels.data();
  const size_t stride = static_cast<size_t>(s->width) + 1, width = static_cast<size_t>(s->width);
  const size_t size = stride * (static_cast<size_t>(s->height) + 1);
  // Rows are compared only with what this same size decoded before.
  const bool kept = s->texels.size() == size && s->texels_source.size() == width * static_cast<size_t>(s->height);
  s->texels.resize(size);
  s->texels_source.resize(width * static_cast<size_t>(s->height));
  const int pitch = s->pitch / 2;
  const uint32_t* table = decodeTable(s->format);
  const Format f = formatOf(s->format);
  bool first_changed = !kept;
  for (int y = 0; y < s->height; ++y) {
    const uint16_t* in = s->memory.data() + static_cast<size_t>(y) * pitch;
    uint16_t* source = s->texels_source.data() + static_cast<size_t>(y) * width;
    if (kept && std::equal(in, in + width, source)) continue;
    std::copy_n(in, width, source);
    first_changed |= y == 0;
    uint32_t* out = s->texels.data() + static_cast<size_t>(y) * stride;
    if (table) {
      for (int x = 0; x < s->width; ++x) out[x] = table[in[x]];
    } else {
      for (int x = 0; x < s->width; ++x) out[x] = pack(decode(in[x], f));
    }
    out[s->width] = out[0];
  }
  if (first_changed) std::copy_n(s->texels.data(), stride, s->texels.data() + stride * static_cast<size_t>(s->height));
  s->texels_version = s->version;
  return s->texels.data();
}

// A raster state fixed when a fragment loop is compiled, or read from the
// draw (kAsk). The draws the game makes most get loops without the tests and
// the work they do not need; every loop evaluates the same expressions in
// the same order, so each gives the pixels the general one gives.
enum class Is : uint8_t { kNo, kYes, kAsk };

template <Is kFixed>
[[gnu::always_inline]] inline bool on(bool asked) {
  return kFixed == Is::kAsk ? asked : kFixed == Is::kYes;
}

constexpr bool fits(Is fixed, bool asked) { return fixed == Is::kAsk || (fixed == Is::kYes) == asked; }

// Any draw: every state as the draw has it.
struct AnyDraw {
  static constexpr Is textured = Is::kAsk, modulate = Is::kAsk, flat = Is::kAsk, specular = Is::kAsk,
                      fog = Is::kAsk, z = Is::kAsk, alpha_blend = Is::kAsk, dither = Is::kAsk,
                      perspective = Is::kAsk;
  static constexpr bool rgb565 = false;  // the target is 5-6-5 (else any format)
  static constexpr uint32_t kBlend = 0;   // a texture blend fixed for the kind (0: the draw's)
};
// Untextured faces of one colour, fogged and depth-tested: most of the
// scenery and the vehicles.
struct FlatFoggedDraw : AnyDraw {
  static constexpr Is textured = Is::kNo, flat = Is::kYes, specular = Is::kNo, fog = Is::kYes, z = Is::kYes,
                      alpha_blend = Is::kNo, dither = Is::kNo, perspective = Is::kNo;
  static constexpr bool rgb565 = true;
};
// Textured faces whose texel modulates the Gouraud colour, fogged and
// depth-tested: the ground and the cockpit.
struct TexturedFoggedDraw : AnyDraw {
  static constexpr Is textured = Is::kYes, modulate = Is::kYes, flat = Is::kNo, specular = Is::kNo,
                      fog = Is::kYes, z = Is::kYes, alpha_blend = Is::kNo, dither = Is::kNo;
  static constexpr bool rgb565 = true;
};
// Translucent textured faces, the texel's alpha times the Gouraud alpha
// blended over the target, fogged and depth-tested: smoke, spray and snow,
// mostly a few pixels each.
struct TranslucentFoggedDraw : AnyDraw {
  static constexpr Is textured = Is::kYes, modulate = Is::kNo, flat = Is::kNo, specular = Is::kNo, fog = Is::kYes,
                      z = Is::kYes, alpha_blend = Is::kYes, dither = Is::kNo;
  static constexpr bool rgb565 = true;
  static constexpr uint32_t kBlend = D3DTBLEND_MODULATEALPHA;
};

// What one fragment brings, already in the device's integers: the diffuse
// and specular channels and the fog factor 0..255, the depth 0..65535 and
// the texel coordinates u * width, v * height in 16.16.
struct Frag {
  int r = 0, g = 0, b = 0, a = 0;
  int sr = 0, sg = 0, sb = 0, fog = 255;
  int z = 0;
  int64_t s = 0, t = 0;
};

// A blend factor as base + sign * source alpha: ZERO, ONE, SRCALPHA and
// INVSRCALPHA without a switch per pixel.
struct Factor {
  int base = 255, sign = 0;
  static Factor of(uint32_t which) {
    switch (which) {
      case D3DBLEND_ZERO: return {0, 0};
      case D3DBLEND_SRCALPHA: return {0, 1};
      case D3DBLEND_INVSRCALPHA: return {255, -1};
      default: return {255, 0};
    }
  }
  int at(int alpha) const { return base + sign * alpha; }
};

// The states a draw call reads, taken out of the table once.
struct Raster {
  uint16_t* target = nullptr;
  int pitch = 0;  // pixels
  Format format;
  uint16_t* depth = nullptr;
  int depth_pitch = 0;
  int left = 0, top = 0, right = 0, bottom = 0;  // scissor, half-open
  bool textured = false;
  Sampler tex;
  uint32_t blend = D3DTBLEND_MODULATE;
  bool specular = false, fog = false, z_on = false, z_write = false, alpha_blend = false, dither = false;
  int fog_r = 0, fog_g = 0, fog_b = 0;
  // ZFUNC as the set of outcomes that pass: bit 0 new < stored, bit 1
  // equal, bit 2 greater (NEVER .. ALWAYS number them 1 .. 8 in that order).
  int z_pass = 7;
  Factor src_factor, dst_factor{0, 0};
  uint32_t mag = D3DFILTER_NEAREST;
  bool perspective_state = false, flat = false, wire = false;
  bool rgb565 = false;

  void takeStates(const uint32_t* rs) {
    blend = rs[D3DRENDERSTATE_TEXTUREMAPBLEND];
    specular = rs[D3DRENDERSTATE_SPECULARENABLE] != 0;
    fog = rs[D3DRENDERSTATE_FOGENABLE] != 0;
    uint32_t fc = rs[D3DRENDERSTATE_FOGCOLOR];
    fog_r = static_cast<int>((fc >> 16) & 255), fog_g = static_cast<int>((fc >> 8) & 255);
    fog_b = static_cast<int>(fc & 255);
    z_on = depth && rs[D3DRENDERSTATE_ZENABLE];
    z_write = z_on && rs[D3DRENDERSTATE_ZWRITEENABLE];
    z_pass = static_cast<int>(rs[D3DRENDERSTATE_ZFUNC] - D3DCMP_NEVER);
    alpha_blend = rs[D3DRENDERSTATE_ALPHABLENDENABLE] != 0;
    src_factor = Factor::of(rs[D3DRENDERSTATE_SRCBLEND]);
    dst_factor = Factor::of(rs[D3DRENDERSTATE_DESTBLEND]);
    dither = rs[D3DRENDERSTATE_DITHERENABLE] != 0;
    mag = rs[D3DRENDERSTATE_TEXTUREMAG];
    perspective_state = rs[D3DRENDERSTATE_TEXTUREPERSPECTIVE] != 0;
    flat = rs[D3DRENDERSTATE_SHADEMODE] == D3DSHADE_FLAT;
    wire = rs[D3DRENDERSTATE_FILLMODE] == D3DFILL_WIREFRAME;
  }

  // Whether the draw is of the kind K (its perspective as drawTriangle found).
  template <class K>
  bool is(bool perspective) const {
    return fits(K::textured, textured) && fits(K::modulate, blend == D3DTBLEND_MODULATE) && fits(K::flat, flat) &&
           fits(K::specular, specular) && fits(K::fog, fog) && fits(K::z, z_on) &&
           fits(K::alpha_blend, alpha_blend) && fits(K::dither, dither) && fits(K::perspective, perspective) &&
           (!K::rgb565 || rgb565) && (K::kBlend == 0 || K::kBlend == blend);
  }

  template <class K = AnyDraw>
  uint32_t blendOf() const {
    if constexpr (K::kBlend != 0) return K::kBlend;
    return K::modulate == Is::kYes ? D3DTBLEND_MODULATE : blend;
  }
  // Which attributes a fragment reads: the diffuse colour is not read under
  // a decal.
  template <class K = AnyDraw>
  bool needsDiffuse() const {
    const uint32_t b = blendOf<K>();
    return !on<K::textured>(textured) || (b != D3DTBLEND_DECAL && b != D3DTBLEND_DECALMASK);
  }

  bool depthPasses(int incoming, int stored) const {
    return (z_pass >> ((incoming > stored) - (incoming < stored) + 1)) & 1;
  }

  // row and zrow: the target's and the depth surface's row y (zrow null
  // without depth); linear: the bilinear filter.
  template <class K = AnyDraw>
  [[gnu::always_inline]] void fragment(int x, int y, uint16_t* row, uint16_t* zrow, const Frag& f,
                                       bool linear) const {
    const uint32_t mode = blendOf<K>();
    int cr = f.r, cg = f.g, cb = f.b, ca = f.a;
    if (on<K::textured>(textured)) {
      if (mode == D3DTBLEND_DECALMASK && !(tex.nearest(f.s, f.t) & 0x80000000u)) return;
      uint32_t t = linear ? tex.bilinear(f.s, f.t) : tex.nearest(f.s, f.t);
      int t0 = byteOf(t, 0), t1 = byteOf(t, 1), t2 = byteOf(t, 2), t3 = byteOf(t, 3);
      switch (mode) {
        case D3DTBLEND_DECAL:
        case D3DTBLEND_DECALMASK:
          cr = t0, cg = t1, cb = t2, ca = t3;
          break;
        case D3DTBLEND_MODULATE:
          cr = mul8(t0, cr), cg = mul8(t1, cg), cb = mul8(t2, cb);
          if (tex.has_alpha) ca = t3;
          break;
        case D3DTBLEND_MODULATEALPHA:
          cr = mul8(t0, cr), cg = mul8(t1, cg), cb = mul8(t2, cb), ca = mul8(t3, ca);
          break;
        default: break;
      }
    }
    if (on<K::specular>(specular)) {
      cr = std::min(255, cr + f.sr);
      cg = std::min(255, cg + f.sg);
      cb = std::min(255, cb + f.sb);
    }
    if (on<K::fog>(fog)) {
      const int k = f.fog, rest = 255 - f.fog;
      cr = div255(cr * k + fog_r * rest + 127);
      cg = div255(cg * k + fog_g * rest + 127);
      cb = div255(cb * k + fog_b * rest + 127);
    }
    if (on<K::z>(z_on) && !depthPasses(f.z, zrow[x])) return;
    uint16_t* px = row + x;
    if (on<K::alpha_blend>(alpha_blend)) {
      Rgba d = decode(*px, format);
      int fs = src_factor.at(ca), fd = dst_factor.at(ca);
      cr = std::min(255, mul8(cr, fs) + mul8(d.c[0], fd));
      cg = std::min(255, mul8(cg, fs) + mul8(d.c[1], fd));
      cb = std::min(255, mul8(cb, fs) + mul8(d.c[2], fd));
    }
    if constexpr (K::rgb565) {
      *px = static_cast<uint16_t>((cr >> 3) << 11 | (cg >> 2) << 5 | cb >> 3);
    } else {
      int dith = on<K::dither>(dither) ? kBayer[y & 3][x & 3] : -1;
      *px = static_cast<uint16_t>(narrow(cr, format.r, dith) | narrow(cg, format.g, dith) | narrow(cb, format.b, dith));
    }
    if (on<K::z>(z_on) && z_write) zrow[x] = static_cast<uint16_t>(f.z);
  }

  bool inside(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  uint16_t* rowOf(int y) const { return target + static_cast<size_t>(y) * pitch; }
  uint16_t* depthRowOf(int y) const { return depth ? depth + static_cast<size_t>(y) * depth_pitch : nullptr; }
};

// A vertex ready for interpolation; u and v are pre-multiplied by q when
// the triangle is drawn perspective-correct.
struct Vtx {
  int64_t x, y;  // 1/16 pixel
  float fx, fy;  // screen position as given
  float z, r, g, b, a, sr, sg, sb, fog, u, v, q;
};

constexpr float kFarOut = 1000000.0f;

float channel(uint32_t c, int shift) { return static_cast<float>((c >> shift) & 255); }

bool prepare(const PlatD3DTLVertex& in, Vtx* out) {
  if (!std::isfinite(in.sx) || !std::isfinite(in.sy) || std::fabs(in.sx) > kFarOut || std::fabs(in.sy) > kFarOut)
    return false;
  out->x = static_cast<int64_t>(std::floor(in.sx * 16.0f + 0.5f));
  out->y = static_cast<int64_t>(std::floor(in.sy * 16.0f + 0.5f));
  out->fx = in.sx;
  out->fy = in.sy;
  out->z = in.sz;
  out->a = channel(in.color, 24), out->r = channel(in.color, 16), out->g = channel(in.color, 8);
  out->b = channel(in.color, 0);
  out->fog = channel(in.specular, 24), out->sr = channel(in.specular, 16), out->sg = channel(in.specular, 8);
  out->sb = channel(in.specular, 0);
  out->u = in.tu;
  out->v = in.tv;
  out->q = in.rhw;
  return true;
}

// Texture coordinates move to u*rhw, v*rhw when all three rhw allow it.
bool makePerspective(const Raster& r, Vtx* v, int n) {
  if (!r.textured || !r.perspective_state) return false;
  for (int i = 0; i < n; ++i)
    if (!(v[i].q > 0.0f) || !std::isfinite(v[i].q)) return false;
  for (int i = 0; i < n; ++i) {
    v[i].u *= v[i].q;
    v[i].v *= v[i].q;
  }
  return true;
}

// NaN counts as the low end.
double clampd(double v, double lo, double hi) { return v > lo ? (v < hi ? v : hi) : lo; }

// Quantised depth in 16.16 with the half for rounding: the depth of a pixel
// is the integer part, clamped to 0..65535 (the bound keeps it in range).
int64_t depthFixed(double z) { return floorOf((clampd(z, -1e4, 1e4) * 65535.0 + 0.5) * 65536.0); }
int depthOf(int64_t fixed) { return static_cast<int>(std::clamp<int64_t>(fixed >> 16, 0, 65535)); }

// An attribute over a triangle: its value at pixel centre (x, y) is
// c + dx x + dy y, in pixels.
struct Plane {
  double c = 0, dx = 0, dy = 0;
  double at(double x, double y) const { return c + dx * x + dy * y; }
};
// A channel 0..255 in 16.16 with the half for rounding, stepped along a run.
// Both ends of the run are clamped, so every pixel between stays in range.
struct Ramp {
  int32_t v = 0, d = 0;
  static int32_t fixed(double a) { return static_cast<int32_t>((clampd(a, 0.0, 255.49) + 0.5) * 65536.0); }
  // Along row cy from pixel centre c0 to c1, n steps; a run of one pixel
  // does not read its far end.
  void start(const Plane& p, double c0, double c1, double cy, int n) {
    v = fixed(p.at(c0, cy));
    d = n ? (fixed(p.at(c1, cy)) - v) / n : 0;
  }
  void hold(double value) { v = fixed(value), d = 0; }
  int value() const { return v >> 16; }
  void step() { v += d; }
};


// A triangle's planes, from its snapped corners; attributes are linear in
// the screen, so a run is stepped, not weighed pixel by pixel.
struct Planes {
  double x0, y0, ex1, ey1, ex2, ey2, inv;
  explicit Planes(const Vtx* v[3]) {
    x0 = static_cast<double>(v[0]->x) / 16, y0 = static_cast<double>(v[0]->y) / 16;
    ex1 = static_cast<double>(v[1]->x) / 16 - x0, ey1 = static_cast<double>(v[1]->y) / 16 - y0;
    ex2 = static_cast<double>(v[2]->x) / 16 - x0, ey2 = static_cast<double>(v[2]->y) / 16 - y0;
    inv = 1.0 / (ex1 * ey2 - ex2 * ey1);
  }
  Plane of(double a0, double a1, double a2) const {
    const double d1 = a1 - a0, d2 = a2 - a0;
    Plane p;
    p.dx = (d1 * ey2 - d2 * ey1) * inv;
    p.dy = (d2 * ex1 - d1 * ex2) * inv;
    p.c = a0 - p.dx * x0 - p.dy * y0;
    return p;
  }
  Plane of(const Vtx* v[3], float Vtx::*field) const { return of(v[0]->*field, v[1]->*field, v[2]->*field); }
};

// Perspective is exact every kSpan pixels of a run and linear between.
constexpr int kSpan = 16;

struct TriangleSetup {
  Plane z, colour[4], highlight[3], fog, u, v, q;
  bool perspective = false, linear = false, diffuse = false, shade_flat = false;
  double width = 0, height = 0;  // the texture's, as texel scales
  // The u and v planes and the texel scales side by side (u low), so both
  // coordinates take each step of their arithmetic in one instruction.
  __m128d uv_c = _mm_setzero_pd(), uv_dx = _mm_setzero_pd(), uv_dy = _mm_setzero_pd(), uv_size = _mm_setzero_pd();
};

// The texture's 16.16 coordinates at pixel centre (x, y): Plane::at, the
// divide by q and Sampler::fixedOf for u and v at once. The larger and the
// smaller of the packed ones give the clamp's value, NaN taking the low end.
[[gnu::always_inline]] inline void texelsAt(const TriangleSetup& s, double x, double y, int64_t* out_s,
                                            int64_t* out_t) {
  __m128d uv = _mm_add_pd(_mm_add_pd(s.uv_c, _mm_mul_pd(s.uv_dx, _mm_set1_pd(x))), _mm_mul_pd(s.uv_dy, _mm_set1_pd(y)));
  if (s.perspective) uv = _mm_mul_pd(uv, _mm_set1_pd(1.0 / s.q.at(x, y)));
  uv = _mm_min_pd(_mm_max_pd(_mm_mul_pd(uv, s.uv_size), _mm_set1_pd(-1048576.0)), _mm_set1_pd(1048576.0));
  uv = _mm_mul_pd(uv, _mm_set1_pd(65536.0));
  *out_s = floorOf(_mm_cvtsd_f64(uv));
  *out_t = floorOf(_mm_cvtsd_f64(_mm_unpackhi_pd(uv, uv)));
}

// Walks a run of n + 1 pixels in stretches, giving each its first pixel,
// its length and its texel coordinates (the first pixel's and the step):
// exact at the run's first pixel, at every chunk-th after it and at its
// last, linear between.
template <class Stretch>
[[gnu::always_inline]] inline void walkRun(const TriangleSetup& s, bool textured, double c0, double cy, int n,
                                           int chunk, Stretch stretch) {
  int64_t s0 = 0, t0 = 0, s1 = 0, t1 = 0;
  if (textured) texelsAt(s, c0, cy, &s0, &t0);
  for (int i = 0;;) {
    const int len = std::min(chunk, n - i);
    int64_t ds = 0, dt = 0;
    if (textured && len > 0) {
      texelsAt(s, c0 + i + len, cy, &s1, &t1);
      // The common length divides as a shift, not a 64-bit divide.
      ds = len == kSpan ? (s1 - s0) / kSpan : (s1 - s0) / len;
      dt = len == kSpan ? (t1 - t0) / kSpan : (t1 - t0) / len;
    }
    // The last stretch takes the run's last pixel too.
    const int end = i + len == n ? n + 1 : i + len;
    stretch(i, end - i, s0, ds, t0, dt);
    i = end;
    if (i > n) break;
    s0 = s1, t0 = t1;
  }
}

// fragment() of the translucent kind with the channels in 16-bit lanes
// (red, green, blue, alpha): the same integers, the destination widened
// from 5-6-5 by repeating its bits. The fog leaves alpha as it is: its lane
// mixes with factor 255 and colour 0, which gives the alpha back exactly.
[[gnu::always_inline]] inline void translucentFragment(const Raster& r, int x, uint16_t* row, uint16_t* zrow,
                                                       const Frag& f, bool linear) {
  if (!r.depthPasses(f.z, zrow[x])) return;
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(127);
  const uint32_t t = linear ? r.tex.bilinear(f.s, f.t) : r.tex.nearest(f.s, f.t);
  __m128i c = _mm_set_epi16(0, 0, 0, 0, static_cast<int16_t>(f.a), static_cast<int16_t>(f.b),
                            static_cast<int16_t>(f.g), static_cast<int16_t>(f.r));
  c = div255Lanes(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(t)), zero), c), half));
  const int16_t k = static_cast<int16_t>(f.fog), rest = static_cast<int16_t>(255 - f.fog);
  const __m128i fog = _mm_set_epi16(0, 0, 0, 0, 0, static_cast<int16_t>(r.fog_b), static_cast<int16_t>(r.fog_g),
                                    static_cast<int16_t>(r.fog_r));
  c = div255Lanes(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(c, _mm_set_epi16(0, 0, 0, 0, 255, k, k, k)),
                                              _mm_mullo_epi16(fog, _mm_set1_epi16(rest))),
                                half));
  const int ca = _mm_extract_epi16(c, 3);
  uint16_t* px = row + x;
  const int p = *px, r5 = p >> 11, g6 = (p >> 5) & 63, b5 = p & 31;
  const __m128i d = _mm_set_epi16(0, 0, 0, 0, 0, static_cast<int16_t>((b5 << 3) | (b5 >> 2)),
                                  static_cast<int16_t>((g6 << 2) | (g6 >> 4)), static_cast<int16_t>((r5 << 3) | (r5 >> 2)));
  const int16_t fs = static_cast<int16_t>(r.src_factor.at(ca)), fd = static_cast<int16_t>(r.dst_factor.at(ca));
  c = _mm_min_epi16(_mm_add_epi16(div255Lanes(_mm_add_epi16(_mm_mullo_epi16(c, _mm_set1_epi16(fs)), half)),
                                  div255Lanes(_mm_add_epi16(_mm_mullo_epi16(d, _mm_set1_epi16(fd)), half))),
                    _mm_set1_epi16(255));
  const uint64_t v = static_cast<uint64_t>(_mm_cvtsi128_si64(c));
  *px = static_cast<uint16_t>((v & 0xF8) << 8 | (v >> 13 & 0x7E0) | (v >> 35 & 0x1F));
  if (r.z_write) zrow[x] = static_cast<uint16_t>(f.z);
}

// One row's run of pixels xa .. xa + n. The ramps are plain locals, so
// that they stay in registers.
template <class K>
void spanAs(const Raster& r, const TriangleSetup& s, int y, int xa, int n) {
  const double cy = y + 0.5, c0 = xa + 0.5, c1 = xa + n + 0.5;
  const bool flat = on<K::flat>(s.shade_flat);
  const bool diffuse = K::textured == Is::kNo || K::modulate == Is::kYes || s.diffuse;
  const bool specular = on<K::specular>(r.specular), fogged = on<K::fog>(r.fog), depth = on<K::z>(r.z_on);
  Ramp cr, cg, cb, ca, sr, sg, sb, fog;
  auto start = [&](Ramp& ramp, const Plane& p) {
    if (flat) ramp.hold(p.c);
    else ramp.start(p, c0, c1, cy, n);
  };
  if (diffuse) start(cr, s.colour[0]), start(cg, s.colour[1]), start(cb, s.colour[2]), start(ca, s.colour[3]);
  if (specular) start(sr, s.highlight[0]), start(sg, s.highlight[1]), start(sb, s.highlight[2]);
  if (fogged) fog.start(s.fog, c0, c1, cy, n);
  int64_t z = 0, dz = 0;
  if (depth) {
    z = depthFixed(s.z.at(c0, cy));
    dz = n ? (depthFixed(s.z.at(c1, cy)) - z) / n : 0;
  }
  uint16_t* row = r.rowOf(y);
  uint16_t* zrow = r.depthRowOf(y);
  walkRun(s, on<K::textured>(r.textured), c0, cy, n, on<K::perspective>(s.perspective) ? kSpan : n,
          [&](int first, int count, int64_t ts, int64_t ds, int64_t tt, int64_t dt) {
           for (int i = first; i < first + count; ++i, ts += ds, tt += dt) {
            Frag f;
            if (diffuse) f.r = cr.value(), f.g = cg.value(), f.b = cb.value(), f.a = ca.value();
            if (specular) f.sr = sr.value(), f.sg = sg.value(), f.sb = sb.value();
            if (fogged) f.fog = fog.value();
            if (depth) f.z = depthOf(z);
            f.s = ts, f.t = tt;
            if constexpr (std::is_same_v<K, TranslucentFoggedDraw>) translucentFragment(r, xa + i, row, zrow, f, s.linear);
            else r.fragment<K>(xa + i, y, row, zrow, f, s.linear);
            if (diffuse && !flat) cr.step(), cg.step(), cb.step(), ca.step();
            if (specular && !flat) sr.step(), sg.step(), sb.step();
            fog.step();
            z += dz;
           }
          });
}

// The lanes a triangle's runs share, set once per triangle: the fog colour
// and the flat colour as the quads (red and green, blue) and the planes
// (red, green, blue) take them, and ZFUNC's outcomes as lane masks. The
// fog's mix is (C - F) k + 255 F + 127: the product wraps in 16 bits, the
// sum does not leave 0 .. 65535, so the wrapped sum is the true one.
struct LaneConsts {
  __m128i fog_colour, pass_less, pass_equal, pass_greater;
  __m128i fog_rg, fog_b, fog_rg_base, fog_b_base, flat_rg, flat_b, flat_rg_fog, flat_b_fog;
  __m128i fog_r8, fog_g8, fog_b8, base_r8, base_g8, base_b8, flat_r8, flat_g8, flat_b8, flat_r8_fog, flat_g8_fog,
      flat_b8_fog;
};

LaneConsts laneConsts(const Raster& r, const TriangleSetup& s) {
  auto all = [](bool on) { return _mm_set1_epi32(on ? -1 : 0); };
  auto lanesOf = [](int a, int b) {
    return _mm_set_epi16(static_cast<int16_t>(b), static_cast<int16_t>(b), static_cast<int16_t>(b),
                         static_cast<int16_t>(b), static_cast<int16_t>(a), static_cast<int16_t>(a),
                         static_cast<int16_t>(a), static_cast<int16_t>(a));
  };
  auto planeOf = [](int v) { return _mm_set1_epi16(static_cast<int16_t>(v)); };
  // The flat colour as a held ramp gives it (meaningful under flat shading).
  auto flat = [&](int k) { return Ramp::fixed(s.colour[k].c) >> 16; };
  LaneConsts c;
  c.fog_colour = _mm_set_epi16(0, 0, 0, 0, 0, static_cast<int16_t>(r.fog_b), static_cast<int16_t>(r.fog_g),
                               static_cast<int16_t>(r.fog_r));
  c.pass_less = all(r.z_pass & 1), c.pass_equal = all(r.z_pass & 2), c.pass_greater = all(r.z_pass & 4);
  c.fog_rg = lanesOf(r.fog_r, r.fog_g), c.fog_b = planeOf(r.fog_b);
  c.fog_rg_base = lanesOf(255 * r.fog_r + 127, 255 * r.fog_g + 127), c.fog_b_base = planeOf(255 * r.fog_b + 127);
  c.flat_rg = lanesOf(flat(0), flat(1)), c.flat_b = planeOf(flat(2));
  c.flat_rg_fog = _mm_sub_epi16(c.flat_rg, c.fog_rg), c.flat_b_fog = _mm_sub_epi16(c.flat_b, c.fog_b);
  c.fog_r8 = planeOf(r.fog_r), c.fog_g8 = planeOf(r.fog_g), c.fog_b8 = c.fog_b;
  c.base_r8 = planeOf(255 * r.fog_r + 127), c.base_g8 = planeOf(255 * r.fog_g + 127), c.base_b8 = c.fog_b_base;
  c.flat_r8 = planeOf(flat(0)), c.flat_g8 = planeOf(flat(1)), c.flat_b8 = c.flat_b;
  c.flat_r8_fog = _mm_sub_epi16(c.flat_r8, c.fog_r8), c.flat_g8_fog = _mm_sub_epi16(c.flat_g8, c.fog_g8);
  c.flat_b8_fog = c.flat_b_fog;
  return c;
}

// The run of a 5-6-5 kind four pixels at a time: each channel of the four
// in a 32- or 16-bit lane, the texels fetched one by one, every lane the
// integer the plain fragment computes; the depth test comes first, which
// changes no pixel. A stretch's last few pixels, and a run whose depth
// leaves 0 .. 2^32 in 16.16, go one at a time. The filter and whether
// ZFUNC is GREATEREQUAL (the engine's own) are fixed for the triangle.
template <class K, bool kLinear, bool kGreaterEqual, bool kQuadTexels, bool kFogged>
void spanLanes(const Raster& r, const TriangleSetup& s, const LaneConsts& c, int y, int xa, int n) {
  static_assert(K::rgb565 && K::fog == Is::kYes && K::z == Is::kYes && K::specular == Is::kNo &&
                K::alpha_blend == Is::kNo && K::dither == Is::kNo && K::textured != Is::kAsk);
  constexpr bool textured = K::textured == Is::kYes;
  // One colour over the triangle: its lanes need no stepping.
  constexpr bool one_colour = K::flat == Is::kYes;
  const double cy = y + 0.5, c0 = xa + 0.5, c1 = xa + n + 0.5;
  const bool flat = on<K::flat>(s.shade_flat);
  auto ramp = [&](const Plane& p) {
    Ramp ramp;
    if (flat) ramp.hold(p.c);
    else ramp.start(p, c0, c1, cy, n);
    return ramp;
  };
  Ramp cr = ramp(s.colour[0]), cg = ramp(s.colour[1]), cb = ramp(s.colour[2]), fog;
  fog.start(s.fog, c0, c1, cy, n);
  int64_t z = depthFixed(s.z.at(c0, cy));
  const int64_t dz = n ? (depthFixed(s.z.at(c1, cy)) - z) / n : 0;
  const int64_t z_last = z + dz * n;
  const bool quads = std::min(z, z_last) >= 0 && std::max(z, z_last) < (int64_t{1} << 32);
  uint16_t* row = r.rowOf(y);
  uint16_t* zrow = r.depthRowOf(y);
  const bool z_write = r.z_write;
  // Whether the sampler fetches four or eight texels at once (else one by one).
  constexpr bool quad_texels = textured && kQuadTexels;
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(127);
  const __m128i& fog_colour = c.fog_colour;
  auto texel = [&](int64_t ts, int64_t tt) { return kLinear ? r.tex.bilinear(ts, tt) : r.tex.nearest(ts, tt); };
  auto one = [&](int x, int64_t ts, int64_t tt) {
    const int zq = depthOf(z);
    __m128i c = _mm_set_epi16(0, 0, 0, 0, 0, static_cast<int16_t>(cb.value()), static_cast<int16_t>(cg.value()),
                              static_cast<int16_t>(cr.value()));
    const int k = fog.value();
    z += dz, cr.step(), cg.step(), cb.step(), fog.step();
    if (!r.depthPasses(zq, zrow[x])) return;
    if constexpr (textured) {
      const __m128i t = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(texel(ts, tt))), zero);
      c = div255Lanes(_mm_add_epi16(_mm_mullo_epi16(t, c), half));
    }
    c = div255Lanes(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(c, _mm_set1_epi16(static_cast<int16_t>(k))),
                                                _mm_mullo_epi16(fog_colour, _mm_set1_epi16(static_cast<int16_t>(255 - k)))),
                                  half));
    const uint64_t v = static_cast<uint64_t>(_mm_cvtsi128_si64(c));
    row[x] = static_cast<uint16_t>((v & 0xF8) << 8 | (v >> 13 & 0x7E0) | (v >> 35 & 0x1F));
    if (z_write) zrow[x] = static_cast<uint16_t>(zq);
  };
  // The four lanes of a ramp: its value at each pixel of a quad.
  auto spread = [](int32_t d) { return _mm_set_epi32(3 * d, 2 * d, d, 0); };
  const __m128i dr4 = spread(cr.d), dg4 = spread(cg.d), db4 = spread(cb.d), dk4 = spread(fog.d);
  const __m128i dz4 = spread(static_cast<int32_t>(static_cast<uint32_t>(dz)));
  const __m128i &pass_less = c.pass_less, &pass_equal = c.pass_equal, &pass_greater = c.pass_greater;
  const __m128i &fog_rg = c.fog_rg, &fog_b = c.fog_b, &fog_rg_base = c.fog_rg_base, &fog_b_base = c.fog_b_base;
  const __m128i &flat_rg = c.flat_rg, &flat_b = c.flat_b, &flat_rg_fog = c.flat_rg_fog, &flat_b_fog = c.flat_b_fog;
  const __m128i bias16 = _mm_set1_epi16(static_cast<int16_t>(0x8000)), ones = _mm_set1_epi32(-1);
  const __m128i top5 = _mm_set1_epi16(0xF8), top6 = _mm_set1_epi16(0xFC);
  // A group of four pixels (the low lanes) or eight, read and written at once.
  using Four = std::integral_constant<int, 4>;
  using Eight = std::integral_constant<int, 8>;
  auto load = [](const uint16_t* at, auto width) {
    if constexpr (decltype(width)::value == 8) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    else return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
  };
  auto store = [](uint16_t* at, __m128i value, auto width) {
    if constexpr (decltype(width)::value == 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(at), value);
    else _mm_storel_epi64(reinterpret_cast<__m128i*>(at), value);
  };
  // The group's depth test against its signed depths zs: the mask of the
  // lanes that pass, and their byte bits (0 when none does).
  auto depthTest = [&](int x, __m128i zs, __m128i* keep, auto width) {
    constexpr int all = decltype(width)::value == 8 ? 0xFFFF : 0xFF;
    const __m128i stored = _mm_xor_si128(load(zrow + x, width), bias16);
    if constexpr (kGreaterEqual) {
      const __m128i fail = _mm_cmpgt_epi16(stored, zs);
      *keep = _mm_xor_si128(fail, ones);
      return ~_mm_movemask_epi8(fail) & all;
    } else {
      *keep = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_cmplt_epi16(zs, stored), pass_less),
                                        _mm_and_si128(_mm_cmpeq_epi16(zs, stored), pass_equal)),
                           _mm_and_si128(_mm_cmpgt_epi16(zs, stored), pass_greater));
      return _mm_movemask_epi8(*keep) & all;
    }
  };
  // The pixels and depths of the lanes that passed.
  auto write = [&](int x, __m128i pixels, __m128i zs, __m128i keep, int passed, auto width) {
    // Depths up to 65535 packed through the signed range.
    const __m128i depths = _mm_xor_si128(zs, bias16);
    if (passed == (decltype(width)::value == 8 ? 0xFFFF : 0xFF)) {
      store(row + x, pixels, width);
      if (z_write) store(zrow + x, depths, width);
      return;
    }
    auto merge = [&](uint16_t* at, __m128i value) {
      store(at, _mm_or_si128(_mm_and_si128(keep, value), _mm_andnot_si128(keep, load(at, width))), width);
    };
    merge(row + x, pixels);
    if (z_write) merge(zrow + x, depths);
  };
  // A quad's lanes, stepped four pixels at a time through a stretch. z is
  // held 2^31 down, so its top half is the depth moved into the signed range.
  struct Lanes {
    __m128i z, k, r, g, b, s, t;
  };
  auto quad = [&](int x, const Lanes& l, int64_t ts, int64_t ds, int64_t tt, int64_t dt) {
    // Depths compared in the four low 16-bit lanes; the high four compare
    // nothing.
    const __m128i zs = _mm_packs_epi32(_mm_srai_epi32(l.z, 16), zero);
    __m128i keep;
    const int passed = depthTest(x, zs, &keep, Four{});
    if (passed == 0) return;
    __m128i rg, b;
    if constexpr (one_colour && !textured) {
      rg = kFogged ? flat_rg_fog : flat_rg, b = kFogged ? flat_b_fog : flat_b;
    } else {
      if constexpr (one_colour) {
        rg = flat_rg, b = flat_b;
      } else {
        rg = _mm_packs_epi32(_mm_srai_epi32(l.r, 16), _mm_srai_epi32(l.g, 16));
        b = _mm_packs_epi32(_mm_srai_epi32(l.b, 16), zero);
      }
      if constexpr (textured) {
        // The texels' channels, pixel by pixel in 16-bit lanes, turned to
        // red and green, then blue (and alpha), of the four pixels.
        __m128i first, second;
        if constexpr (kLinear && quad_texels) {
          r.tex.bilinearQuad(l.s, l.t, &first, &second);
        } else {
          const __m128i t = quad_texels ? r.tex.nearestQuad(l.s, l.t)
                                        : _mm_set_epi32(static_cast<int>(texel(ts + 3 * ds, tt + 3 * dt)),
                                                        static_cast<int>(texel(ts + 2 * ds, tt + 2 * dt)),
                                                        static_cast<int>(texel(ts + ds, tt + dt)),
                                                        static_cast<int>(texel(ts, tt)));
          first = _mm_unpacklo_epi8(t, zero), second = _mm_unpackhi_epi8(t, zero);
        }
        const __m128i even = _mm_unpacklo_epi16(first, second), odd = _mm_unpackhi_epi16(first, second);
        const __m128i trg = _mm_unpacklo_epi16(even, odd), tb = _mm_unpackhi_epi16(even, odd);
        rg = div255Lanes(_mm_add_epi16(_mm_mullo_epi16(trg, rg), half));
        b = div255Lanes(_mm_add_epi16(_mm_mullo_epi16(tb, b), half));
      }
      if constexpr (kFogged) rg = _mm_sub_epi16(rg, fog_rg), b = _mm_sub_epi16(b, fog_b);
    }
    if constexpr (kFogged) {
      const __m128i k = _mm_packs_epi32(_mm_srai_epi32(l.k, 16), _mm_srai_epi32(l.k, 16));
      rg = div255Lanes(_mm_add_epi16(_mm_mullo_epi16(rg, k), fog_rg_base));
      b = div255Lanes(_mm_add_epi16(_mm_mullo_epi16(b, k), fog_b_base));
    }
    const __m128i pixels = _mm_or_si128(
        _mm_or_si128(_mm_slli_epi16(_mm_and_si128(rg, top5), 8), _mm_srli_si128(_mm_slli_epi16(_mm_and_si128(rg, top6), 3), 8)),
        _mm_srli_epi16(b, 3));
    write(x, pixels, zs, keep, passed, Four{});
  };
  // Eight pixels as planes of 16-bit lanes: the quad's arithmetic on twice
  // as many at once. a holds pixels 0-3, b 4-7.
  const __m128i &fog_r8 = c.fog_r8, &fog_g8 = c.fog_g8, &fog_b8 = c.fog_b8;
  const __m128i &base_r8 = c.base_r8, &base_g8 = c.base_g8, &base_b8 = c.base_b8;
  const __m128i &flat_r8 = c.flat_r8, &flat_g8 = c.flat_g8, &flat_b8 = c.flat_b8;
  const __m128i &flat_r8_fog = c.flat_r8_fog, &flat_g8_fog = c.flat_g8_fog, &flat_b8_fog = c.flat_b8_fog;
  auto high = [](__m128i a, __m128i b) { return _mm_packs_epi32(_mm_srai_epi32(a, 16), _mm_srai_epi32(b, 16)); };
  auto octet = [&](int x, const Lanes& a, const Lanes& b, int64_t ts, int64_t ds, int64_t tt, int64_t dt) {
    const __m128i zs = high(a.z, b.z);
    __m128i keep;
    const int passed = depthTest(x, zs, &keep, Eight{});
    if (passed == 0) return;
    __m128i cr8, cg8, cb8;
    if constexpr (one_colour && !textured) {
      if constexpr (kFogged) cr8 = flat_r8_fog, cg8 = flat_g8_fog, cb8 = flat_b8_fog;
      else cr8 = flat_r8, cg8 = flat_g8, cb8 = flat_b8;
    } else {
      if constexpr (one_colour) {
        cr8 = flat_r8, cg8 = flat_g8, cb8 = flat_b8;
      } else {
        cr8 = high(a.r, b.r), cg8 = high(a.g, b.g), cb8 = high(a.b, b.b);
      }
      if constexpr (textured) {
        __m128i tr, tg, tb;
        if constexpr (quad_texels) {
          if constexpr (kLinear) r.tex.bilinearEight(a.s, a.t, b.s, b.t, &tr, &tg, &tb);
          else r.tex.nearestEight(a.s, a.t, b.s, b.t, &tr, &tg, &tb);
        } else {
          auto four = [&](int from) {
            return _mm_set_epi32(static_cast<int>(texel(ts + (from + 3) * ds, tt + (from + 3) * dt)),
                                 static_cast<int>(texel(ts + (from + 2) * ds, tt + (from + 2) * dt)),
                                 static_cast<int>(texel(ts + (from + 1) * ds, tt + (from + 1) * dt)),
                                 static_cast<int>(texel(ts + from * ds, tt + from * dt)));
          };
          Sampler::planes(four(0), four(4), &tr, &tg, &tb);
        }
        cr8 = div255Lanes(_mm_add_epi16(_mm_mullo_epi16(tr, cr8), half));
        cg8 = div255Lanes(_mm_add_epi16(_mm_mullo_epi16(tg, cg8), half));
        cb8 = div255Lanes(_mm_add_epi16(_mm_mullo_epi16(tb, cb8), half));
      }
      if constexpr (kFogged)
        cr8 = _mm_sub_epi16(cr8, fog_r8), cg8 = _mm_sub_epi16(cg8, fog_g8), cb8 = _mm_sub_epi16(cb8, fog_b8);
    }
    if constexpr (kFogged) {
      const __m128i k = high(a.k, b.k);
      cr8 = div255Lanes(_mm_add_epi16(_mm_mullo_epi16(cr8, k), base_r8));
      cg8 = div255Lanes(_mm_add_epi16(_mm_mullo_epi16(cg8, k), base_g8));
      cb8 = div255Lanes(_mm_add_epi16(_mm_mullo_epi16(cb8, k), base_b8));
    }
    const __m128i pixels = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(cr8, top5), 8),
                                                     _mm_slli_epi16(_mm_and_si128(cg8, top6), 3)),
                                        _mm_srli_epi16(cb8, 3));
    write(x, pixels, zs, keep, passed, Eight{});
  };
  // The lanes stand at pixel lanes_at of the run and carry on from one
  // stretch to the next; the one-pixel ramps are set from the run's start
  // wherever single pixels take over (both ways the integers of stepping
  // pixel by pixel, modulo 2^32).
  const int64_t z_first = z;
  const Ramp first_ramp[4] = {cr, cg, cb, fog};
  Ramp* const ramps[4] = {&cr, &cg, &cb, &fog};
  auto low = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
  auto lanes = [&](int64_t v, __m128i spread) { return _mm_add_epi32(_mm_set1_epi32(low(v)), spread); };
  auto rampAt = [&](int k, int i) {
    return static_cast<int32_t>(static_cast<uint32_t>(first_ramp[k].v) +
                                static_cast<uint32_t>(i) * static_cast<uint32_t>(first_ramp[k].d));
  };
  const __m128i z4 = _mm_set1_epi32(low(4 * dz)), k4 = _mm_set1_epi32(low(4 * int64_t{fog.d}));
  const __m128i r4 = _mm_set1_epi32(low(4 * int64_t{cr.d})), g4 = _mm_set1_epi32(low(4 * int64_t{cg.d}));
  const __m128i b4 = _mm_set1_epi32(low(4 * int64_t{cb.d}));
  const __m128i z8 = _mm_add_epi32(z4, z4), k8 = _mm_add_epi32(k4, k4), r8 = _mm_add_epi32(r4, r4);
  const __m128i g8 = _mm_add_epi32(g4, g4), b8 = _mm_add_epi32(b4, b4);
  Lanes l{};
  int lanes_at = -1;
  walkRun(s, textured, c0, cy, n, on<K::perspective>(s.perspective) ? kSpan : n,
          [&](int first, int count, int64_t ts, int64_t ds, int64_t tt, int64_t dt) {
            int i = first;
            if (quads && count >= 4) {
              if (lanes_at != first) {
                l.z = lanes(z_first + first * dz - (int64_t{1} << 31), dz4), l.k = lanes(rampAt(3, first), dk4);
                if constexpr (!one_colour) {
                  l.r = lanes(rampAt(0, first), dr4), l.g = lanes(rampAt(1, first), dg4);
                  l.b = lanes(rampAt(2, first), db4);
                }
              }
              if constexpr (textured) l.s = Sampler::stepLanes(ts, ds), l.t = Sampler::stepLanes(tt, dt);
              const __m128i s4 = _mm_set1_epi32(low(4 * ds)), t4 = _mm_set1_epi32(low(4 * dt));
              // Four pixels on from l.
              auto next = [&](const Lanes& from) {
                Lanes to = from;
                to.z = _mm_add_epi32(from.z, z4), to.k = _mm_add_epi32(from.k, k4);
                if constexpr (!one_colour)
                  to.r = _mm_add_epi32(from.r, r4), to.g = _mm_add_epi32(from.g, g4), to.b = _mm_add_epi32(from.b, b4);
                if constexpr (textured) to.s = _mm_add_epi32(from.s, s4), to.t = _mm_add_epi32(from.t, t4);
                return to;
              };
              const int end = first + count;
              const __m128i s8 = _mm_add_epi32(s4, s4), t8 = _mm_add_epi32(t4, t4);
              for (; i + 8 <= end; i += 8) {
                octet(xa + i, l, next(l), ts + (i - first) * ds, ds, tt + (i - first) * dt, dt);
                l.z = _mm_add_epi32(l.z, z8), l.k = _mm_add_epi32(l.k, k8);
                if constexpr (!one_colour)
                  l.r = _mm_add_epi32(l.r, r8), l.g = _mm_add_epi32(l.g, g8), l.b = _mm_add_epi32(l.b, b8);
                if constexpr (textured) l.s = _mm_add_epi32(l.s, s8), l.t = _mm_add_epi32(l.t, t8);
              }
              if (i + 4 <= end) {
                quad(xa + i, l, ts + (i - first) * ds, ds, tt + (i - first) * dt, dt);
                l = next(l);
                i += 4;
              }
              lanes_at = i;
              ts += (i - first) * ds, tt += (i - first) * dt;
            }
            if (i == first + count) return;
            z = z_first + i * dz;
            for (int k = 0; k < 4; ++k) ramps[k]->v = rampAt(k, i);
            for (; i < first + count; ++i, ts += ds, tt += dt) one(xa + i, ts, tt);
          });
}

// floor(a / b) for the edge values, through a double divide: below 2^50
// both are exact and so is the floor of their correctly rounded quotient.
int64_t floorQuotient(int64_t a, int64_t b) {
  return floorOf(static_cast<double>(a) / static_cast<double>(b));
}

int64_t floorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Row by row: each edge function is linear along a row, so the covered
// pixels of a row are one run whose ends are found by division, and only
// they are visited.
using Span = void (*)(const Raster& r, const TriangleSetup& s, const LaneConsts& c, int y, int xa, int n);

// Whether a kind's runs go in SIMD lanes (else pixel by pixel).
template <class K>
constexpr bool kInLanes = K::rgb565 && K::alpha_blend == Is::kNo;

// The lanes' span function of a kind for the triangle: chosen once, not
// per pixel.
template <class K, bool kFogged>
Span spanOf(const Raster& r, const TriangleSetup& s) {
  const bool ge = r.z_pass == static_cast<int>(D3DCMP_GREATEREQUAL - D3DCMP_NEVER);
  if constexpr (K::textured == Is::kYes) {
    const bool quads = r.tex.quads;
    if (s.linear) {
      if (quads) return ge ? spanLanes<K, true, true, true, kFogged> : spanLanes<K, true, false, true, kFogged>;
      return ge ? spanLanes<K, true, true, false, kFogged> : spanLanes<K, true, false, false, kFogged>;
    }
    if (quads) return ge ? spanLanes<K, false, true, true, kFogged> : spanLanes<K, false, false, true, kFogged>;
    return ge ? spanLanes<K, false, true, false, kFogged> : spanLanes<K, false, false, false, kFogged>;
  }
  return ge ? spanLanes<K, false, true, false, kFogged> : spanLanes<K, false, false, false, kFogged>;
}

// A fog factor of 255 at every pixel (the plane flat at 255, as the near
// faces have it) leaves every colour as it is: (255 C + 127) / 255 is C.
bool fogIsClear(const TriangleSetup& s) {
  return s.fog.dx == 0 && s.fog.dy == 0 && Ramp::fixed(s.fog.c) >> 16 == 255;
}

template <class K>
void fillTriangleAs(const Raster& r, const Vtx* v[3], const TriangleSetup& s) {
  Span span = nullptr;
  LaneConsts consts;
  if constexpr (kInLanes<K>) {
    span = fogIsClear(s) ? spanOf<K, false>(r, s) : spanOf<K, true>(r, s);
    consts = laneConsts(r, s);
  }
  // Edge k is the one opposite vertex k: from v[k+1] to v[k+2].
  int64_t A[3], B[3], C[3];
  bool top_left[3];
  for (int k = 0; k < 3; ++k) {
    const Vtx* a = v[(k + 1) % 3];
    const Vtx* b = v[(k + 2) % 3];
    int64_t dx = b->x - a->x, dy = b->y - a->y;
    A[k] = -dy;
    B[k] = dx;
    C[k] = dy * a->x - dx * a->y;
    top_left[k] = dy < 0 || (dy == 0 && dx > 0);
  }
  int64_t min_x = std::min({v[0]->x, v[1]->x, v[2]->x}), max_x = std::max({v[0]->x, v[1]->x, v[2]->x});
  int64_t min_y = std::min({v[0]->y, v[1]->y, v[2]->y}), max_y = std::max({v[0]->y, v[1]->y, v[2]->y});
  // Only the pixels whose centres (16 i + 8) lie in the corners' box can be
  // covered, so a small triangle visits no empty rows.
  int x0 = static_cast<int>(std::max<int64_t>(r.left, (min_x + 7) >> 4));
  int x1 = static_cast<int>(std::min<int64_t>(r.right, ((max_x - 8) >> 4) + 1));
  int y0 = static_cast<int>(std::max<int64_t>(r.top, (min_y + 7) >> 4));
  int y1 = static_cast<int>(std::min<int64_t>(r.bottom, ((max_y - 8) >> 4) + 1));
  if (x0 >= x1) return;
  // A centre is inside an edge when its value is at least `bias`: 0 on a
  // top-left edge, 1 on another (a centre on it is left to the neighbour).
  int64_t bias[3] = {top_left[0] ? 0 : 1, top_left[1] ? 0 : 1, top_left[2] ? 0 : 1};
  int64_t step[3] = {A[0] * 16, A[1] * 16, A[2] * 16};
  for (int y = y0; y < y1; ++y) {
    int64_t py = static_cast<int64_t>(y) * 16 + 8, px = static_cast<int64_t>(x0) * 16 + 8;
    int64_t first = 0, last = x1 - x0 - 1;  // pixel steps from x0
    for (int k = 0; k < 3; ++k) {
      int64_t e = A[k] * px + B[k] * py + C[k];
      if (step[k] > 0) first = std::max(first, -floorQuotient(e - bias[k], step[k]));
      else if (step[k] < 0) last = std::min(last, floorQuotient(e - bias[k], -step[k]));
      else if (e < bias[k]) last = -1;
    }
    if (first > last) continue;
    const int xa = x0 + static_cast<int>(first), n = static_cast<int>(last - first);
    if constexpr (kInLanes<K>) span(r, s, consts, y, xa, n);
    else spanAs<K>(r, s, y, xa, n);
  }
}

// The filter of a textured triangle: TEXTUREMAG's where a texel covers at
// least a pixel (its texel area from the plain u, v at most its pixel area),
// else the nearest texel.
bool triangleBilinear(const Raster& r, const Vtx* v[3], int64_t area) {
  if (!r.textured || r.mag != D3DFILTER_LINEAR) return false;
  float du1 = v[1]->u - v[0]->u, dv1 = v[1]->v - v[0]->v, du2 = v[2]->u - v[0]->u, dv2 = v[2]->v - v[0]->v;
  float texels = std::fabs(du1 * dv2 - du2 * dv1) * static_cast<float>(r.tex.width) * static_cast<float>(r.tex.height);
  float pixels = static_cast<float>(area) / 256.0f;
  return texels <= pixels;
}

TriangleSetup setUp(const Raster& r, const Vtx* v[3], bool perspective, bool linear) {
  TriangleSetup s;
  const Planes p(v);
  s.perspective = perspective;
  s.linear = linear;
  s.shade_flat = r.flat;
  s.diffuse = r.needsDiffuse();
  if (r.z_on) s.z = p.of(v, &Vtx::z);
  if (s.diffuse) {
    float Vtx::*const channels[4] = {&Vtx::r, &Vtx::g, &Vtx::b, &Vtx::a};
    for (int k = 0; k < 4; ++k)
      s.colour[k] = r.flat ? Plane{v[0]->*channels[k], 0, 0} : p.of(v, channels[k]);
  }
  if (r.specular) {
    float Vtx::*const channels[3] = {&Vtx::sr, &Vtx::sg, &Vtx::sb};
    for (int k = 0; k < 3; ++k) s.highlight[k] = r.flat ? Plane{v[0]->*channels[k], 0, 0} : p.of(v, channels[k]);
  }
  if (r.fog) s.fog = p.of(v, &Vtx::fog);
  if (r.textured) {
    s.u = p.of(v, &Vtx::u);
    s.v = p.of(v, &Vtx::v);
    if (perspective) s.q = p.of(v, &Vtx::q);
    s.width = r.tex.width;
    s.height = r.tex.height;
    s.uv_c = _mm_set_pd(s.v.c, s.u.c), s.uv_dx = _mm_set_pd(s.v.dx, s.u.dx), s.uv_dy = _mm_set_pd(s.v.dy, s.u.dy);
    s.uv_size = _mm_set_pd(s.height, s.width);
  }
  return s;
}

void fillTriangle(const Raster& r, const Vtx* v[3], bool perspective, bool linear) {
  const TriangleSetup s = setUp(r, v, perspective, linear);
  if (r.is<FlatFoggedDraw>(perspective)) fillTriangleAs<FlatFoggedDraw>(r, v, s);
  else if (r.is<TexturedFoggedDraw>(perspective)) fillTriangleAs<TexturedFoggedDraw>(r, v, s);
  else if (r.is<TranslucentFoggedDraw>(perspective)) fillTriangleAs<TranslucentFoggedDraw>(r, v, s);
  else fillTriangleAs<AnyDraw>(r, v, s);
}

// A point's or a line's fragment from its float attributes (u and v times
// q when perspective, with q beside them).
Frag fragOf(const Raster& r, float z, const float colour[4], const float highlight[3], float fog, float u, float v) {
  auto channel8 = [](float c) { return Ramp::fixed(c) >> 16; };
  Frag f;
  f.r = channel8(colour[0]), f.g = channel8(colour[1]), f.b = channel8(colour[2]), f.a = channel8(colour[3]);
  f.sr = channel8(highlight[0]), f.sg = channel8(highlight[1]), f.sb = channel8(highlight[2]);
  f.fog = channel8(fog);
  f.z = depthOf(depthFixed(z));
  if (r.textured) {
    f.s = Sampler::fixedOf(static_cast<double>(u) * r.tex.width);
    f.t = Sampler::fixedOf(static_cast<double>(v) * r.tex.height);
  }
  return f;
}

void drawLine(const Raster& r, const Vtx* a, const Vtx* b, const Vtx* first, bool flat, bool perspective) {
  int64_t ax = static_cast<int64_t>(std::floor(a->fx)), ay = static_cast<int64_t>(std::floor(a->fy));
  int64_t bx = static_cast<int64_t>(std::floor(b->fx)), by = static_cast<int64_t>(std::floor(b->fy));
  int64_t dx = bx - ax, dy = by - ay;
  int64_t n = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
  const bool linear = r.textured && r.mag == D3DFILTER_LINEAR;
  for (int64_t i = 0; i <= n; ++i) {
    int64_t x = n ? ax + floorDiv(2 * i * dx + n, 2 * n) : ax;
    int64_t y = n ? ay + floorDiv(2 * i * dy + n, 2 * n) : ay;
    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
    const float t = n ? static_cast<float>(i) / static_cast<float>(n) : 0.0f;
    auto mix = [&](float Vtx::*field) { return (1.0f - t) * (a->*field) + t * (b->*field); };
    const Vtx* c = flat ? first : nullptr;
    const float colour[4] = {c ? c->r : mix(&Vtx::r), c ? c->g : mix(&Vtx::g), c ? c->b : mix(&Vtx::b),
                             c ? c->a : mix(&Vtx::a)};
    const float highlight[3] = {c ? c->sr : mix(&Vtx::sr), c ? c->sg : mix(&Vtx::sg), c ? c->sb : mix(&Vtx::sb)};
    float u = mix(&Vtx::u), v = mix(&Vtx::v);
    if (perspective) {
      const float q = mix(&Vtx::q);
      u /= q, v /= q;
    }
    const int xi = static_cast<int>(x), yi = static_cast<int>(y);
    r.fragment(xi, yi, r.rowOf(yi), r.depthRowOf(yi), fragOf(r, mix(&Vtx::z), colour, highlight, mix(&Vtx::fog), u, v),
               linear);
  }
}

void drawTriangle(const Raster& r, const PlatD3DTLVertex& p0, const PlatD3DTLVertex& p1, const PlatD3DTLVertex& p2) {
  Vtx t[3];
  if (!prepare(p0, &t[0]) || !prepare(p1, &t[1]) || !prepare(p2, &t[2])) return;
  bool flat = r.flat;
  const Vtx* v[3] = {&t[0], &t[1], &t[2]};
  if (r.wire) {
    bool perspective = makePerspective(r, t, 3);
    for (int k = 0; k < 3; ++k) drawLine(r, v[k], v[(k + 1) % 3], v[0], flat, perspective);
    return;
  }
  int64_t area = (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[1].y - t[0].y) * (t[2].x - t[0].x);
  if (area == 0) return;
  if (area < 0) {
    // One winding for the edge rules; the first vertex stays first.
    std::swap(v[1], v[2]);
    area = -area;
  }
  const bool linear = triangleBilinear(r, v, area);  // from the plain u, v
  bool perspective = makePerspective(r, t, 3);
  fillTriangle(r, v, perspective, linear);
}

void drawPoint(const Raster& r, const PlatD3DTLVertex& p) {
  Vtx t;
  if (!prepare(p, &t)) return;
  int x = static_cast<int>(std::floor(t.fx)), y = static_cast<int>(std::floor(t.fy));
  if (!r.inside(x, y)) return;
  const float colour[4] = {t.r, t.g, t.b, t.a}, highlight[3] = {t.sr, t.sg, t.sb};
  r.fragment(x, y, r.rowOf(y), r.depthRowOf(y), fragOf(r, t.z, colour, highlight, t.fog, t.u, t.v),
             r.textured && r.mag == D3DFILTER_LINEAR);
}

bool isTextureSurface(const PlatDDSurface* s) { return s && (s->flags & PLAT_DDSD_TEXTURE); }

}  // namespace

// ---- Interface ----

int32_t platD3DCreate(PlatDDraw* dd, PlatD3D** out) {
  Lock lock(platDDMutex());
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (int32_t r = platDDEnter(PlatDDOp::D3DCreate)) return r;
  if (!dd) return DDERR_INVALIDOBJECT;
  *out = new PlatD3D{dd};
  return DD_OK;
}

void platD3DRelease(PlatD3D* d3d) {
  Lock lock(platDDMutex());
  delete d3d;
}

int32_t platD3DEnumZBufferFormats(PlatD3D* d3d, const uint8_t* guid, PlatD3DZFormatCallback callback, void* context) {
  Lock lock(platDDMutex());
  if (int32_t r = platDDEnter(PlatDDOp::D3DEnumZFormats)) return r;
  PlatD3DDeviceInfo info;
  if (!d3d || !callback) return DDERR_INVALIDPARAMS;
  if (!platDDFindD3DDevice(d3d->dd, guid, &info)) return D3DERR_INVALID_DEVICE;
  for (const PlatDDZFormat& f : info.z_formats)
    if (!callback(f, context)) break;
  return DD_OK;
}

int32_t platD3DCreateDevice(PlatD3D* d3d, const uint8_t* guid, PlatDDSurface* target, PlatD3DDevice** out) {
  Lock lock(platDDMutex());
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (int32_t r = platDDEnter(PlatDDOp::D3DCreateDevice, target)) return r;
  if (!d3d || !target) return DDERR_INVALIDPARAMS;
  if ((target->flags & (PLAT_DDSD_TEXTURE | PLAT_DDSD_ZBUFFER)) || target->format.bits != 16 ||
      !target->format.red_mask || !target->format.green_mask || !target->format.blue_mask)
    return DDERR_INVALIDSURFACETYPE;
  auto* d = new PlatD3DDevice;
  if (!platDDFindD3DDevice(d3d->dd, guid, &d->info)) {
    delete d;
    return D3DERR_INVALID_DEVICE;
  }
  d->target = target;
  d->viewport = PlatD3DViewport{0, 0, target->width, target->height};
  setDefaults(d);
  *out = d;
  return DD_OK;
}

void platD3DDeviceRelease(PlatD3DDevice* device) {
  Lock lock(platDDMutex());
  delete device;
}

int32_t platD3DDeviceGetCaps(PlatD3DDevice* device, PlatD3DDeviceDesc* hardware, PlatD3DDeviceDesc* emulation) {
  Lock lock(platDDMutex());
  if (int32_t r = platDDEnter(PlatDDOp::D3DGetCaps)) return r;
  if (!device) return DDERR_INVALIDOBJECT;
  if (hardware) {
    hardware->dev_caps = device->info.dev_caps;
    hardware->texture_caps = device->info.texture_caps;
    hardware->max_texture_width = device->info.max_texture_width;
    hardware->max_texture_height = device->info.max_texture_height;
    hardware->depth_bit_depths = device->info.depth_bit_depths;
  }
  if (emulation) *emulation = PlatD3DDeviceDesc{};
  return DD_OK;
}

int32_t platD3DDeviceSetViewport(PlatD3DDevice* device, const PlatD3DViewport& viewport) {
  Lock lock(platDDMutex());
  if (int32_t r = platDDEnter(PlatDDOp::D3DSetViewport)) return r;
  if (!device) return DDERR_INVALIDOBJECT;
  if (viewport.width <= 0 || viewport.height <= 0 || viewport.x < 0 || viewport.y < 0) return DDERR_INVALIDPARAMS;
  device->viewport = viewport;
  return DD_OK;
}

int32_t platD3DDeviceSetRenderState(PlatD3DDevice* device, uint32_t state, uint32_t value) {
  Lock lock(platDDMutex());
  if (int32_t r = platDDEnter(PlatDDOp::D3DRenderState)) return r;
  if (!device) return DDERR_INVALIDOBJECT;
  if (!knownRenderState(state)) return DDERR_UNSUPPORTED;
  if (!validRenderState(state, value)) return DDERR_INVALIDPARAMS;
  device->render[state] = value;
  return DD_OK;
}

int32_t platD3DDeviceGetRenderState(PlatD3DDevice* device, uint32_t state, uint32_t* value) {
  Lock lock(platDDMutex());
  if (!device || !value) return DDERR_INVALIDPARAMS;
  if (!knownRenderState(state)) return DDERR_UNSUPPORTED;
  *value = device->render[state];
  return DD_OK;
}

int32_t platD3DDeviceSetLightState(PlatD3DDevice* device, uint32_t state, uint32_t value) {
  Lock lock(platDDMutex());
  if (int32_t r = platDDEnter(PlatDDOp::D3DLightState)) return r;
  if (!device) return DDERR_INVALIDOBJECT;
  if (state < D3DLIGHTSTATE_FOGMODE || state > D3DLIGHTSTATE_FOGEND) return DDERR_UNSUPPORTED;
  if (state == D3DLIGHTSTATE_FOGMODE && value > D3DFOG_LINEAR) return DDERR_INVALIDPARAMS;
  device->light[state] = value;
  return DD_OK;
}

int32_t platD3DDeviceGetLightState(PlatD3DDevice* device, uint32_t state, uint32_t* value) {
  Lock lock(platDDMutex());
  if (!device || !value) return DDERR_INVALIDPARAMS;
  if (state < D3DLIGHTSTATE_FOGMODE || state > D3DLIGHTSTATE_FOGEND) return DDERR_UNSUPPORTED;
  *value = device->light[state];
  return DD_OK;
}

int32_t platD3DDeviceSetTexture(PlatD3DDevice* device, PlatD3DTexture* texture) {
  Lock lock(platDDMutex());
  if (int32_t r = platDDEnter(PlatDDOp::D3DSetTexture)) return r;
  if (!device) return DDERR_INVALIDOBJECT;
  if (texture && !isTextureSurface(texture->surface)) return DDERR_INVALIDPARAMS;
  device->texture = texture;
  return DD_OK;
}

static int32_t switchScene(PlatD3DDevice* device, bool open) {
  Lock lock(platDDMutex());
  if (int32_t r = platDDEnter(open ? PlatDDOp::D3DBeginScene : PlatDDOp::D3DEndScene)) return r;
  if (!device) return DDERR_INVALIDOBJECT;
  if (device->in_scene == open) return open ? D3DERR_SCENE_IN_SCENE : D3DERR_SCENE_NOT_IN_SCENE;
  device->in_scene = open;
  return DD_OK;
}

int32_t platD3DDeviceBeginScene(PlatD3DDevice* device) { return switchScene(device, true); }

int32_t platD3DDeviceEndScene(PlatD3DDevice* device) { return switchScene(device, false); }

int32_t platD3DDeviceDrawPrimitive(PlatD3DDevice* device, uint32_t type, const PlatD3DTLVertex* vertices, int count) {
  Lock lock(platDDMutex());
  if (!device) return DDERR_INVALIDOBJECT;
  PlatDDSurface* target = device->target;
  if (int32_t r = platDDEnter(PlatDDOp::D3DDraw, target)) return r;
  if (!device->in_scene) return D3DERR_SCENE_NOT_IN_SCENE;
  if (type != D3DPT_TRIANGLEFAN && type != D3DPT_POINTLIST) return D3DERR_INVALIDPRIMITIVETYPE;
  if (!vertices || count < (type == D3DPT_TRIANGLEFAN ? 3 : 1)) return DDERR_INVALIDPARAMS;
  PlatDDSurface* z = target->zbuffer;
  if (target->lost || (z && z->lost)) return DDERR_SURFACELOST;
  if (target->locked || (z && z->locked)) return DDERR_SURFACEBUSY;

  Raster r;
  r.target = target->memory.data();
  r.pitch = target->pitch / 2;
  r.format = formatOf(target->format);
  r.rgb565 = target->format.red_mask == 0xF800 && target->format.green_mask == 0x07E0 &&
             target->format.blue_mask == 0x001F;
  if (z) {
    r.depth = z->memory.data();
    r.depth_pitch = z->pitch / 2;
  }
  const PlatD3DViewport& vp = device->viewport;
  r.left = std::min(vp.x, target->width);
  r.top = std::min(vp.y, target->height);
  r.right = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(vp.x) + vp.width, target->width));
  r.bottom = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(vp.y) + vp.height, target->height));
  r.takeStates(device->render);
  if (PlatD3DTexture* t = device->texture) {
    PlatDDSurface* s = t->surface;
    if (s->lost) return DDERR_SURFACELOST;
    r.textured = true;
    r.tex.texels = decodedTexels(s);
    r.tex.width = s->width;
    r.tex.height = s->height;
    r.tex.stride = s->width + 1;
    r.tex.has_alpha = s->format.alpha_mask != 0;
    r.tex.clamp_u = device->render[D3DRENDERSTATE_TEXTUREADDRESSU] == D3DTADDRESS_CLAMP;
    r.tex.clamp_v = device->render[D3DRENDERSTATE_TEXTUREADDRESSV] == D3DTADDRESS_CLAMP;
    r.tex.wrap_u = !r.tex.clamp_u && std::has_single_bit(static_cast<unsigned>(s->width)) ? s->width - 1 : -1;
    r.tex.wrap_v = !r.tex.clamp_v && std::has_single_bit(static_cast<unsigned>(s->height)) ? s->height - 1 : -1;
    r.tex.quads = r.tex.wrap_u >= 0 && r.tex.wrap_v >= 0 && s->width <= 32768 && s->height <= 32768;
    r.tex.log2_width = std::countr_zero(static_cast<unsigned>(s->width));
  }
  if (type == D3DPT_POINTLIST) {
    for (int i = 0; i < count; ++i) drawPoint(r, vertices[i]);
  } else {
    for (int k = 1; k + 1 < count; ++k) drawTriangle(r, vertices[0], vertices[k], vertices[k + 1]);
  }
  return DD_OK;
}

int32_t platD3DTextureFromSurface(PlatDDSurface* surface, PlatD3DTexture** out) {
  Lock lock(platDDMutex());
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (int32_t r = platDDEnter(PlatDDOp::D3DGetTexture, surface)) return r;
  if (!isTextureSurface(surface)) return D3DERR_TEXTURE_NO_SUPPORT;
  *out = new PlatD3DTexture{surface};
  return DD_OK;
}

void platD3DTextureRelease(PlatD3DTexture* texture) {
  Lock lock(platDDMutex());
  delete texture;
}

int32_t platD3DTextureLoad(PlatD3DTexture* texture, PlatD3DTexture* source) {
  Lock lock(platDDMutex());
  if (!texture || !source) return DDERR_INVALIDPARAMS;
  PlatDDSurface* d = texture->surface;
  PlatDDSurface* s = source->surface;
  if (int32_t r = platDDEnter(PlatDDOp::D3DTextureLoad, d)) return r;
  const PlatDDPixelFormat &df = d->format, &sf = s->format;
  if (d->width != s->width || d->height != s->height || df.bits != sf.bits || df.red_mask != sf.red_mask ||
      df.green_mask != sf.green_mask || df.blue_mask != sf.blue_mask || df.alpha_mask != sf.alpha_mask)
    return D3DERR_TEXTURE_LOAD_FAILED;
  if (d->lost || s->lost) return DDERR_SURFACELOST;
  if (d->locked || s->locked) return DDERR_SURFACEBUSY;
  for (int y = 0; y < d->height; ++y)
    std::memcpy(d->memory.data() + static_cast<size_t>(y) * (d->pitch / 2),
                s->memory.data() + static_cast<size_t>(y) * (s->pitch / 2), static_cast<size_t>(d->width) * 2);
  ++d->version;
  decodedTexels(d);  // once here, not per draw
  return DD_OK;
}

PlatDDSurface* platD3DTextureSurface(const PlatD3DTexture* texture) { return texture ? texture->surface : nullptr; }
