// The CPU 3D device: states, scenes, textures and the rasteriser whose rules
// plat_d3d.h writes down.
#include "platform/plat_d3d.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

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

struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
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
  }
  return c;
}

Format formatOf(const PlatDDPixelFormat& f) {
  return Format{channelOf(f.red_mask), channelOf(f.green_mask), channelOf(f.blue_mask), channelOf(f.alpha_mask)};
}

// A channel's bits repeated to fill 8 (0xA in 4 bits is 0xAA).
int widenBits(uint32_t v, int bits) {
  if (bits >= 8) return static_cast<int>(v >> (bits - 8));
  uint32_t r = 0;
  int filled = 0;
  while (filled < 8) {
    r = (r << bits) | v;
    filled += bits;
  }
  return static_cast<int>(r >> (filled - 8));
}

int widen(uint16_t pixel, const Channel& c, int none) {
  if (!c.bits) return none;
  return widenBits((pixel & c.mask) >> c.shift, c.bits);
}

// Channels in the order red, green, blue, alpha.
struct Rgba {
  int c[4];
};

Rgba decode(uint16_t pixel, const Format& f) {
  return Rgba{{widen(pixel, f.r, 0), widen(pixel, f.g, 0), widen(pixel, f.b, 0), widen(pixel, f.a, 255)}};
}

constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

uint32_t narrow(int v, const Channel& c, int dither) {
  if (!c.bits) return 0;
  int dropped = 8 - c.bits;
  if (dither >= 0 && dropped > 0) v = std::min(255, v + (dropped >= 4 ? dither << (dropped - 4) : dither >> (4 - dropped)));
  uint32_t kept = static_cast<uint32_t>(v) >> (dropped > 0 ? dropped : 0);
  return (kept << c.shift) & c.mask;
}

int mul8(int x, int y) { return (x * y + 127) / 255; }

int clamp255(float v) {
  // NaN counts as 0.
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<int>(v + 0.5f);
}

float clampf(float v, float lo, float hi) { return v > lo ? (v < hi ? v : hi) : lo; }

// ---- The rasteriser ----

// One texture as the sampler sees it.
struct Sampler {
  const uint16_t* pixels = nullptr;
  int stride = 0;  // pixels per row
  int width = 0, height = 0;
  Format format;
  bool has_alpha = false;
  uint32_t address_u = D3DTADDRESS_WRAP, address_v = D3DTADDRESS_WRAP;

  static int address(int i, int size, uint32_t mode) {
    if (mode == D3DTADDRESS_CLAMP) return std::clamp(i, 0, size - 1);
    int m = i % size;
    return m < 0 ? m + size : m;
  }
  Rgba texel(int s, int t) const {
    s = address(s, width, address_u);
    t = address(t, height, address_v);
    return decode(pixels[static_cast<size_t>(t) * stride + s], format);
  }
  // Texel coordinates are held within +-2^20 so the conversions stay defined.
  static float limit(float v) { return clampf(v, -1048576.0f, 1048576.0f); }
  Rgba nearest(float u, float v) const {
    return texel(static_cast<int>(std::floor(limit(u * width))), static_cast<int>(std::floor(limit(v * height))));
  }
  Rgba bilinear(float u, float v) const {
    int fx = static_cast<int>(std::floor(limit(u * width - 0.5f) * 256.0f));
    int fy = static_cast<int>(std::floor(limit(v * height - 0.5f) * 256.0f));
    int x0 = fx >> 8, y0 = fy >> 8, ax = fx & 255, ay = fy & 255;
    Rgba t[4] = {texel(x0, y0), texel(x0 + 1, y0), texel(x0, y0 + 1), texel(x0 + 1, y0 + 1)};
    int w[4] = {(256 - ax) * (256 - ay), ax * (256 - ay), (256 - ax) * ay, ax * ay};
    Rgba out{};
    for (int ch = 0; ch < 4; ++ch) {
      int sum = 32768;
      for (int i = 0; i < 4; ++i) sum += t[i].c[ch] * w[i];
      out.c[ch] = sum >> 16;
    }
    return out;
  }
};

