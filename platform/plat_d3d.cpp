// The CPU 3D device: states, scenes, textures and the rasteriser whose rules
// plat_d3d.h writes down.
#include "platform/plat_d3d.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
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

int clamp255(float v) {
  // NaN counts as 0.
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<int>(v + 0.5f);
}

float clampf(float v, float lo, float hi) { return v > lo ? (v < hi ? v : hi) : lo; }

// ---- The rasteriser ----

// One texture as the sampler sees it: texels decoded once into R, G, B, A
// bytes (the lowest first), which is the device's working format.
struct Sampler {
  const uint32_t* texels = nullptr;  // width per row
  int width = 0, height = 0;
  bool has_alpha = false;
  bool clamp_u = false, clamp_v = false;
  int wrap_u = -1, wrap_v = -1;  // size - 1 for a power of two, else -1

  static int address(int i, int size, bool clamp, int wrap) {
    if (clamp) return i < 0 ? 0 : (i >= size ? size - 1 : i);
    if (wrap >= 0) return i & wrap;
    int m = i % size;
    return m < 0 ? m + size : m;
  }
  uint32_t texel(int s, int t) const {
    s = address(s, width, clamp_u, wrap_u);
    t = address(t, height, clamp_v, wrap_v);
    return texels[static_cast<size_t>(t) * width + s];
  }
  // Texel coordinates are held within +-2^20 so the conversions stay defined.
  static float limit(float v) { return clampf(v, -1048576.0f, 1048576.0f); }
  // floor() for values well inside the int range, without a library call.
  static int floorInt(float v) {
    int i = static_cast<int>(v);
    return static_cast<float>(i) > v ? i - 1 : i;
  }
  uint32_t nearest(float u, float v) const {
    return texel(floorInt(limit(u * width)), floorInt(limit(v * height)));
  }
  uint32_t bilinear(float u, float v) const {
    int fx = floorInt(limit(u * width - 0.5f) * 256.0f);
    int fy = floorInt(limit(v * height - 0.5f) * 256.0f);
    int x0 = fx >> 8, y0 = fy >> 8, ax = fx & 255, ay = fy & 255;
    int s0 = address(x0, width, clamp_u, wrap_u), s1 = address(x0 + 1, width, clamp_u, wrap_u);
    const uint32_t* r0 = texels + static_cast<size_t>(address(y0, height, clamp_v, wrap_v)) * width;
    const uint32_t* r1 = texels + static_cast<size_t>(address(y0 + 1, height, clamp_v, wrap_v)) * width;
    uint32_t t0 = r0[s0], t1 = r0[s1], t2 = r1[s0], t3 = r1[s1];
    uint64_t w0 = static_cast<uint64_t>((256 - ax) * (256 - ay)), w1 = static_cast<uint64_t>(ax * (256 - ay)),
             w2 = static_cast<uint64_t>((256 - ax) * ay), w3 = static_cast<uint64_t>(ax * ay);
    // Two channels a multiply, one in each 32-bit half: a channel's sum,
    // 32768 + 255 * 65536 at most, stays below 2^24 and never reaches the
    // other half.
    auto lanes = [](uint32_t t, int shift) {
      return static_cast<uint64_t>((t >> shift) & 255) | static_cast<uint64_t>((t >> (shift + 16)) & 255) << 32;
    };
    constexpr uint64_t kHalf = 32768 | uint64_t{32768} << 32;
    uint64_t even = kHalf + lanes(t0, 0) * w0 + lanes(t1, 0) * w1 + lanes(t2, 0) * w2 + lanes(t3, 0) * w3;
    uint64_t odd = kHalf + lanes(t0, 8) * w0 + lanes(t1, 8) * w1 + lanes(t2, 8) * w2 + lanes(t3, 8) * w3;
    return static_cast<uint32_t>((even >> 16) & 255) | static_cast<uint32_t>((odd >> 16) & 255) << 8 |
           static_cast<uint32_t>((even >> 48) & 255) << 16 | static_cast<uint32_t>((odd >> 48) & 255) << 24;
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
// have changed since.
const uint32_t* decodedTexels(PlatDDSurface* s) {
  if (s->texels_version == s->version) return s->texels.data();
  s->texels.resize(static_cast<size_t>(s->width) * static_cast<size_t>(s->height));
  const int stride = s->pitch / 2;
  const uint32_t* table = decodeTable(s->format);
  const Format f = formatOf(s->format);
  for (int y = 0; y < s->height; ++y) {
    const uint16_t* in = s->memory.data() + static_cast<size_t>(y) * stride;
    uint32_t* out = s->texels.data() + static_cast<size_t>(y) * s->width;
    if (table) {
      for (int x = 0; x < s->width; ++x) out[x] = table[in[x]];
    } else {
      for (int x = 0; x < s->width; ++x) out[x] = pack(decode(in[x], f));
    }
  }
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
};
// Untextured faces of one colour, fogged and depth-tested: most of the
// scenery and the vehicles.
struct FlatFoggedDraw : AnyDraw {
  static constexpr Is textured = Is::kNo, flat = Is::kYes, specular = Is::kNo, fog = Is::kYes, z = Is::kYes,
                      alpha_blend = Is::kNo, dither = Is::kNo, perspective = Is::kNo;
};
// Textured faces whose texel modulates the Gouraud colour, fogged and
// depth-tested: the ground and the cockpit.
struct TexturedFoggedDraw : AnyDraw {
  static constexpr Is textured = Is::kYes, modulate = Is::kYes, flat = Is::kNo, specular = Is::kNo,
                      fog = Is::kYes, z = Is::kYes, alpha_blend = Is::kNo, dither = Is::kNo;
};

// What one fragment brings: depth, diffuse, specular with the fog factor,
// and texture coordinates.
struct Attr {
  float z;
  float r, g, b, a;
  float sr, sg, sb, fog;
  float u, v;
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
  uint32_t zfunc = D3DCMP_ALWAYS, src_factor = D3DBLEND_ONE, dst_factor = D3DBLEND_ZERO;
  uint32_t mag = D3DFILTER_NEAREST, min = D3DFILTER_NEAREST;
  bool perspective_state = false, flat = false, wire = false;

  void takeStates(const uint32_t* rs) {
    blend = rs[D3DRENDERSTATE_TEXTUREMAPBLEND];
    specular = rs[D3DRENDERSTATE_SPECULARENABLE] != 0;
    fog = rs[D3DRENDERSTATE_FOGENABLE] != 0;
    uint32_t fc = rs[D3DRENDERSTATE_FOGCOLOR];
    fog_r = static_cast<int>((fc >> 16) & 255), fog_g = static_cast<int>((fc >> 8) & 255);
    fog_b = static_cast<int>(fc & 255);
    z_on = depth && rs[D3DRENDERSTATE_ZENABLE];
    z_write = z_on && rs[D3DRENDERSTATE_ZWRITEENABLE];
    zfunc = rs[D3DRENDERSTATE_ZFUNC];
    alpha_blend = rs[D3DRENDERSTATE_ALPHABLENDENABLE] != 0;
    src_factor = rs[D3DRENDERSTATE_SRCBLEND];
    dst_factor = rs[D3DRENDERSTATE_DESTBLEND];
    dither = rs[D3DRENDERSTATE_DITHERENABLE] != 0;
    mag = rs[D3DRENDERSTATE_TEXTUREMAG];
    min = rs[D3DRENDERSTATE_TEXTUREMIN];
    perspective_state = rs[D3DRENDERSTATE_TEXTUREPERSPECTIVE] != 0;
    flat = rs[D3DRENDERSTATE_SHADEMODE] == D3DSHADE_FLAT;
    wire = rs[D3DRENDERSTATE_FILLMODE] == D3DFILL_WIREFRAME;
  }

  // Whether the draw is of the kind K (its perspective as drawTriangle found).
  template <class K>
  bool is(bool perspective) const {
    return fits(K::textured, textured) && fits(K::modulate, blend == D3DTBLEND_MODULATE) && fits(K::flat, flat) &&
           fits(K::specular, specular) && fits(K::fog, fog) && fits(K::z, z_on) &&
           fits(K::alpha_blend, alpha_blend) && fits(K::dither, dither) && fits(K::perspective, perspective);
  }

  template <class K = AnyDraw>
  uint32_t blendOf() const {
    return K::modulate == Is::kYes ? D3DTBLEND_MODULATE : blend;
  }
  // Which attributes a fragment reads: the diffuse colour is not read under
  // a decal.
  template <class K = AnyDraw>
  bool needsDiffuse() const {
    const uint32_t b = blendOf<K>();
    return !on<K::textured>(textured) || (b != D3DTBLEND_DECAL && b != D3DTBLEND_DECALMASK);
  }

  // flat: a kind with flat shading brings the face's diffuse colour, clamped
  // once for all its pixels.
  template <class K = AnyDraw>
  [[gnu::always_inline]] void fragment(int x, int y, const Attr& f, uint32_t filter, const Rgba* flat = nullptr) const {
    const uint32_t mode = blendOf<K>();
    int cr = 0, cg = 0, cb = 0, ca = 0;
    if (K::flat == Is::kYes) cr = flat->c[0], cg = flat->c[1], cb = flat->c[2], ca = flat->c[3];
    else if (needsDiffuse<K>()) cr = clamp255(f.r), cg = clamp255(f.g), cb = clamp255(f.b), ca = clamp255(f.a);
    if (on<K::textured>(textured)) {
      if (mode == D3DTBLEND_DECALMASK && !(tex.nearest(f.u, f.v) & 0x80000000u)) return;
      uint32_t t = filter == D3DFILTER_LINEAR ? tex.bilinear(f.u, f.v) : tex.nearest(f.u, f.v);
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
      cr = std::min(255, cr + clamp255(f.sr));
      cg = std::min(255, cg + clamp255(f.sg));
      cb = std::min(255, cb + clamp255(f.sb));
    }
    if (on<K::fog>(fog)) {
      int k = clamp255(f.fog);
      cr = div255(cr * k + fog_r * (255 - k) + 127);
      cg = div255(cg * k + fog_g * (255 - k) + 127);
      cb = div255(cb * k + fog_b * (255 - k) + 127);
    }
    uint16_t zq = 0;
    uint16_t* zp = nullptr;
    if (on<K::z>(z_on)) {
      zq = static_cast<uint16_t>(clampf(f.z, 0.0f, 1.0f) * 65535.0f + 0.5f);
      zp = depth + static_cast<size_t>(y) * depth_pitch + x;
      if (!depthPasses(zq, *zp)) return;
    }
    uint16_t* px = target + static_cast<size_t>(y) * pitch + x;
    if (on<K::alpha_blend>(alpha_blend)) {
      Rgba d = decode(*px, format);
      auto factor = [ca](uint32_t which) {
        switch (which) {
          case D3DBLEND_ZERO: return 0;
          case D3DBLEND_SRCALPHA: return ca;
          case D3DBLEND_INVSRCALPHA: return 255 - ca;
          default: return 255;
        }
      };
      int fs = factor(src_factor), fd = factor(dst_factor);
      cr = std::min(255, mul8(cr, fs) + mul8(d.c[0], fd));
      cg = std::min(255, mul8(cg, fs) + mul8(d.c[1], fd));
      cb = std::min(255, mul8(cb, fs) + mul8(d.c[2], fd));
    }
    int dith = on<K::dither>(dither) ? kBayer[y & 3][x & 3] : -1;
    *px = static_cast<uint16_t>(narrow(cr, format.r, dith) | narrow(cg, format.g, dith) | narrow(cb, format.b, dith));
    if (z_write) *zp = zq;
  }

  bool depthPasses(uint16_t incoming, uint16_t stored) const {
    switch (zfunc) {
      case D3DCMP_NEVER: return false;
      case D3DCMP_LESS: return incoming < stored;
      case D3DCMP_EQUAL: return incoming == stored;
      case D3DCMP_LESSEQUAL: return incoming <= stored;
      case D3DCMP_GREATER: return incoming > stored;
      case D3DCMP_NOTEQUAL: return incoming != stored;
      case D3DCMP_GREATEREQUAL: return incoming >= stored;
      default: return true;
    }
  }

  bool inside(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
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

// The attributes a fragment reads, weighted; flat shading keeps the first
// vertex's colours. Each is (w0 a0 + w1 a1) + w2 a2, whichever path asks.
struct Weigher {
  const Vtx* v[3];
  bool flat, perspective, z, diffuse, specular, fog, uv;

  float mix(float Vtx::*field, const float w[3]) const {
    return w[0] * (v[0]->*field) + w[1] * (v[1]->*field) + w[2] * (v[2]->*field);
  }
  // The fields K fixes are those of a draw of that kind (Raster::is).
  template <class K = AnyDraw>
  [[gnu::always_inline]] Attr at(const float w[3]) const {
    const bool flat_on = on<K::flat>(flat);
    Attr a{};
    if (on<K::z>(z)) a.z = mix(&Vtx::z, w);
    if (on<K::fog>(fog)) a.fog = mix(&Vtx::fog, w);
    if (K::flat != Is::kYes && (K::textured == Is::kNo || K::modulate == Is::kYes || diffuse)) {
      if (flat_on) a.r = v[0]->r, a.g = v[0]->g, a.b = v[0]->b, a.a = v[0]->a;
      else a.r = mix(&Vtx::r, w), a.g = mix(&Vtx::g, w), a.b = mix(&Vtx::b, w), a.a = mix(&Vtx::a, w);
    }
    if (on<K::specular>(specular)) {
      if (flat_on) a.sr = v[0]->sr, a.sg = v[0]->sg, a.sb = v[0]->sb;
      else a.sr = mix(&Vtx::sr, w), a.sg = mix(&Vtx::sg, w), a.sb = mix(&Vtx::sb, w);
    }
    if (on<K::textured>(uv)) {
      a.u = mix(&Vtx::u, w);
      a.v = mix(&Vtx::v, w);
      if (on<K::perspective>(perspective)) {
        float q = mix(&Vtx::q, w);
        a.u /= q;
        a.v /= q;
      }
    }
    return a;
  }
  [[gnu::always_inline]] Attr operator()(const float w[3]) const { return at(w); }
};

Weigher weigher(const Raster& r, const Vtx* v0, const Vtx* v1, const Vtx* v2, bool perspective) {
  return Weigher{{v0, v1, v2}, r.flat, perspective, r.z_on, r.needsDiffuse(), r.specular, r.fog,
                 r.textured};
}

uint32_t triangleFilter(const Raster& r, const Vtx* v[3], int64_t area) {
  if (!r.textured) return D3DFILTER_NEAREST;
  float du1 = v[1]->u - v[0]->u, dv1 = v[1]->v - v[0]->v, du2 = v[2]->u - v[0]->u, dv2 = v[2]->v - v[0]->v;
  float texels = std::fabs(du1 * dv2 - du2 * dv1) * static_cast<float>(r.tex.width) * static_cast<float>(r.tex.height);
  float pixels = static_cast<float>(area) / 256.0f;
  return texels <= pixels ? r.mag : r.min;
}

int64_t floorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Row by row: each edge function is linear along a row, so the covered
// pixels of a row are one run whose ends are found by division, and only
// they are visited.
template <class K>
void fillTriangleAs(const Raster& r, const Vtx* v[3], bool perspective, uint32_t filter, int64_t area) {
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
  int x0 = static_cast<int>(std::max<int64_t>(r.left, (min_x >> 4) - 1));
  int x1 = static_cast<int>(std::min<int64_t>(r.right, (max_x >> 4) + 2));
  int y0 = static_cast<int>(std::max<int64_t>(r.top, (min_y >> 4) - 1));
  int y1 = static_cast<int>(std::min<int64_t>(r.bottom, (max_y >> 4) + 2));
  if (x0 >= x1) return;
  float inv_area = 1.0f / static_cast<float>(area);
  Weigher weigh = weigher(r, v[0], v[1], v[2], perspective);
  Rgba flat{};
  if (K::flat == Is::kYes && r.needsDiffuse<K>())
    flat = {{clamp255(v[0]->r), clamp255(v[0]->g), clamp255(v[0]->b), clamp255(v[0]->a)}};
  // A centre is inside an edge when its value is at least `bias`: 0 on a
  // top-left edge, 1 on another (a centre on it is left to the neighbour).
  int64_t bias[3] = {top_left[0] ? 0 : 1, top_left[1] ? 0 : 1, top_left[2] ? 0 : 1};
  int64_t step[3] = {A[0] * 16, A[1] * 16, A[2] * 16};
  for (int y = y0; y < y1; ++y) {
    int64_t py = static_cast<int64_t>(y) * 16 + 8, px = static_cast<int64_t>(x0) * 16 + 8;
    int64_t e[3];
    int64_t first = 0, last = x1 - x0 - 1;  // pixel steps from x0
    for (int k = 0; k < 3; ++k) {
      e[k] = A[k] * px + B[k] * py + C[k];
      if (step[k] > 0) first = std::max(first, -floorDiv(e[k] - bias[k], step[k]));
      else if (step[k] < 0) last = std::min(last, floorDiv(e[k] - bias[k], -step[k]));
      else if (e[k] < bias[k]) last = -1;
    }
    if (first > last) continue;
    for (int k = 0; k < 3; ++k) e[k] += step[k] * first;
    for (int64_t i = first; i <= last; ++i, e[0] += step[0], e[1] += step[1], e[2] += step[2]) {
      float w[3] = {static_cast<float>(e[0]) * inv_area, static_cast<float>(e[1]) * inv_area,
                    static_cast<float>(e[2]) * inv_area};
      r.fragment<K>(x0 + static_cast<int>(i), y, weigh.at<K>(w), filter, &flat);
    }
  }
}

void fillTriangle(const Raster& r, const Vtx* v[3], bool perspective, uint32_t filter, int64_t area) {
  if (r.is<FlatFoggedDraw>(perspective)) fillTriangleAs<FlatFoggedDraw>(r, v, perspective, filter, area);
  else if (r.is<TexturedFoggedDraw>(perspective)) fillTriangleAs<TexturedFoggedDraw>(r, v, perspective, filter, area);
  else fillTriangleAs<AnyDraw>(r, v, perspective, filter, area);
}


void drawLine(const Raster& r, const Vtx* a, const Vtx* b, const Vtx* first, bool flat, bool perspective) {
  int64_t ax = static_cast<int64_t>(std::floor(a->fx)), ay = static_cast<int64_t>(std::floor(a->fy));
  int64_t bx = static_cast<int64_t>(std::floor(b->fx)), by = static_cast<int64_t>(std::floor(b->fy));
  int64_t dx = bx - ax, dy = by - ay;
  int64_t n = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
  Weigher weigh = weigher(r, a, b, a, perspective);
  weigh.flat = false;
  weigh.diffuse = weigh.specular = true;
  for (int64_t i = 0; i <= n; ++i) {
    int64_t x = n ? ax + floorDiv(2 * i * dx + n, 2 * n) : ax;
    int64_t y = n ? ay + floorDiv(2 * i * dy + n, 2 * n) : ay;
    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
    float t = n ? static_cast<float>(i) / static_cast<float>(n) : 0.0f;
    float w[3] = {1.0f - t, t, 0.0f};
    Attr f = weigh(w);
    if (flat) {
      f.r = first->r, f.g = first->g, f.b = first->b, f.a = first->a;
      f.sr = first->sr, f.sg = first->sg, f.sb = first->sb;
    }
    r.fragment(static_cast<int>(x), static_cast<int>(y), f, r.mag);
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
  uint32_t filter = triangleFilter(r, v, area);  // from the plain u, v
  bool perspective = makePerspective(r, t, 3);
  fillTriangle(r, v, perspective, filter, area);
}

void drawPoint(const Raster& r, const PlatD3DTLVertex& p) {
  Vtx t;
  if (!prepare(p, &t)) return;
  int x = static_cast<int>(std::floor(t.fx)), y = static_cast<int>(std::floor(t.fy));
  if (!r.inside(x, y)) return;
  Attr f{t.z, t.r, t.g, t.b, t.a, t.sr, t.sg, t.sb, t.fog, t.u, t.v};
  r.fragment(x, y, f, r.mag);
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
    r.tex.has_alpha = s->format.alpha_mask != 0;
    r.tex.clamp_u = device->render[D3DRENDERSTATE_TEXTUREADDRESSU] == D3DTADDRESS_CLAMP;
    r.tex.clamp_v = device->render[D3DRENDERSTATE_TEXTUREADDRESSV] == D3DTADDRESS_CLAMP;
    r.tex.wrap_u = std::has_single_bit(static_cast<unsigned>(s->width)) ? s->width - 1 : -1;
    r.tex.wrap_v = std::has_single_bit(static_cast<unsigned>(s->height)) ? s->height - 1 : -1;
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
