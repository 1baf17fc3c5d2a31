// The video layer over the in-memory DirectDraw: modes, devices, buffers,
// presents, retries, colour packing and read-back.
#include <limits>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/qAppSettings.h"
#include "platform/plat_ddraw.h"
#include "platform/plat_text.h"
#include "platform/plat_window.h"
#include "qError/qError.h"
#include "qUtil/qUtlRunning.h"
#include "qVideo/qVidInternal.h"
#include "qVideo/qVideo.h"

// Reports are echoed so the reporter's text can be read back.
static const int g_verbose_errors = (setenv("KELVO_ERRORS", "1", 1), 0);

namespace {

// The buffers the locks hand over, as the renderer and the 2D layer would
// receive them through the setters they install.
struct HandedTarget {
  uint16_t* pixels = nullptr;
  // The pitch is in bytes, as the setters deliver it: an 800-pixel row of 16-bit pixels arrives as
  // 1600.
  int width = 0, height = 0, pitch = 0;
};
// Captureless lambdas cannot hold state, so they write here. SetUp clears the three, so a pointer
// seen in a test was handed over during that test.
HandedTarget g_render_target, g_render_effect, g_twod_effect;

const QVidRenderTargetOps kRecordRenderTargets = {
    [](uint16_t* pixels, const QVidRect*, int, int pitch) {
      // Width and height are stored as 0 because this setter is handed a rectangle instead, so
      // tests can compare only pixels and pitch for this target.
      g_render_target = {pixels, 0, 0, pitch};
      return 0;
    },
    [](uint16_t* pixels, int width, int height, int pitch) { g_render_effect = {pixels, width, height, pitch}; },
};
const QVidTwoDTargetOps kRecordTwoDTargets = {
    [](uint16_t* pixels, int width, int height, int pitch) { g_twod_effect = {pixels, width, height, pitch}; },
};

// Sets the two strings and leaves the rest at the struct's defaults, which pass the layer's driver
// checks. A test that wants a refused driver spoils one field of the result.
PlatD3DDeviceInfo usableDriver(const char* name) {
  PlatD3DDeviceInfo d;
  d.name = name;
  d.description = std::string(name) + " description";
  return d;
}

// Builds a display adapter with equal total and free figures, 8 MB video and 2 MB texture, so a
// test need only overwrite the figure it is about. Passing 0 drivers leaves the list empty for the
// test to fill.
PlatDDAdapterInfo adapter(const std::string& name, int usable_drivers = 1) {
  PlatDDAdapterInfo a;
  a.has_guid = true;
  // The identifier is derived from the name's length and last letter, so adapters in one test need
  // names that differ in these. For "a" the bytes run from 1 * 7 + 97 = 104 up to 119; larger sums
  // wrap at 256.
  for (int i = 0; i < 16; ++i) a.guid[i] = static_cast<uint8_t>(name.size() * 7 + name.back() + i);
  a.name = name;
  a.description = name + " adapter";
  a.video_total = a.video_free = 8u << 20;
  a.texture_total = a.texture_free = 2u << 20;
  for (int i = 0; i < usable_drivers; ++i) a.d3d_devices.push_back(usableDriver("drv"));
  return a;
}

// The layer, the platform and the fault and counter tables are global, so the fixture brings them
// back to a known state around each test. It does not open the layer: a test calls init and then
// open, and may change the configuration or select a device in between.
class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)g_verbose_errors;
    // Platform state left by an earlier test goes first, before the window for this test is
    // created.
    platShutdown();
    platDDResetConfig();
    // An injected fault stays armed until its count is used up, so a leftover would strike the
    // next test's calls.
    platDDClearFaults();
    platDDResetCounters();
    window = platWindowCreate("video test", 640, 480, platDefWindowProc, nullptr);
    ASSERT_NE(window, nullptr);
    g_render_target = g_render_effect = g_twod_effect = {};
    qVidSetRenderTargetOps(&kRecordRenderTargets);
    qVidSetTwoDTargetOps(&kRecordTwoDTargets);
  }
  void TearDown() override {
    // The recorders are detached first, then the layer is closed while its window and the platform
    // still exist. The close result is ignored because a test may have closed the layer already or
    // never opened it.
    qVidSetRenderTargetOps(nullptr);
    qVidSetTwoDTargetOps(nullptr);
    qVidClose();
    platDDResetConfig();
    platShutdown();
  }
  // Resets the layer on the given configuration, quietly.
  void init(const PlatDDConfig& config) {
    // The configuration must be in place before qVidInitState, which enumerates the devices and so
    // reads it.
    platDDSetConfig(config);
    testing::internal::CaptureStdout();
    qVidInitState();
    // The enumeration prints its findings to standard output; they are kept so that tests can
    // search them for the skip messages.
    enumeration = testing::internal::GetCapturedStdout();
  }
  void init() { init(platDDDefaultConfig()); }
  // Takes the mode first, since it varies most, and reorders the arguments for qVidOpen. Driver 0
  // is the software driver and 1 is Direct3D.
  int open(int mode, int full_screen = 1, int driver = 0) {
    return qVidOpen(window, driver, full_screen, mode);
  }
  // A zeroed 16-bit image owning its pixels (the read-back's own kind).
  static QImgImage* makeImage(int w, int h) {
    // The image comes from a capture of the back buffer, so the layer must be open and the size
    // must fit the image wanted. The caller releases it with qVidFreeImage; a failed capture is
    // passed on as null.
    QVidRect r{0, 0, w, h};
    QImgImage* image = qVidCaptureRect(QVID_BUFFER_BACK, &r, nullptr);
    if (image) std::memset(image->pixels, 0, static_cast<size_t>(w) * h * 2);
    return image;
  }
  // Steps rows in bytes and only then indexes 16-bit pixels, because the pitch may include
  // padding. With a pitch of 1304, pixel (5, 7) lies 7 * 1304 + 5 * 2 = 9138 bytes in. The buffer
  // must have a pixel pointer, which for some buffers means it must be locked.
  static uint16_t& pixel(const QVidBuffer& b, int x, int y) {
    return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(b.pixels) + y * b.pitch)[x];
  }
  PlatWindow* window = nullptr;
  // What the last init printed while enumerating.
  std::string enumeration;
};

// ---- Modes and the open sequence ----

