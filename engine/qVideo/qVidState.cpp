// Video state: reset, devices and drivers, the open sequence, mode sizes,
// driver tables, per-frame locks, clears and presents, colour and read-back.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/plat_ddraw.h"
#include "platform/plat_file.h"
#include "platform/plat_text.h"
#include "platform/plat_window.h"
#include "qError/qError.h"
#include "qUtil/qUtlMemory.h"
#include "qUtil/qUtlRunning.h"
#include "qUtil/qUtlString.h"
#include "qVideo/qVidInternal.h"

// qVidInitState hands the driver type to the utility module as a plain int, so both enums must
// give this state the same number. A change on one side stops the build here.
static_assert(int{QUTL_DRIVER_NOT_RUNNING} == int{QVID_DRIVER_EXCLUSIVE}, "the utility module's copy of the driver type");

QVidState qVidState;
struct QVidDriverTable QVidDriverTable;
uint32_t qVidFrameCounter = 0;
// A copy of S.driver_type outside the state, written together with it in qVidSetDriverType. The
// utility module reads it through the callback that qVidInitState installs.
int32_t qVidHardwareMode = 0;
float qVidModelLightingValue = 0.0f;

// The mutex is built on the first call, so code that runs during static initialisation can already
// take it.
std::recursive_mutex& qVidLock() {
  static std::recursive_mutex lock;
  return lock;
}

