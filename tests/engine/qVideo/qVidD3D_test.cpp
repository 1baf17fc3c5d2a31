// The Direct3D driver over our CPU device: opening every mode, the device
// set-up and its state cache, scenes, the flip, the polygon routines with
// their queues, points, tint and fog, and a scene drawn to golden pixels.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "d3d_fixture.h"
#include "test_golden.h"

using namespace d3d_test;

namespace {

// ---- Open, device set-up and cache ----

TEST_F(D3DDriverTest, EveryDisplayModeOpensWithADeviceDrawingIntoTheRenderBuffer) {
  for (int full_screen : {1, 0}) {
    for (int mode = QVID_320x200x16; mode <= QVID_1024x768x16; ++mode) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " full screen " << full_screen);
      ASSERT_EQ(open(config(), mode, full_screen), 0);
      EXPECT_EQ(qVidHardwareMode, 1);
      ASSERT_NE(S.device, nullptr);
      // The depth buffer is attached to the render buffer, so its size has to follow each mode.
      PlatDDLocked z = platDDSurfaceMemory(S.depth);
      EXPECT_EQ(z.width, qVidGetRenderWidth());
      EXPECT_EQ(z.height, qVidGetRenderHeight());
      ASSERT_NE(qVidGetDefaultTexture(), nullptr);
      EXPECT_EQ(qVidGetDefaultTexture()->blend, QVID_BLEND_DECAL);
      qVidBeginScene();
      // The quad covers pixels 1 and 2 in both directions, which leaves pixel 0 at the clear value
      // for the software read below.
      flat(quad(1, 1, 3, 3, 0.5f), qVidPackColor(255, 255, 255), 255);
      qVidEndScene();
      EXPECT_EQ(pixel(2, 2), 0xFFFF);
      // The engine draws into the render buffer in software after the scene.
      ASSERT_EQ(qVidLockRender(), 0);
      EXPECT_EQ(qVidGetRenderPixels()[0], 0);
      qVidUnlockRender();
      // Each pass closes the layer, so the next mode is opened from scratch and not switched to.
      ASSERT_EQ(qVidClose(), 0);
    }
  }
}

TEST_F(D3DDriverTest, TheDeviceStartsWithTheDriversStates) {
  ASSERT_EQ(open(), 0);
  EXPECT_EQ(renderState(D3DRENDERSTATE_CULLMODE), D3DCULL_NONE);
  EXPECT_EQ(renderState(D3DRENDERSTATE_ZENABLE), 1u);
  // Depth runs the other way from the common convention: a greater z is nearer, and an equal z
  // passes. Depth values throughout these tests rely on this.
  EXPECT_EQ(renderState(D3DRENDERSTATE_ZFUNC), D3DCMP_GREATEREQUAL);
  EXPECT_EQ(renderState(D3DRENDERSTATE_SPECULARENABLE), 0u);
  EXPECT_EQ(renderState(D3DRENDERSTATE_SHADEMODE), D3DSHADE_FLAT);
  EXPECT_EQ(renderState(D3DRENDERSTATE_TEXTUREPERSPECTIVE), 1u);
  EXPECT_EQ(renderState(D3DRENDERSTATE_TEXTUREMAG), D3DFILTER_LINEAR);
  EXPECT_EQ(renderState(D3DRENDERSTATE_TEXTUREMIN), D3DFILTER_LINEAR);
  EXPECT_EQ(renderState(D3DRENDERSTATE_SRCBLEND), D3DBLEND_SRCALPHA);
  EXPECT_EQ(renderState(D3DRENDERSTATE_DESTBLEND), D3DBLEND_INVSRCALPHA);
  EXPECT_EQ(renderState(D3DRENDERSTATE_FOGENABLE), 1u);
  EXPECT_EQ(lightState(D3DLIGHTSTATE_FOGMODE), D3DFOG_LINEAR);
  EXPECT_EQ(S.clear_enable, 1);
  // -1 means that no request is waiting; 0 and 1 are requests to switch off and on.
  EXPECT_EQ(S.fill_mode_request, -1);
  // The tint's corners sit almost at the near end of the depth range, and a fog factor of 255
  // keeps fog off them.
  for (const PlatD3DTLVertex& v : S.tint) {
    EXPECT_FLOAT_EQ(v.sz, 0.99f);
    EXPECT_EQ(v.specular >> 24, 255u);
  }
}

TEST_F(D3DDriverTest, AStateGoesToTheDeviceOnlyWhenItChanges) {
  ASSERT_EQ(open(), 0);
  qVidBeginScene();
  // This first draw brings the cached states in line with the polygon, so the five identical ones
  // after the counter reset need no state calls.
  flat(quad(0, 0, 2, 2, 0.5f), 0xFFFF, 255);
  platDDResetCounters();
  for (int i = 0; i < 5; ++i) flat(quad(0, 0, 2, 2, 0.5f), 0xFFFF, 255);
  EXPECT_EQ(platDDCallCount(PlatDDOp::D3DRenderState), 0);
  EXPECT_EQ(platDDCallCount(PlatDDOp::D3DDraw), 5);
  qVidSetFogStart(10.0f);
  qVidSetFogStart(10.0f);
  EXPECT_EQ(platDDCallCount(PlatDDOp::D3DLightState), 1);
  // A failed set leaves the state unknown, so the next one is sent again.
  platDDInjectFault(PlatDDOp::D3DRenderState, DDERR_GENERIC, 1);
  qVidSetFogEnable(0);
  // The injected fault stopped the change, so the device still has fog on. If the cache had
  // recorded 0 anyway, the repeated request below would be dropped as unchanged.
  EXPECT_EQ(renderState(D3DRENDERSTATE_FOGENABLE), 1u);
  qVidSetFogEnable(0);
  EXPECT_EQ(renderState(D3DRENDERSTATE_FOGENABLE), 0u);
  qVidEndScene();
}

