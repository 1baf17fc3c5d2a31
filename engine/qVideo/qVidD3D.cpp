// Direct3D driver: the device on the render surface with its depth buffer,
// the render-state cache, scenes, the flip present, the six polygon routines
// with their transparent and overwrite queues, points, the screen tint and fog.
#include <bit>
#include <cmath>
#include <limits>

#include "platform/plat_d3d.h"
#include "platform/plat_ddraw.h"
#include "qError/qError.h"
#include "qUtil/qUtlSort.h"
#include "qVideo/qVidInternal.h"

namespace {

QVidState& S = qVidState;

// Light intensities at or below this count as none.
constexpr float kVisible = 1.0f / 255.0f;

// The line comes from the caller, since __LINE__ in here would name this helper instead of the
// failing call.
int report(int32_t r, int line) { return qVidReportError(r, __FILE__, line); }

// ---- States through the cache ----

bool sendRender(uint32_t state, uint32_t value, int line) {
  int32_t r = platD3DDeviceSetRenderState(S.device, state, value);
  if (r == DD_OK) return true;
  report(r, line);
  return false;
}

bool sendLight(uint32_t state, uint32_t value, int line) {
  int32_t r = platD3DDeviceSetLightState(S.device, state, value);
  if (r == DD_OK) return true;
  report(r, line);
  return false;
}

// A failed set leaves the cache unknown, so the next set tries again.
void cachedRender(int32_t& cache, uint32_t state, int32_t value) {
  // Without a device the cache is left as it is, so a value that was never sent is not taken for
  // one in force. An equal value costs no driver call.
  if (!S.device || cache == value) return;
  cache = sendRender(state, static_cast<uint32_t>(value), __LINE__) ? value : -1;
}

// NaN is the unknown mark here: it equals nothing, itself included, so the next set is sent
// whatever its value. The state call takes a 32-bit integer, so the float travels as its raw bits,
// 1.0f as 0x3F800000.
void cachedLightFloat(float& cache, uint32_t state, float value) {
  if (!S.device || cache == value) return;
  cache = sendLight(state, std::bit_cast<uint32_t>(value), __LINE__) ? value
                                                                     : std::numeric_limits<float>::quiet_NaN();
}

void setShade(uint32_t mode) { cachedRender(S.cache.shade_mode, D3DRENDERSTATE_SHADEMODE, static_cast<int32_t>(mode)); }
void setAlphaBlend(int on) { cachedRender(S.cache.alpha_blend, D3DRENDERSTATE_ALPHABLENDENABLE, on); }
void setZWrite(int on) { cachedRender(S.cache.z_write, D3DRENDERSTATE_ZWRITEENABLE, on); }
// The depth test is not cached. Whoever changes it must set D3DCMP_GREATEREQUAL again, as the
// flushes and the tint do, because the other drawing relies on it.
void setZFunc(uint32_t func) {
  if (S.device) sendRender(D3DRENDERSTATE_ZFUNC, func, __LINE__);
}

// Sets each entry to a value that no real setting equals, -1 for the integers and NaN for the
// floats, so the next set of each state reaches the device.
void invalidateCache() {
  QVidD3DCache& c = S.cache;
  c.shade_mode = c.alpha_blend = c.z_write = c.texture_blend = c.address_u = c.address_v = c.fog_enable =
      c.fog_mode = -1;
  c.fog_start = c.fog_end = std::numeric_limits<float>::quiet_NaN();
}

// The texture and how it is drawn; blend 0 keeps the texture's own.
void setTexture(QVidTexture* t, int32_t blend = 0) {
  if (!S.device) return;
  // The texture itself is set on every call; only its blend and address modes go through the
  // cache.
  int32_t r = platD3DDeviceSetTexture(S.device, t ? t->texture : nullptr);
  if (r != DD_OK) report(r, __LINE__);
  // Without a texture the blend and address modes stay as the last textured polygon left them.
  if (!t) return;
  cachedRender(S.cache.texture_blend, D3DRENDERSTATE_TEXTUREMAPBLEND, blend ? blend : t->blend);
  cachedRender(S.cache.address_u, D3DRENDERSTATE_TEXTUREADDRESSU, t->address_u);
  cachedRender(S.cache.address_v, D3DRENDERSTATE_TEXTUREADDRESSV, t->address_v);
}

void drawFan(const PlatD3DTLVertex* v, int count, int line) {
  if (!S.device) return;
  int32_t r = platD3DDeviceDrawPrimitive(S.device, D3DPT_TRIANGLEFAN, v, count);
  if (r != DD_OK) report(r, line);
}

// ---- Colours ----

int clampByte(float v) {
  // Truncates; NaN counts as 0.
  if (!(v > 0.0f)) return 0;
  // The upper bound is tested before the cast, since converting a float too large for an int is
  // undefined.
  return v >= 255.0f ? 255 : static_cast<int>(v);
}

int clampByte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// A packed screen pixel as A8R8G8B8: each channel's bits at the top of its byte.
uint32_t toDiffuse(uint32_t packed, int alpha) {
  auto right = [](uint32_t v, int shift) { return shift >= 0 ? v >> shift : v << -shift; };
  uint32_t r = right(packed & S.red_mask, S.red_shift) & 255;
  uint32_t g = right(packed & S.green_mask, S.green_shift) & 255;
  uint32_t b = right(packed & S.blue_mask, -S.blue_shift) & 255;
  return (static_cast<uint32_t>(clampByte(alpha)) << 24) | (r << 16) | (g << 8) | b;
}

uint32_t argb(int a, const int c[3]) {
  return (static_cast<uint32_t>(clampByte(a)) << 24) | (static_cast<uint32_t>(clampByte(c[0])) << 16) |
         (static_cast<uint32_t>(clampByte(c[1])) << 8) | static_cast<uint32_t>(clampByte(c[2]));
}

// Fog runs from 0 for none to 1 for full, and the factor is the share of the polygon's own colour
// that stays: 0 gives 255, 0.5 gives 128, 1 gives 0. A null array means no fog.
int fogFactor(const float* fog, int i) { return fog ? clampByte((1.0f - fog[i]) * 255.0f + 0.5f) : 255; }

// Light added to a colour; when the light's strongest channel overflows,
// all three are scaled back by it.
void addLight(float c[3], float intensity) {
  for (int ch = 0; ch < 3; ++ch) c[ch] += S.light_color[ch] * intensity;
  // light_channel picks the channel to test, and the other two are scaled by the same factor to
  // keep the hue. For example {300, 150, 50} with channel 0 is scaled by 0.85 to {255, 127.5,
  // 42.5}. Another channel may still exceed 255 when the base colour was bright there, so the
  // callers clamp afterwards.
  float strongest = c[S.light_channel];
  if (strongest > 255.0f) {
    float scale = 255.0f / strongest;
    for (int ch = 0; ch < 3; ++ch) c[ch] *= scale;
  }
}

// The lit flat colour of one vertex: the base dimmed by k, plus light.
void litBase(const float base[3], float k, const float* intensities, int i, int out[3]) {
  float c[3] = {base[0] * (1.0f - k), base[1] * (1.0f - k), base[2] * (1.0f - k)};
  // Without visible light the colour is rounded, with light it is truncated: a channel of 99.6
  // gives 100 here and 99 on the lit path.
  if (!intensities || intensities[i] <= kVisible) {
    for (int ch = 0; ch < 3; ++ch) out[ch] = clampByte(c[ch] + 0.5f);
    return;
  }
  addLight(c, intensities[i]);
  for (int ch = 0; ch < 3; ++ch) out[ch] = clampByte(c[ch]);
}

// The lit grey of one textured vertex: (1 - k) x 255, plus light.
void litGrey(float k, const float* intensities, int i, int out[3]) {
  // The grey is cut to a whole number before light is added: k = 0.5 gives 127, not 127.5. The
  // grey then multiplies the texture, so 255 leaves it at full brightness.
  float g = std::trunc((1.0f - k) * 255.0f);
  float c[3] = {g, g, g};
  if (intensities && intensities[i] > kVisible) addLight(c, intensities[i]);
  for (int ch = 0; ch < 3; ++ch) out[ch] = clampByte(c[ch]);
}

// ---- Building, drawing and queueing ----

bool countFits(const void* v, int count, const char* routine) {
  // Must pass before any setScratch call, since it keeps the count within QVID_MAX_POLY_VERTICES.
  // Fewer than 3 vertices make no triangle. A null array is reported as 0 vertices.
  if (v && count >= 3 && count <= QVID_MAX_POLY_VERTICES) return true;
  qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "%s: polygon of %d vertices dropped", routine, v ? count : 0);
  return false;
}

