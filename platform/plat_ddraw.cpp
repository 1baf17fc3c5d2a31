// DirectDraw stand-in: memory surfaces, blits, fills, flips, fault injection,
// and the presenter that shows the primary in the SDL window.
#include "platform/plat_ddraw.h"
#include "platform/plat_ddraw_surface.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>

#include "platform/plat_faults.h"
#include "platform/plat_paint.h"
#include "platform/plat_sdl.h"
#include "platform/plat_window.h"
#include "platform/plat_x11.h"

// Keeps 16-bit surfaces in plain memory and serves lock, blit, fill and flip on them, painting a
// primary surface into the main window whenever such a call changes or presents it. An object made
// from a configured adapter gets a cooperative level, then a display mode, and only then a
// primary, whose size is that mode's. Calls that can be made to fail pass through platDDEnter,
// which counts them and may return an injected result. The version number of a surface rises with
// possible writes, so that show can skip a picture already on the window. One recursive lock
// guards the configuration, the counters and the surfaces.
struct PlatDDraw {
  int adapter = 0;
  PlatWindow* window = nullptr;
  uint32_t level = 0;
  // 0 while no mode is set, which is how platDDCreateSurface knows to refuse a primary.
  int mode_width = 0;
  int mode_height = 0;
};

namespace {

// Recursive because public calls nest, as platDDSurfaceLock calls platDDSurfaceMemory, and because
// enumeration callbacks run with it held and may call back in.
std::recursive_mutex g_lock;
// While false, the next config() builds the defaults again; platDDResetConfig relies on this and
// leaves the old g_config in place until then.
bool g_configured = false;
PlatDDConfig g_config;
PlatFaults<PlatDDOp> g_faults;
unsigned g_presents = 0;

const PlatDDConfig& config() {
  if (!g_configured) {
    g_config = platDDDefaultConfig();
    g_configured = true;
  }
  return g_config;
}

int32_t enter(PlatDDOp op, PlatDDSurface* surface = nullptr) { return platDDEnter(op, surface); }

PlatDDPixelFormat screenFormat() {
  const PlatDDConfig& c = config();
  PlatDDPixelFormat f;
  f.bits = 16;
  if (c.format555) {
    f.red_mask = 0x7C00;
    f.green_mask = 0x03E0;
  } else {
    f.red_mask = 0xF800;
    f.green_mask = 0x07E0;
  }
  f.blue_mask = 0x001F;
  // Applied after the 5-5-5 or 5-6-5 choice, so a configured green mask wins over both; 0 means no
  // override.
  if (c.green_mask) f.green_mask = c.green_mask;
  return f;
}

PlatDDSurface* newSurface(PlatDDraw* dd, uint32_t flags, int width, int height, PlatDDPlacement placement) {
  auto* s = new PlatDDSurface;
  s->dd = dd;
  s->flags = flags;
  s->width = width;
  s->height = height;
  // The pitch is in bytes but rows are addressed in 16-bit units, so the padding is made even and
  // never negative. Width 5 with pitch_pad 3 gives 10 + 2 = 12 bytes, 6 values per row.
  int pad = std::max(0, config().pitch_pad) & ~1;
  s->pitch = width * 2 + pad;
  s->memory.assign(static_cast<size_t>(s->pitch / 2) * static_cast<size_t>(height), 0);
  // A request for Default is recorded as Video, so platDDSurfacePlacement can report an actual
  // placement.
  s->placement = placement == PlatDDPlacement::Default ? PlatDDPlacement::Video : placement;
  s->format = screenFormat();
  return s;
}

// Accepts 16-bit formats whose masks stay within the low 16 bits and share no bit. A mask of 0
// passes, so a format without alpha is valid.
bool validFormat(const PlatDDPixelFormat& f) {
  uint32_t masks[] = {f.red_mask, f.green_mask, f.blue_mask, f.alpha_mask};
  uint32_t seen = 0;
  for (uint32_t m : masks) {
    if ((m & ~0xFFFFu) || (m & seen)) return false;
    seen |= m;
  }
  return f.bits == 16;
}

uint16_t* row(PlatDDSurface* s, int y) { return s->memory.data() + static_cast<size_t>(y) * (s->pitch / 2); }

// Resolves an optional rectangle: null means the whole surface. Right and bottom are exclusive, so
// they may equal the size, and an empty rectangle is accepted. *out is written only when the
// result is true.
bool rectOf(const PlatDDSurface* s, const PlatDDRect* r, PlatDDRect* out) {
  if (!r) {
    *out = {0, 0, s->width, s->height};
    return true;
  }
  if (r->left < 0 || r->top < 0 || r->right > s->width || r->bottom > s->height || r->left > r->right ||
      r->top > r->bottom)
    return false;
  *out = *r;
  return true;
}

// An unscaled blit: one memmove per row. Within one surface the rows run in
// the order that reads each source row before it is overwritten.
void copyRows(PlatDDSurface* dst, const PlatDDRect& d, PlatDDSurface* src, const PlatDDRect& s) {
  int h = d.bottom - d.top;
  size_t bytes = static_cast<size_t>(d.right - d.left) * 2;
  // Moving rows 0..2 down to 1..3 must copy row 2 to 3 first, or row 1 would be overwritten before
  // it is read. With equal tops either order works, since memmove handles the overlap inside a
  // row.
  bool upward = src == dst && d.top > s.top;
  for (int i = 0; i < h; ++i) {
    int y = upward ? h - 1 - i : i;
    std::memmove(row(dst, d.top + y) + d.left, row(src, s.top + y) + s.left, bytes);
  }
}

// Source index for each of `out` destination steps over `in` source ones:
// floor(i * in / out), stepped by quotient and remainder, not divided.
void stepTable(int first, int in, int out, std::vector<int>* table) {
  table->resize(static_cast<size_t>(out));
  // err stays below out before each step and r is below out, so one subtraction is enough. With in
  // = 5 and out = 3, q = 1 and r = 2 give the offsets 0, 1, 3. out must not be 0; platDDBlt skips
  // empty rectangles before it gets here.
  int q = in / out, r = in % out, at = first, err = 0;
  for (int i = 0; i < out; ++i) {
    (*table)[static_cast<size_t>(i)] = at;
    at += q;
    err += r;
    if (err >= out) {
      err -= out;
      ++at;
    }
  }
}

// A scaled or colour-keyed blit. A blit within one surface reads from a
// copy, as the blitter would.
void stretchRows(PlatDDSurface* dst, const PlatDDRect& d, PlatDDSurface* src, const PlatDDRect& s, bool keyed) {
  int dw = d.right - d.left, dh = d.bottom - d.top;
  std::vector<uint16_t> copy;
  const uint16_t* base = src->memory.data();
  // The whole surface is copied, not just the source rectangle, so the row offsets below hold for
  // either base.
  if (src == dst) {
    copy = src->memory;
    base = copy.data();
  }
  // Kept per thread so that repeated blits reuse the tables' storage; stepTable resizes and
  // refills both on each call.
  thread_local std::vector<int> columns, rows;
  stepTable(s.left, s.right - s.left, dw, &columns);
  stepTable(s.top, s.bottom - s.top, dh, &rows);
  // The key belongs to the source surface and is compared with its raw 16-bit pixels.
  uint16_t key = src->color_key;
  const int* cx = columns.data();
  for (int y = 0; y < dh; ++y) {
    const uint16_t* in = base + static_cast<size_t>(rows[static_cast<size_t>(y)]) * (src->pitch / 2);
    uint16_t* out = row(dst, d.top + y) + d.left;
    if (keyed) {
      for (int x = 0; x < dw; ++x) {
        uint16_t p = in[cx[x]];
        // A pixel equal to the key leaves the destination as it was.
        if (p != key) out[x] = p;
      }
    } else {
      for (int x = 0; x < dw; ++x) out[x] = in[cx[x]];
    }
  }
}

// A run of one 16-bit value, stored as the C library's wide fill (32 bits at
// a time, vectorised) with the odd ends written alone.
void fillRun(uint16_t* p, size_t n, uint16_t value) {
  // Without this exit a misaligned p would still get one pixel written, and n would wrap round
  // below zero.
  if (n == 0) return;
  // A value with two equal bytes, such as 0x0000 or 0xFFFF, can be filled bytewise at any
  // alignment.
  if ((value >> 8) == (value & 0xFF)) {
    std::memset(p, value & 0xFF, n * 2);
    return;
  }
  // The wide fill needs a 4-byte aligned address, and a pixel pointer may sit 2 bytes off; one
  // pixel written alone fixes that.
  if (reinterpret_cast<uintptr_t>(p) & 2) {
    *p++ = value;
    --n;
  }
  static_assert(sizeof(wchar_t) == 4);
  // Both halves hold the same value, so byte order does not matter: 0x1234 becomes 0x12341234.
  uint32_t pair = value | (static_cast<uint32_t>(value) << 16);
  std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(pair), n / 2);
  // n / 2 pairs leave one pixel over when n is odd. A misaligned run of 6 is written as 1 alone, 2
  // pairs, then this last one.
  if (n & 1) p[n - 1] = value;
}