TEST_F(VideoTest, EveryModeOpensWithItsBufferSizesFullScreenAndWindowed) {
  // In the two doubled modes the render buffer is half the screen in each direction, for example
  // 320x200 drawn and 640x400 shown; in the others both sizes agree.
  struct Case {
    int mode, screen_w, screen_h, render_w, render_h, doubled;
  } cases[] = {{QVID_320x200x16, 640, 400, 320, 200, 1}, {QVID_320x240x16, 640, 480, 320, 240, 1},
               {QVID_640x400x16, 640, 400, 640, 400, 0}, {QVID_640x480x16, 640, 480, 640, 480, 0},
               {QVID_800x600x16, 800, 600, 800, 600, 0}, {QVID_1024x768x16, 1024, 768, 1024, 768, 0}};
  for (int full_screen : {1, 0}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "mode " << c.mode << " full screen " << full_screen);
      init();
      ASSERT_EQ(open(c.mode, full_screen), 0);
      EXPECT_EQ(qVidGetBitsPerPixel(), 16);
      EXPECT_EQ(qVidGetRenderWidth(), c.render_w);
      EXPECT_EQ(qVidGetRenderHeight(), c.render_h);
      EXPECT_EQ(qVidGetBackWidth(), c.screen_w);
      EXPECT_EQ(qVidGetBackHeight(), c.screen_h);
      EXPECT_EQ(qVidGetBuffer(QVID_BUFFER_PRIMARY)->width, c.screen_w);
      EXPECT_EQ(qVidState.pixel_doubled, c.doubled);
      // This equality holds for the software driver used here. Under Direct3D the flip chain is on
      // in an undoubled mode too.
      EXPECT_EQ(qVidState.flip_chain, c.doubled);
      // Two bytes a pixel with no padding, which holds only because the default configuration adds
      // none.
      EXPECT_EQ(qVidGetRenderPitch(), c.render_w * 2);
      EXPECT_NE(qVidGetRenderPixels(), nullptr);
      EXPECT_NE(qVidGetBackPixels(), nullptr);
      // The windowed primary was never locked, so it has no pixels of its own.
      EXPECT_EQ(qVidGetBuffer(QVID_BUFFER_PRIMARY)->pixels == nullptr, full_screen == 0);
      // The close has to succeed before the next round, since an open on a layer still open is
      // answered with a code of its own and changes nothing.
      ASSERT_EQ(qVidClose(), 0);
    }
  }
}

TEST_F(VideoTest, ASecondOpenIsAcceptedWithoutChangingAnything) {
  init();
  ASSERT_EQ(open(QVID_640x480x16), 0);
  // Kept to show that the refused open neither replaced nor reallocated the buffer.
  uint16_t* render = qVidGetRenderPixels();
  EXPECT_EQ(open(QVID_800x600x16), static_cast<int>(0x5a560001));
  EXPECT_EQ(qVidGetRenderWidth(), 640);
  EXPECT_EQ(qVidGetRenderPixels(), render);
}

TEST_F(VideoTest, AModeOutsideTheTableFailsAtTheDisplayModeStepAndClosesAgain) {
  init();
  // Setting a mode before an open gives the same code as closing a layer that is not open. The
  // close below returns it again, which shows that the failed open left nothing open.
  EXPECT_EQ(qVidSetMode(QVID_640x480x16), static_cast<int>(0x5a560000));
  // The report count runs on from earlier tests, so only its growth is meaningful.
  int reports = qErrReportCount();
  testing::internal::CaptureStderr();
  EXPECT_NE(open(9), 0);
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_GT(qErrReportCount(), reports);
  EXPECT_NE(errors.find("Failed to set video mode"), std::string::npos);
  EXPECT_EQ(qVidGetRenderWidth(), 0);
  EXPECT_EQ(qVidClose(), static_cast<int>(0x5a560000));
  // The layer can still be opened properly afterwards.
  EXPECT_EQ(open(QVID_640x480x16), 0);
}

TEST_F(VideoTest, AnUnrecognisedGreenMaskFailsTheModeWithEverythingReleased) {
  PlatDDConfig c = platDDDefaultConfig();
  // Six adjacent bits, but one place higher than the 0x07E0 of 565, and not the 0x03E0 of 555
  // either.
  c.green_mask = 0x0FC0;
  init(c);
  testing::internal::CaptureStderr();
  EXPECT_NE(open(QVID_640x480x16), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Unrecognized pixel format"), std::string::npos);
  // The pointers must be null and not merely released, so that a later close or open does not
  // touch dead objects.
  EXPECT_EQ(qVidState.ddraw, nullptr);
  EXPECT_EQ(qVidState.primary.surface, nullptr);
}

// ---- Colour packing ----

TEST_F(VideoTest, PackingFollowsTheScreenFormatOf565And555) {
  // Channels are cut down by dropping low bits. For 0x12, 0x34, 0x56 in 565: 0x12 >> 3 = 2, 0x34
  // >> 2 = 13, 0x56 >> 3 = 10, giving 0x1000 + 0x01A0 + 0x000A = 0x11AA. In 555 green becomes 0x34
  // >> 3 = 6, giving 0x08CA.
  struct Case {
    int r, g, b;
    uint32_t p565, p555;
  } cases[] = {{255, 255, 255, 0xFFFF, 0x7FFF}, {255, 0, 0, 0xF800, 0x7C00}, {0, 255, 0, 0x07E0, 0x03E0},
               {0, 0, 255, 0x001F, 0x001F},     {0x12, 0x34, 0x56, 0x11AA, 0x08CA},
               {0x107, 0, 0, 0x0000, 0x0000}};  // only the low 8 bits of a channel count
  for (bool f555 : {false, true}) {
    PlatDDConfig c = platDDDefaultConfig();
    c.format555 = f555;
    init(c);
    ASSERT_EQ(open(QVID_640x480x16), 0);
    int r, g, b;
    qVidGetPixelBits(&r, &g, &b);
    // Only green differs between the two formats; the sixth bit of 565 goes to it.
    EXPECT_EQ(g, f555 ? 5 : 6);
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << (f555 ? "555 " : "565 ") << k.r << "," << k.g << "," << k.b);
      EXPECT_EQ(qVidPackColor(k.r, k.g, k.b), f555 ? k.p555 : k.p565);
    }
    // 254.5 falls in the top step of a five-bit channel, since 254 >> 3 is 31, so it packs as full
    // red.
    Vec3 almost{254.5f, 0.0f, 0.0f};
    EXPECT_EQ(qVidPackColorFloat(&almost), f555 ? 0x7C00u : 0xF800u);
    // Red 7.4 is below the first step and vanishes, while blue 8.0 is exactly one step and sets
    // the lowest bit.
    Vec3 below{7.4f, 0.0f, 8.0f};
    EXPECT_EQ(qVidPackColorFloat(&below), 0x0001u);
    // Out-of-range components are held to 0..255, never wrapped or converted undefined.
    Vec3 wild{1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN()};
    // The huge red is held to 255 and the hugely negative green to 0. The NaN blue must also come
    // out as 0; it compares false with everything, so a clamp has to be written with that in mind.
    EXPECT_EQ(qVidPackColorFloat(&wild), f555 ? 0x7C00u : 0xF800u);
    Vec3 over{300.0f, 256.0f, 255.0f};
    // 300 and 256 are both held to 255; cutting them to 8 bits would have given 44 and 0 instead.
    EXPECT_EQ(qVidPackColorFloat(&over), f555 ? 0x7FFFu : 0xFFFFu);
    qVidClose();
  }
}