// Scratch vertex j is input vertex count-1-j: the input order reversed.
void setScratch(int j, const Vec3& in, uint32_t diffuse, int fog, const QVidUV* uv) {
  // Fills the one scratch polygon that every polygon routine shares. It holds only until the next
  // polygon, so whatever is to be drawn later has to be copied out by append.
  PlatD3DTLVertex& o = S.scratch[j];
  o.sx = in.x;
  o.sy = in.y;
  o.sz = in.z;
  // z serves as both depth and rhw. Larger means nearer, which the D3DCMP_GREATEREQUAL test and
  // the farthest-first order of the transparent flush depend on.
  o.rhw = in.z;
  o.color = diffuse;
  // The fog factor travels in the top byte of the specular colour, 255 meaning no fog. The colour
  // part stays 0.
  o.specular = static_cast<uint32_t>(fog) << 24;
  o.tu = uv ? uv->u : 0.0f;
  o.tv = uv ? uv->v : 0.0f;
}

bool isAlphaTexture(const QVidTexture* t) { return t && t->blend == QVID_BLEND_MODULATE_ALPHA; }

// Draws an opaque polygon, either at once from the scratch or later from the overwrite queue. Each
// case sets both shade mode and texture, because the polygon before it may have left any others.
// An unknown kind draws nothing.
void drawKind(int kind, QVidTexture* t, const PlatD3DTLVertex* v, int count) {
  switch (kind) {
    case QVID_KIND_FLAT:
    case QVID_KIND_GOURAUD:
    case QVID_KIND_LIT:
      setTexture(nullptr);
      setShade(D3DSHADE_FLAT);
      break;
    case QVID_KIND_TEXTURED:
      setShade(D3DSHADE_FLAT);
      setTexture(t);
      break;
    case QVID_KIND_TEXTURED_LIT:
    case QVID_KIND_TEXTURED_COLOR_LIT:
      setShade(D3DSHADE_GOURAUD);
      // D3DTBLEND_MODULATE replaces the texture's own blend so that the vertex light multiplies
      // the texels.
      setTexture(t, D3DTBLEND_MODULATE);
      break;
    default: return;
  }
  drawFan(v, count, __LINE__);
}