// Shows a primary in the main window through the window paint, which fits
// it to the window whole (full screen keeps the aspect).
// A primary that has not changed since the window showed it, while the
// window has shown nothing else nor lost it, is not compared again.
void show(PlatDDSurface* primary) {
  // Counted before the early exits, so presents are also counted without an SDL window and when
  // the picture is unchanged.
  ++g_presents;
  if (platBackend() != PlatBackend::Sdl) return;
  SDL_Renderer* renderer = platSdlRenderer();
  if (!renderer) return;
  // Both must match: the version covers changes to the pixels, the generation covers what the
  // window itself has shown since.
  if (primary->shown_version == primary->version && primary->shown_generation == platWindowShownGeneration()) return;
  // The last argument tells a 5-5-5 picture from a 5-6-5 one by its green mask.
  if (platWindowPaintPixels(platMainWindow(), primary->memory.data(), primary->width, primary->height, primary->pitch,
                            primary->format.green_mask == 0x03E0)) {
    primary->shown_version = primary->version;
    primary->shown_generation = platWindowShownGeneration();
  } else {
    // The paint failed, so a version that counting up will not reach in practice is stored, and
    // the next show tries again.
    primary->shown_version = ~0ull;
  }
}

// The video memory size in bytes. Unset, non-numeric, zero, negative or above 2048 all give 16 MB;
// the upper limit of 2048 MB is 2^31 bytes, which still fits 32 bits.
uint32_t envMegabytes() {
  const char* v = std::getenv("KELVO_VIDEO_MEMORY_MB");
  long mb = v ? std::strtol(v, nullptr, 10) : 16;
  if (mb <= 0 || mb > 2048) mb = 16;
  return static_cast<uint32_t>(mb) * 1024u * 1024u;
}

}  // namespace