TEST_F(D3DDriverTest, SetFogKeepsTheCacheTrueSoALaterSwitchStillWorks) {
  ASSERT_EQ(open(), 0);
  Vec3 fog{2.0f, -1.0f, 0.5f};  // out of range channels clamp when packed
  qVidSetFogColor(&fog);
  // This and the next line put 0 and 5.0 into the cache. qVidSetFog then changes the same states,
  // so it has to update the cache as well.
  qVidSetFogEnable(0);
  qVidSetFogStart(5.0f);
  qVidSetFog(100.0f, 200.0f);
  EXPECT_EQ(renderState(D3DRENDERSTATE_FOGENABLE), 1u);
  // The channels 2.0, -1.0 and 0.5 become FF, 00 and 80: the first two are clamped and 127.5 is
  // rounded up to 128.
  EXPECT_EQ(renderState(D3DRENDERSTATE_FOGCOLOR), 0xFF0080u);
  // Light states are 32-bit words, so a float travels as its bit pattern and is not converted to
  // an integer.
  EXPECT_EQ(lightState(D3DLIGHTSTATE_FOGSTART), std::bit_cast<uint32_t>(100.0f));
  EXPECT_EQ(lightState(D3DLIGHTSTATE_FOGEND), std::bit_cast<uint32_t>(200.0f));
  // The same value as before qVidSetFog. With a stale cache it would look unchanged and fog would
  // stay on; setting the start to 5.0 again below tests the same for the light state.
  qVidSetFogEnable(0);
  EXPECT_EQ(renderState(D3DRENDERSTATE_FOGENABLE), 0u);
  qVidSetFogStart(5.0f);
  EXPECT_EQ(lightState(D3DLIGHTSTATE_FOGSTART), std::bit_cast<uint32_t>(5.0f));
  // The applied colour goes to the device only when it changes.
  Vec3 red{1, 0, 0};
  qVidSetFogColor(&red);
  platDDResetCounters();
  // Setting the colour has left the sending to this call: the first use makes the one counted
  // device call, and the second finds nothing changed.
  qVidUseFogColor();
  qVidUseFogColor();
  EXPECT_EQ(renderState(D3DRENDERSTATE_FOGCOLOR), 0xFF0000u);
  EXPECT_EQ(platDDCallCount(PlatDDOp::D3DRenderState), 1);
}

TEST_F(D3DDriverTest, ARecreatedDeviceForgetsTheCacheOfTheOldOne) {
  ASSERT_EQ(open(), 0);
  // A keyed texture leaves the cached blend at decal-mask and a fog start behind.
  QVidTexture* keyed = upload(makeImage(2, 2, {0xFFFF, 0x0000}, {}, true), 1);
  ASSERT_EQ(keyed->blend, QVID_BLEND_DECAL_MASK);
  // The same start is set again after the mode change. A cache kept from the old device would
  // swallow that second call.
  qVidSetFogStart(42.0f);
  qVidBeginScene();
  qVidDrawPolyTextured(quad(0, 0, 4, 4, 0.5f).data(), kQuadUV.data(), 4, keyed, 0, 1.0f, 0);
  qVidEndScene();
  ASSERT_EQ(qVidSetMode(QVID_640x480x16), 0);  // a new device with its own defaults
  // Shows that the new device really differs from the cached decal-mask blend, so drawing the
  // keyed texture has to send the blend again.
  EXPECT_EQ(renderState(D3DRENDERSTATE_TEXTUREMAPBLEND), D3DTBLEND_MODULATE);
  qVidSetFogStart(42.0f);
  EXPECT_EQ(lightState(D3DLIGHTSTATE_FOGSTART), std::bit_cast<uint32_t>(42.0f));
  // A blue background tells a keyed-out black texel from one that was drawn black.
  qVidSetClearColor(qVidPackColor(0, 0, 255));
  qVidClearRender(nullptr);
  qVidBeginScene();
  qVidDrawPolyTextured(quad(0, 0, 4, 4, 0.5f).data(), kQuadUV.data(), 4, keyed, 0, 1.0f, 0);
  qVidEndScene();
  EXPECT_EQ(renderState(D3DRENDERSTATE_TEXTUREMAPBLEND), D3DTBLEND_DECALMASK);
  // The 2 x 2 texture is stretched over four pixels: pixel 0 falls on the white left column and
  // pixel 3 on the black right one.
  EXPECT_NE(pixel(0, 0), qVidPackColor(0, 0, 255));
  EXPECT_EQ(pixel(3, 0), qVidPackColor(0, 0, 255));  // the black texel is keyed out
}