// A translucent polygon: its texture's blend when that carries the alpha
// (4-4-4-4) or the polygon is opaque, else modulated by the polygon's alpha.
void drawTranslucent(const QVidQueuedPoly& e) {
  QVidTexture* t = e.texture;
  // The polygon routines give all vertices the same alpha, so the first one answers for the whole
  // polygon.
  bool opaque = (e.v[0].color >> 24) == 255;
  // A plain texture at alpha 127 gets D3DTBLEND_MODULATEALPHA, so the vertex alpha counts; a null
  // texture or one with its own alpha passes 0.
  setTexture(t, t && !isAlphaTexture(t) && !opaque ? static_cast<int32_t>(D3DTBLEND_MODULATEALPHA) : 0);
  drawFan(e.v, e.count, __LINE__);
}

// Copies the scratch vertices, so the entry outlives the next polygon; the texture is kept as a
// pointer and must still exist at the flush. Returns null on a full queue and leaves the queue
// unchanged.
QVidQueuedPoly* append(QVidQueuedPoly* queue, int32_t& n, int capacity, int kind, QVidTexture* t, int32_t key,
                       int count) {
  if (n >= capacity) return nullptr;
  QVidQueuedPoly& e = queue[n++];
  e.kind = kind;
  e.count = count;
  e.texture = t;
  e.depth_key = key;
  std::copy(S.scratch, S.scratch + count, e.v);
  return &e;
}

// Opaque polygons are drawn at once unless they wait to overwrite; the
// others go to the overwrite queue as translucent or to the transparent one.
void submit(int kind, bool opaque, int overwrite, QVidTexture* t, int32_t key, int count) {
  if (opaque && !overwrite) {
    drawKind(kind, t, S.scratch, count);
    return;
  }
  if (overwrite) {
    if (!append(S.overwrite, S.overwrite_count, QVID_MAX_OVERWRITE_POLYS, opaque ? kind : QVID_KIND_TRANSLUCENT, t,
                key, count))
      qErrReport(QERR_INTERNAL, __FILE__, __LINE__,
                 opaque && kind == QVID_KIND_FLAT ? "Not enough QVID_MAX_OVERWRITE_POLYS: needs %d"
                                                  : "Not enough QVID_MAX_OVERWRITE_POLYS: need %d",
                 S.overwrite_count);
    return;
  }
  if (!append(S.transparent, S.transparent_count, QVID_MAX_TRANSPARENT_POLYS, QVID_KIND_TRANSLUCENT, t, key, count))
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Not enough MAX_TRANSPARENT_POLYS: need %d", S.transparent_count);
}

