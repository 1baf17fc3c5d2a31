// The CPU 3D device's fill: a 640 x 480 target covered by 32 x 32 pixel
// quads (two triangles each, depth-tested, fogged), as the game's draws:
// untextured faces of one colour, and textured Gouraud faces whose texel
// modulates the colour, perspective-correct, with the texture magnified
// (bilinear) or minified (nearest). Items are pixels.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/plat_d3d.h"
#include "platform/plat_ddraw.h"
#include "platform/plat_window.h"

namespace {

// 32 divides both 640 and 480, so the grid is 20 by 15 quads, 300 in all, and covers the target
// exactly once. The item count of kW * kH pixels a frame relies on that.
constexpr int kW = 640, kH = 480, kQuad = 32;

struct Device {
  PlatDDraw* dd = nullptr;
  PlatDDSurface *target = nullptr, *zbuf = nullptr, *texture_surface = nullptr;
  PlatD3D* d3d = nullptr;
  PlatD3DDevice* device = nullptr;
  PlatD3DTexture* texture = nullptr;
  bool ok = false;

  // Each step needs the ones before it, and the first failure returns with ok still false. ok
  // turns true only once the scene has begun.
  Device() {
    platDDSetConfig(platDDDefaultConfig());
    if (platDDCreate(nullptr, &dd) != DD_OK) return;
    PlatDDSurfaceDesc d;
    d.flags = PLAT_DDSD_OFFSCREEN | PLAT_DDSD_3DDEVICE;
    d.width = kW;
    d.height = kH;
    if (platDDCreateSurface(dd, d, &target) != DD_OK) return;
    // The descriptor is reused, so the depth buffer keeps the target's width and height.
    d.flags = PLAT_DDSD_ZBUFFER;
    if (platDDCreateSurface(dd, d, &zbuf) != DD_OK || platDDSurfaceAddAttached(target, zbuf) != DD_OK) return;
    d.flags = PLAT_DDSD_TEXTURE | PLAT_DDSD_PIXELFORMAT;
    d.width = d.height = 128;
    d.format = PlatDDPixelFormat{16, 0xF800, 0x07E0, 0x001F, 0};
    if (platDDCreateSurface(dd, d, &texture_surface) != DD_OK) return;
    PlatDDLocked m = platDDSurfaceMemory(texture_surface);
    // The pitch is in bytes and a texel takes two, hence pitch / 2. The cast keeps the low 16
    // bits: the last texel's sum, 196596, is stored as 65524.
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) m.pixels[y * (m.pitch / 2) + x] = static_cast<uint16_t>(x * 517 + y * 1031);
    if (platD3DTextureFromSurface(texture_surface, &texture) != DD_OK) return;
    if (platD3DCreate(dd, &d3d) != DD_OK || platD3DCreateDevice(d3d, nullptr, target, &device) != DD_OK) return;
    const uint32_t states[][2] = {{D3DRENDERSTATE_ZFUNC, D3DCMP_GREATEREQUAL}, {D3DRENDERSTATE_FOGENABLE, 1},
                                  {D3DRENDERSTATE_FOGCOLOR, 0x8090A0}, {D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1},
                                  {D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR},
                                  {D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_LINEAR}};
    for (const auto& s : states)
      if (platD3DDeviceSetRenderState(device, s[0], s[1]) != DD_OK) return;
    ok = platD3DDeviceBeginScene(device) == DD_OK;
  }
  // Releases in the reverse order of creation. It also runs after a constructor that stopped
  // early, when the later pointers are still null.
  ~Device() {
    platD3DDeviceRelease(device);
    platD3DRelease(d3d);
    platD3DTextureRelease(texture);
    platDDSurfaceRelease(texture_surface);
    platDDSurfaceRelease(zbuf);
    platDDSurfaceRelease(target);
    platDDRelease(dd);
    platShutdown();
  }
};

// texels: the texture's texels across a quad (32: one a pixel).
void fill(benchmark::State& state, bool textured, float texels, uint32_t shade) {
  Device dev;
  if (!dev.ok) {
    state.SkipWithError("no device");
    return;
  }
  platD3DDeviceSetTexture(dev.device, textured ? dev.texture : nullptr);
  platD3DDeviceSetRenderState(dev.device, D3DRENDERSTATE_SHADEMODE, shade);
  // The quads recede to the right: rhw and depth fall, the fog thickens.
  std::vector<PlatD3DTLVertex> quads;
  // At 16 texels the span is 0.125, so two pixels share a texel; at 64 it is 0.5, two texels to a
  // pixel.
  const float span = texels / 128.0f;
  for (int y = 0; y < kH; y += kQuad)
    for (int x = 0; x < kW; x += kQuad) {
      auto corner = [&](int cx, int cy, float u, float v) {
        // Runs from 1.0 at the left edge to 0.3 at the right, which takes the depth from 0.9 to
        // 0.27.
        const float rhw = 1.0f - 0.7f * static_cast<float>(cx) / kW;
        // Falls from 255 to 55 across the target and travels in the vertex's top byte.
        const uint32_t fog = static_cast<uint32_t>(255 - 200 * cx / kW);
        const uint32_t colour = 0xFF000000u | static_cast<uint32_t>((cx * 255 / kW) << 16 | (cy * 255 / kH) << 8 | 0x80);
        quads.push_back({static_cast<float>(cx), static_cast<float>(cy), 0.9f * rhw, rhw, colour, fog << 24, u, v});
      };
      // The corners go round the quad, as a fan needs, and the draw loop steps by these four
      // vertices.
      corner(x, y, 0, 0);
      corner(x + kQuad, y, span, 0);
      corner(x + kQuad, y + kQuad, span, span);
      corner(x, y + kQuad, 0, span);
    }
  for (auto _ : state) {
    // Under the greater-or-equal test zero is the farthest depth, so every pixel passes. The clear
    // is inside the timed loop and counts in the result.
    platDDColorFill(dev.zbuf, nullptr, 0);
    for (size_t i = 0; i < quads.size(); i += 4) platD3DDeviceDrawPrimitive(dev.device, D3DPT_TRIANGLEFAN, &quads[i], 4);
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}

BENCHMARK_CAPTURE(fill, flat_fogged, false, 0.0f, D3DSHADE_FLAT)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fill, textured_magnified, true, 16.0f, D3DSHADE_GOURAUD)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fill, textured_minified, true, 64.0f, D3DSHADE_GOURAUD)->Unit(benchmark::kMillisecond);

}  // namespace