TEST_F(D3DDriverTest, ADeviceCreationFailureIsReportedAndFailsTheMode) {
  // One case for each step of the device's creation, since a failure at each of them has to undo
  // the steps before it and fail the open.
  struct Case {
    const char* name;
    PlatDDOp op;
  } cases[] = {{"interface", PlatDDOp::D3DCreate},    {"depth formats", PlatDDOp::D3DEnumZFormats},
               {"attach", PlatDDOp::AddAttached},     {"device", PlatDDOp::D3DCreateDevice},
               {"viewport", PlatDDOp::D3DSetViewport}, {"caps", PlatDDOp::D3DGetCaps},
               {"render states", PlatDDOp::D3DRenderState}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platDDSetConfig(config());
    testing::internal::CaptureStdout();
    qVidInitState();
    qVidSelectDevice(0);
    testing::internal::GetCapturedStdout();
    // Armed after the layer is initialised and a device selected, so that the fault meets the open
    // itself. This is why the steps of the fixture's open() are written out here.
    platDDInjectFault(c.op, DDERR_GENERIC, 1);
    testing::internal::CaptureStderr();
    EXPECT_NE(qVidOpen(window, 1, 1, QVID_640x480x16), 0);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("DirectDraw Error [DDERR_GENERIC]"), std::string::npos);
    EXPECT_NE(errors.find("Failed to set video mode"), std::string::npos);
    // A failed open must leave nothing half made: the layer is closed and no device pointer
    // remains.
    EXPECT_EQ(S.is_open, 0);
    EXPECT_EQ(S.device, nullptr);
    platDDClearFaults();
  }
  // Without a plain depth format (only one with stencil) there is no device either.
  PlatDDConfig c = config();
  // A depth format combined with stencil bits is not accepted as a substitute, so the search for a
  // format ends with its own error code.
  c.adapters[0].d3d_devices[0].z_formats = {PlatDDZFormat{DDPF_ZBUFFER | DDPF_STENCILBUFFER, 16}};
  testing::internal::CaptureStderr();
  EXPECT_NE(open(c), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("DDERR_NOZBUFFERHW"), std::string::npos);
}

// ---- Scenes and present ----

TEST_F(D3DDriverTest, ASecondBeginDoesNotOpenASecondSceneAndOneEndClosesIt) {
  ASSERT_EQ(open(), 0);
  platDDResetCounters();
  EXPECT_EQ(qVidBeginScene(), 0);
  // The repeated begin succeeds but is not counted as a nested scene, which is why the single end
  // below brings scene_depth back to 0.
  EXPECT_EQ(qVidBeginScene(), 0);
  EXPECT_EQ(platDDCallCount(PlatDDOp::D3DBeginScene), 1);
  EXPECT_EQ(qVidEndScene(), 0);
  EXPECT_EQ(platDDCallCount(PlatDDOp::D3DEndScene), 1);
  EXPECT_EQ(S.scene_depth, 0);
  EXPECT_EQ(qVidEndScene(), 0);  // nothing open: nothing to end
  EXPECT_EQ(platDDCallCount(PlatDDOp::D3DEndScene), 1);
  // A failed platform begin still counts as the open scene.
  platDDInjectFault(PlatDDOp::D3DBeginScene, DDERR_GENERIC, 1);
  EXPECT_EQ(qVidBeginScene(), -1);
  // Callers see -1, yet the layer regards a scene as open, so an end is still due after a failed
  // begin.
  EXPECT_EQ(S.scene_depth, 1);
}

TEST_F(D3DDriverTest, FillModeRequestsStayWhileDitherRequestsAreTakenOnce) {
  ASSERT_EQ(open(), 0);
  qVidSetWireFrame(1);
  qVidSetDither(1);
  qVidBeginScene();
  qVidEndScene();
  EXPECT_EQ(renderState(D3DRENDERSTATE_FILLMODE), D3DFILL_WIREFRAME);
  EXPECT_EQ(renderState(D3DRENDERSTATE_DITHERENABLE), 1u);
  // Taking the request resets it to -1, so later scenes leave dithering as they find it.
  EXPECT_EQ(S.dither_request, -1);
  // Both states are changed directly on the device, behind the layer's back, to see which of them
  // the next scene puts back.
  ASSERT_EQ(platD3DDeviceSetRenderState(S.device, D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID), DD_OK);
  ASSERT_EQ(platD3DDeviceSetRenderState(S.device, D3DRENDERSTATE_DITHERENABLE, 0), DD_OK);
  qVidBeginScene();
  qVidEndScene();
  // The fill mode request is still standing and is applied again at this scene; the dither request
  // was used up, so the value set by hand survives.
  EXPECT_EQ(renderState(D3DRENDERSTATE_FILLMODE), D3DFILL_WIREFRAME);
  EXPECT_EQ(renderState(D3DRENDERSTATE_DITHERENABLE), 0u);
  // The standing request is replaced by its opposite, since solid filling would not return by
  // itself.
  qVidSetWireFrame(0);
  qVidBeginScene();
  qVidEndScene();
  EXPECT_EQ(renderState(D3DRENDERSTATE_FILLMODE), D3DFILL_SOLID);
}

TEST_F(D3DDriverTest, PresentCopiesTheBackBufferWhenKeptAndItsRetriesAreBounded) {
  ASSERT_EQ(open(), 0);
  ASSERT_EQ(qVidLockBack(), 0);
  // The back and render buffers get different values at the same place, so the pixel on the
  // primary surface tells which of them was shown.
  qVidGetBackPixels()[5] = 0x1234;
  qVidUnlockBack();
  ASSERT_EQ(qVidLockRender(), 0);
  qVidGetRenderPixels()[5] = 0x4321;
  qVidUnlockRender();
  // The last argument chooses whether the back buffer is kept: 0 shows the render buffer by
  // itself, 1 lays the back buffer's content over it.
  EXPECT_EQ(qVidPresent(nullptr, nullptr, 1, 0), 0);
  EXPECT_EQ(platDDSurfaceMemory(S.primary.surface).pixels[5], 0x4321);  // the 3D view alone
  // The surface is lost once, and the present has to recover and still return 0.
  platDDInjectFault(PlatDDOp::Flip, DDERR_SURFACELOST, 1);
  EXPECT_EQ(qVidPresent(nullptr, nullptr, 1, 1), 0);
  EXPECT_EQ(platDDSurfaceMemory(S.primary.surface).pixels[5], 0x1234);  // the 2D layer over it
  // A surface that stays busy ends the present with a failure, not a hang.
  platDDResetCounters();
  // Far more busy answers than the retry limit, so the present can end only by giving up.
  platDDInjectFault(PlatDDOp::Flip, DDERR_WASSTILLDRAWING, 1000);
  testing::internal::CaptureStderr();
  EXPECT_EQ(qVidPresent(nullptr, nullptr, 1, 0), static_cast<int>(QVID_ERR_DIRECTX));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("DDERR_WASSTILLDRAWING"), std::string::npos);
  // The first attempt plus kQVidMaxRetries repeats.
  EXPECT_EQ(platDDCallCount(PlatDDOp::Flip), kQVidMaxRetries + 1);
  // Many of the 1000 injected faults are still unused and would hit later flips.
  platDDClearFaults();
}