TEST_F(VideoTest, TheLightChannelIsTheStrongestUnderDirect3DOnly) {
  init();
  // Green and blue tie for the strongest, so the expected channel shows both whether the colour
  // was recorded and how a tie is settled.
  Vec3 green{0.2f, 0.9f, 0.9f};
  qVidSetLightColor(&green);
  EXPECT_EQ(qVidGetLightChannel(), 0);  // software: not recorded
  qVidSetDriverType(1);
  qVidSetLightColor(&green);
  EXPECT_EQ(qVidGetLightChannel(), 1);  // ties go to the earlier channel
  Vec3 blue{0.1f, 0.2f, 0.3f};
  qVidSetLightColor(&blue);
  EXPECT_EQ(qVidGetLightChannel(), 2);
  // The stored components are scaled to 0..255, so 0.3 is kept as about 76.5.
  EXPECT_FLOAT_EQ(qVidState.light_color[2], 0.3f * 255.0f);
}

// ---- Devices ----

TEST_F(VideoTest, AFifthDeviceIsIgnoredAndDevicesWithoutUsableDriversAreNotKept) {
  PlatDDConfig c = platDDDefaultConfig();
  c.adapters.clear();
  // This adapter starts with no drivers and then receives three, each spoiled in a single field,
  // so each refusal message can be traced to one cause.
  c.adapters.push_back(adapter("skipped", 0));
  c.adapters.back().d3d_devices.push_back(usableDriver("nohw"));
  c.adapters.back().d3d_devices.back().hw_flags = 0;
  c.adapters.back().d3d_devices.push_back(usableDriver("mono"));
  c.adapters.back().d3d_devices.back().color_model = 1;
  c.adapters.back().d3d_devices.push_back(usableDriver("z24"));
  c.adapters.back().d3d_devices.back().depth_bit_depths = 0x200;
  // One usable driver each. The first four fill the device table, "e" is met when it is full and
  // ends the enumeration, and "f" is not reached.
  for (const char* n : {"a", "b", "c", "d", "e", "f"}) c.adapters.push_back(adapter(n));
  init(c);
  EXPECT_EQ(qVidGetDeviceCount(), 4);
  EXPECT_EQ(qVidGetDriverCount(), 4);
  EXPECT_STREQ(qVidGetDeviceNameAt(0), "a");  // the skipped device's record was reused
  EXPECT_STREQ(qVidGetDeviceNameAt(3), "d");
  // An index outside the table, on either side, gives an empty string and not a null pointer, so
  // callers can print the result directly.
  EXPECT_STREQ(qVidGetDeviceNameAt(4), "");
  EXPECT_STREQ(qVidGetDeviceNameAt(-1), "");
  EXPECT_STREQ(qVidGetDeviceDescriptionAt(7), "");
  EXPECT_NE(enumeration.find("-----SKIPPED - Does not interface with hardware\n"), std::string::npos);
  EXPECT_NE(enumeration.find("-----SKIPPED - Does not support RGB color\n"), std::string::npos);
  EXPECT_NE(enumeration.find("-----SKIPPED - Does not support 16-bit Z buffer\n"), std::string::npos);
  EXPECT_NE(enumeration.find("No useable drivers\n"), std::string::npos);
  // The printed number counts kept devices: "a" to "d" took 1 to 4, so "e" is announced as 5 even
  // though the skipped adapter came before them.
  EXPECT_NE(enumeration.find("\n5: Device [e] - e adapter\n\nCan't handle this many devices - IGNORING THE REST"),
            std::string::npos);
  EXPECT_EQ(enumeration.find("Device [f]"), std::string::npos);
  EXPECT_EQ(qVidIsDeviceAGP(9), 0);
}

TEST_F(VideoTest, AFifthDriverOfADeviceIsRefusedAndZeroTextureSizesBecome256) {
  PlatDDConfig c = platDDDefaultConfig();
  c.adapters.clear();
  // Five usable drivers where a device keeps four.
  c.adapters.push_back(adapter("big", 5));
  c.adapters.back().d3d_devices[0].max_texture_width = 0;
  c.adapters.back().d3d_devices[0].max_texture_height = 0;
  init(c);
  EXPECT_EQ(qVidGetDeviceCount(), 1);
  EXPECT_EQ(qVidState.devices[0].driver_count, 4);
  EXPECT_EQ(qVidState.devices[0].drivers[0].hw_desc.max_texture_width, 256u);
  EXPECT_EQ(qVidState.devices[0].drivers[0].hw_desc.max_texture_height, 256u);
  // The second driver keeps its default limit, which shows that only a size of zero is replaced by
  // 256.
  EXPECT_EQ(qVidState.devices[0].drivers[1].hw_desc.max_texture_width, 1024u);
}

TEST_F(VideoTest, AnAGPDeviceKeepsItsSuffixWhileTheOpenClearsItsFlag) {
  PlatDDConfig c = platDDDefaultConfig();
  c.adapters.clear();
  c.adapters.push_back(adapter(std::string(40, 'n')));
  c.adapters.back().nonlocal_emulation = true;
  c.adapters.back().description = std::string(200, 'd');
  init(c);
  ASSERT_EQ(qVidGetDeviceCount(), 1);
  std::string name = qVidGetDeviceNameAt(0);
  // The name is cut to make room for the suffix, not the other way round: 26 letters and the 5
  // characters of "[AGP]" make 31, or 32 bytes with the terminator.
  EXPECT_EQ(name, std::string(26, 'n') + "[AGP]");
  // The 200-letter description is cut to 95 characters, 96 bytes with the terminator.
  EXPECT_EQ(std::strlen(qVidGetDeviceDescriptionAt(0)), 95u);
  EXPECT_EQ(qVidIsDeviceAGP(0), 1);
  EXPECT_EQ(qVidSelectDevice(0), 1);
  EXPECT_EQ(qVidHardwareMode, 1);
  EXPECT_STREQ(qVidGetDriverDescription(), "drv description");
  ASSERT_EQ(open(QVID_640x480x16, 1, 1), 0);
  // The open clears the flag but does not rebuild the name, so after an open the suffix is no
  // guide to what qVidIsDeviceAGP returns.
  EXPECT_EQ(qVidIsDeviceAGP(0), 0);
  EXPECT_EQ(std::string(qVidGetDeviceNameAt(0)), name);
}

TEST_F(VideoTest, SelectingTheSoftwareDriverOrABadDeviceLeavesNoDirect3DDriver) {
  init();
  EXPECT_STREQ(qVidGetDriverDescription(), "Kelvo");
  // A Direct3D device is selected first so that the next call has a hardware mode to switch off.
  EXPECT_EQ(qVidSelectDevice(0), 1);
  // Index -1 stands for the software driver. The result is the driver type now in force, so 0 is
  // the right answer here and not an error.
  EXPECT_EQ(qVidSelectDevice(-1), 0);
  EXPECT_EQ(qVidHardwareMode, 0);
  EXPECT_STREQ(qVidGetDriverDescription(), "Kelvo");
  EXPECT_EQ(qVidSelectDevice(12), 0);
  EXPECT_EQ(qVidHardwareMode, 0);
  PlatDDConfig none = platDDDefaultConfig();
  // An adapter without a single usable driver is not kept, so the device table ends up empty.
  none.adapters[0].d3d_devices.clear();
  init(none);
  EXPECT_EQ(qVidGetDeviceCount(), 0);
  EXPECT_STREQ(qVidGetDeviceDescription(), "Default");
  EXPECT_EQ(open(QVID_640x480x16), 0);  // the default display driver still opens
}