namespace {

QVidState& S = qVidState;
// Installed from above; they outlive a reset of the state.
QVidRenderTargetOps g_render_targets = {};
QVidTwoDTargetOps g_twod_targets = {};

// Copies text into a fixed field, leaving room for a suffix.
void copyField(char* out, size_t size, const char* text, const char* suffix = "") {
  size_t suffix_len = std::strlen(suffix);
  // Space is reserved for the suffix first, so a long text loses its own tail and never the
  // suffix. With size 32 and "[AGP]", room is 31 - 5 = 26 and the text copy is given 27 bytes, one
  // of them for the terminator. A suffix as long as the field leaves room 0.
  size_t room = size - 1 - (suffix_len < size - 1 ? suffix_len : size - 1);
  qUtlStringCopy(out, text, room + 1);
  size_t n = std::strlen(out);
  qUtlStringCopy(out + n, suffix, size - n);
}

// printf ignores arguments that its format does not use, so one helper serves lines with none, one
// or two strings. The flush puts each line out before the next driver call starts.
void print(const char* format, const char* a = nullptr, const char* b = nullptr) {
  std::printf(format, a, b);
  std::fflush(stdout);
}

void printDevice(int index, const char* name, const char* description) {
  std::printf("\n%d: Device [%s] - %s\n", index, name, description);
  std::fflush(stdout);
}

// Called once per Direct3D driver, with the device record being filled as context. A driver that
// fails a test is passed over with true, so the enumeration goes on; false ends it. Accepted
// drivers are appended at driver_count.
bool enumDriver(const PlatD3DDeviceInfo& info, void* context) {
  QVidDevice* device = static_cast<QVidDevice*>(context);
  print("DRIVER:%s - %s\n", info.name.c_str(), info.description.c_str());
  if (info.hw_flags == 0) {
    print("-----SKIPPED - Does not interface with hardware\n");
    return true;
  }
  // A colour model of 0 is let through as well as 2; any other value is turned away.
  if (info.color_model != 0 && info.color_model != 2) {
    print("-----SKIPPED - Does not support RGB color\n");
    return true;
  }
  if (!(info.depth_bit_depths & 0x400)) {
    print("-----SKIPPED - Does not support 16-bit Z buffer\n");
    return true;
  }
  if (device->driver_count >= QVID_MAX_DRIVERS) {
    qVidReleaseDirectDraw();
    qErrReport(QERR_MISSING, __FILE__, __LINE__, "Maximum number of Direct3D drivers exceeded");
    return false;
  }
  QVidD3DDriver& d = device->drivers[device->driver_count];
  // The slot may still hold a driver from an earlier enumeration or from a device that was not
  // kept.
  std::memset(&d, 0, sizeof d);
  copyField(d.name, sizeof d.name, info.name.c_str());
  copyField(d.description, sizeof d.description, info.description.c_str());
  std::memcpy(d.guid, info.guid, 16);
  // The pointer aims into this same record, so a record must stay in place: a copy of it would
  // still point at the original's guid.
  d.guid_ptr = d.guid;
  d.hw_desc.hw_flags = info.hw_flags;
  d.hw_desc.color_model = info.color_model;
  d.hw_desc.depth_bit_depths = info.depth_bit_depths;
  // A reported size of 0 is taken as no information, and 256 is assumed, so later code never sees
  // a limit of 0.
  d.hw_desc.max_texture_width = info.max_texture_width ? info.max_texture_width : 256;
  d.hw_desc.max_texture_height = info.max_texture_height ? info.max_texture_height : 256;
  print("+++++OK\n");
  ++device->driver_count;
  // Runs across all devices, while driver_count restarts for each; this total is what
  // qVidGetDriverCount returns.
  ++S.total_driver_count;
  return true;
}

// Needs S.ddraw to be open on this device. The result is 1 only when the enumeration worked and
// left at least one driver, and enumDevice keeps the device on that condition.
int enumDrivers(QVidDevice* device) {
  print("\nENUMERATE DRIVERS (%s)...\n", device->name);
  device->driver_count = 0;
  int32_t r = platDDEnumD3DDevices(S.ddraw, enumDriver, device);
  if (r != DD_OK) {
    qVidReportError(r, __FILE__, __LINE__);
    return 0;
  }
  if (device->driver_count == 0) {
    print("No useable drivers\n");
    return 0;
  }
  return 1;
}

// Counts the devices printed, kept or not, so a printed number can run ahead of the index in
// S.devices. If device 1 has no usable driver, the one printed as 2 is stored in slot 1.
struct EnumContext {
  int reported = 0;
};

// Fills the slot at S.device_count but advances the count only at the end, once a usable driver is
// found. A device dropped on the way is simply overwritten by the next one.
bool enumDevice(const uint8_t* guid, const char* name, const char* description, void* context) {
  EnumContext* ctx = static_cast<EnumContext*>(context);
  printDevice(ctx->reported++, name, description);
  if (S.device_count >= QVID_MAX_DEVICES) {
    print("\nCan't handle this many devices - IGNORING THE REST");
    return false;
  }
  QVidDevice& d = S.devices[S.device_count];
  std::memset(&d, 0, sizeof d);
  // DirectDraw passes no guid for the primary display; guid_ptr then stays null from the memset.
  if (guid) {
    std::memcpy(d.guid, guid, 16);
    d.guid_ptr = d.guid;
  }
  copyField(d.name, sizeof d.name, name);
  copyField(d.description, sizeof d.description, description);
  // Holds only while this device is examined; qVidEnumerateAll points it at entry 0, or null, when
  // the enumeration is over.
  S.current_device = &d;
  if (qVidCreateDirectDraw() != 0) return true;  // reported; the record is reused
  PlatDDCaps driver, emulation;
  int32_t r = platDDGetCaps(S.ddraw, &driver, &emulation);
  if (r != DD_OK) {
    qVidReportError(r, __FILE__, __LINE__);
    qVidReleaseDirectDraw();
    return false;
  }
  if ((driver.caps2 | emulation.caps2) & PLAT_DDCAPS2_NONLOCALVIDMEM) {
    d.is_agp = 1;
    // The name is written again from the original text, so that copyField can cut it short enough
    // for the tag.
    copyField(d.name, sizeof d.name, name, "[AGP]");
  }
  // A failed memory query does not drop the device: the sizes are recorded as 0 and the probing
  // continues.
  if (platDDGetAvailableVidMem(S.ddraw, PLAT_DDSCAPS_VIDEOMEMORY, &d.video_total, &d.video_free) != DD_OK)
    d.video_total = d.video_free = 0;
  if (platDDGetAvailableVidMem(S.ddraw, PLAT_DDSCAPS_TEXTURE, &d.texture_total, &d.texture_free) != DD_OK)
    d.texture_total = d.texture_free = 0;
  if (enumDrivers(&d)) ++S.device_count;
  // S.ddraw holds one object at a time, so this device's must go before the callback runs for the
  // next. It also has to stay until enumDrivers has used it.
  qVidReleaseDirectDraw();
  return true;
}

// Null for a negative or too large number, and for 0 on an empty list, so callers can ask for the
// first device without checking the count.
QVidDevice* deviceAt(int n) { return n >= 0 && n < S.device_count ? &S.devices[n] : nullptr; }

}  // namespace

// An empty list still counts as success; 0 means that the enumeration itself failed.
int qVidEnumDevices() {
  print("\nENUMERATE GRAPHICS DEVICES...\n");
  EnumContext ctx;
  int32_t r = platDDEnumerate(enumDevice, &ctx);
  if (r != DD_OK) {
    qVidReportError(r, __FILE__, __LINE__);
    return 0;
  }
  return 1;
}

// The rows are found by the distance from QVID_320x200x16, so the mode numbers must stay
// consecutive and in the table's order. In a doubled row the screen is exactly twice the render
// size both ways: 320 x 200 is shown on 640 x 400.
void qVidSetModeSize(int mode) {
  static const struct {
    int screen_w, screen_h, render_w, render_h, doubled;
  } kModes[] = {{640, 400, 320, 200, 1}, {640, 480, 320, 240, 1}, {640, 400, 640, 400, 0},
                {640, 480, 640, 480, 0}, {800, 600, 800, 600, 0}, {1024, 768, 1024, 768, 0}};
  if (mode < QVID_320x200x16 || mode > QVID_1024x768x16) return;
  const auto& m = kModes[mode - QVID_320x200x16];
  S.pixel_doubled = m.doubled;
  S.primary.width = S.back.width = m.screen_w;
  S.primary.height = S.back.height = m.screen_h;
  S.render.width = m.render_w;
  S.render.height = m.render_h;
  S.bits_per_pixel = 16;
}

