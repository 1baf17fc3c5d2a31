// Our Direct3D: a 3D device that rasterises on the CPU into a 16-bit render
// surface of plat_ddraw (which stays lockable, because the engine draws the
// HUD and light points into it in software after the scene) with a 16-bit
// depth surface attached to it. It draws triangle fans and point lists of
// pre-transformed, lit vertices, with the states below, from textures that
// are plat_ddraw texture surfaces. Results are the codes of plat_ddraw.h.
// Every call takes plat_ddraw's lock.
//
// How a pixel is made. Everything is integer arithmetic or single-precision
// float in a fixed order, so a scene gives the same pixels on every run and
// machine.
//
// Coverage. Vertex x and y are snapped to 1/16 pixel (floor(v * 16 + 0.5)).
// Pixel (i, j) is sampled at its centre (i + 0.5, j + 0.5). A fan of n
// vertices is the triangles (v0, vk, vk+1), k = 1 .. n-2; culling is off, so
// either winding draws. A centre inside a triangle is covered; a centre
// exactly on an edge is covered only when the edge is a left edge or a
// horizontal top edge, so triangles that share an edge never overlap or
// leave a gap, and a polygon covers the centres in [left, right) of each row
// in [top, bottom). Zero-area triangles draw nothing. A triangle with a
// vertex that is not finite or lies more than 1,000,000 pixels out is
// dropped. Drawing is clipped to the viewport and the target surface.
// Points: a vertex covers the pixel (floor(x), floor(y)).
// Wire frame: each triangle's three edges (shared edges twice) as lines from
// pixel (floor(x), floor(y)) of one end to that of the other, both included,
// one pixel per step along the longer axis (the other coordinate rounded to
// nearest); attributes follow the line linearly, u and v perspective-correct.
//
// Interpolation. Each attribute is a plane over the triangle through its
// snapped corners (double precision). Along a row's run of covered pixels it
// is stepped in fixed point from its values at the run's two ends: the
// colour channels and the fog factor in 16.16 with the half added, so a
// pixel takes the nearest integer (both ends clamped to 0..255, so every
// pixel between is in range); z, the diffuse colour and the specular colour
// are linear in screen space. u and v are linear in u*rhw, v*rhw and rhw
// when TEXTUREPERSPECTIVE is on and every rhw is positive: divided back at
// the run's first pixel, at every 16th pixel after it and at its last, and
// linear (16.16 texel units) between; else linear throughout. Flat shading
// takes the diffuse and specular colour of the triangle's first vertex (v0
// of the fan, so the whole fan has one colour); the specular alpha, which
// is the fog factor, is interpolated in both shade modes. Points and lines
// weigh their attributes in float and round the channels to nearest,
// clamped to 0..255.
//
// Textures. Texels of any 16-bit format described by its masks (5-6-5,
// 5-5-5, 1-5-5-5, 4-4-4-4) widen to 8 bits per channel by repeating their
// bits (a 4-bit 0xA is 0xAA, a 1-bit alpha is 0 or 255); a format without
// alpha has alpha 255. Texel (s, t) covers u in [s/W, (s+1)/W). Nearest:
// texel floor(u*W), floor(v*H). Bilinear: the four texels around
// (u*W - 0.5, v*H - 0.5) weighted by the fraction in 1/256ths
// (c = (sum c_i w_i + 32768) >> 16, weights summing to 65536). WRAP takes a
// texel index modulo the size, CLAMP clamps it to 0 .. size-1. A triangle
// is magnified when its texel area (from its vertices' u, v) is at most its
// pixel area: then TEXTUREMAG picks the filter; a minified triangle takes
// the nearest texel whatever TEXTUREMIN says (there are no mipmaps, and the
// four texels' mix would only blur). Points and lines use TEXTUREMAG.
//
// Texture blend, with the texel Ct, At and the interpolated diffuse Cd, Ad;
// x*y means the 8-bit product (x*y + 127) / 255:
//   no texture       C = Cd         A = Ad
//   DECAL            C = Ct         A = At
//   MODULATE         C = Ct*Cd      A = At when the format has alpha, else Ad
//   MODULATEALPHA    C = Ct*Cd      A = At*Ad
//   DECALMASK        C = Ct         A = At; and the pixel (colour and depth)
//                    is not written when the alpha's top bit of the texel
//                    that contains the sample point is 0.
// SPECULARENABLE adds the specular RGB (clamped at 255).
//
// Fog (FOGENABLE), with the interpolated fog factor f (specular alpha, 255
// no fog, 0 fully fogged) and the FOGCOLOR channels F:
//   C = (C*f + F*(255 - f) + 127) / 255 per channel; alpha is untouched.
// The fog mode, start and end light states are kept but do not change this:
// the vertices bring their own fog factors.
//
// Depth (ZENABLE with a depth surface attached). The depth of a pixel is
// z * 65535 + 0.5, stepped along the run as above (16.16), truncated and
// clamped to 0..65535; the test compares it, as the new
// value, with the stored one by ZFUNC (GREATEREQUAL: new >= stored passes;
// ALWAYS passes). A pixel that fails is not written. ZWRITEENABLE stores the
// new depth of every written pixel. With ZENABLE off there is neither test
// nor write. Depth 0 is the far value the engine clears to.
//
// Alpha blending (ALPHABLENDENABLE), with the destination widened to 8 bits
// as texels are: out = min(255, C*Fs + D*Fd) with the factors ZERO (0), ONE
// (255), SRCALPHA (A) and INVSRCALPHA (255 - A). Without blending out = C.
//
// Writing. The channels are cut to the target's bits (truncated). With
// DITHERENABLE the 4x4 ordered matrix
//   0 8 2 10 / 12 4 14 6 / 3 11 1 9 / 15 7 13 5
// (row y & 3, column x & 3) is added first, scaled to the bits dropped
// (value >> (4 - dropped)), clamped at 255.
//
// The device refuses to draw while its target or depth surface is locked
// (DDERR_SURFACEBUSY) or lost (DDERR_SURFACELOST), and outside a scene.
#pragma once
#include <cstdint>