TEST_F(VideoTest, TheModulesBelowReadTheDriverTypeAndCountTheLayerInstalls) {
  // Removes what an earlier test's init installed, so the pointers checked below can only come
  // from the init that follows.
  qUtlSetVideoOps(nullptr);
  init();
  const QUtlVideoOps* video = qUtlGetVideoOps();
  ASSERT_NE(video->driver_type, nullptr);
  ASSERT_NE(video->driver_count, nullptr);
  EXPECT_EQ(video->driver_count(), qVidGetDriverCount());
  EXPECT_GT(video->driver_count(), 0);
  EXPECT_EQ(qVidSelectDevice(0), 1);
  EXPECT_EQ(video->driver_type(), 1);
  // The lower modules hold a function and not a copied value, so a later change of the driver type
  // shows through at once.
  qVidSetDriverType(2);
  EXPECT_EQ(video->driver_type(), 2);
  qVidSetDriverType(0);
}

TEST_F(VideoTest, AFailedEnumerationIsReportedAndKeepsNoDevices) {
  platDDSetConfig(platDDDefaultConfig());
  // The last argument is how many calls fail. With 1, the enumeration inside qVidInitState fails
  // and the explicit one further down succeeds.
  platDDInjectFault(PlatDDOp::Enumerate, DDERR_GENERIC, 1);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  qVidInitState();
  // The standard output capture still has to be ended, though its text is not needed.
  testing::internal::GetCapturedStdout();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("DirectDraw Error [DDERR_GENERIC]"), std::string::npos);
  EXPECT_EQ(qVidGetDeviceCount(), 0);
  // Enumerating again after the failure recovers without another qVidInitState.
  EXPECT_EQ(qVidEnumerateAll(), 1);
  EXPECT_EQ(qVidGetDeviceCount(), 1);
}

TEST_F(VideoTest, MemoryQueriesFollowTheDeviceFigures) {
  PlatDDConfig c = platDDDefaultConfig();
  c.adapters.clear();
  c.adapters.push_back(adapter("same"));
  // Total video and texture memory are equal here, which selects a different deduction from the
  // free figure than for "split", where they differ.
  c.adapters.back().video_total = c.adapters.back().texture_total = 4000000;
  c.adapters.back().video_free = 3000000;
  c.adapters.push_back(adapter("split"));
  c.adapters.back().video_total = 8000000;
  c.adapters.back().video_free = 7000000;
  c.adapters.back().texture_total = 1000000;
  c.adapters.push_back(adapter("tiny"));
  c.adapters.back().video_free = 1000;
  init(c);
  // Started at 1 so that a 0 afterwards proves the query wrote to it, even when it returns 0.
  uint32_t total = 1, avail = 1;
  EXPECT_EQ(qVidGetVideoMemory(0, &total, &avail), 0);  // software driver
  EXPECT_EQ(total, 0u);
  qVidSelectDevice(1);
  EXPECT_EQ(qVidGetVideoMemory(0, &total, &avail), 1);
  EXPECT_EQ(total, 4000000u);
  EXPECT_EQ(avail, 3000000u - 2048000u);
  EXPECT_EQ(qVidGetVideoMemory(1, &total, &avail), 1);
  // Here the texture total is what is taken off: 7000000 - 1000000 = 6000000.
  EXPECT_EQ(avail, 6000000u);
  EXPECT_EQ(qVidGetVideoMemory(2, &total, &avail), 1);
  // Only 1000 bytes are free, less than the deduction. In unsigned arithmetic a plain subtraction
  // would have given a figure above four thousand million.
  EXPECT_EQ(avail, 0u);  // never wraps below zero
  EXPECT_EQ(qVidGetVideoMemory(3, &total, &avail), 0);
  EXPECT_EQ(qVidGetTextureMemory(1, &total, &avail), 0);  // no DirectDraw object before the open
  ASSERT_EQ(open(QVID_640x480x16, 1, 1), 0);
  EXPECT_EQ(qVidGetTextureMemory(1, &total, &avail), 1);
  EXPECT_EQ(total, 1000000u);
  // Index -1 asks for the selected device, here number 1, so the figures are those of "split".
  EXPECT_EQ(qVidGetVideoMemory(-1, &total, &avail), 1);
  EXPECT_EQ(total, 8000000u);
  EXPECT_EQ(avail, 6000000u);
}

TEST_F(VideoTest, TheGraphicsFlagsSettingPlacesTheOffscreenBuffers) {
  init();
  ASSERT_EQ(open(QVID_640x480x16), 0);
  EXPECT_EQ(platDDSurfacePlacement(qVidState.render.surface), PlatDDPlacement::System);
  EXPECT_EQ(platDDSurfacePlacement(qVidState.primary.surface), PlatDDPlacement::System);
  qVidClose();
  // The setting is added while the layer is closed, so the init and open that follow work with it.
  // The first half of the test shows the placement without it.
  QSetting* flags = qAppAddSetting("GfxFlags_SW", QSETTING_INT, 4, QSETTING_TRANSIENT);
  ASSERT_NE(flags, nullptr);
  flags->value.i = 0x10000;
  init();
  ASSERT_EQ(open(QVID_640x480x16), 0);
  EXPECT_EQ(platDDSurfacePlacement(qVidState.render.surface), PlatDDPlacement::Video);
  EXPECT_EQ(platDDSurfacePlacement(qVidState.back.surface), PlatDDPlacement::Video);
  // Settings outlive the fixture, so the flag is removed here to keep later tests on system
  // memory.
  qAppFreeSettings();
}

// ---- Locks ----

TEST_F(VideoTest, TheWindowedPrimaryIsNeverLocked) {
  init();
  ASSERT_EQ(open(QVID_640x480x16, 0), 0);
  // Reset after the open, so that only calls made by the test itself are counted.
  platDDResetCounters();
  // The call reports success although nothing was locked, so a caller must check the pixel pointer
  // and not only the result.
  EXPECT_EQ(qVidLockPrimary(), 0);
  EXPECT_EQ(qVidGetBuffer(QVID_BUFFER_PRIMARY)->locked, 0);
  EXPECT_EQ(qVidGetBuffer(QVID_BUFFER_PRIMARY)->pixels, nullptr);
  EXPECT_EQ(qVidUnlockPrimary(), 0);
  EXPECT_EQ(platDDCallCount(PlatDDOp::Lock), 0);
}