namespace {

// Hands a locked buffer to the renderer, the screen effects and the 2D layer.
void setTargets(const QVidBuffer& b) {
  // Each hook is optional. The address and pitch are those in the buffer record, so this must
  // follow the lock that updates them; b is not read again after the call.
  if (g_render_targets.set_target) g_render_targets.set_target(b.pixels, nullptr, 0, b.pitch);
  if (g_render_targets.set_effect_target) g_render_targets.set_effect_target(b.pixels, b.width, b.height, b.pitch);
  if (g_twod_targets.set_effect_target) g_twod_targets.set_effect_target(b.pixels, b.width, b.height, b.pitch);
}

// The entries are the same for every driver type. qVidSetDriver calls this each time, so the table
// is complete before the driver's open routine runs.
void fillTable() {
  struct QVidDriverTable& t = QVidDriverTable;
  t.copy_render_to_back = qVidCopyRenderToBack;
  t.copy_back_to_render = qVidCopyBackToRender;
  t.blit_image = qVidBlitImageDD;
  t.upload_texture = qVidUploadTexture;
  t.texture_lock = qVidTextureLock;
  t.texture_unlock = qVidTextureUnlock;
  t.texture_release_palette = qVidTextureReleasePalette;
  t.texture_reload = qVidTextureReload;
  t.texture_free = qVidTextureFree;
  t.empty = [] {};
  t.image_surface_new = qVidImageSurfaceNew;
  t.image_surface_free = qVidImageSurfaceFree;
  t.get_video_memory = qVidGetVideoMemory;
  t.get_texture_memory = qVidGetTextureMemory;
  t.is_device_agp = qVidIsDeviceAGP;
  t.get_text_dc = qVidGetTextDC;
  t.text_dc_to_image = qVidTextDCToImage;
  t.set_fog_enable = qVidSetFogEnable;
  t.set_fog_start = qVidSetFogStart;
  t.set_fog_end = qVidSetFogEnd;
  t.set_fog = qVidSetFog;
  t.draw_poly_flat = qVidDrawPolyFlat;
  t.draw_poly_gouraud = qVidDrawPolyGouraud;
  t.draw_poly_lit = qVidDrawPolyLit;
  t.draw_poly_textured = qVidDrawPolyTextured;
  t.draw_poly_textured_lit = qVidDrawPolyTexturedLit;
  t.draw_poly_textured_color_lit = qVidDrawPolyTexturedColorLit;
  t.draw_point = qVidDrawPoint;
  t.flush_transparent = qVidFlushTransparent;
  t.flush_overwrite = qVidFlushOverwrite;
  t.draw_tint = qVidDrawTint;
}

QVidBuffer* bufferAt(int which) {
  switch (which) {
    case QVID_BUFFER_RENDER: return &S.render;
    case QVID_BUFFER_BACK: return &S.back;
    case QVID_BUFFER_PRIMARY: return &S.primary;
    default: return nullptr;
  }
}

// Room for one pixel more than the image has: 2 x 2 gives (4 + 1) * 2 = 10 bytes. The allocation
// and qVidFreeImage must both use this function, since kept blocks are matched by size. The cast
// makes the product a size_t and not an int.
size_t pixelBytes16(int width, int height) { return (static_cast<size_t>(width) * height + 1) * sizeof(uint16_t); }

QImgImage* newImage16(int width, int height) {
  // The header is cleared, so palette_size is 0, which qVidFreeImage looks for when it decides
  // whether the pixels can be kept.
  auto* image = static_cast<QImgImage*>(qUtlCalloc(1, sizeof(QImgImage)));
  image->width = static_cast<int16_t>(width);
  image->height = static_cast<int16_t>(height);
  image->row_length = width;
  image->pixel_count = width * height;
  image->flags = QIMG_FLAG_16BIT | QIMG_FLAG_OWN_PIXELS;
  // A page's captures are freed with it and made again for the next page.
  image->pixels = qUtlSpareCalloc(pixelBytes16(width, height));
  return image;
}

// Scales from 0..1 to 0..255 without clamping: 1.5 is stored as 382.5.
void storeColor(float out[3], const Vec3* rgb) {
  out[0] = rgb->x * 255.0f;
  out[1] = rgb->y * 255.0f;
  out[2] = rgb->z * 255.0f;
}

// Calls the driver only when the colour differs exactly from the one last applied. The applied
// colour is all zero after a reset, so black then counts as already in use.
void useColor(const float color[3]) {
  float* applied = S.applied_fog_color;
  if (applied[0] == color[0] && applied[1] == color[1] && applied[2] == color[2]) return;
  applied[0] = color[0];
  applied[1] = color[1];
  applied[2] = color[2];
  if (S.ops.apply_fog_color) S.ops.apply_fog_color();
}

}  // namespace

// ---- Start-up and device choice ----