// What one fragment brings: depth, diffuse, specular with the fog factor,
// and texture coordinates.
struct Attr {
  float z;
  float r, g, b, a;
  float sr, sg, sb, fog;
  float u, v;
};

struct Raster {
  uint16_t* target = nullptr;
  int pitch = 0;  // pixels
  Format format;
  uint16_t* depth = nullptr;
  int depth_pitch = 0;
  int left = 0, top = 0, right = 0, bottom = 0;  // scissor, half-open
  const uint32_t* rs = nullptr;
  bool textured = false;
  Sampler tex;

  void fragment(int x, int y, const Attr& f, uint32_t filter) const {
    int cr = clamp255(f.r), cg = clamp255(f.g), cb = clamp255(f.b), ca = clamp255(f.a);
    if (textured) {
      uint32_t blend = rs[D3DRENDERSTATE_TEXTUREMAPBLEND];
      if (blend == D3DTBLEND_DECALMASK && !(tex.nearest(f.u, f.v).c[3] & 0x80)) return;
      Rgba t = filter == D3DFILTER_LINEAR ? tex.bilinear(f.u, f.v) : tex.nearest(f.u, f.v);
      const int* c = t.c;
      switch (blend) {
        case D3DTBLEND_DECAL:
        case D3DTBLEND_DECALMASK:
          cr = c[0], cg = c[1], cb = c[2], ca = c[3];
          break;
        case D3DTBLEND_MODULATE:
          cr = mul8(c[0], cr), cg = mul8(c[1], cg), cb = mul8(c[2], cb);
          if (tex.has_alpha) ca = c[3];
          break;
        case D3DTBLEND_MODULATEALPHA:
          cr = mul8(c[0], cr), cg = mul8(c[1], cg), cb = mul8(c[2], cb), ca = mul8(c[3], ca);
          break;
        default: break;
      }
    }
    if (rs[D3DRENDERSTATE_SPECULARENABLE]) {
      cr = std::min(255, cr + clamp255(f.sr));
      cg = std::min(255, cg + clamp255(f.sg));
      cb = std::min(255, cb + clamp255(f.sb));
    }
    if (rs[D3DRENDERSTATE_FOGENABLE]) {
      int k = clamp255(f.fog);
      uint32_t fc = rs[D3DRENDERSTATE_FOGCOLOR];
      int fr = static_cast<int>((fc >> 16) & 255), fg = static_cast<int>((fc >> 8) & 255), fb = static_cast<int>(fc & 255);
      cr = (cr * k + fr * (255 - k) + 127) / 255;
      cg = (cg * k + fg * (255 - k) + 127) / 255;
      cb = (cb * k + fb * (255 - k) + 127) / 255;
    }
    bool z_on = depth && rs[D3DRENDERSTATE_ZENABLE];
    uint16_t zq = 0;
    uint16_t* zp = nullptr;
    if (z_on) {
      zq = static_cast<uint16_t>(clampf(f.z, 0.0f, 1.0f) * 65535.0f + 0.5f);
      zp = depth + static_cast<size_t>(y) * depth_pitch + x;
      if (!depthPasses(zq, *zp)) return;
    }
    uint16_t* px = target + static_cast<size_t>(y) * pitch + x;
    if (rs[D3DRENDERSTATE_ALPHABLENDENABLE]) {
      Rgba d = decode(*px, format);
      auto factor = [ca](uint32_t which) {
        switch (which) {
          case D3DBLEND_ZERO: return 0;
          case D3DBLEND_SRCALPHA: return ca;
          case D3DBLEND_INVSRCALPHA: return 255 - ca;
          default: return 255;
        }
      };
      int fs = factor(rs[D3DRENDERSTATE_SRCBLEND]), fd = factor(rs[D3DRENDERSTATE_DESTBLEND]);
      cr = std::min(255, mul8(cr, fs) + mul8(d.c[0], fd));
      cg = std::min(255, mul8(cg, fs) + mul8(d.c[1], fd));
      cb = std::min(255, mul8(cb, fs) + mul8(d.c[2], fd));
    }
    int dither = rs[D3DRENDERSTATE_DITHERENABLE] ? kBayer[y & 3][x & 3] : -1;
    *px = static_cast<uint16_t>(narrow(cr, format.r, dither) | narrow(cg, format.g, dither) |
                                narrow(cb, format.b, dither));
    if (z_on && rs[D3DRENDERSTATE_ZWRITEENABLE]) *zp = zq;
  }