TEST_F(VideoTest, ASecondLockOrUnlockChangesNothingAndTheLockHandsOverItsBuffer) {
  init();
  ASSERT_EQ(open(QVID_800x600x16), 0);
  platDDResetCounters();
  ASSERT_EQ(qVidLockRender(), 0);
  EXPECT_EQ(qVidIsRenderLocked(), 1);
  // One lock hands the same buffer to the three receivers, and each gets the pitch of 800 * 2 =
  // 1600 bytes.
  for (const HandedTarget* t : {&g_render_target, &g_render_effect, &g_twod_effect}) {
    EXPECT_EQ(t->pixels, qVidGetRenderPixels());
    EXPECT_EQ(t->pitch, 1600);
  }
  // The render target is left out because its recorder stores no size.
  for (const HandedTarget* t : {&g_render_effect, &g_twod_effect}) {
    EXPECT_EQ(t->width, 800);
    EXPECT_EQ(t->height, 600);
  }
  EXPECT_EQ(qVidLockRender(), 0);
  // The second lock succeeded without reaching the surface. Locks do not nest, so a single unlock
  // releases the buffer however often it was locked.
  EXPECT_EQ(platDDCallCount(PlatDDOp::Lock), 1);
  EXPECT_EQ(qVidUnlockRender(), 0);
  EXPECT_EQ(qVidUnlockRender(), 0);
  EXPECT_EQ(platDDCallCount(PlatDDOp::Unlock), 1);
  // Software back buffer outside the doubled modes: not locked, pointer from the mode set.
  EXPECT_EQ(qVidLockBack(), 0);
  EXPECT_EQ(platDDCallCount(PlatDDOp::Lock), 1);
  // Even without a real lock the hand-over takes place, and the receivers move from the render
  // buffer to the back buffer.
  EXPECT_EQ(g_render_target.pixels, qVidGetBackPixels());
  EXPECT_EQ(g_twod_effect.pixels, qVidGetBackPixels());
}

TEST_F(VideoTest, ALostSurfaceIsRestoredAndTheLockRetried) {
  init();
  ASSERT_EQ(open(QVID_640x480x16), 0);
  platDDResetCounters();
  // The first two attempts find the surface lost, each is followed by a restore, and the third
  // attempt succeeds.
  platDDInjectFault(PlatDDOp::Lock, DDERR_SURFACELOST, 2);
  EXPECT_EQ(qVidLockRender(), 0);
  EXPECT_EQ(platDDCallCount(PlatDDOp::Restore), 2);
  EXPECT_EQ(qVidIsRenderLocked(), 1);
  EXPECT_EQ(qVidUnlockRender(), 0);
  // A busy surface is simply tried again until the three refusals are used up.
  platDDInjectFault(PlatDDOp::Lock, DDERR_WASSTILLDRAWING, 3);
  EXPECT_EQ(qVidLockRender(), 0);
  qVidUnlockRender();
}

TEST_F(VideoTest, TheLockReportsItsFailureWhenTheSurfaceStaysLostOrCannotBeRestored) {
  init();
  ASSERT_EQ(open(QVID_640x480x16), 0);
  // Far more failures than the lock is willing to retry, so the test also proves that the retry
  // loop ends.
  platDDInjectFault(PlatDDOp::Lock, DDERR_SURFACELOST, 1000);
  testing::internal::CaptureStderr();
  EXPECT_EQ(qVidLockRender(), static_cast<int>(0x5a56ffff));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("DirectDraw Error [DDERR_SURFACELOST]"), std::string::npos);
  EXPECT_EQ(qVidIsRenderLocked(), 0);
  // Most of the 1000 faults are still armed and would spoil the next steps.
  platDDClearFaults();
  platDDInjectFault(PlatDDOp::Lock, DDERR_SURFACELOST, 1);
  // Only one lock fault is armed, so another attempt would have succeeded. The failure therefore
  // shows that a failed restore ends the retries.
  platDDInjectFault(PlatDDOp::Restore, DDERR_GENERIC, 1);
  EXPECT_EQ(qVidLockRender(), static_cast<int>(0x5a56ffff));
  // Again a single fault: an error other than a lost or busy surface must fail at the first
  // attempt.
  platDDInjectFault(PlatDDOp::Lock, DDERR_INVALIDPARAMS, 1);
  EXPECT_EQ(qVidLockPrimary(), static_cast<int>(0x5a56ffff));
}

// ---- Clears and presents ----

TEST_F(VideoTest, ClearsFillWithTheClearColourOnlyWhenEnabled) {
  init();
  ASSERT_EQ(open(QVID_640x480x16), 0);
  const QVidBuffer& back = *qVidGetBuffer(QVID_BUFFER_BACK);
  qVidSetClearColor(0x1234);
  EXPECT_EQ(qVidSetClearEnable(0), 0);
  // With clearing disabled the call still returns 0, but the pixel keeps its old value.
  EXPECT_EQ(qVidClearBack(nullptr), 0);
  EXPECT_EQ(pixel(back, 5, 5), 0);
  EXPECT_EQ(qVidSetClearEnable(1), 0);
  // The right and bottom edges are exclusive, so this covers columns 2 and 3 and rows 3 and 4. The
  // checks take the first and last pixel inside and one neighbour beyond each edge.
  QVidRect r{2, 3, 4, 5};
  EXPECT_EQ(qVidClearBack(&r), 0);
  EXPECT_EQ(pixel(back, 2, 3), 0x1234);
  EXPECT_EQ(pixel(back, 3, 4), 0x1234);
  EXPECT_EQ(pixel(back, 4, 4), 0);
  EXPECT_EQ(pixel(back, 2, 5), 0);
  EXPECT_EQ(qVidClearDepth(nullptr), 0);  // no depth surface in software
  platDDInjectFault(PlatDDOp::ColorFill, DDERR_SURFACELOST, 1);
  // A new colour, so the pixel read below can only come from the fill repeated after the surface
  // was lost.
  qVidSetClearColor(0x4321);
  EXPECT_EQ(qVidClearBack(nullptr), 0);
  EXPECT_EQ(pixel(back, 600, 400), 0x4321);
}

TEST_F(VideoTest, PresentShowsTheBackBufferAndCountsTheFrame) {
  init();
  ASSERT_EQ(open(QVID_640x480x16), 0);
  qVidSetClearEnable(1);
  qVidSetClearColor(0x07E0);
  qVidClearBack(nullptr);
  uint32_t frames = qVidFrameCounter;
  // The first blit finds the surface lost; the present must recover, return 0 and count one frame,
  // not two.
  platDDInjectFault(PlatDDOp::Blt, DDERR_SURFACELOST, 1);
  EXPECT_EQ(qVidPresent(nullptr, nullptr, 1, 1), 0);
  EXPECT_EQ(qVidFrameCounter, frames + 1);
  ASSERT_EQ(qVidLockPrimary(), 0);
  const QVidBuffer& primary = *qVidGetBuffer(QVID_BUFFER_PRIMARY);
  EXPECT_EQ(pixel(primary, 0, 0), 0x07E0);
  EXPECT_EQ(pixel(primary, 639, 479), 0x07E0);
  qVidUnlockPrimary();
  // A non-zero value here makes the present return that value at once, without counting a frame.
  qVidState.present_skip = 3;
  EXPECT_EQ(qVidPresent(nullptr, nullptr, 1, 1), 3);
  EXPECT_EQ(qVidFrameCounter, frames + 1);
  qVidState.present_skip = 0;
  platDDInjectFault(PlatDDOp::Blt, DDERR_GENERIC, 1);
  EXPECT_EQ(qVidPresent(nullptr, nullptr, 1, 1), static_cast<int>(0x5a56ffff));
}