void qVidSetRenderTargetOps(const QVidRenderTargetOps* ops) {
  QVID_LOCK();
  // A null argument removes the hooks. A change is felt at the next buffer lock, when setTargets
  // calls whatever is installed.
  g_render_targets = ops ? *ops : QVidRenderTargetOps{};
}

void qVidSetTwoDTargetOps(const QVidTwoDTargetOps* ops) {
  QVID_LOCK();
  g_twod_targets = ops ? *ops : QVidTwoDTargetOps{};
}

int qVidInitState() {
  QVID_LOCK();
  // Static, so the table outlives this call. The driver type is given by a small function, not as
  // a value, so the utility module sees later changes.
  static const QUtlVideoOps kBelow = {[] { return static_cast<int>(qVidHardwareMode); }, qVidGetDriverCount};
  qUtlSetVideoOps(&kBelow);
  // A second reset (tests) must not strand the surfaces of the first.
  if (S.text_dc) platTextDCDelete(S.text_dc);
  if (S.ddraw) qVidReleaseDirectDraw();
  // Must follow the releases above, since it wipes the handles they need. The lock, the installed
  // hooks and the driver table are separate objects and survive.
  std::memset(&S, 0, sizeof S);
  qVidFrameCounter = 0;
  S.brightness = 4;
  S.clear_color = 0;
  S.full_screen = 1;
  S.dither_request = -1;
  S.fill_mode_request = -1;
  S.cache.fog_mode = 0;
  qVidModelLightingValue = 0.02f;
  // With no bits per colour the keep masks are 0, so qVidPackColor returns 0 until a real format
  // is set.
  qVidSetPixelFormat(0, 0, 0, 0, 0, 0);
  qVidSetDriver(0, 1);
  // The result is not passed on: with no usable device, the driver type 0 chosen above stays in
  // force.
  qVidEnumerateAll();
  return 0;
}

// The counts go to 0 first because the callbacks append at them. current_driver is cleared as
// well, since the record it pointed into has been rewritten.
int qVidEnumerateAll() {
  QVID_LOCK();
  S.device_count = 0;
  S.total_driver_count = 0;
  S.current_device = nullptr;
  int ok = qVidEnumDevices();
  S.current_device = deviceAt(0);
  S.current_driver = nullptr;
  return ok;
}

// Returns 1 when the device is taken, with its first driver, and 0 when driver type 0 is chosen
// instead. -1 asks for the latter outright; a device without drivers is treated the same way.
int qVidSelectDevice(int n) {
  QVID_LOCK();
  QVidDevice* device = deviceAt(n);
  if (n == -1 || !device || device->driver_count <= 0) {
    // A device number outside the list falls back to the software driver.
    qVidSetDriver(0, 1);
    S.current_device = deviceAt(0);
    S.current_driver = nullptr;
    return 0;
  }
  qVidSetDriver(1, 1);
  S.current_device = device;
  S.current_driver = &device->drivers[0];
  return 1;
}

int qVidGetDeviceCount() {
  QVID_LOCK();
  return S.device_count;
}

int qVidGetDriverCount() {
  QVID_LOCK();
  return S.total_driver_count;
}

// The text belongs to the device record: the caller must not free it, and the next enumeration
// overwrites it. A bad number gives an empty string, never null.
const char* qVidGetDeviceNameAt(int n) {
  QVID_LOCK();
  QVidDevice* d = deviceAt(n);
  return d ? d->name : "";
}

const char* qVidGetDeviceDescriptionAt(int n) {
  QVID_LOCK();
  QVidDevice* d = deviceAt(n);
  return d ? d->description : "";
}

const char* qVidGetDeviceDescription() {
  QVID_LOCK();
  return S.current_device ? S.current_device->description : "Default";
}

const char* qVidGetDriverDescription() {
  QVID_LOCK();
  return S.current_driver ? S.current_driver->description : "Kelvo";
}

// ---- Open and mode ----

int qVidOpen(PlatWindow* window, int driver_type, int full_screen, int mode) {
  QVID_LOCK();
  // A second open is refused before anything is changed, so the running mode is not disturbed.
  if (S.is_open) return QVID_ERR_ALREADY_OPEN;
  S.window = window;
  qVidFrameCounter = 0;
  qVidSetDriver(driver_type, full_screen);
  int r = S.ops.open(mode);
  if (r != 0) {
    qErrReport(QERR_MISSING, __FILE__, __LINE__, "Failed to open video mode");
    return r;
  }
  platDDShowCursor(false);
  // Has to be set before the mode: qVidSetMode, and qVidClose on the failure path, both refuse to
  // work while this is 0.
  S.is_open = 1;
  r = qVidSetMode(mode);
  if (r != 0) {
    qErrReport(QERR_MISSING, __FILE__, __LINE__, "Failed to set video mode");
    // The driver is open by now and the cursor hidden, so a failure here is undone through
    // qVidClose. The earlier failure returns before either is the case.
    qVidClose();
    return r;
  }
  if (S.driver_type != 0) {
    QImgImage texture{};
    texture.width = texture.height = 8;
    texture.row_length = 8;
    texture.pixel_count = 64;
    // The own-pixels flag is left out because the image only borrows the constant table; nothing
    // may free or write those pixels, which also makes the const_cast below acceptable.
    texture.flags = QIMG_FLAG_16BIT;
    texture.pixels = const_cast<uint16_t*>(qVidDefaultTexturePixels);
    // Comes after qVidSetMode, since for driver type 1 the device is created by the set-mode
    // routine.
    S.default_texture = QVidDriverTable.upload_texture(nullptr, &texture, 0, 0, 0);
    qVidResetTint();
  }
  // Read last, so the rectangle has the client size as the new mode leaves it.
  qVidUpdateWindowRect();
  return 0;
}