// ---- Polygon routines ----

TEST_F(D3DDriverTest, LitColoursAndFogFactorsAreClampedBeforeTheyArePacked) {
  ASSERT_EQ(open(), 0);
  Vec3 light{1.0f, 0.5f, 0.0f};
  qVidSetLightColor(&light);  // the strongest channel is red
  // Each channel is base x (1 - k) + light x intensity x 255, cut to a whole number. For "light
  // added", red is 100 + 127.5 = 227 (E3), green 50 + 63.75 = 113 (71) and blue 25 (19). For the
  // red overflow, 355, 177.5 and 25 are scaled by 255 / 355 to 255, 127 and 17. In the case after
  // it, red reaches exactly 255 and green 377.5, so green is clamped without scaling the others.
  struct Case {
    const char* name;
    float base[3];
    float k;
    float intensity;  // < 0: no intensities
    float fog;        // < -10: no fog amounts
    uint32_t diffuse;
    uint32_t fog_factor;
  } cases[] = {
      {"dimmed base only", {200, 100, 50}, 0.5f, -1, -100, 0xFF643219, 255},
      {"light below the threshold rounds the base", {201, 101, 51}, 0.5f, 1.0f / 255.0f, 0.25f, 0xFF65331A, 191},
      {"light added", {200, 100, 50}, 0.5f, 0.5f, 0.0f, 0xFFE37119, 255},
      {"red overflow scales all three", {200, 100, 50}, 0.5f, 1.0f, 1.0f, 0xFFFF7F11, 0},
      {"another channel overflowing is clamped", {0, 250, 0}, 0.0f, 1.0f, -1.0f, 0xFFFFFF00, 255},
      {"a negative dimmed base is black", {200, 100, 50}, 2.0f, -1, 2.0f, 0xFF000000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto v = quad(0, 0, 4, 4, 0.5f);
    float in[4] = {c.intensity, c.intensity, c.intensity, c.intensity};
    float fog[4] = {c.fog, c.fog, c.fog, c.fog};
    // The overwrite flag at the end puts the polygon into a queue, where its finished vertices can
    // be read without drawing them. The 7 is passed through as the depth key.
    qVidDrawPolyLit(v.data(), 0, c.base[0], c.base[1], c.base[2], &c.k, c.intensity < 0 ? nullptr : in,
                    c.fog < -10 ? nullptr : fog, 255, 4, 7, 1);
    ASSERT_EQ(S.overwrite_count, 1);
    const QVidQueuedPoly& e = S.overwrite[0];
    EXPECT_EQ(e.kind, QVID_KIND_LIT);
    EXPECT_EQ(e.depth_key, 7);
    EXPECT_EQ(e.v[0].color, c.diffuse);
    // The fog factor is the share of the polygon's own colour that remains, (1 - fog) x 255: 0.25
    // gives 191. Amounts of -1 and 2 are clamped to 255 and 0, and no amounts means no fog.
    EXPECT_EQ(e.v[0].specular >> 24, c.fog_factor);
    // Drops the entry without drawing it, so the next case lands in slot 0 again.
    S.overwrite_count = 0;
  }
  // Translucent lit polygons are neither drawn nor queued.
  float k = 0;
  // 254 is the highest alpha that is not opaque, so this pins the limit exactly.
  qVidDrawPolyLit(quad(0, 0, 4, 4, 0.5f).data(), 0, 1, 1, 1, &k, nullptr, nullptr, 254, 4, 0, 1);
  EXPECT_EQ(S.overwrite_count, 0);
}

TEST_F(D3DDriverTest, LitTexturedVerticesAreGreyByKWithLightAndReversedOrder) {
  ASSERT_EQ(open(), 0);
  Vec3 light{0.0f, 0.0f, 1.0f};
  qVidSetLightColor(&light);
  QVidTexture* t = upload(makeImage(4, 4, {0xFFFF}), 0);
  auto v = quad(0, 0, 4, 4, 0.5f);
  // k darkens: the grey is (1 - k) x 255, so 0 gives white, 0.75 gives 63 (3F) and 1 gives black
  // before light is added.
  float k[4] = {0.0f, 0.5f, 0.75f, 1.0f};
  float in[4] = {0.0f, 0.0f, 0.0f, 0.5f};
  float fog[4] = {0.0f, 0.25f, 0.5f, 1.0f};
  qVidDrawPolyTexturedColorLit(v.data(), kQuadUV.data(), k, in, fog, 4, t, 3, 1.0f, 1);
  qVidDrawPolyTexturedLit(v.data(), kQuadUV.data(), k, in, nullptr, 4, t, 3, 0.5f, 1);
  ASSERT_EQ(S.overwrite_count, 2);
  const QVidQueuedPoly& color_lit = S.overwrite[0];
  EXPECT_EQ(color_lit.kind, QVID_KIND_TEXTURED_COLOR_LIT);
  // Stored last input vertex first: k 1 + light 0.5 of blue, then 0.75, 0.5, 0.
  EXPECT_EQ(color_lit.v[0].color, 0xFF00007Fu);
  EXPECT_EQ(color_lit.v[1].color, 0xFF3F3F3Fu);
  EXPECT_EQ(color_lit.v[2].color, 0xFF7F7F7Fu);
  EXPECT_EQ(color_lit.v[3].color, 0xFFFFFFFFu);
  EXPECT_EQ(color_lit.v[0].specular >> 24, 0u);
  // Input vertex 2 has fog 0.5, and 127.5 is rounded to 128 here, whereas colour channels are cut:
  // the same 127.5 becomes 7F.
  EXPECT_EQ(color_lit.v[1].specular >> 24, 128u);
  EXPECT_EQ(color_lit.v[0].tu, 0.0f);
  // Texture coordinates turn round together with the positions: the last input corner is (0, 4)
  // with the coordinates (0, 1).
  EXPECT_EQ(color_lit.v[0].tv, 1.0f);
  EXPECT_EQ(color_lit.v[0].sx, 0.0f);
  EXPECT_EQ(color_lit.v[0].sy, 4.0f);
  // The vertex's z, 0.5, is also used as its reciprocal w, which drives the perspective of the
  // texture.
  EXPECT_EQ(color_lit.v[0].rhw, 0.5f);
  // The lit routine takes k[0] for every vertex; translucent goes as kind 0 with the alpha.
  const QVidQueuedPoly& lit = S.overwrite[1];
  EXPECT_EQ(lit.kind, QVID_KIND_TRANSLUCENT);
  // Blue light over full grey overflows blue, the strongest channel: all three scale by 255 / 382.5.
  EXPECT_EQ(lit.v[0].color, 0x7FAAAAFFu);
  // Input vertex 2 has k 0.75, but this routine reads k[0] = 0 for it as well, so it comes out
  // white with the alpha 7F.
  EXPECT_EQ(lit.v[1].color, 0x7FFFFFFFu);
  EXPECT_EQ(lit.v[1].specular >> 24, 255u);
  S.overwrite_count = 0;
}

TEST_F(D3DDriverTest, PolygonsOutsideThreeToSixtyFourVerticesAreDroppedWithAReport) {
  ASSERT_EQ(open(), 0);
  // One vertex more than the limit, so 65 can be refused and its first 64 accepted from the same
  // data.
  std::vector<Vec3> v(65, Vec3{1, 1, 0.5f});
  std::vector<QVidUV> uv(65, QVidUV{0, 0});
  for (int count : {0, 2, 65}) {
    SCOPED_TRACE(count);
    testing::internal::CaptureStderr();
    // Both calls are translucent, so an accepted polygon would have been queued; a count of 0
    // therefore proves that it was dropped.
    flat(std::vector<Vec3>(v.begin(), v.begin() + count), 0xFFFF, 100);
    qVidDrawPolyTextured(v.data(), uv.data(), count, nullptr, 0, 0.5f, 0);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("qVidDrawPolyFlat: polygon of " + std::to_string(count) + " vertices dropped"),
              std::string::npos);
    EXPECT_NE(errors.find("qVidDrawPolyTextured"), std::string::npos);
    EXPECT_EQ(S.transparent_count, 0);
  }
  flat(std::vector<Vec3>(v.begin(), v.begin() + 64), 0xFFFF, 100);
  EXPECT_EQ(S.transparent_count, 1);
  qVidFlushTransparent();
}