std::recursive_mutex& platDDMutex() { return g_lock; }

// Counts the call and hands out an injected failure when one is due.
int32_t platDDEnter(PlatDDOp op, PlatDDSurface* surface) {
  int32_t r = g_faults.Enter(op);
  // An injected loss sticks to the surface: later calls that test the flag keep failing until
  // platDDSurfaceRestore, even after the fault itself has run out.
  if (r == DDERR_SURFACELOST && surface) surface->lost = true;
  return r;
}

// Returns null for a code it does not know, so callers must be ready for that.
const char* platDDResultName(int32_t result) {
  switch (result) {
// PLAT_DD_RESULTS applies this macro to each entry of its list, making one case per result whose
// text is the constant's own name.
#define PLAT_DD_NAME_CASE(name, code) \
  case name:                          \
    return #name;
    PLAT_DD_RESULTS(PLAT_DD_NAME_CASE)
#undef PLAT_DD_NAME_CASE
    case DDERR_GENERIC: return "DDERR_GENERIC";
    case DDERR_UNSUPPORTED: return "DDERR_UNSUPPORTED";
    case DDERR_OUTOFMEMORY: return "DDERR_OUTOFMEMORY";
    case DDERR_INVALIDPARAMS: return "DDERR_INVALIDPARAMS";
    case DDERR_NOTINITIALIZED: return "DDERR_NOTINITIALIZED";
    default: return nullptr;
  }
}