// The driver's own result is dropped: closing an open layer returns 0.
int qVidClose() {
  QVID_LOCK();
  if (!S.is_open) return QVID_ERR_NOT_OPEN;
  S.ops.close();
  platDDShowCursor(true);
  S.is_open = 0;
  return 0;
}

int qVidSetMode(int mode) {
  QVID_LOCK();
  if (!S.is_open) return QVID_ERR_NOT_OPEN;
  // The sizes are in place before the driver's routine builds the surfaces. A mode outside the
  // table leaves the old sizes but is still passed to the driver, whose result decides.
  qVidSetModeSize(mode);
  const int r = S.ops.set_mode(mode);
  if (r != 0) return r;
  // The text surface is the screen's size: a mode of another size needs its own.
  if (S.text_dc) platTextDCDelete(S.text_dc);
  // The masks come from the screen format read during the set-mode routine, so this cannot move
  // above it. A failed mode returns earlier and keeps the old text surface.
  S.text_dc = platTextDCCreate(S.primary.width, S.primary.height, S.red_mask, S.green_mask, S.blue_mask);
  return 0;
}

// Changes only the two copies of the number and returns the old one. The routines stay as they
// were; qVidSetDriver is the call that installs them too.
int qVidSetDriverType(int type) {
  QVID_LOCK();
  int old = S.driver_type;
  S.driver_type = type;
  qVidHardwareMode = type;
  return old;
}

void qVidSetDriver(int driver_type, int full_screen) {
  QVID_LOCK();
  qVidSetDriverType(driver_type);
  S.full_screen = full_screen;
  S.ops.open = qVidOpenDD;
  S.ops.close = qVidCloseDD;
  S.ops.set_palette = qVidSetPaletteDD;
  S.ops.set_mode = qVidSetModeDD;
  S.ops.lock = qVidBufferLock;
  S.ops.unlock = qVidBufferUnlock;
  S.ops.clear = qVidClearBufferDD;
  S.ops.clear_depth = qVidClearDepthDD;
  // The one routine that depends on the driver type. Type 1 flips; any other value presents
  // through the DirectDraw routine.
  S.ops.present = driver_type == 1 ? qVidPresentD3D : qVidPresentDD;
  S.ops.apply_fog_color = qVidApplyFogColor;
  fillTable();
  if (S.current_device) S.current_device->is_agp = 0;
}

int qVidSetClearEnable(int on) {
  QVID_LOCK();
  int old = S.clear_enable;
  S.clear_enable = on;
  return old;
}

void qVidSetClearColor(uint32_t packed) {
  QVID_LOCK();
  S.clear_color = packed;
}

void qVidSetWireFrame(int on) {
  QVID_LOCK();
  // The reset leaves -1, a value this call cannot store, so a request never made stays distinct
  // from off.
  S.fill_mode_request = on ? 1 : 0;
}

void qVidSetDither(int on) {
  QVID_LOCK();
  S.dither_request = on;
}

int qVidSetSwapMode(int mode) {
  QVID_LOCK();
  int old = S.swap_mode;
  if (mode == old) return old;
  // Doubled modes refuse the change and answer 0, whatever the current swap mode is. Elsewhere the
  // previous mode is returned.
  if (S.pixel_doubled) return 0;
  S.swap_mode = mode;
  // Leaving swap mode with driver type 0 brings the render buffer up to date with what the back
  // buffer holds.
  if (!mode && S.driver_type == 0) qVidCopyBackToRender(nullptr, nullptr);
  return old;
}

void qVidUpdateWindowRect() {
  QVID_LOCK();
  int w = 0, h = 0;
  // Without a window the rectangle becomes 0 x 0.
  if (S.window) platWindowGetClientSize(S.window, &w, &h);
  S.window_rect = QVidRect{0, 0, w, h};
}

void qVidFlipToGDI() {
  QVID_LOCK();
  // Brings the surface that GDI draws on to the front, so ordinary windows can be seen. Without a
  // flip chain there is nothing to flip.
  if (S.ddraw && S.flip_chain) platDDFlipToGDI(S.ddraw);
}

// ---- Per frame ----