TEST_F(D3DDriverTest, QueuesHold384AndTheNextPolygonIsDroppedWithItsMessage) {
  ASSERT_EQ(open(), 0);
  auto v = quad(0, 0, 2, 2, 0.5f);
  // Alpha below 255 sends these to the transparent queue, where they wait for a flush.
  for (int i = 0; i < QVID_MAX_TRANSPARENT_POLYS; ++i) flat(v, 0xFFFF, 128);
  testing::internal::CaptureStderr();
  flat(v, 0xFFFF, 128);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Not enough MAX_TRANSPARENT_POLYS: need 384"),
            std::string::npos);
  // The extra polygon must not move the count past the end of the array.
  EXPECT_EQ(S.transparent_count, 384);
  for (int i = 0; i < QVID_MAX_OVERWRITE_POLYS; ++i) flat(v, 0xFFFF, 255, 1);
  testing::internal::CaptureStderr();
  flat(v, 0xFFFF, 255, 1);
  // Opaque and translucent overwrite polygons share one queue. The two calls differ just in alpha,
  // and the two messages in "needs" and "need", so both texts are looked for.
  flat(v, 0xFFFF, 128, 1);
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("Not enough QVID_MAX_OVERWRITE_POLYS: needs 384"), std::string::npos);
  EXPECT_NE(errors.find("Not enough QVID_MAX_OVERWRITE_POLYS: need 384"), std::string::npos);
  qVidBeginScene();
  qVidFlushTransparent();
  qVidFlushOverwrite();
  qVidEndScene();
  EXPECT_EQ(S.transparent_count, 0);
  EXPECT_EQ(S.overwrite_count, 0);
}