PlatDDConfig platDDDefaultConfig() {
  PlatDDConfig c;
  PlatDDAdapterInfo a;
  a.name = "display";
  a.description = "Kelvo Software Display";
  uint32_t total = envMegabytes();
  a.video_total = total;
  a.video_free = total;
  a.texture_total = total / 4;
  a.texture_free = total / 4;
  PlatD3DDeviceInfo d;
  d.name = "Kelvo CPU 3D";
  d.description = "Kelvo CPU 3D device";
  d.guid[0] = 0x4B;
  a.d3d_devices.push_back(d);
  c.adapters.push_back(a);
  const char* f = std::getenv("KELVO_SCREEN_FORMAT");
  // Only the exact text 555 selects 5-5-5; anything else, or no variable, leaves 5-6-5.
  c.format555 = f && std::strcmp(f, "555") == 0;
  return c;
}

void platDDSetConfig(const PlatDDConfig& c) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  // Existing PlatDDraw objects keep only an adapter index, so from here on they refer to the new
  // list; adapterOf rejects an index that no longer fits.
  g_config = c;
  g_configured = true;
}

void platDDResetConfig() {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  // The environment variables are read again when the defaults are next built.
  g_configured = false;
  g_faults.Clear();
}

void platDDInjectFault(PlatDDOp op, int32_t result, int times) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  g_faults.Inject(op, result, times);
}

void platDDClearFaults() {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  g_faults.Clear();
}

int platDDCallCount(PlatDDOp op) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  return g_faults.Calls(op);
}

void platDDResetCounters() {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  g_faults.ResetCalls();
  g_presents = 0;
}

unsigned platDDPresentCount() {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  return g_presents;
}

int32_t platDDEnumerate(PlatDDEnumCallback callback, void* context) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (int32_t r = enter(PlatDDOp::Enumerate)) return r;
  if (!callback) return DDERR_INVALIDPARAMS;
  // A copy: the callback may create objects, which reads the configuration.
  std::vector<PlatDDAdapterInfo> adapters = config().adapters;
  for (const PlatDDAdapterInfo& a : adapters) {
    // An adapter without a GUID is reported with null, the value that platDDCreate matches to it.
    // A callback that returns false ends the list early, which still counts as success.
    if (!callback(a.has_guid ? a.guid : nullptr, a.name.c_str(), a.description.c_str(), context)) break;
  }
  return DD_OK;
}

int32_t platDDCreate(const uint8_t* guid, PlatDDraw** out) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (int32_t r = enter(PlatDDOp::Create)) return r;
  const auto& adapters = config().adapters;
  for (size_t i = 0; i < adapters.size(); ++i) {
    const PlatDDAdapterInfo& a = adapters[i];
    // A null guid looks for an adapter that has none, not simply for the first one.
    bool match = guid ? (a.has_guid && std::memcmp(a.guid, guid, 16) == 0) : !a.has_guid;
    if (match) {
      *out = new PlatDDraw;
      (*out)->adapter = static_cast<int>(i);
      return DD_OK;
    }
  }
  // No primary display driver listed: the first adapter stands in for it.
  if (!guid && !adapters.empty()) {
    *out = new PlatDDraw;
    // The new object's adapter index keeps its default 0, which is the first entry.
    return DD_OK;
  }
  return DDERR_INVALIDDIRECTDRAWGUID;
}

// Surfaces are not freed here; they are released one by one through platDDSurfaceRelease. Null is
// accepted.
void platDDRelease(PlatDDraw* dd) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  delete dd;
}

// The pointer leads into the live configuration, so it is good only under the lock and until the
// configuration is replaced. Null for a null object or an index outside the list.
static const PlatDDAdapterInfo* adapterOf(const PlatDDraw* dd) {
  const auto& adapters = config().adapters;
  if (!dd || dd->adapter < 0 || dd->adapter >= static_cast<int>(adapters.size())) return nullptr;
  return &adapters[static_cast<size_t>(dd->adapter)];
}