int qVidLockRender() {
  QVID_LOCK();
  int r = S.ops.lock(&S.render);
  // Only a successful lock hands on the memory; after a failure the hooks keep their previous
  // target.
  if (r == 0) setTargets(S.render);
  return r;
}

int qVidUnlockRender() {
  QVID_LOCK();
  return S.ops.unlock(&S.render);
}

int qVidIsRenderLocked() {
  QVID_LOCK();
  return S.render.locked;
}

int qVidLockBack() {
  QVID_LOCK();
  int r = 0;
  // Three cases meet here. A driver type other than 0 locks and stays locked until qVidUnlockBack;
  // a doubled mode locks just long enough to refresh the address; type 0 without doubling takes no
  // lock and hands on the address already recorded.
  bool lock = S.driver_type != 0 || S.pixel_doubled;
  if (lock) r = S.ops.lock(&S.back);
  if (r != 0) return r;
  setTargets(S.back);
  // The doubled back buffer stays in use unlocked: its memory does not move.
  if (S.pixel_doubled) r = S.ops.unlock(&S.back);
  return r;
}

int qVidUnlockBack() {
  QVID_LOCK();
  return S.ops.unlock(&S.back);
}

int qVidLockPrimary() {
  QVID_LOCK();
  return S.ops.lock(&S.primary);
}

int qVidUnlockPrimary() {
  QVID_LOCK();
  return S.ops.unlock(&S.primary);
}

int qVidClearRender(const QVidRect* rect) {
  QVID_LOCK();
  return S.ops.clear(rect, &S.render);
}

int qVidClearBack(const QVidRect* rect) {
  QVID_LOCK();
  return S.ops.clear(rect, &S.back);
}

int qVidClearDepth(const QVidRect* rect) {
  QVID_LOCK();
  return S.ops.clear_depth(rect);
}

int qVidPresent(const QVidRect* src, const QVidRect* dst, int wait, int keep) {
  QVID_LOCK();
  // A positive skip value is itself the result. Nothing is shown and the frame counter stands
  // still, whereas a present that fails below is still counted.
  if (S.present_skip > 0) return S.present_skip;
  int r = S.ops.present(src, dst, wait, keep);
  ++qVidFrameCounter;
  return r;
}

// ---- Accessors ----

int qVidGetBitsPerPixel() {
  QVID_LOCK();
  return S.bits_per_pixel;
}
uint16_t* qVidGetRenderPixels() {
  QVID_LOCK();
  return S.render.pixels;
}
int qVidGetRenderWidth() {
  QVID_LOCK();
  return S.render.width;
}
int qVidGetRenderHeight() {
  QVID_LOCK();
  return S.render.height;
}
int qVidGetRenderPitch() {
  QVID_LOCK();
  return S.render.pitch;
}
uint16_t* qVidGetBackPixels() {
  QVID_LOCK();
  return S.back.pixels;
}
int qVidGetBackWidth() {
  QVID_LOCK();
  return S.back.width;
}
int qVidGetBackHeight() {
  QVID_LOCK();
  return S.back.height;
}
int qVidGetBackPitch() {
  QVID_LOCK();
  return S.back.pitch;
}
// Both numbers are read under one lock, so a mode change on another thread cannot slip in between,
// as it could between the two separate calls.
QVidSize qVidGetBackSize() {
  QVID_LOCK();
  return QVidSize{S.back.width, S.back.height};
}
int qVidGetDepthBits() {
  QVID_LOCK();
  // 16 agrees with enumDriver, which accepts only drivers that offer a 16-bit depth buffer.
  return S.driver_type != 0 ? 16 : 32;
}
const QVidBuffer* qVidGetBuffer(int which) {
  QVID_LOCK();
  // Points into the live state and not at a copy: the lock ends with this call, and later locks or
  // mode changes alter what the caller sees.
  return bufferAt(which);
}

// ---- Pixel format and colour ----

void qVidSetPixelFormat(int red_bits, int green_bits, int blue_bits, uint32_t red_mask, uint32_t green_mask,
                        uint32_t blue_mask) {
  QVID_LOCK();
  S.red_bits = red_bits;
  S.green_bits = green_bits;
  S.blue_bits = blue_bits;
  S.red_mask = red_mask;
  S.green_mask = green_mask;
  S.blue_mask = blue_mask;
  // Assumes red on top, then green, with blue at bit 0; the masks are stored but not consulted.
  // For 5-6-5, red moves left by 16 - 8 = 8 and green by 11 - 8 = 3, while blue moves right by 8 -
  // 5 = 3.
  S.red_shift = red_bits + green_bits + blue_bits - 8;
  S.green_shift = green_bits + blue_bits - 8;
  S.blue_shift = 8 - blue_bits;
  // The top bits of an 8-bit component that the format can hold: 5 bits give 0xF8, 6 give 0xFC. A
  // count outside 1..8 gives 0, which also avoids an invalid shift.
  auto keep = [](int bits) -> uint32_t { return bits > 0 && bits <= 8 ? ((1u << bits) - 1) << (8 - bits) : 0; };
  S.red_keep = keep(red_bits);
  S.green_keep = keep(green_bits);
  S.blue_keep = keep(blue_bits);
}