#include "platform/plat_ddraw.h"

struct PlatD3D;
struct PlatD3DDevice;
struct PlatD3DTexture;

// ---- Values of the states (as Direct3D numbers them) ----
enum : uint32_t {
  D3DRENDERSTATE_TEXTUREPERSPECTIVE = 4,
  D3DRENDERSTATE_ZENABLE = 7,
  D3DRENDERSTATE_FILLMODE = 8,
  D3DRENDERSTATE_SHADEMODE = 9,
  D3DRENDERSTATE_ZWRITEENABLE = 14,
  D3DRENDERSTATE_TEXTUREMAG = 17,
  D3DRENDERSTATE_TEXTUREMIN = 18,
  D3DRENDERSTATE_SRCBLEND = 19,
  D3DRENDERSTATE_DESTBLEND = 20,
  D3DRENDERSTATE_TEXTUREMAPBLEND = 21,
  D3DRENDERSTATE_CULLMODE = 22,
  D3DRENDERSTATE_ZFUNC = 23,
  D3DRENDERSTATE_DITHERENABLE = 26,
  D3DRENDERSTATE_ALPHABLENDENABLE = 27,
  D3DRENDERSTATE_FOGENABLE = 28,
  D3DRENDERSTATE_SPECULARENABLE = 29,
  D3DRENDERSTATE_FOGCOLOR = 34,  // R8G8B8
  D3DRENDERSTATE_TEXTUREADDRESSU = 44,
  D3DRENDERSTATE_TEXTUREADDRESSV = 45,
  PLAT_D3D_RENDER_STATE_COUNT = 46,
};
enum : uint32_t {
  D3DLIGHTSTATE_FOGMODE = 4,
  D3DLIGHTSTATE_FOGSTART = 5,  // float bits
  D3DLIGHTSTATE_FOGEND = 6,    // float bits
  PLAT_D3D_LIGHT_STATE_COUNT = 7,
};
enum : uint32_t { D3DCMP_NEVER = 1, D3DCMP_LESS, D3DCMP_EQUAL, D3DCMP_LESSEQUAL, D3DCMP_GREATER, D3DCMP_NOTEQUAL,
                  D3DCMP_GREATEREQUAL, D3DCMP_ALWAYS };
enum : uint32_t { D3DBLEND_ZERO = 1, D3DBLEND_ONE = 2, D3DBLEND_SRCALPHA = 5, D3DBLEND_INVSRCALPHA = 6 };
enum : uint32_t { D3DTBLEND_DECAL = 1, D3DTBLEND_MODULATE = 2, D3DTBLEND_MODULATEALPHA = 4, D3DTBLEND_DECALMASK = 5 };
enum : uint32_t { D3DTADDRESS_WRAP = 1, D3DTADDRESS_CLAMP = 3 };
enum : uint32_t { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2 };
enum : uint32_t { D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };
enum : uint32_t { D3DFILTER_NEAREST = 1, D3DFILTER_LINEAR = 2 };
enum : uint32_t { D3DCULL_NONE = 1 };
enum : uint32_t { D3DFOG_NONE = 0, D3DFOG_LINEAR = 3 };
enum : uint32_t { D3DPT_POINTLIST = 1, D3DPT_TRIANGLEFAN = 6 };