int32_t platDDGetCaps(PlatDDraw* dd, PlatDDCaps* driver, PlatDDCaps* emulation) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (int32_t r = enter(PlatDDOp::GetCaps)) return r;
  const PlatDDAdapterInfo* a = adapterOf(dd);
  if (!a) return DDERR_INVALIDOBJECT;
  if (driver) driver->caps2 = a->nonlocal_driver ? PLAT_DDCAPS2_NONLOCALVIDMEM : 0;
  if (emulation) emulation->caps2 = a->nonlocal_emulation ? PLAT_DDCAPS2_NONLOCALVIDMEM : 0;
  return DD_OK;
}

int32_t platDDGetAvailableVidMem(PlatDDraw* dd, uint32_t caps, uint32_t* total, uint32_t* free) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (int32_t r = enter(PlatDDOp::GetVidMem)) return r;
  const PlatDDAdapterInfo* a = adapterOf(dd);
  if (!a) return DDERR_INVALIDOBJECT;
  // The texture flag selects the separate texture figures. Both sets come straight from the
  // configuration; creating surfaces does not reduce them.
  bool texture = (caps & PLAT_DDSCAPS_TEXTURE) != 0;
  if (total) *total = texture ? a->texture_total : a->video_total;
  if (free) *free = texture ? a->texture_free : a->video_free;
  return DD_OK;
}

// Does not pass through platDDEnter, so a lookup is neither counted nor made to fail. A null guid
// takes the first device, and *out receives a copy.
bool platDDFindD3DDevice(const PlatDDraw* dd, const uint8_t* guid, PlatD3DDeviceInfo* out) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  const PlatDDAdapterInfo* a = adapterOf(dd);
  if (!a) return false;
  for (const PlatD3DDeviceInfo& d : a->d3d_devices) {
    if (!guid || std::memcmp(d.guid, guid, 16) == 0) {
      if (out) *out = d;
      return true;
    }
  }
  return false;
}

int32_t platDDEnumD3DDevices(PlatDDraw* dd, PlatD3DEnumCallback callback, void* context) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (int32_t r = enter(PlatDDOp::EnumD3D)) return r;
  const PlatDDAdapterInfo* a = adapterOf(dd);
  if (!a || !callback) return DDERR_INVALIDOBJECT;
  // Copied because the callback may replace the configuration that holds the list.
  std::vector<PlatD3DDeviceInfo> devices = a->d3d_devices;
  for (const PlatD3DDeviceInfo& d : devices) {
    if (!callback(d, context)) break;
  }
  return DD_OK;
}

int32_t platDDSetCooperativeLevel(PlatDDraw* dd, PlatWindow* window, uint32_t flags) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (int32_t r = enter(PlatDDOp::Cooperative)) return r;
  if (!dd) return DDERR_INVALIDOBJECT;
  if ((flags & PLAT_DDSCL_FULLSCREEN) && !window) return DDERR_NOHWND;
  dd->window = window;
  // platDDSetDisplayMode reads these flags, so the level has to be set before the mode.
  dd->level = flags;
  return DD_OK;
}

int32_t platDDSetDisplayMode(PlatDDraw* dd, int width, int height, int bits) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (int32_t r = enter(PlatDDOp::SetDisplayMode)) return r;
  if (!dd) return DDERR_INVALIDOBJECT;
  // The 4096 limit is the same as in platDDCreateSurface, so a primary of an accepted mode is
  // never too big.
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || bits != 16) return DDERR_INVALIDMODE;
  if (!(dd->level & PLAT_DDSCL_EXCLUSIVE)) return DDERR_NOEXCLUSIVEMODE;
  dd->mode_width = width;
  dd->mode_height = height;
  // The mode is already stored at this point: without SDL, or for another window, the call still
  // succeeds and only the window is left alone.
  if (platBackend() == PlatBackend::Sdl && dd->window == platMainWindow()) {
    if (SDL_Window* w = platSdlWindow()) {
      if (dd->level & PLAT_DDSCL_FULLSCREEN) {
        // Full screen is the window manager's to give: without one the
        // window keeps its size, and so must SDL's idea of it, or the
        // picture is drawn for the screen and shown cut to the window.
        if (platX11WindowManaged(w)) SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP);
      } else {
        SDL_SetWindowFullscreen(w, 0);
        SDL_SetWindowSize(w, width, height);
      }
      // The renderer learns of the new size from the event queue; the events
      // stay queued for the window layer.
      SDL_PumpEvents();
    }
  }
  return DD_OK;
}