void qVidGetPixelBits(int* r, int* g, int* b) {
  QVID_LOCK();
  if (r) *r = S.red_bits;
  if (g) *g = S.green_bits;
  if (b) *b = S.blue_bits;
}

void qVidGetPixelMasks(uint32_t* r, uint32_t* g, uint32_t* b) {
  QVID_LOCK();
  if (r) *r = S.red_mask;
  if (g) *g = S.green_mask;
  if (b) *b = S.blue_mask;
}

// Red and green shifts count to the left, the blue one to the right. Any pointer may be null.
void qVidGetPixelShifts(int* red_shift, int* green_shift, int* blue_shift) {
  QVID_LOCK();
  if (red_shift) *red_shift = S.red_shift;
  if (green_shift) *green_shift = S.green_shift;
  if (blue_shift) *blue_shift = S.blue_shift;
}

uint32_t qVidPackColor(int r, int g, int b) {
  QVID_LOCK();
  // Shifts are negative only before a format is set; nothing is packed then.
  auto left = [](uint32_t v, int shift) { return shift >= 0 ? v << shift : v >> -shift; };
  // The low bits go before the shift, or they would land in the neighbouring field: green 255
  // moved left by 3 would set two bits of blue. Values wrap at 256, so 256 packs as 0.
  uint32_t rr = static_cast<uint32_t>(r) & 0xFF & S.red_keep;
  uint32_t gg = static_cast<uint32_t>(g) & 0xFF & S.green_keep;
  uint32_t bb = static_cast<uint32_t>(b) & 0xFF;
  // Negated because blue_shift counts to the right; that shift drops the low bits, so blue needs
  // no mask. In 5-6-5, (255, 128, 64) gives 0xF800 | 0x0400 | 0x0008 = 0xFC08.
  uint32_t blue = S.blue_bits > 0 ? left(bb, -S.blue_shift) : 0;
  return (left(rr, S.red_shift) | left(gg, S.green_shift) | blue) & 0xFFFF;
}

// Components are on the 0..255 scale here, unlike the colour setters below, which multiply by 255.
// They are rounded to the nearest: 99.6 becomes 100.
uint32_t qVidPackColorFloat(const Vec3* rgb) {
  if (!rgb) return 0;
  // Held to 0..255 before the conversion: a float outside int's range (or NaN)
  // has no integer value at all.
  auto component = [](float v) { return v >= 0.0f ? static_cast<int>(std::min(v, 255.0f) + 0.5f) : 0; };
  return qVidPackColor(component(rgb->x), component(rgb->y), component(rgb->z));
}

void qVidSetFogColor(const Vec3* rgb) {
  QVID_LOCK();
  // Only stored; it reaches the driver when qVidUseFogColor is called. Null keeps the old colour.
  if (rgb) storeColor(S.fog_color, rgb);
}

void qVidSetLightColor(const Vec3* rgb) {
  QVID_LOCK();
  if (!rgb) return;
  storeColor(S.light_color, rgb);
  if (S.driver_type != 0) {
    // Picks the strongest component: 0 for red, 1 for green, 2 for blue. A tie goes to the earlier
    // one, so grey gives 0. With driver type 0 the channel is left alone.
    if (rgb->x >= rgb->y && rgb->x >= rgb->z) S.light_channel = 0;
    else if (rgb->y >= rgb->z) S.light_channel = 1;
    else S.light_channel = 2;
  }
}

void qVidSetPolygonLightColor(const Vec3* rgb) {
  QVID_LOCK();
  if (rgb) storeColor(S.poly_light_color, rgb);
}

// Fog and polygon light share the one applied colour, so each of these two calls replaces the
// other's choice. Switching between equal colours costs no driver call.
void qVidUseFogColor() {
  QVID_LOCK();
  useColor(S.fog_color);
}

void qVidUsePolygonLightColor() {
  QVID_LOCK();
  useColor(S.poly_light_color);
}

int qVidGetLightChannel() {
  QVID_LOCK();
  return S.light_channel;
}

// ---- Read-back ----

QImgImage* qVidCaptureBuffer(int which) {
  QVID_LOCK();
  QVidBuffer* b = bufferAt(which);
  if (!b) return nullptr;
  // The primary is locked around the copy whichever buffer is asked for; the render and back
  // buffers are read at their recorded addresses.
  qVidBufferLock(&S.primary);
  QImgImage* image = nullptr;
  // Tested after the lock, which may have changed the primary's address and pitch. A pitch shorter
  // than a row is rejected, and the result is then null.
  if (b->pixels && b->width > 0 && b->height > 0 && b->pitch >= b->width * 2) {
    image = newImage16(b->width, b->height);
    auto* out = static_cast<uint16_t*>(image->pixels);
    size_t row_bytes = static_cast<size_t>(b->width) * 2;
    // Rows without padding go in one copy. Otherwise each is copied alone: at width 640 and pitch
    // 1536, 1280 bytes are taken and 256 skipped.
    if (b->pitch == b->width * 2) {
      std::memcpy(out, b->pixels, row_bytes * b->height);
    } else {
      const auto* in = reinterpret_cast<const uint8_t*>(b->pixels);
      for (int y = 0; y < b->height; ++y) std::memcpy(out + static_cast<size_t>(y) * b->width, in + y * b->pitch, row_bytes);
    }
  }
  qVidBufferUnlock(&S.primary);
  return image;
}