// Truncates: 0.5 gives 127, and values of 1 and above give 255.
int textureAlpha(float alpha) { return clampByte(alpha * 255.0f); }

// The lit textured routines differ only in whose k each vertex takes.
void texturedLit(int kind, const Vec3* v, const QVidUV* uvs, const float* k, bool k_per_vertex,
                 const float* intensities, const float* fog, int count, QVidTexture* t, int32_t key, float alpha,
                 int overwrite, const char* routine) {
  if (!countFits(v, count, routine) || !countFits(uvs, count, routine)) return;
  // A texture that carries alpha is never opaque, even at alpha 1, so it always waits in a queue.
  bool opaque = alpha >= 1.0f && !isAlphaTexture(t);
  int a = opaque ? 255 : textureAlpha(alpha);
  for (int j = 0; j < count; ++j) {
    int i = count - 1 - j;
    // A null k means no dimming. Otherwise k holds one value per vertex or a single one for the
    // polygon, as k_per_vertex says.
    float ki = k ? k[k_per_vertex ? i : 0] : 0.0f;
    int c[3];
    litGrey(ki, intensities, i, c);
    setScratch(j, v[i], argb(a, c), fogFactor(fog, i), &uvs[i]);
  }
  submit(kind, opaque, overwrite, t, key, count);
}

}  // namespace

// ---- Device ----

namespace {

// Takes the first format whose flags are exactly DDPF_ZBUFFER, so one with further flags is passed
// over. True goes on to the next format, false ends the search with the format stored in context.
bool firstPlainZ(const PlatDDZFormat& f, void* context) {
  if (f.flags != DDPF_ZBUFFER) return true;
  *static_cast<PlatDDZFormat*>(context) = f;
  return false;
}

}  // namespace

// The order matters: the depth buffer is made and attached to the render surface before the device
// is created on that surface, and states can only be sent once the device exists. The first
// failure is reported and returned at once.
int qVidCreateDevice() {
  QVID_LOCK();
  S.clear_enable = 1;
  // A new device starts from its own defaults: nothing in the cache holds.
  invalidateCache();
  S.scene_depth = 0;
  // Queued polygons hold textures and depths meant for the former device, so they are dropped, not
  // drawn.
  S.transparent_count = S.overwrite_count = 0;
  int32_t r = platD3DCreate(S.ddraw, &S.d3d);
  if (r != DD_OK) return report(r, __LINE__);
  const uint8_t* guid = S.current_driver ? S.current_driver->guid_ptr : nullptr;
  // Zero flags mean nothing found, and the check after the enumeration turns that into
  // DDERR_NOZBUFFERHW.
  PlatDDZFormat z{0, 0};
  r = platD3DEnumZBufferFormats(S.d3d, guid, firstPlainZ, &z);
  if (r != DD_OK) return report(r, __LINE__);
  if (z.flags != DDPF_ZBUFFER) return report(DDERR_NOZBUFFERHW, __LINE__);
  PlatDDSurfaceDesc desc;
  desc.flags = PLAT_DDSD_ZBUFFER | PLAT_DDSD_PIXELFORMAT;
  // The depth buffer takes the size of the render surface it is attached to.
  desc.width = S.render.width;
  desc.height = S.render.height;
  desc.placement = PlatDDPlacement::Video;
  desc.format.bits = z.bits;
  if ((r = platDDCreateSurface(S.ddraw, desc, &S.depth)) != DD_OK) return report(r, __LINE__);
  if ((r = platDDSurfaceAddAttached(S.render.surface, S.depth)) != DD_OK) return report(r, __LINE__);
  if ((r = platD3DCreateDevice(S.d3d, guid, S.render.surface, &S.device)) != DD_OK) return report(r, __LINE__);
  if ((r = platD3DDeviceSetViewport(S.device, PlatD3DViewport{0, 0, S.primary.width, S.primary.height})) != DD_OK)
    return report(r, __LINE__);
  if ((r = platD3DDeviceGetCaps(S.device, &S.hw_desc, &S.emulation_desc)) != DD_OK) return report(r, __LINE__);
  // These states hold for the life of the device, apart from the depth test, which is changed for
  // a moment by overwrite polygons and the tint. No culling, because setScratch reverses the
  // winding. The blend factors give source x alpha + target x (1 - alpha), and later code only
  // switches blending on and off.
  const struct {
    uint32_t state, value;
  } states[] = {{D3DRENDERSTATE_CULLMODE, D3DCULL_NONE},
                {D3DRENDERSTATE_ZENABLE, 1},
                {D3DRENDERSTATE_ZFUNC, D3DCMP_GREATEREQUAL},
                {D3DRENDERSTATE_SPECULARENABLE, 0},
                {D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1},
                {D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR},
                {D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_LINEAR},
                {D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA},
                {D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA}};
  for (const auto& s : states) {
    // Sent directly, not through sendRender, so that a failed state stops the creation.
    if ((r = platD3DDeviceSetRenderState(S.device, s.state, s.value)) != DD_OK) return report(r, __LINE__);
  }
  setShade(D3DSHADE_FLAT);
  // -1 is no request: qVidBeginSceneD3D then leaves the device's fill mode alone.
  S.fill_mode_request = -1;
  qVidSetFogEnable(1);
  // qVidSetTint writes only position and colour, so the tint's depth has to be set here.
  qVidSetTintDepth(0.99f);
  // A device made again by a mode change keeps the fog colour in use, which
  // is given only when it changes.
  qVidApplyFogColor();
  return 0;
}