int32_t platDDRestoreDisplayMode(PlatDDraw* dd) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (!dd) return DDERR_INVALIDOBJECT;
  if (dd->mode_width && platBackend() == PlatBackend::Sdl && dd->window == platMainWindow()) {
    if (SDL_Window* w = platSdlWindow()) SDL_SetWindowFullscreen(w, 0);
  }
  // From here a new primary is refused until a mode is set again.
  dd->mode_width = dd->mode_height = 0;
  return DD_OK;
}

void platDDShowCursor(bool show) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (platBackend() == PlatBackend::Sdl) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

int32_t platDDFlipToGDI(PlatDDraw* dd) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  // There is no separate GDI surface to switch to, so only the object is checked.
  return dd ? DD_OK : DDERR_INVALIDOBJECT;
}

int32_t platDDCreateSurface(PlatDDraw* dd, const PlatDDSurfaceDesc& desc, PlatDDSurface** out) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (int32_t r = enter(PlatDDOp::CreateSurface)) return r;
  if (!dd) return DDERR_INVALIDOBJECT;
  int w = desc.width, h = desc.height;
  // A primary ignores the size in the description and takes that of the display mode.
  if (desc.flags & PLAT_DDSD_PRIMARY) {
    if (!dd->mode_width) return DDERR_NOEXCLUSIVEMODE;
    w = dd->mode_width;
    h = dd->mode_height;
  }
  if (w <= 0 || h <= 0) return DDERR_INVALIDPARAMS;
  if (w > 4096 || h > 4096) return DDERR_TOOBIGSIZE;
  if ((desc.flags & PLAT_DDSD_PIXELFORMAT) && !validFormat(desc.format)) return DDERR_INVALIDPIXELFORMAT;
  PlatDDSurface* s = newSurface(dd, desc.flags, w, h, desc.placement);
  if (desc.flags & PLAT_DDSD_PIXELFORMAT) s->format = desc.format;
  // Comes after the caller's format so that it wins: a depth surface has no colour masks.
  if (desc.flags & PLAT_DDSD_ZBUFFER) s->format = PlatDDPixelFormat{};
  if (desc.flags & PLAT_DDSD_COLORKEY) s->color_key = desc.color_key;
  if ((desc.flags & PLAT_DDSD_PRIMARY) && (desc.flags & PLAT_DDSD_FLIP)) {
    // The back buffer loses the PRIMARY and FLIP flags, so drawing into it does not present
    // anything; platDDFlip does that.
    s->back = newSurface(dd, desc.flags & ~(PLAT_DDSD_PRIMARY | PLAT_DDSD_FLIP), w, h, desc.placement);
    // Marks it as owned by the primary, which makes platDDSurfaceRelease ignore a direct release.
    s->back->attached = true;
  }
  *out = s;
  return DD_OK;
}

int32_t platDDGetAttachedBack(PlatDDSurface* primary, PlatDDSurface** out) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (!out) return DDERR_INVALIDPARAMS;
  *out = primary ? primary->back : nullptr;
  return *out ? DD_OK : DDERR_NOTFOUND;
}

void platDDSurfaceRelease(PlatDDSurface* s) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (!s || s->attached) return;  // the chain's back goes with its primary
  // Depth links point both ways, so each side is cleared before the delete; otherwise the
  // surviving partner would keep a pointer to freed memory.
  for (PlatDDSurface* t : {s, s->back}) {
    if (!t) continue;
    if (t->zbuffer) t->zbuffer->z_owner = nullptr;
    if (t->z_owner) t->z_owner->zbuffer = nullptr;
  }
  delete s->back;
  delete s;
}

int32_t platDDSurfaceAddAttached(PlatDDSurface* target, PlatDDSurface* z) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (!target || !z) return DDERR_INVALIDPARAMS;
  if (int32_t r = enter(PlatDDOp::AddAttached, target)) return r;
  if (!(z->flags & PLAT_DDSD_ZBUFFER) || (target->flags & PLAT_DDSD_ZBUFFER)) return DDERR_CANNOTATTACHSURFACE;
  // The link is one to one: a target has one depth surface, and a depth surface serves one target.
  if (target->zbuffer || z->z_owner) return DDERR_SURFACEALREADYATTACHED;
  if (z->width != target->width || z->height != target->height) return DDERR_INVALIDPARAMS;
  target->zbuffer = z;
  z->z_owner = target;
  return DD_OK;
}