// Two translucent polygons over each other: which one ends on top shows the order.
TEST_F(D3DDriverTest, TransparentPolygonsDrawFarthestFirstAndTiesInReverseSubmissionOrder) {
  ASSERT_EQ(open(), 0);
  uint32_t red = qVidPackColor(255, 0, 0), green = qVidPackColor(0, 255, 0);
  // Draws the polygons in one frame and returns a pixel they share. With flush_each each polygon
  // is drawn as soon as it is submitted, which forces the order and gives a reference to compare
  // the sorted runs with.
  auto drawn = [&](std::vector<std::pair<float, uint32_t>> submitted, bool flush_each) {
    qVidClearRender(nullptr);
    qVidBeginScene();
    for (auto [z, color] : submitted) {
      flat(quad(0, 0, 4, 4, z), color, 128);
      if (flush_each) qVidFlushTransparent();
    }
    qVidFlushTransparent();
    qVidEndScene();
    return pixel(1, 1);
  };
  // Here the farther polygon, z 0.2, is drawn first and the nearer one over it, so the depth test
  // lets both contribute.
  uint16_t green_on_top = drawn({{0.2f, red}, {0.5f, green}}, true);
  uint16_t red_on_top = drawn({{0.2f, green}, {0.5f, red}}, true);
  ASSERT_NE(green_on_top, red_on_top);
  // The nearer polygon is submitted first, yet the sort has to draw the one at 0.2 before it; the
  // next line submits them the other way round.
  EXPECT_EQ(drawn({{0.5f, green}, {0.2f, red}}, false), green_on_top);
  EXPECT_EQ(drawn({{0.2f, red}, {0.5f, green}}, false), green_on_top);
  EXPECT_EQ(drawn({{0.5f, green}, {0.5f, red}}, false), green_on_top);  // tie: the later one first
  // The key is the z of the entry's first vertex, which is the last one given.
  qVidClearRender(nullptr);
  qVidBeginScene();
  // Three corners lie at 0.9, in front of green's 0.5, but the last one at 0.1 becomes the key.
  // Red is therefore sorted as the farther polygon and drawn first.
  std::vector<Vec3> slanted = {{0, 0, 0.9f}, {4, 0, 0.9f}, {4, 4, 0.9f}, {0, 4, 0.1f}};
  flat(slanted, red, 128);
  flat(quad(0, 0, 4, 4, 0.5f), green, 128);
  qVidFlushTransparent();
  qVidEndScene();
  EXPECT_EQ(pixel(1, 1), green_on_top);
}

TEST_F(D3DDriverTest, AnAlphaTextureAtFullAlphaIsQueuedWhileAKeyedOneIsDrawnAtOnce) {
  ASSERT_EQ(open(), 0);
  // A mask makes this an alpha texture even though its values are all 255; the next image has no
  // mask and relies on its colour key.
  QVidTexture* masked = upload(makeImage(2, 2, {0xFFFF}, {255}, true), 1);
  QVidTexture* keyed = upload(makeImage(2, 2, {0xFFFF}, {}, true), 1);
  ASSERT_EQ(masked->blend, QVID_BLEND_MODULATE_ALPHA);
  qVidBeginScene();
  qVidDrawPolyTextured(quad(0, 0, 4, 4, 0.5f).data(), kQuadUV.data(), 4, masked, 0, 1.0f, 0);
  EXPECT_EQ(S.transparent_count, 1);
  // Nothing has reached the render buffer yet: the polygon is waiting for the flush.
  EXPECT_EQ(pixel(1, 1), 0);
  qVidFlushTransparent();
  EXPECT_EQ(pixel(1, 1), 0xFFFF);
  qVidDrawPolyTextured(quad(4, 0, 8, 4, 0.5f).data(), kQuadUV.data(), 4, keyed, 0, 1.0f, 0);
  // A keyed texel is either drawn in full or left out, so at full alpha the order of drawing does
  // not matter and no sorting is needed.
  EXPECT_EQ(S.transparent_count, 0);
  EXPECT_EQ(pixel(5, 1), 0xFFFF);
  // Below full alpha the keyed texture waits too and is modulated by its alpha.
  qVidDrawPolyTextured(quad(8, 0, 12, 4, 0.5f).data(), kQuadUV.data(), 4, keyed, 0, 0.5f, 0);
  EXPECT_EQ(S.transparent_count, 1);
  qVidFlushTransparent();
  // White at half alpha over black gives 127.5, cut to 127.
  EXPECT_EQ(pixel(9, 1), qVidPackColor(127, 127, 127));
  qVidEndScene();
}

TEST_F(D3DDriverTest, OverwritePolygonsAreDrawnOverNearerGeometryInSubmissionOrder) {
  ASSERT_EQ(open(), 0);
  uint32_t red = qVidPackColor(255, 0, 0), green = qVidPackColor(0, 255, 0), blue = qVidPackColor(0, 0, 255);
  qVidBeginScene();
  flat(quad(0, 0, 8, 8, 0.9f), red, 255);
  flat(quad(0, 0, 4, 8, 0.1f), green, 255, 1);  // far, but overwrite
  flat(quad(2, 0, 8, 8, 0.1f), blue, 128, 1);   // translucent overwrite, after it
  // Before the flush the near red polygon is still what shows; the overwrite polygons have only
  // been queued.
  EXPECT_EQ(pixel(1, 1), red);
  qVidFlushOverwrite();
  qVidEndScene();
  // Green lies at z 0.1 behind red's 0.9 and shows all the same, because the depth comparison does
  // not hold overwrite polygons back.
  EXPECT_EQ(pixel(1, 1), green);
  // The packed blue converts to 248 (its bits at the top of the byte); 248 x 128 / 255 = 124.
  EXPECT_EQ(pixel(3, 1), qVidPackColor(0, 127, 124));
  // At this pixel blue is mixed with red, not with green, because the green polygon ends at x = 4.
  EXPECT_EQ(pixel(6, 1), qVidPackColor(127, 0, 124));
  // The flush changes the depth comparison, blending and depth writing for its own polygons and
  // must put them back, or the next ordinary polygon would be drawn under the wrong rules.
  EXPECT_EQ(renderState(D3DRENDERSTATE_ZFUNC), D3DCMP_GREATEREQUAL);
  EXPECT_EQ(renderState(D3DRENDERSTATE_ALPHABLENDENABLE), 0u);
  EXPECT_EQ(renderState(D3DRENDERSTATE_ZWRITEENABLE), 1u);
}