void qVidReleaseDevice() {
  QVID_LOCK();
  // The device goes before the Direct3D object it was made from. Either may be null, so this also
  // works after a creation that stopped early, and when called twice.
  if (S.device) platD3DDeviceRelease(S.device);
  if (S.d3d) platD3DRelease(S.d3d);
  S.device = nullptr;
  S.d3d = nullptr;
  S.scene_depth = 0;
  S.transparent_count = S.overwrite_count = 0;
}

// ---- Scenes and present ----

int qVidBeginScene() {
  QVID_LOCK();
  // A begin inside an open scene returns 0 and does not raise scene_depth, so these calls do not
  // nest.
  if (S.scene_depth > 0) return 0;
  // QVID_LOCK is held here and taken again inside the call, so it has to bear nesting within one
  // thread.
  int r = qVidBeginSceneD3D();
  // Set even when the begin failed, so the matching qVidEndScene still goes through.
  S.scene_depth = 1;
  return r;
}

int qVidEndScene() {
  QVID_LOCK();
  if (S.scene_depth <= 0) return 0;
  // The device's scene is ended only when the depth falls from 1 to 0. An end without a begin was
  // already answered with 0 above.
  int r = S.scene_depth == 1 ? qVidEndSceneD3D() : 0;
  --S.scene_depth;
  return r;
}

int qVidInScene() {
  QVID_LOCK();
  return S.scene_depth > 0 ? 1 : 0;
}

int qVidBeginSceneD3D() {
  QVID_LOCK();
  if (!S.device) return 0;
  int32_t r = platD3DDeviceBeginScene(S.device);
  int result = r == DD_OK ? 0 : report(r, __LINE__);
  // The fill mode request stays in force for later scenes; dither is taken once.
  if (S.fill_mode_request == 0 || S.fill_mode_request == 1)
    sendRender(D3DRENDERSTATE_FILLMODE, S.fill_mode_request ? D3DFILL_WIREFRAME : D3DFILL_SOLID, __LINE__);
  // -1 means no dither request. A request is cleared even if sending it failed, so it is tried
  // once.
  if (S.dither_request != -1) {
    sendRender(D3DRENDERSTATE_DITHERENABLE, S.dither_request ? 1 : 0, __LINE__);
    S.dither_request = -1;
  }
  return result;
}

int qVidEndSceneD3D() {
  QVID_LOCK();
  if (!S.device) return 0;
  int32_t r = platD3DDeviceEndScene(S.device);
  return r == DD_OK ? 0 : report(r, __LINE__);
}

int qVidPresentD3D(const QVidRect* src, const QVidRect* dst, int wait, int keep) {
  QVID_LOCK();
  if (!S.primary.surface) return QVID_NO_SURFACES;
  uint32_t flags = wait ? PLAT_DDBLT_WAIT : 0;
  // The casts rely on QVidRect and PlatDDRect having the same layout. A null rectangle stays null.
  const auto* s = reinterpret_cast<const PlatDDRect*>(src);
  const auto* d = reinterpret_cast<const PlatDDRect*>(dst);
  // The 2D layer of screens and movies goes over the 3D view first; a busy
  // or lost surface repeats both steps. In the doubled modes the flip shows
  // the back buffer itself, and the half-size render buffer keeps the 3D view.
  int32_t r = qVidRetry(S.primary.surface, [&] {
    if (keep && !S.pixel_doubled && S.back.surface && S.render.surface) {
      int32_t b = platDDBlt(S.render.surface, d, S.back.surface, s, flags);
      if (b != DD_OK) return b;
    }
    return platDDFlip(S.primary.surface, flags);
  });
  if (r != DD_OK) {
    report(r, __LINE__);
    // The DirectX code goes only to the report; the caller sees QVID_ERR_DIRECTX whatever the
    // cause.
    return QVID_ERR_DIRECTX;
  }
  return 0;
}