int32_t platDDSurfaceLock(PlatDDSurface* s, PlatDDLocked* out) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (!s || !out) return DDERR_INVALIDPARAMS;
  if (int32_t r = enter(PlatDDOp::Lock, s)) return r;
  if (s->lost) return DDERR_SURFACELOST;
  if (s->locked) return DDERR_SURFACEBUSY;
  s->locked = true;
  *out = platDDSurfaceMemory(s);
  return DD_OK;
}

int32_t platDDSurfaceUnlock(PlatDDSurface* s) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (!s) return DDERR_INVALIDPARAMS;
  // An injected failure returns before the flag is cleared, so the surface stays locked and the
  // caller can unlock again.
  if (int32_t r = enter(PlatDDOp::Unlock, s)) return r;
  if (!s->locked) return DDERR_NOTLOCKED;
  s->locked = false;
  // The caller may have written through the pointer at any time since the lock, so the version
  // rises again before show compares it.
  ++s->version;
  if (s->flags & PLAT_DDSD_PRIMARY) show(s);
  // A surface lost while locked is still unlocked; the result only reports the loss.
  return s->lost ? DDERR_SURFACELOST : DD_OK;
}

int32_t platDDSurfaceRestore(PlatDDSurface* s) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (!s) return DDERR_INVALIDPARAMS;
  // No surface is passed, so an injected DDERR_SURFACELOST fails the call without marking the
  // surface lost.
  if (int32_t r = enter(PlatDDOp::Restore)) return r;
  // Only a lost surface is zeroed; restoring an intact one keeps its pixels.
  if (s->lost) std::fill(s->memory.begin(), s->memory.end(), 0);
  ++s->version;
  s->lost = false;
  // The back comes back with its primary, because platDDFlip refuses while either is lost.
  if (s->back) s->back->lost = false;
  return DD_OK;
}

bool platDDSurfaceIsLost(const PlatDDSurface* s) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  return s && s->lost;
}

int32_t platDDSurfaceGetPixelFormat(PlatDDSurface* s, PlatDDPixelFormat* out) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (!s || !out) return DDERR_INVALIDPARAMS;
  *out = s->format;
  return DD_OK;
}

PlatDDPlacement platDDSurfacePlacement(const PlatDDSurface* s) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  return s ? s->placement : PlatDDPlacement::Default;
}

// Gives direct access without taking the surface's lock flag; platDDSurfaceLock adds that. Null
// gives a default PlatDDLocked.
PlatDDLocked platDDSurfaceMemory(const PlatDDSurface* s) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  PlatDDLocked m;
  if (!s) return m;
  ++s->version;  // the caller may write through the pointer
  m.pixels = const_cast<uint16_t*>(s->memory.data());
  m.pitch = s->pitch;
  m.width = s->width;
  m.height = s->height;
  return m;
}

int32_t platDDSurfacePageLock(PlatDDSurface* s) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (!s) return DDERR_INVALIDPARAMS;
  if (int32_t r = enter(PlatDDOp::PageLock, s)) return r;
  // Page locks nest and are only counted; they are independent of the locked flag.
  ++s->page_locks;
  return DD_OK;
}

int32_t platDDSurfacePageUnlock(PlatDDSurface* s) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (!s) return DDERR_INVALIDPARAMS;
  if (int32_t r = enter(PlatDDOp::PageUnlock, s)) return r;
  if (s->page_locks <= 0) return DDERR_NOTPAGELOCKED;
  --s->page_locks;
  return DD_OK;
}