// The image covers the whole rectangle, even where it hangs over the buffer's edge. That part is
// not written, so a caller's own image keeps its old pixels there. A new image is the caller's, to
// be given to qVidFreeImage.
QImgImage* qVidCaptureRect(int which, const QVidRect* rect, QImgImage* image) {
  QVID_LOCK();
  QVidBuffer* b = bufferAt(which);
  if (!b || !rect || !b->pixels) return nullptr;
  int rw = rect->right - rect->left, rh = rect->bottom - rect->top;
  if (rw <= 0 || rh <= 0) return nullptr;
  if (rect->left >= b->width || rect->top >= b->height || rect->right <= 0 || rect->bottom <= 0) return nullptr;
  int left = rect->left < 0 ? 0 : rect->left;
  int top = rect->top < 0 ? 0 : rect->top;
  int right = rect->right > b->width ? b->width : rect->right;
  int bottom = rect->bottom > b->height ? b->height : rect->bottom;
  if (right <= left || bottom <= top) return nullptr;
  if (image) {
    // The copy addresses the image with the rectangle's width as its stride.
    if (!image->pixels || !(image->flags & QIMG_FLAG_16BIT) || image->palette_size != 0 || image->width < rw ||
        image->height < rh || image->pixel_count < rw * rh)
      return nullptr;
  } else {
    image = newImage16(rw, rh);
  }
  auto* out = static_cast<uint16_t*>(image->pixels);
  const auto* in = reinterpret_cast<const uint8_t*>(b->pixels);
  // How far the clipped part lies inside the rectangle. With left -10 and right 54, rw is 64 and
  // dx is 10: each row leaves 10 pixels untouched and copies 54.
  int dx = left - rect->left, dy = top - rect->top;
  for (int y = top; y < bottom; ++y) {
    std::memcpy(out + static_cast<size_t>(y - top + dy) * rw + dx, in + static_cast<size_t>(y) * b->pitch + left * 2,
                static_cast<size_t>(right - left) * 2);
  }
  return image;
}

void qVidFreeImage(QImgImage* image) {
  if (!image) return;
  // Every image freed here was made by newImage16: pixels still of the
  // size it gave them may serve the next capture of that size.
  const bool as_made = image->flags == (QIMG_FLAG_16BIT | QIMG_FLAG_OWN_PIXELS) && image->palette_size == 0 &&
                       image->row_length == image->width && image->pixel_count == image->width * image->height;
  // When qUtlSpareKeep accepts the block it has taken it over, so it must not be freed here as
  // well. Pixels the image does not own are left alone, and only the header goes.
  if ((image->flags & QIMG_FLAG_OWN_PIXELS) &&
      !(as_made && qUtlSpareKeep(image->pixels, pixelBytes16(image->width, image->height))))
    qUtlFree(image->pixels);
  qUtlFree(image);
}

// ---- Palette ----

int qVidLoadPalette(const char* file) {
  QVID_LOCK();
  // A null file loads the last path again. A new path is remembered even if reading it then fails.
  if (file) copyField(S.palette_path, sizeof S.palette_path, file);
  FILE* f = platFopen(S.palette_path, "rb");
  uint8_t rgb[768];
  // Needs all 768 bytes, three for each of 256 colours. They go to a local buffer first, so a
  // short or missing file leaves the current palette intact.
  bool ok = f && std::fread(rgb, 1, sizeof rgb, f) == sizeof rgb;
  if (f) std::fclose(f);
  if (!ok) {
    std::fprintf(stderr, "QVID: could not open palette %s\n", S.palette_path);
    return QVID_ERR_PALETTE;
  }
  for (int i = 0; i < 256; ++i) {
    S.palette[i][0] = rgb[i * 3];
    S.palette[i][1] = rgb[i * 3 + 1];
    S.palette[i][2] = rgb[i * 3 + 2];
    S.palette[i][3] = 0;
  }
  // Before the layer is open the colours are only kept, since qVidSetPalette would refuse them.
  if (S.is_open) qVidSetPalette(&S.palette[0][0]);
  return 0;
}

// Expects 256 entries of four bytes, laid out like S.palette. They go straight to the driver
// routine; this function does not store them in the state.
int qVidSetPalette(const uint8_t* entries) {
  QVID_LOCK();
  if (!S.is_open) return QVID_ERR_NOT_OPEN;
  return S.ops.set_palette(0, 256, entries);
}