// ---- Polygon routines ----

void qVidDrawPolyFlat(const Vec3* v, uint32_t color, int alpha, int count, int32_t depth_key, int overwrite) {
  QVID_LOCK();
  if (!countFits(v, count, "qVidDrawPolyFlat")) return;
  uint32_t diffuse = toDiffuse(color, alpha);
  for (int j = 0; j < count; ++j) setScratch(j, v[count - 1 - j], diffuse, 255, nullptr);
  // From alpha 255 up the polygon is opaque and drawn at once; at 254 it waits in the transparent
  // queue, unless overwrite is set.
  submit(QVID_KIND_FLAT, alpha >= 255, overwrite, nullptr, depth_key, count);
}

void qVidDrawPolyGouraud(const Vec3* v, const uint32_t* colors, int alpha, int count, int32_t depth_key,
                         int overwrite) {
  QVID_LOCK();
  if (!countFits(v, count, "qVidDrawPolyGouraud") || !countFits(colors, count, "qVidDrawPolyGouraud")) return;
  for (int j = 0; j < count; ++j) {
    int i = count - 1 - j;
    // Each vertex has its own colour but shares the polygon's alpha, which drawTranslucent relies
    // on.
    setScratch(j, v[i], toDiffuse(colors[i], alpha), 255, nullptr);
  }
  submit(QVID_KIND_GOURAUD, alpha >= 255, overwrite, nullptr, depth_key, count);
}

// The unnamed packed colour is not used; the base comes from r, g and b on the 0 to 255 scale,
// dimmed for the whole polygon by k[0].
void qVidDrawPolyLit(const Vec3* v, uint32_t, float r, float g, float b, const float* k, const float* intensities,
                     const float* fog, int alpha, int count, int32_t depth_key, int overwrite) {
  QVID_LOCK();
  if (!countFits(v, count, "qVidDrawPolyLit")) return;
  // Translucent lit polygons are neither drawn nor queued.
  if (alpha < 255) return;
  const float base[3] = {r, g, b};
  float kk = k ? k[0] : 0.0f;
  for (int j = 0; j < count; ++j) {
    int i = count - 1 - j;
    int c[3];
    litBase(base, kk, intensities, i, c);
    setScratch(j, v[i], argb(255, c), fogFactor(fog, i), nullptr);
  }
  submit(QVID_KIND_LIT, true, overwrite, nullptr, depth_key, count);
}

void qVidDrawPolyTextured(const Vec3* v, const QVidUV* uvs, int count, QVidTexture* t, int32_t depth_key,
                          float alpha, int overwrite) {
  QVID_LOCK();
  if (!countFits(v, count, "qVidDrawPolyTextured") || !countFits(uvs, count, "qVidDrawPolyTextured")) return;
  bool opaque = alpha >= 1.0f && !isAlphaTexture(t);
  // White leaves the texture's colours unchanged, and only the alpha varies: 0.5 gives 0x7FFFFFFF.
  uint32_t diffuse = opaque ? 0xFFFFFFFFu : (static_cast<uint32_t>(textureAlpha(alpha)) << 24) | 0xFFFFFFu;
  for (int j = 0; j < count; ++j) {
    int i = count - 1 - j;
    setScratch(j, v[i], diffuse, 255, &uvs[i]);
  }
  submit(QVID_KIND_TEXTURED, opaque, overwrite, t, depth_key, count);
}

void qVidDrawPolyTexturedLit(const Vec3* v, const QVidUV* uvs, const float* k, const float* intensities,
                             const float* fog, int count, QVidTexture* t, int32_t depth_key, float alpha,
                             int overwrite) {
  QVID_LOCK();
  // k[0] dims the whole polygon here, while the colour-lit routine below reads one k per vertex.
  texturedLit(QVID_KIND_TEXTURED_LIT, v, uvs, k, false, intensities, fog, count, t, depth_key, alpha, overwrite,
              "qVidDrawPolyTexturedLit");
}