TEST_F(VideoTest, TheDirect3DLayoutRendersIntoTheChainAndFlipsIt) {
  init();
  // The device is chosen before the open, which is then asked for driver 1 to match.
  ASSERT_EQ(qVidSelectDevice(0), 1);
  ASSERT_EQ(open(QVID_640x480x16, 1, 1), 0);
  EXPECT_EQ(qVidState.flip_chain, 1);
  EXPECT_EQ(qVidGetDepthBits(), 16);
  EXPECT_EQ(platDDSurfacePlacement(qVidState.back.surface), PlatDDPlacement::System);
  ASSERT_EQ(qVidLockRender(), 0);
  pixel(qVidState.render, 3, 3) = 0x0F0F;
  qVidUnlockRender();
  // The flip is busy twice and must be repeated, not given up.
  platDDInjectFault(PlatDDOp::Flip, DDERR_WASSTILLDRAWING, 2);
  EXPECT_EQ(qVidPresent(nullptr, nullptr, 1, 0), 0);
  ASSERT_EQ(qVidLockPrimary(), 0);
  // The pixel was written to the render buffer and is now on the primary, with no copy through the
  // back buffer, which lies apart in system memory.
  EXPECT_EQ(pixel(qVidState.primary, 3, 3), 0x0F0F);
  qVidUnlockPrimary();
}

TEST_F(VideoTest, APresentWithoutSurfacesDrawsNothing) {
  init();
  // Before an open there are no surfaces, and the present says so with a value distinct from both
  // 0 and the failure code.
  EXPECT_EQ(qVidPresent(nullptr, nullptr, 1, 1), 1024);
}

TEST_F(VideoTest, DoubledModesShowTheRenderBufferStretched) {
  init();
  ASSERT_EQ(open(QVID_320x240x16), 0);
  ASSERT_EQ(qVidLockRender(), 0);
  const QVidBuffer& render = *qVidGetBuffer(QVID_BUFFER_RENDER);
  // Two different neighbours and the far corner, so that a wrong scale or an offset would show.
  // Each should become a 2x2 block: (1, 0) fills columns 2 and 3 of rows 0 and 1, and (319, 239)
  // fills (638, 478) to (639, 479).
  pixel(render, 0, 0) = 0xF800;
  pixel(render, 1, 0) = 0x001F;
  pixel(render, 319, 239) = 0x07E0;
  qVidUnlockRender();
  QVidRect half{0, 0, 320, 240}, full{0, 0, 640, 480};
  // In these modes the stretch happens in this copy; the present afterwards shows the back buffer
  // at its full size.
  EXPECT_EQ(QVidDriverTable.copy_render_to_back(&half, &full), 0);
  EXPECT_EQ(qVidPresent(nullptr, nullptr, 1, 1), 0);
  ASSERT_EQ(qVidLockPrimary(), 0);
  const QVidBuffer& primary = *qVidGetBuffer(QVID_BUFFER_PRIMARY);
  EXPECT_EQ(pixel(primary, 0, 0), 0xF800);
  EXPECT_EQ(pixel(primary, 1, 1), 0xF800);
  EXPECT_EQ(pixel(primary, 2, 0), 0x001F);
  EXPECT_EQ(pixel(primary, 3, 1), 0x001F);
  EXPECT_EQ(pixel(primary, 4, 0), 0);
  EXPECT_EQ(pixel(primary, 638, 478), 0x07E0);
  EXPECT_EQ(pixel(primary, 639, 479), 0x07E0);
  qVidUnlockPrimary();
  EXPECT_EQ(qVidSetSwapMode(1), 0);  // refused in the doubled modes
  EXPECT_EQ(qVidState.swap_mode, 0);
}

TEST_F(VideoTest, SwapModeExchangesRenderAndBackOnlyWhenNotKept) {
  init();
  ASSERT_EQ(open(QVID_640x480x16), 0);
  // The two surfaces are remembered by pointer, since the exchange swaps the surfaces behind the
  // buffers and copies no pixels.
  PlatDDSurface* a = qVidState.render.surface;
  PlatDDSurface* b = qVidState.back.surface;
  EXPECT_EQ(qVidSetSwapMode(1), 0);
  EXPECT_EQ(qVidPresent(nullptr, nullptr, 0, 0), 0);
  EXPECT_EQ(qVidState.render.surface, b);
  EXPECT_EQ(qVidState.back.surface, a);
  EXPECT_EQ(qVidPresent(nullptr, nullptr, 0, 0), 0);
  EXPECT_EQ(qVidState.render.surface, a);
  EXPECT_EQ(qVidState.back.page_locked, 0);  // unlocked once its blit was taken over
  // With swap mode still on, a present that keeps the buffers must leave them where they are.
  EXPECT_EQ(qVidPresent(nullptr, nullptr, 1, 1), 0);
  EXPECT_EQ(qVidState.render.surface, a);
  // If the page lock fails the present fails as well, and the exchange must not have been half
  // done.
  platDDInjectFault(PlatDDOp::PageLock, DDERR_CANTPAGELOCK, 1);
  EXPECT_EQ(qVidPresent(nullptr, nullptr, 0, 0), static_cast<int>(0x5a56ffff));
  EXPECT_EQ(qVidState.render.surface, a);
  // Switching it off copies the back buffer onto the render buffer.
  qVidSetClearEnable(1);
  qVidSetClearColor(0x5555);
  qVidClearBack(nullptr);
  // The call that switched the mode on returned 0 and this one returns 1, in both cases the mode
  // in force before the call.
  EXPECT_EQ(qVidSetSwapMode(0), 1);
  EXPECT_EQ(pixel(qVidState.render, 10, 10), 0x5555);
}

// ---- Read-back ----

class CaptureTest : public VideoTest {
 protected:
  // Opens on padded rows and fills the back buffer with a pattern that names each position, so a
  // captured pixel tells where it was read from.
  void SetUp() override {
    VideoTest::SetUp();
    PlatDDConfig c = platDDDefaultConfig();
    c.pitch_pad = 24;  // rows are not width x 2 apart
    init(c);
    ASSERT_EQ(open(QVID_640x480x16), 0);
    const QVidBuffer& back = *qVidGetBuffer(QVID_BUFFER_BACK);
    ASSERT_EQ(back.pitch, 640 * 2 + 24);
    // The value y * 640 + x is cut to 16 bits and starts again at 0 from (256, 102). Expected
    // values for lower rows therefore need the same cast: (639, 479) is 307199, stored as 45055.
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) pixel(back, x, y) = static_cast<uint16_t>(y * 640 + x);
  }
  // Captured rows lie directly after one another, so the index uses the image width and not the
  // buffer's pitch.
  static uint16_t at(const QImgImage* image, int x, int y) {
    return static_cast<const uint16_t*>(image->pixels)[y * image->width + x];
  }
};