int32_t platDDBlt(PlatDDSurface* dst, const PlatDDRect* dst_rect, PlatDDSurface* src, const PlatDDRect* src_rect,
                  uint32_t flags) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (!dst || !src) return DDERR_INVALIDPARAMS;
  // The destination is passed, so an injected loss marks that surface and not the source.
  if (int32_t r = enter(PlatDDOp::Blt, dst)) return r;
  if (dst->lost || src->lost) return DDERR_SURFACELOST;
  PlatDDRect d, s;
  if (!rectOf(dst, dst_rect, &d) || !rectOf(src, src_rect, &s)) return DDERR_INVALIDRECT;
  int dw = d.right - d.left, dh = d.bottom - d.top, sw = s.right - s.left, sh = s.bottom - s.top;
  ++dst->version;
  // Empty rectangles succeed without copying, which also keeps stepTable from dividing by zero.
  if (dw > 0 && dh > 0 && sw > 0 && sh > 0) {
    bool keyed = (flags & PLAT_DDBLT_KEYSRC) != 0;
    // A keyed blit goes to stretchRows even at equal size, since copyRows cannot skip pixels.
    if (dw == sw && dh == sh && !keyed)
      copyRows(dst, d, src, s);
    else
      stretchRows(dst, d, src, s, keyed);
  }
  if (dst->flags & PLAT_DDSD_PRIMARY) show(dst);
  return DD_OK;
}

// Shared by colour and depth fills, which differ only in the operation counted. The callers hold
// the lock.
static int32_t fill(PlatDDOp op, PlatDDSurface* dst, const PlatDDRect* rect, uint16_t value) {
  if (!dst) return DDERR_INVALIDPARAMS;
  if (int32_t r = enter(op, dst)) return r;
  if (dst->lost) return DDERR_SURFACELOST;
  PlatDDRect d;
  if (!rectOf(dst, rect, &d)) return DDERR_INVALIDRECT;
  ++dst->version;
  size_t width = static_cast<size_t>(d.right - d.left);
  // Full-width rows without padding lie end to end, so the rectangle is one run: 640 pixels at a
  // pitch of 1280. Otherwise the padding or the pixels beside the rectangle must be stepped over
  // row by row.
  if (d.left == 0 && static_cast<int>(width) * 2 == dst->pitch)
    fillRun(row(dst, d.top), width * static_cast<size_t>(d.bottom - d.top), value);
  else
    for (int y = d.top; y < d.bottom; ++y) fillRun(row(dst, y) + d.left, width, value);
  if (dst->flags & PLAT_DDSD_PRIMARY) show(dst);
  return DD_OK;
}

int32_t platDDColorFill(PlatDDSurface* dst, const PlatDDRect* rect, uint32_t color) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  return fill(PlatDDOp::ColorFill, dst, rect, static_cast<uint16_t>(color));
}

int32_t platDDDepthFill(PlatDDSurface* dst, const PlatDDRect* rect, uint32_t depth) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  // Tested ahead of fill, so a call on the wrong type is not counted. Null passes on to fill,
  // which reports DDERR_INVALIDPARAMS.
  if (dst && !(dst->flags & PLAT_DDSD_ZBUFFER)) return DDERR_INVALIDSURFACETYPE;
  return fill(PlatDDOp::DepthFill, dst, rect, static_cast<uint16_t>(depth));
}

int32_t platDDFlip(PlatDDSurface* primary, uint32_t) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (!primary) return DDERR_INVALIDPARAMS;
  if (int32_t r = enter(PlatDDOp::Flip, primary)) return r;
  if (!primary->back) return DDERR_NOTFLIPPABLE;
  if (primary->lost || primary->back->lost) return DDERR_SURFACELOST;
  // An idle page flips the same picture again and again: then the primary
  // keeps its pixels and its version.
  if (primary->back->memory != primary->memory) {
    // The pixels are copied, not swapped, so pointers to both surfaces stay valid and the back
    // keeps its picture after the flip.
    std::copy(primary->back->memory.begin(), primary->back->memory.end(), primary->memory.begin());
    ++primary->version;
  }
  // Called even when nothing was copied: the present still counts, and the window may have shown
  // something else in the meantime.
  show(primary);
  return DD_OK;
}

int32_t platDDSurfaceSetClipWindow(PlatDDSurface* primary, PlatWindow* window) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (!primary) return DDERR_INVALIDPARAMS;
  primary->window = window;
  return DD_OK;
}