TEST_F(D3DDriverTest, ATintWithoutARectangleCoversTheWholeBackBufferOnce) {
  ASSERT_EQ(open(), 0);
  qVidSetTint(qVidPackColor(255, 255, 255), nullptr, 0.5);
  // Corner 2 is the bottom right one, so it carries the size of the whole buffer.
  EXPECT_EQ(S.tint[2].sx, 640.0f);
  EXPECT_EQ(S.tint[2].sy, 480.0f);
  // The packed white comes back as F8, FC, F8: five, six and five bits placed at the top of each
  // byte, with the low bits left at zero.
  EXPECT_EQ(S.tint[0].color, 0x7FF8FCF8u);  // alpha trunc(127.5)
  flat(quad(0, 0, 640, 480, 0.995f), qVidPackColor(0, 0, 0), 255);  // nearer than the tint: it still shows
  qVidBeginScene();
  qVidDrawTint();
  qVidEndScene();
  uint16_t tinted = qVidPackColor(124, 125, 124);
  EXPECT_EQ(pixel(0, 0), tinted);
  EXPECT_EQ(pixel(639, 479), tinted);
  // Drawing uses up the request, so a tint lasts one frame unless it is set again.
  EXPECT_EQ(S.tint_pending, 0);
  qVidBeginScene();
  qVidDrawTint();  // nothing pending
  qVidEndScene();
  // A second pass would have brightened the pixel further, so the same value proves that nothing
  // was drawn.
  EXPECT_EQ(pixel(0, 0), tinted);
  EXPECT_EQ(renderState(D3DRENDERSTATE_ZFUNC), D3DCMP_GREATEREQUAL);
  // With a rectangle only its inside is tinted; amounts beyond 1 are full.
  QVidRect r{10, 10, 20, 20};
  qVidSetTint(qVidPackColor(255, 0, 0), &r, 3.0);
  EXPECT_EQ(S.tint[0].color >> 24, 255u);
  qVidBeginScene();
  qVidDrawTint();
  qVidEndScene();
  EXPECT_EQ(pixel(10, 10), qVidPackColor(255, 0, 0));
  // The right and bottom edges are exclusive: the rectangle from 10 to 20 tints pixels 10 to 19,
  // and pixel 20 keeps its earlier colour.
  EXPECT_EQ(pixel(19, 19), qVidPackColor(255, 0, 0));
  EXPECT_EQ(pixel(20, 20), tinted);
  EXPECT_EQ(pixel(9, 15), tinted);
}

TEST_F(D3DDriverTest, APointIsOnePixelOfItsColourWithoutFog) {
  ASSERT_EQ(open(), 0);
  Vec3 fog{1, 1, 1};
  // White fog is made current so that a fogged point would come out paler than the pure green
  // expected below.
  qVidSetFogColor(&fog);
  qVidUseFogColor();
  // Half coordinates aim at a pixel's centre: 10.5, 20.5 is pixel 10, 20.
  Vec3 p{10.5f, 20.5f, 0.5f};
  qVidBeginScene();
  qVidDrawPoint(&p, qVidPackColor(0, 255, 0));
  qVidEndScene();
  EXPECT_EQ(pixel(10, 20), qVidPackColor(0, 255, 0));
  EXPECT_EQ(pixel(11, 20), 0);
}

// ---- A scene to golden pixels ----