  bool depthPasses(uint16_t incoming, uint16_t stored) const {
    switch (rs[D3DRENDERSTATE_ZFUNC]) {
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
  if (!r.textured || !r.rs[D3DRENDERSTATE_TEXTUREPERSPECTIVE]) return false;
  for (int i = 0; i < n; ++i)
    if (!(v[i].q > 0.0f) || !std::isfinite(v[i].q)) return false;
  for (int i = 0; i < n; ++i) {
    v[i].u *= v[i].q;
    v[i].v *= v[i].q;
  }
  return true;
}

// Weighted attributes; flat shading keeps the first vertex's colours.
Attr blendAttr(const Vtx* v[3], const float w[3], bool flat, bool perspective) {
  Attr a{};
  auto mix = [&](float Vtx::*field) { return w[0] * (v[0]->*field) + w[1] * (v[1]->*field) + w[2] * (v[2]->*field); };
  a.z = mix(&Vtx::z);
  a.fog = mix(&Vtx::fog);
  if (flat) {
    a.r = v[0]->r, a.g = v[0]->g, a.b = v[0]->b, a.a = v[0]->a;
    a.sr = v[0]->sr, a.sg = v[0]->sg, a.sb = v[0]->sb;
  } else {
    a.r = mix(&Vtx::r), a.g = mix(&Vtx::g), a.b = mix(&Vtx::b), a.a = mix(&Vtx::a);
    a.sr = mix(&Vtx::sr), a.sg = mix(&Vtx::sg), a.sb = mix(&Vtx::sb);
  }
  a.u = mix(&Vtx::u);
  a.v = mix(&Vtx::v);
  if (perspective) {
    float q = mix(&Vtx::q);
    a.u /= q;
    a.v /= q;
  }
  return a;
}

uint32_t triangleFilter(const Raster& r, const Vtx* v[3], int64_t area) {
  if (!r.textured) return D3DFILTER_NEAREST;
  float du1 = v[1]->u - v[0]->u, dv1 = v[1]->v - v[0]->v, du2 = v[2]->u - v[0]->u, dv2 = v[2]->v - v[0]->v;
  float texels = std::fabs(du1 * dv2 - du2 * dv1) * static_cast<float>(r.tex.width) * static_cast<float>(r.tex.height);
  float pixels = static_cast<float>(area) / 256.0f;
  return r.rs[texels <= pixels ? D3DRENDERSTATE_TEXTUREMAG : D3DRENDERSTATE_TEXTUREMIN];
}

void fillTriangle(const Raster& r, const Vtx* v[3], bool flat, bool perspective, uint32_t filter, int64_t area) {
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
  float inv_area = 1.0f / static_cast<float>(area);
  for (int y = y0; y < y1; ++y) {
    int64_t py = static_cast<int64_t>(y) * 16 + 8;
    for (int x = x0; x < x1; ++x) {
      int64_t px = static_cast<int64_t>(x) * 16 + 8;
      int64_t e[3];
      bool in = true;
      for (int k = 0; k < 3 && in; ++k) {
        e[k] = A[k] * px + B[k] * py + C[k];
        in = e[k] > 0 || (e[k] == 0 && top_left[k]);
      }
      if (!in) continue;
      float w[3] = {static_cast<float>(e[0]) * inv_area, static_cast<float>(e[1]) * inv_area,
                    static_cast<float>(e[2]) * inv_area};
      r.fragment(x, y, blendAttr(v, w, flat, perspective), filter);
    }
  }
}

int64_t floorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

void drawLine(const Raster& r, const Vtx* a, const Vtx* b, const Vtx* first, bool flat, bool perspective) {
  int64_t ax = static_cast<int64_t>(std::floor(a->fx)), ay = static_cast<int64_t>(std::floor(a->fy));
  int64_t bx = static_cast<int64_t>(std::floor(b->fx)), by = static_cast<int64_t>(std::floor(b->fy));
  int64_t dx = bx - ax, dy = by - ay;
  int64_t n = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
  for (int64_t i = 0; i <= n; ++i) {
    int64_t x = n ? ax + floorDiv(2 * i * dx + n, 2 * n) : ax;
    int64_t y = n ? ay + floorDiv(2 * i * dy + n, 2 * n) : ay;
    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
    float t = n ? static_cast<float>(i) / static_cast<float>(n) : 0.0f;
    const Vtx* tri[3] = {a, b, a};
    float w[3] = {1.0f - t, t, 0.0f};
    Attr f = blendAttr(tri, w, false, perspective);
    if (flat) {
      f.r = first->r, f.g = first->g, f.b = first->b, f.a = first->a;
      f.sr = first->sr, f.sg = first->sg, f.sb = first->sb;
    }
    r.fragment(static_cast<int>(x), static_cast<int>(y), f, r.rs[D3DRENDERSTATE_TEXTUREMAG]);
  }
}

void drawTriangle(const Raster& r, const PlatD3DTLVertex& p0, const PlatD3DTLVertex& p1, const PlatD3DTLVertex& p2) {
  Vtx t[3];
  if (!prepare(p0, &t[0]) || !prepare(p1, &t[1]) || !prepare(p2, &t[2])) return;
  bool flat = r.rs[D3DRENDERSTATE_SHADEMODE] == D3DSHADE_FLAT;
  const Vtx* v[3] = {&t[0], &t[1], &t[2]};
  if (r.rs[D3DRENDERSTATE_FILLMODE] == D3DFILL_WIREFRAME) {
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
  fillTriangle(r, v, flat, perspective, filter, area);
}

void drawPoint(const Raster& r, const PlatD3DTLVertex& p) {
  Vtx t;
  if (!prepare(p, &t)) return;
  int x = static_cast<int>(std::floor(t.fx)), y = static_cast<int>(std::floor(t.fy));
  if (!r.inside(x, y)) return;
  Attr f{t.z, t.r, t.g, t.b, t.a, t.sr, t.sg, t.sb, t.fog, t.u, t.v};
  r.fragment(x, y, f, r.rs[D3DRENDERSTATE_TEXTUREMAG]);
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
  r.rs = device->render;
  if (PlatD3DTexture* t = device->texture) {
    PlatDDSurface* s = t->surface;
    if (s->lost) return DDERR_SURFACELOST;
    r.textured = true;
    r.tex.pixels = s->memory.data();
    r.tex.stride = s->pitch / 2;
    r.tex.width = s->width;
    r.tex.height = s->height;
    r.tex.format = formatOf(s->format);
    r.tex.has_alpha = s->format.alpha_mask != 0;
    r.tex.address_u = device->render[D3DRENDERSTATE_TEXTUREADDRESSU];
    r.tex.address_v = device->render[D3DRENDERSTATE_TEXTUREADDRESSV];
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
  return DD_OK;
}

PlatDDSurface* platD3DTextureSurface(const PlatD3DTexture* texture) { return texture ? texture->surface : nullptr; }