void qVidDrawPolyTexturedColorLit(const Vec3* v, const QVidUV* uvs, const float* k, const float* intensities,
                                  const float* fog, int count, QVidTexture* t, int32_t depth_key, float alpha,
                                  int overwrite) {
  QVID_LOCK();
  texturedLit(QVID_KIND_TEXTURED_COLOR_LIT, v, uvs, k, true, intensities, fog, count, t, depth_key, alpha,
              overwrite, "qVidDrawPolyTexturedColorLit");
}

void qVidDrawPoint(const Vec3* v, uint32_t color) {
  QVID_LOCK();
  if (!v || !S.device) return;
  // Built directly, without the scratch or a queue, so a point is drawn at once and always opaque.
  // The specular value 0xFF000000 is the factor for no fog.
  PlatD3DTLVertex p{v->x, v->y, v->z, v->z, toDiffuse(color, 255), 0xFF000000u, 0.0f, 0.0f};
  setTexture(nullptr);
  setShade(D3DSHADE_FLAT);
  int32_t r = platD3DDeviceDrawPrimitive(S.device, D3DPT_POINTLIST, &p, 1);
  if (r != DD_OK) report(r, __LINE__);
}

// ---- Flushes ----

void qVidFlushTransparent() {
  QVID_LOCK();
  int n = S.transparent_count;
  if (n == 0) return;
  setShade(D3DSHADE_GOURAUD);
  setAlphaBlend(1);
  // Depth writes are off so that a translucent polygon does not hide one drawn after it. The depth
  // test stays on, so opaque polygons already drawn in front still cover them.
  setZWrite(0);
  // Farthest (smallest z of the first vertex) first; ties stay in reverse
  // submission order.
  int32_t order[QVID_MAX_TRANSPARENT_POLYS];
  // v[0] is the last vertex the caller gave, since setScratch reverses the order. The sort uses
  // its z and does not read depth_key. With z values 0.5, 0.2 and 0.5 the order is 1, 2, 0.
  qUtlOrderByKey(order, n, [](int32_t i) { return S.transparent[i].v[0].sz; });
  for (int i = 0; i < n; ++i) drawTranslucent(S.transparent[order[i]]);
  // Blending and depth writes go back to what directly drawn opaque polygons expect.
  setAlphaBlend(0);
  setZWrite(1);
  S.transparent_count = 0;
}

void qVidFlushOverwrite() {
  QVID_LOCK();
  if (S.overwrite_count == 0) return;
  // Overwrite polygons lie in front of everything drawn before them.
  setZFunc(D3DCMP_ALWAYS);
  // Entries are drawn in the order they were submitted, unsorted, so a later one covers an earlier
  // one whatever their depths.
  for (int i = 0; i < S.overwrite_count; ++i) {
    const QVidQueuedPoly& e = S.overwrite[i];
    if (e.kind == QVID_KIND_TRANSLUCENT) {
      // Switched for each translucent entry, because an opaque entry may follow that needs
      // blending off and depth writes on.
      setShade(D3DSHADE_GOURAUD);
      setAlphaBlend(1);
      setZWrite(0);
      drawTranslucent(e);
      setAlphaBlend(0);
      setZWrite(1);
    } else {
      drawKind(e.kind, e.texture, e.v, e.count);
    }
  }
  setZFunc(D3DCMP_GREATEREQUAL);
  S.overwrite_count = 0;
}

// ---- Tint ----

void qVidSetTint(uint32_t color, const QVidRect* rect, double amount) {
  QVID_LOCK();
  // Without a rectangle the tint covers the whole back buffer.
  float l = 0, t = 0, r = static_cast<float>(S.back.width), b = static_cast<float>(S.back.height);
  if (rect) {
    l = static_cast<float>(rect->left);
    t = static_cast<float>(rect->top);
    r = static_cast<float>(rect->right);
    b = static_cast<float>(rect->bottom);
  }
  // Clamped before the cast and truncated: 0.5 gives alpha 127, 1 and above give 255, and a
  // negative amount or NaN gives 0.
  double a = amount * 255.0;
  int alpha = a > 0.0 ? (a < 255.0 ? static_cast<int>(a) : 255) : 0;
  uint32_t diffuse = toDiffuse(color, alpha);
  // The corners run around the rectangle, as a triangle fan needs; in reading order the two
  // triangles would not fill it.
  const float corners[4][2] = {{l, t}, {r, t}, {r, b}, {l, b}};
  for (int i = 0; i < 4; ++i) {
    S.tint[i].sx = corners[i][0];
    S.tint[i].sy = corners[i][1];
    S.tint[i].color = diffuse;
  }
  // Nothing is drawn until qVidDrawTint, so a second call before that replaces the first tint.
  S.tint_pending = 1;
}