TEST_F(CaptureTest, ABufferCaptureCopiesEveryRowDespiteThePadding) {
  QImgImage* image = qVidCaptureBuffer(QVID_BUFFER_BACK);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 640);
  EXPECT_EQ(image->height, 480);
  EXPECT_EQ(image->flags & (QIMG_FLAG_16BIT | QIMG_FLAG_OWN_PIXELS), QIMG_FLAG_16BIT | QIMG_FLAG_OWN_PIXELS);
  // Had the 24 padding bytes been copied along, 12 stray pixels would sit here and shift each
  // following row.
  EXPECT_EQ(at(image, 0, 1), 640);
  EXPECT_EQ(at(image, 639, 479), static_cast<uint16_t>(479 * 640 + 639));
  qVidFreeImage(image);
  EXPECT_EQ(qVidCaptureBuffer(3), nullptr);
  EXPECT_EQ(qVidCaptureBuffer(-1), nullptr);
}

TEST_F(CaptureTest, CapturesFreedAndTakenAgainAreAsFreshOnesWithTheNewPicture) {
  const QVidBuffer& back = *qVidGetBuffer(QVID_BUFFER_BACK);
  QImgImage* a = qVidCaptureBuffer(QVID_BUFFER_BACK);
  // Two captures are held at the same time, so that two images are given back and can be taken
  // again.
  QImgImage* b = qVidCaptureBuffer(QVID_BUFFER_BACK);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // What a holder may have done to its copy must not reach the next one.
  for (QImgImage* image : {a, b}) {
    image->tag = 9;
    image->hw_flags = 3;
    image->log2_width = 5;
    static_cast<uint16_t*>(image->pixels)[640 * 480] = 0x7777;
  }
  b->flags |= QIMG_FLAG_TRANSPARENT;  // no longer a plain capture
  qVidFreeImage(a);
  qVidFreeImage(b);
  for (int round = 0; round < 3; ++round) {
    // The picture changes each round, so an image handed out again with its old pixels would be
    // caught.
    pixel(back, 5, 7) = static_cast<uint16_t>(1000 + round);
    QImgImage* first = qVidCaptureBuffer(QVID_BUFFER_BACK);
    QImgImage* second = qVidCaptureBuffer(QVID_BUFFER_BACK);
    for (QImgImage* image : {first, second}) {
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->width, 640);
      EXPECT_EQ(image->height, 480);
      EXPECT_EQ(image->row_length, 640);
      EXPECT_EQ(image->pixel_count, 640 * 480);
      EXPECT_EQ(image->flags, QIMG_FLAG_16BIT | QIMG_FLAG_OWN_PIXELS);
      EXPECT_EQ(image->tag, 0);
      EXPECT_EQ(image->hw_flags, 0);
      EXPECT_EQ(image->log2_width, 0);
      EXPECT_EQ(image->mask, nullptr);
      EXPECT_EQ(at(image, 5, 7), 1000 + round);
      EXPECT_EQ(at(image, 639, 479), static_cast<uint16_t>(479 * 640 + 639));
      // The element just after the picture was set to 0x7777 above and has to read 0 again.
      EXPECT_EQ(static_cast<const uint16_t*>(image->pixels)[640 * 480], 0);
    }
    // Both are still held, so they must not be the same image.
    EXPECT_NE(first, second);
    qVidFreeImage(second);
    qVidFreeImage(first);
  }
}

TEST_F(CaptureTest, ARectangleHalfOutsideCopiesOnlyTheInsideAtItsOffset) {
  // Image pixel (x, y) corresponds to buffer pixel (x - 2, y - 1). So (3, 1) reads buffer (1, 0),
  // which holds 1, and (4, 2) reads (2, 1), which holds 642.
  QVidRect r{-2, -1, 3, 2};  // 5 x 3, of which 3 x 2 lie inside
  QImgImage* image = qVidCaptureRect(QVID_BUFFER_BACK, &r, nullptr);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 5);
  EXPECT_EQ(image->height, 3);
  EXPECT_EQ(at(image, 0, 0), 0);  // outside: left as created
  EXPECT_EQ(at(image, 2, 1), 0);
  EXPECT_EQ(at(image, 3, 1), 1);
  EXPECT_EQ(at(image, 4, 2), 642);
  qVidFreeImage(image);
  QVidRect right_edge{638, 478, 642, 481};
  image = qVidCaptureRect(QVID_BUFFER_BACK, &right_edge, nullptr);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(at(image, 1, 1), static_cast<uint16_t>(479 * 640 + 639));
  qVidFreeImage(image);
}

TEST_F(CaptureTest, RectanglesOutsideTheBufferOrTooBigForTheImageGiveNothing) {
  // The first four only touch an edge of the buffer, and with exclusive right and bottom edges
  // they contain no pixel of it. The last has no width.
  QVidRect cases[] = {{640, 0, 650, 10}, {0, 480, 10, 490}, {-10, 0, 0, 10}, {0, -10, 10, 0}, {5, 5, 5, 9}};
  for (const QVidRect& r : cases) EXPECT_EQ(qVidCaptureRect(QVID_BUFFER_BACK, &r, nullptr), nullptr);
  EXPECT_EQ(qVidCaptureRect(QVID_BUFFER_BACK, nullptr, nullptr), nullptr);
  QVidRect r{0, 0, 8, 8};
  EXPECT_EQ(qVidCaptureRect(5, &r, nullptr), nullptr);
  QImgImage* small = makeImage(4, 4);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(qVidCaptureRect(QVID_BUFFER_BACK, &r, small), nullptr);
  QVidRect fits{10, 10, 14, 14};
  // When the caller supplies the image, that same pointer comes back and no second image is made,
  // so it is freed once.
  EXPECT_EQ(qVidCaptureRect(QVID_BUFFER_BACK, &fits, small), small);
  EXPECT_EQ(at(small, 0, 0), 10 * 640 + 10);
  qVidFreeImage(small);
}

// ---- Images ----

class ImageBlitTest : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    init();
    ASSERT_EQ(open(QVID_640x480x16), 0);
    image = makeImage(4, 4);
    ASSERT_NE(image, nullptr);
    auto* p = static_cast<uint16_t*>(image->pixels);
    // The value gives away the source position: 0x100 + y * 4 + x.
    for (int i = 0; i < 16; ++i) p[i] = static_cast<uint16_t>(0x100 + i);
    p[5] = 0;  // black: transparent under the key
  }
  void TearDown() override {
    // The surface goes before the image, because after a blit it holds the image's pixels, and
    // both go before the base class closes the layer.
    qVidImageSurfaceFree(image);
    qVidFreeImage(image);
    VideoTest::TearDown();
  }
  QImgImage* image = nullptr;
};

TEST_F(ImageBlitTest, ABlitHalfOutsideDrawsTheMatchingInsidePart) {
  const QVidBuffer& back = *qVidGetBuffer(QVID_BUFFER_BACK);
  // The image starts two columns left of and one row above the screen, so screen pixel (0, 0) must
  // show image pixel (2, 1), which is 0x106.
  QVidRect dst{-2, -1, 2, 3};
  EXPECT_EQ(qVidBlitImageDD(image, 0, nullptr, &dst), 1);
  // The surface is made by the first blit; the image had none before.
  EXPECT_NE(image->surface, nullptr);
  EXPECT_EQ(pixel(back, 0, 0), 0x100 + 1 * 4 + 2);
  EXPECT_EQ(pixel(back, 1, 2), 0x100 + 3 * 4 + 3);
  EXPECT_EQ(pixel(back, 2, 0), 0);
  EXPECT_EQ(pixel(back, 0, 3), 0);
  QVidRect right{638, 478, 642, 482};
  EXPECT_EQ(qVidBlitImageDD(image, 0, nullptr, &right), 1);
  EXPECT_EQ(pixel(back, 638, 479), 0x100 + 1 * 4 + 0);
  EXPECT_EQ(pixel(back, 639, 478), 0x100 + 0 * 4 + 1);
}