// Device capabilities (from the adapter's configuration, plat_ddraw.h).
inline constexpr uint32_t D3DDEVCAPS_TEXTURENONLOCALVIDMEM = 0x00001000;
inline constexpr uint32_t D3DPTEXTURECAPS_POW2 = 0x00000002;
inline constexpr uint32_t D3DPTEXTURECAPS_SQUAREONLY = 0x00000020;

// Defaults of a new device: z on when a depth surface is attached, ZFUNC
// LESSEQUAL, z writes on, solid, Gouraud, perspective off, nearest filters,
// blend ONE/ZERO off, MODULATE, WRAP, fog off (colour 0, mode NONE), dither
// and specular off, culling none (the one cull mode there is).

// The pre-transformed, lit vertex: screen x, y, depth z (0..1), reciprocal
// w, diffuse A8R8G8B8, specular with the fog factor in its alpha, u, v.
struct PlatD3DTLVertex {
  float sx, sy, sz, rhw;
  uint32_t color;
  uint32_t specular;
  float tu, tv;
};
static_assert(sizeof(PlatD3DTLVertex) == 32);

// Plain data, so records that hold one can be cleared in one go.
struct PlatD3DDeviceDesc {
  uint32_t dev_caps;
  uint32_t texture_caps;
  uint32_t max_texture_width;
  uint32_t max_texture_height;
  uint32_t depth_bit_depths;
};

// The viewport in pixels; drawing outside it is clipped. Depth range 0..1.
struct PlatD3DViewport {
  int x = 0, y = 0, width = 0, height = 0;
};

// ---- The Direct3D interface of a DirectDraw object ----
int32_t platD3DCreate(PlatDDraw* dd, PlatD3D** out);
void platD3DRelease(PlatD3D* d3d);
// The depth formats of the 3D device with that GUID (null: the first), in order.
using PlatD3DZFormatCallback = bool (*)(const PlatDDZFormat& format, void* context);  // false stops
int32_t platD3DEnumZBufferFormats(PlatD3D* d3d, const uint8_t* device_guid, PlatD3DZFormatCallback callback,
                                  void* context);

// ---- Device ----
// Creates the device with that GUID (null: the first) drawing into `target`,
// a 16-bit surface of the screen format that is not a texture or depth surface.
int32_t platD3DCreateDevice(PlatD3D* d3d, const uint8_t* device_guid, PlatDDSurface* target,
                            PlatD3DDevice** out);
void platD3DDeviceRelease(PlatD3DDevice* device);
// The hardware description and that of the emulation (all 0: there is none).
int32_t platD3DDeviceGetCaps(PlatD3DDevice* device, PlatD3DDeviceDesc* hardware, PlatD3DDeviceDesc* emulation);
int32_t platD3DDeviceSetViewport(PlatD3DDevice* device, const PlatD3DViewport& viewport);
// A value that the state does not take gives DDERR_INVALIDPARAMS, a state the
// device does not have DDERR_UNSUPPORTED; neither changes anything.
int32_t platD3DDeviceSetRenderState(PlatD3DDevice* device, uint32_t state, uint32_t value);
int32_t platD3DDeviceGetRenderState(PlatD3DDevice* device, uint32_t state, uint32_t* value);
int32_t platD3DDeviceSetLightState(PlatD3DDevice* device, uint32_t state, uint32_t value);
int32_t platD3DDeviceGetLightState(PlatD3DDevice* device, uint32_t state, uint32_t* value);
// The texture the next primitives draw with; null for none.
int32_t platD3DDeviceSetTexture(PlatD3DDevice* device, PlatD3DTexture* texture);
// One scene at a time: D3DERR_SCENE_IN_SCENE / D3DERR_SCENE_NOT_IN_SCENE.
int32_t platD3DDeviceBeginScene(PlatD3DDevice* device);
int32_t platD3DDeviceEndScene(PlatD3DDevice* device);
// D3DPT_TRIANGLEFAN (at least 3 vertices) or D3DPT_POINTLIST (at least 1).
int32_t platD3DDeviceDrawPrimitive(PlatD3DDevice* device, uint32_t type, const PlatD3DTLVertex* vertices,
                                   int count);

// ---- Textures: the texture interface of a PLAT_DDSD_TEXTURE surface ----
int32_t platD3DTextureFromSurface(PlatDDSurface* surface, PlatD3DTexture** out);
// Release the interface before its surface.
void platD3DTextureRelease(PlatD3DTexture* texture);
// Copies the source texture's pixels into this one (same size and format:
// else D3DERR_TEXTURE_LOAD_FAILED; a locked source DDERR_SURFACEBUSY).
int32_t platD3DTextureLoad(PlatD3DTexture* texture, PlatD3DTexture* source);
PlatDDSurface* platD3DTextureSurface(const PlatD3DTexture* texture);