void qVidSetTintDepth(float z) {
  QVID_LOCK();
  for (PlatD3DTLVertex& v : S.tint) v.sz = v.rhw = z;
}

// Drops a waiting tint and gives its vertices the specular value for no fog, which qVidSetTint
// does not write.
void qVidResetTint() {
  QVID_LOCK();
  for (PlatD3DTLVertex& v : S.tint) v.specular = 0xFF000000u;
  S.tint_pending = 0;
}

void qVidDrawTint() {
  QVID_LOCK();
  if (!S.tint_pending) return;
  setShade(D3DSHADE_GOURAUD);
  setAlphaBlend(1);
  setZWrite(0);
  setTexture(nullptr);
  // The tint goes over everything in its rectangle, whatever the depth buffer holds there, and
  // writes no depth itself.
  setZFunc(D3DCMP_ALWAYS);
  drawFan(S.tint, 4, __LINE__);
  setZFunc(D3DCMP_GREATEREQUAL);
  setAlphaBlend(0);
  setZWrite(1);
  // Each qVidSetTint is drawn once; a lasting tint has to be set again for every frame.
  S.tint_pending = 0;
}

// ---- Fog ----

namespace {

// 0..255 float channels, rounded and clamped, as R8G8B8.
uint32_t packFogColor(const float c[3]) {
  int v[3];
  for (int ch = 0; ch < 3; ++ch) v[ch] = clampByte(c[ch] + 0.5f);
  return (static_cast<uint32_t>(v[0]) << 16) | (static_cast<uint32_t>(v[1]) << 8) | static_cast<uint32_t>(v[2]);
}

// Does for a light state what cachedRender does for render states, with -1 again after a failed
// send.
void fogModeLinear() {
  if (!S.device || S.cache.fog_mode == static_cast<int32_t>(D3DFOG_LINEAR)) return;
  S.cache.fog_mode = sendLight(D3DLIGHTSTATE_FOGMODE, D3DFOG_LINEAR, __LINE__) ? static_cast<int32_t>(D3DFOG_LINEAR) : -1;
}

}  // namespace

void qVidSetFogEnable(int on) {
  QVID_LOCK();
  cachedRender(S.cache.fog_enable, D3DRENDERSTATE_FOGENABLE, on ? 1 : 0);
  // The linear mode is set when fog is switched off too, so it is in place before fog comes on
  // again.
  fogModeLinear();
}

void qVidSetFogStart(float start) {
  QVID_LOCK();
  cachedLightFloat(S.cache.fog_start, D3DLIGHTSTATE_FOGSTART, start);
}

void qVidSetFogEnd(float end) {
  QVID_LOCK();
  cachedLightFloat(S.cache.fog_end, D3DLIGHTSTATE_FOGEND, end);
}

void qVidSetFog(float start, float end) {
  QVID_LOCK();
  if (!S.device) return;
  // Sent whatever the cache says, and the cache follows, so later changes
  // through the single setters are not skipped.
  S.cache.fog_enable = sendRender(D3DRENDERSTATE_FOGENABLE, 1, __LINE__) ? 1 : -1;
  sendRender(D3DRENDERSTATE_FOGCOLOR, packFogColor(S.fog_color), __LINE__);
  S.cache.fog_mode = sendLight(D3DLIGHTSTATE_FOGMODE, D3DFOG_LINEAR, __LINE__) ? static_cast<int32_t>(D3DFOG_LINEAR) : -1;
  // NaN makes the two cached setters below send their values even when they equal the last ones.
  S.cache.fog_start = std::numeric_limits<float>::quiet_NaN();
  S.cache.fog_end = std::numeric_limits<float>::quiet_NaN();
  cachedLightFloat(S.cache.fog_start, D3DLIGHTSTATE_FOGSTART, start);
  cachedLightFloat(S.cache.fog_end, D3DLIGHTSTATE_FOGEND, end);
}

void qVidApplyFogColor() {
  QVID_LOCK();
  // Sends applied_fog_color, whereas qVidSetFog sends fog_color. The colour is not cached, so each
  // call reaches the device.
  if (S.device) sendRender(D3DRENDERSTATE_FOGCOLOR, packFogColor(S.applied_fog_color), __LINE__);
}