TEST_F(ImageBlitTest, ABlitWhollyOutsideDrawsNothing) {
  QVidRect cases[] = {{-4, 0, 0, 4}, {0, -4, 4, 0}, {640, 0, 644, 4}, {0, 480, 4, 484}};
  platDDResetCounters();
  for (const QVidRect& d : cases) EXPECT_EQ(qVidBlitImageDD(image, 0, nullptr, &d), 0);
  // The blits are turned away by the clipping, before DirectDraw is called.
  EXPECT_EQ(platDDCallCount(PlatDDOp::Blt), 0);
}

TEST_F(ImageBlitTest, TheColourKeySkipsBlackAndAMaskedImageGetsNoSurface) {
  const QVidBuffer& back = *qVidGetBuffer(QVID_BUFFER_BACK);
  // A marker under the image's black pixel: it survives only if the colour key skips that pixel.
  pixel(back, 1, 1) = 0x7777;
  // Without rectangles the whole image is drawn at the top left corner.
  EXPECT_EQ(qVidBlitImageDD(image, 1, nullptr, nullptr), 1);
  EXPECT_EQ(pixel(back, 1, 1), 0x7777);
  EXPECT_EQ(pixel(back, 2, 1), 0x106);
  // The image's pixels now live in its surface, with that surface's row length.
  EXPECT_EQ(image->row_length, 4);
  EXPECT_EQ(image->flags & QIMG_FLAG_OWN_PIXELS, 0);
  uint8_t mask[4] = {1, 1, 1, 1};
  QImgImage* masked = makeImage(2, 2);
  masked->mask = mask;
  EXPECT_EQ(qVidBlitImageDD(masked, 0, nullptr, nullptr), 0);
  EXPECT_EQ(masked->surface, nullptr);
  // The mask is a local array, so it is detached before the image is freed.
  masked->mask = nullptr;
  qVidFreeImage(masked);
  // Outside the doubled modes images stay in system memory.
  EXPECT_EQ(qVidImageSurfaceNew(image), nullptr);
}

// ---- Text ----

TEST_F(VideoTest, TextDrawnIntoTheContextReachesTheImageOnlyWhereItIsNotBlack) {
  init();
  ASSERT_EQ(open(QVID_640x480x16), 0);
  QImgImage* image = makeImage(64, 24);
  ASSERT_NE(image, nullptr);
  auto* p = static_cast<uint16_t*>(image->pixels);
  // A dark but non-black fill, so untouched pixels can be told from both the white text and a
  // black background copied by mistake.
  for (int i = 0; i < 64 * 24; ++i) p[i] = 0x0841;
  PlatTextDC* dc = nullptr;
  ASSERT_EQ(qVidGetTextDC(image, &dc), 1);
  ASSERT_NE(dc, nullptr);
  PlatFont* font = platTextCreateFont("Arial", -16, 700, false);
  ASSERT_NE(font, nullptr);
  platTextSelectFont(dc, font);
  platTextSetColor(dc, 0x00FFFFFF);
  PlatTextRect r{0, 0, 64, 24};
  EXPECT_GT(platTextDraw(dc, "Hi", -1, &r, PLAT_DT_LEFT), 0);
  EXPECT_EQ(qVidTextDCToImage(image), 1);
  int white = 0, kept = 0, other = 0;
  for (int i = 0; i < 64 * 24; ++i) (p[i] == 0xFFFF ? white : p[i] == 0x0841 ? kept : other)++;
  EXPECT_GT(white, 10);
  // More than half of the 1536 pixels must be untouched, which fails if the context's background
  // were copied too.
  EXPECT_GT(kept, 64 * 24 / 2);
  EXPECT_EQ(other, 0);  // monochrome: no blended edge pixels
  // A new context request clears what was drawn before.
  ASSERT_EQ(qVidGetTextDC(image, &dc), 1);
  // The fill is restored, so any pixel that differs afterwards comes from text left in the
  // context.
  for (int i = 0; i < 64 * 24; ++i) p[i] = 0x0841;
  EXPECT_EQ(qVidTextDCToImage(image), 1);
  for (int i = 0; i < 64 * 24; ++i) ASSERT_EQ(p[i], 0x0841);
  // The font is deselected before it is deleted, so the context does not refer to a deleted font.
  platTextSelectFont(dc, nullptr);
  platTextDeleteFont(font);
  qVidFreeImage(image);
}

// ---- Errors and threads ----

TEST_F(VideoTest, TheErrorReporterNamesTheResultAndTheFailingCall) {
  init();
  struct Case {
    // The last case is a code the reporter does not know; it must still produce a line, under a
    // general name.
    int32_t result;
    const char* name;
  } cases[] = {{DDERR_SURFACELOST, "DDERR_SURFACELOST"}, {DDERR_WASSTILLDRAWING, "DDERR_WASSTILLDRAWING"},
               {DDERR_GENERIC, "DDERR_GENERIC"},         {D3DERR_VIEWPORTDATANOTSET, "D3DERR_VIEWPORTDATANOTSET"},
               {DDERR_OUTOFVIDEOMEMORY, "DDERR_OUTOFVIDEOMEMORY"}, {0x12345, "Unknown Error"}};
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(qVidReportError(c.result, "qvid_dd.cpp", 77), -1);
    std::string text = testing::internal::GetCapturedStderr();
    // The file name and line number are those of the failing call, passed through unchanged, and
    // each report ends its line.
    EXPECT_NE(text.find(std::string("DirectDraw Error [") + c.name + "] qvid_dd.cpp:77\n"), std::string::npos)
        << text;
  }
}

TEST_F(VideoTest, ASecondThreadPresentsWhileTheMainThreadDraws) {
  init();
  ASSERT_EQ(open(QVID_640x480x16), 0);
  qVidSetClearEnable(1);
  uint32_t frames = qVidFrameCounter;
  // Presents run on this thread while the main one changes the clear colour, clears and locks, so
  // both use the same buffers and state at once.
  std::thread loader([] {
    for (int i = 0; i < 200; ++i) qVidPresent(nullptr, nullptr, 1, 1);
  });
  for (int i = 0; i < 200; ++i) {
    qVidSetClearColor(static_cast<uint32_t>(i));
    qVidClearBack(nullptr);
    // Unlocked only after a successful lock, so that a failed one does not release a lock held
    // elsewhere.
    if (qVidLockRender() == 0) qVidUnlockRender();
  }
  loader.join();
  // Read after the join, so the counter is settled. An exact 200 means that each present succeeded
  // in counting its frame and none was lost between the threads.
  EXPECT_EQ(qVidFrameCounter, frames + 200);
}

}  // namespace