// The textured, fogged, lit, keyed, blended and overwrite scene, drawn in
// the top-left 32 x 24 pixels of the render buffer.
void drawGoldenScene(std::vector<QImgImage*>& images, std::vector<QVidTexture*>& textures) {
  std::vector<uint16_t> checker(64);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      checker[static_cast<size_t>(y * 8 + x)] =
          static_cast<uint16_t>(((x ^ y) & 1) ? qVidPackColor(230, 200, 40) : qVidPackColor(30, 90, 200));
  QImgImage* checker_image = makeImage(8, 8, checker);
  // The four colours repeat along the width of 4, so the sign has vertical stripes: black, white,
  // magenta, black. Black is keyed out.
  QImgImage* keyed_image = makeImage(4, 4, {0, static_cast<uint16_t>(qVidPackColor(255, 255, 255)),
                                            static_cast<uint16_t>(qVidPackColor(255, 0, 255)), 0},
                                     {}, true);
  // One colour with four different mask values, from opaque to fully clear, so blending varies
  // across the pane.
  QImgImage* glass_image = makeImage(2, 2, {static_cast<uint16_t>(qVidPackColor(120, 255, 120))}, {255, 64, 160, 0},
                                     true);
  images.insert(images.end(), {checker_image, keyed_image, glass_image});
  QVidTexture* checker_t = qVidUploadTexture("checker", checker_image, 0, 0, 0);
  QVidTexture* keyed_t = qVidUploadTexture("keyed", keyed_image, 1, 1, 1);
  QVidTexture* glass_t = qVidUploadTexture("glass", glass_image, 1, 0, 0);
  textures.insert(textures.end(), {checker_t, keyed_t, glass_t});

  Vec3 fog{0.6f, 0.7f, 0.8f}, light{1.0f, 0.9f, 0.6f};
  qVidSetFogColor(&fog);
  // Setting the fog colour and making it the device's current one are separate steps; without this
  // one the scene would be fogged in the old colour.
  qVidUseFogColor();
  qVidSetLightColor(&light);
  qVidSetClearColor(qVidPackColor(16, 16, 48));
  qVidClearRender(nullptr);
  qVidBeginScene();
  // A ground plane going into the distance: perspective, light and fog per vertex.
  std::vector<Vec3> ground = {{0, 24, 1.0f}, {32, 24, 1.0f}, {26, 8, 0.2f}, {6, 8, 0.2f}};
  std::vector<QVidUV> ground_uv = {{0, 4}, {4, 4}, {4, 0}, {0, 0}};
  float k = 0.1f;
  float in[4] = {0.6f, 0.2f, 0.0f, 0.4f};
  float fog_amount[4] = {0.0f, 0.1f, 0.9f, 0.7f};
  // Passing a single k is enough, because this routine applies k[0] to each vertex.
  qVidDrawPolyTexturedLit(ground.data(), ground_uv.data(), &k, in, fog_amount, 4, checker_t, 0, 1.0f, 0);
  // A lit flat wall, fogged, half behind the plane.
  std::vector<Vec3> wall = {{2, 2, 0.5f}, {14, 3, 0.5f}, {13, 15, 0.5f}, {3, 14, 0.5f}};
  float wall_in[4] = {0.3f, 0.3f, 0.3f, 0.3f};
  float wall_fog[4] = {0.2f, 0.2f, 0.4f, 0.4f};
  qVidDrawPolyLit(wall.data(), 0, 180, 60, 60, &k, wall_in, wall_fog, 255, 4, 0, 0);
  // A colour-keyed sign.
  std::vector<Vec3> sign = {{16, 1, 0.6f}, {30, 1, 0.6f}, {30, 12, 0.6f}, {16, 12, 0.6f}};
  // Coordinates up to 2 repeat the stripes twice in each direction.
  std::vector<QVidUV> sign_uv = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  qVidDrawPolyTextured(sign.data(), sign_uv.data(), 4, keyed_t, 0, 1.0f, 0);
  // Glass with its own mask, and a translucent flat pane in front of it.
  std::vector<Vec3> glass = {{8, 6, 0.7f}, {24, 6, 0.7f}, {24, 20, 0.7f}, {8, 20, 0.7f}};
  // The mask makes this polygon wait in the queue, where the translucent pane joins it. At the
  // flush the glass (0.7) is drawn before the nearer pane (0.8).
  qVidDrawPolyTextured(glass.data(), kQuadUV.data(), 4, glass_t, 0, 1.0f, 0);
  std::vector<Vec3> pane = {{12, 10, 0.8f}, {28, 12, 0.8f}, {20, 22, 0.8f}};
  qVidDrawPolyFlat(pane.data(), qVidPackColor(255, 60, 20), 100, 3, 0, 0);
  qVidFlushTransparent();
  // A cockpit strip over everything, and a lamp.
  std::vector<Vec3> strip = {{0, 20, 0.05f}, {32, 20, 0.05f}, {32, 24, 0.05f}, {0, 24, 0.05f}};
  qVidDrawPolyFlat(strip.data(), qVidPackColor(40, 40, 40), 255, 4, 0, 1);
  qVidFlushOverwrite();
  Vec3 lamp{5.5f, 5.5f, 0.9f};
  qVidDrawPoint(&lamp, qVidPackColor(255, 255, 0));
  QVidRect tint{0, 0, 16, 12};
  // Set and drawn last, so its quarter of red also covers the wall and the lamp within the
  // rectangle.
  qVidSetTint(qVidPackColor(255, 0, 0), &tint, 0.25);
  qVidDrawTint();
  qVidEndScene();
}

// Hands renderPixel over as the reader, so the dump is taken from the render buffer and not from
// what was presented.
std::string dumpRegion(int w, int h) { return goldenDump(w, h, renderPixel); }

constexpr int kGoldenW = 32, kGoldenH = 24;

// The parameter selects the 16-bit layout: true for 5-5-5, false for 5-6-5. Colours are packed
// differently in each, so each has its own golden file.
class GoldenSceneTest : public D3DDriverTest, public ::testing::WithParamInterface<bool> {};

// The scene's pixels are stored as hex words in tests/engine/qVideo/golden;
// KELVO_UPDATE_GOLDEN=1 writes them anew after a deliberate change.
TEST_P(GoldenSceneTest, TheSceneDrawsTheSamePixelsOnEveryRun) {
  bool format555 = GetParam();
  std::string path = std::string(KELVO_GOLDEN_DIR) + (format555 ? "/d3d_scene_555.txt" : "/d3d_scene_565.txt");
  std::string first;
  // The scene is drawn twice, with the layer opened afresh each time, so state carried over from
  // the first run would show as a difference.
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(open(config(format555)), 0);
    drawGoldenScene(images, textures);
    std::string pixels = dumpRegion(kGoldenW, kGoldenH);
    // Nothing outside the scene's corner was touched.
    uint16_t clear = static_cast<uint16_t>(qVidPackColor(16, 16, 48));
    // Stray pixels are counted and checked once; a separate expectation for each could produce
    // hundreds of thousands of messages.
    int stray = 0;
    for (int y = 0; y < qVidGetRenderHeight(); ++y)
      for (int x = 0; x < qVidGetRenderWidth(); ++x)
        if ((x >= kGoldenW || y >= kGoldenH) && renderPixel(x, y) != clear) ++stray;
    EXPECT_EQ(stray, 0);
    if (run == 0) first = pixels;
    EXPECT_EQ(pixels, first);
    // Textures are freed while the device still exists, and the vector is emptied because TearDown
    // frees whatever it still holds. The images stay in theirs until TearDown.
    for (QVidTexture* t : textures) qVidTextureFree(t);
    textures.clear();
    qVidClose();
  }
  // Compared after both runs, so a scene that changes from run to run is reported as such and not
  // just as a golden mismatch.
  goldenExpect(path, first);
}

INSTANTIATE_TEST_SUITE_P(ScreenFormats, GoldenSceneTest, ::testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Format555" : "Format565"; });

}  // namespace
