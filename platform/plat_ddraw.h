// Our DirectDraw: display devices, 16-bit surfaces in memory, blits, fills and
// flips, with the result codes the video layer names and retries on.
// Surface memory is allocated once at creation and stays at that address for
// the surface's life (the engine keeps using pointers of unlocked buffers).
// Presenting onto the primary shows it in the main window (an SDL texture in
// the screen's own 16-bit format); headless, the primary stays in memory.
// Every call takes the layer's lock, so a second thread may present.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PlatWindow;
struct PlatDDraw;
struct PlatDDSurface;

// Result codes: 0 success, the rest HRESULT-style words under their names.
#define PLAT_DD_RESULTS(X)                                                        \
  X(DDERR_ALREADYINITIALIZED, 5) X(DDERR_CANNOTATTACHSURFACE, 10)                \
  X(DDERR_CANNOTDETACHSURFACE, 20) X(DDERR_CURRENTLYNOTAVAIL, 40)                 \
  X(DDERR_EXCEPTION, 55) X(DDERR_HEIGHTALIGN, 90) X(DDERR_INVALIDCAPS, 100)       \
  X(DDERR_INVALIDCLIPLIST, 110) X(DDERR_INVALIDMODE, 120)                         \
  X(DDERR_INVALIDOBJECT, 130) X(DDERR_INVALIDPIXELFORMAT, 145)                    \
  X(DDERR_INVALIDRECT, 150) X(DDERR_LOCKEDSURFACES, 160) X(DDERR_NO3D, 170)       \
  X(DDERR_NOALPHAHW, 180) X(DDERR_NOCLIPLIST, 205) X(DDERR_NOCOLORCONVHW, 210)    \
  X(DDERR_NOCOOPERATIVELEVELSET, 212) X(DDERR_NOCOLORKEY, 215)                    \
  X(DDERR_NOCOLORKEYHW, 220) X(DDERR_NODIRECTDRAWSUPPORT, 222)                    \
  X(DDERR_NOEXCLUSIVEMODE, 225) X(DDERR_NOFLIPHW, 230) X(DDERR_NOGDI, 240)        \
  X(DDERR_NOMIRRORHW, 250) X(DDERR_NOTFOUND, 255) X(DDERR_NOOVERLAYHW, 260)       \
  X(DDERR_NORASTEROPHW, 280) X(DDERR_NOROTATIONHW, 290)                           \
  X(DDERR_NOSTRETCHHW, 310) X(DDERR_NOT4BITCOLOR, 316)                            \
  X(DDERR_NOT4BITCOLORINDEX, 317) X(DDERR_NOT8BITCOLOR, 320)                      \
  X(DDERR_NOTEXTUREHW, 330) X(DDERR_NOVSYNCHW, 335) X(DDERR_NOZBUFFERHW, 340)     \
  X(DDERR_NOZOVERLAYHW, 350) X(DDERR_OUTOFCAPS, 360)                              \
  X(DDERR_OUTOFVIDEOMEMORY, 380) X(DDERR_OVERLAYCANTCLIP, 382)                    \
  X(DDERR_OVERLAYCOLORKEYONLYONEACTIVE, 384) X(DDERR_PALETTEBUSY, 387)            \
  X(DDERR_COLORKEYNOTSET, 400) X(DDERR_SURFACEALREADYATTACHED, 410)               \
  X(DDERR_SURFACEALREADYDEPENDENT, 420) X(DDERR_SURFACEBUSY, 430)                 \
  X(DDERR_CANTLOCKSURFACE, 435) X(DDERR_SURFACEISOBSCURED, 440)                   \
  X(DDERR_SURFACELOST, 450) X(DDERR_SURFACENOTATTACHED, 460)                      \
  X(DDERR_TOOBIGHEIGHT, 470) X(DDERR_TOOBIGSIZE, 480) X(DDERR_TOOBIGWIDTH, 490)   \
  X(DDERR_UNSUPPORTEDFORMAT, 510) X(DDERR_UNSUPPORTEDMASK, 520)                   \
  X(DDERR_VERTICALBLANKINPROGRESS, 537) X(DDERR_WASSTILLDRAWING, 540)             \
  X(DDERR_XALIGN, 560) X(DDERR_INVALIDDIRECTDRAWGUID, 561)                        \
  X(DDERR_DIRECTDRAWALREADYCREATED, 562) X(DDERR_NODIRECTDRAWHW, 563)             \
  X(DDERR_PRIMARYSURFACEALREADYEXISTS, 564) X(DDERR_NOEMULATION, 565)             \
  X(DDERR_REGIONTOOSMALL, 566) X(DDERR_CLIPPERISUSINGHWND, 567)                   \
  X(DDERR_NOCLIPPERATTACHED, 568) X(DDERR_NOHWND, 569)                            \
  X(DDERR_HWNDSUBCLASSED, 570) X(DDERR_HWNDALREADYSET, 571)                       \
  X(DDERR_NOPALETTEATTACHED, 572) X(DDERR_NOPALETTEHW, 573)                       \
  X(DDERR_BLTFASTCANTCLIP, 574) X(DDERR_NOBLTHW, 575) X(DDERR_NODDROPSHW, 576)    \
  X(DDERR_OVERLAYNOTVISIBLE, 577) X(DDERR_INVALIDPOSITION, 579)                   \
  X(DDERR_NOAOVERLAYSURFACE, 580) X(DDERR_EXCLUSIVEMODEALREADYSET, 581)           \
  X(DDERR_NOTFLIPPABLE, 582) X(DDERR_CANTDUPLICATE, 583) X(DDERR_NOTLOCKED, 584)  \
  X(DDERR_CANTCREATEDC, 585) X(DDERR_NODIRECTDC, 586) X(DDERR_WRONGMODE, 587)     \
  X(DDERR_IMPLICITLYCREATED, 588) X(DDERR_NOTPALETTIZED, 589)                     \
  X(DDERR_UNSUPPORTEDMODE, 590) X(DDERR_NOMIPMAPHW, 591)                          \
  X(DDERR_INVALIDSURFACETYPE, 592) X(DDERR_DCALREADYCREATED, 620)                 \
  X(DDERR_CANTPAGELOCK, 640) X(DDERR_CANTPAGEUNLOCK, 660)                         \
  X(DDERR_NOTPAGELOCKED, 680) X(D3DERR_BADMAJORVERSION, 700)                      \
  X(D3DERR_BADMINORVERSION, 701) X(D3DERR_INVALID_DEVICE, 705)                    \
  X(D3DERR_EXECUTE_CREATE_FAILED, 710) X(D3DERR_EXECUTE_DESTROY_FAILED, 711)      \
  X(D3DERR_EXECUTE_LOCK_FAILED, 712) X(D3DERR_EXECUTE_UNLOCK_FAILED, 713)         \
  X(D3DERR_EXECUTE_LOCKED, 714) X(D3DERR_EXECUTE_NOT_LOCKED, 715)                 \
  X(D3DERR_EXECUTE_FAILED, 716) X(D3DERR_EXECUTE_CLIPPED_FAILED, 717)             \
  X(D3DERR_TEXTURE_NO_SUPPORT, 720) X(D3DERR_TEXTURE_CREATE_FAILED, 721)          \
  X(D3DERR_TEXTURE_DESTROY_FAILED, 722) X(D3DERR_TEXTURE_LOCK_FAILED, 723)        \
  X(D3DERR_TEXTURE_UNLOCK_FAILED, 724) X(D3DERR_TEXTURE_LOAD_FAILED, 725)         \
  X(D3DERR_TEXTURE_SWAP_FAILED, 726) X(D3DERR_TEXTURE_LOCKED, 727)                \
  X(D3DERR_TEXTURE_NOT_LOCKED, 728) X(D3DERR_TEXTURE_GETSURF_FAILED, 729)         \
  X(D3DERR_MATRIX_CREATE_FAILED, 730) X(D3DERR_MATRIX_DESTROY_FAILED, 731)        \
  X(D3DERR_MATRIX_SETDATA_FAILED, 732) X(D3DERR_MATRIX_GETDATA_FAILED, 733)       \
  X(D3DERR_SETVIEWPORTDATA_FAILED, 734) X(D3DERR_INVALIDCURRENTVIEWPORT, 735)     \
  X(D3DERR_INVALIDPRIMITIVETYPE, 736) X(D3DERR_INVALIDVERTEXTYPE, 737)            \
  X(D3DERR_TEXTURE_BADSIZE, 738) X(D3DERR_MATERIAL_CREATE_FAILED, 740)            \
  X(D3DERR_MATERIAL_DESTROY_FAILED, 741) X(D3DERR_MATERIAL_SETDATA_FAILED, 742)   \
  X(D3DERR_MATERIAL_GETDATA_FAILED, 743) X(D3DERR_ZBUFF_NEEDS_SYSTEMMEMORY, 745)  \
  X(D3DERR_ZBUFF_NEEDS_VIDEOMEMORY, 746) X(D3DERR_LIGHT_SET_FAILED, 750)          \
  X(D3DERR_SCENE_IN_SCENE, 760) X(D3DERR_SCENE_NOT_IN_SCENE, 761)                 \
  X(D3DERR_SCENE_BEGIN_FAILED, 762) X(D3DERR_SCENE_END_FAILED, 763)               \
  X(D3DERR_INBEGIN, 770) X(D3DERR_NOTINBEGIN, 771) X(D3DERR_NOVIEWPORTS, 772)     \
  X(D3DERR_VIEWPORTDATANOTSET, 773)

#define PLAT_DD_ENUM_ENTRY(name, code) name = static_cast<int32_t>(0x88760000u | (code)),
enum : int32_t {
  DD_OK = 0,
  PLAT_DD_RESULTS(PLAT_DD_ENUM_ENTRY)
  // The generic COM words DirectDraw reuses.
  DDERR_GENERIC = static_cast<int32_t>(0x80004005u),
  DDERR_UNSUPPORTED = static_cast<int32_t>(0x80004001u),
  DDERR_OUTOFMEMORY = static_cast<int32_t>(0x8007000Eu),
  DDERR_INVALIDPARAMS = static_cast<int32_t>(0x80070057u),
  DDERR_NOTINITIALIZED = static_cast<int32_t>(0x800401F0u),
};
#undef PLAT_DD_ENUM_ENTRY

// The symbolic name of a result; null for a value that is not one of ours.
const char* platDDResultName(int32_t result);

// ---- Configuration: the one adapter and the screen, overridable by tests ----

// A depth-buffer format a 3D device offers (flags DDPF_ZBUFFER, with
// DDPF_STENCILBUFFER when part of it is stencil).
inline constexpr uint32_t DDPF_ZBUFFER = 0x00000400;
inline constexpr uint32_t DDPF_STENCILBUFFER = 0x00004000;
struct PlatDDZFormat {
  uint32_t flags = DDPF_ZBUFFER;
  int bits = 16;
};

// One Direct3D device that an adapter reports (the hardware description part
// the video layer decides on).
struct PlatD3DDeviceInfo {
  std::string name;
  std::string description;
  uint8_t guid[16] = {};
  uint32_t hw_flags = 1;               // 0: does not interface with hardware
  uint32_t color_model = 2;            // 0 not given, 1 mono, 2 RGB
  uint32_t depth_bit_depths = 0x400;   // DDBD_16 = 0x400, DDBD_24 = 0x200, DDBD_32 = 0x100
  uint32_t max_texture_width = 1024;   // 0 means "not reported"
  uint32_t max_texture_height = 1024;
  uint32_t dev_caps = 0;      // D3DDEVCAPS_... of plat_d3d.h
  uint32_t texture_caps = 0;  // D3DPTEXTURECAPS_... (power of two, square only)
  std::vector<PlatDDZFormat> z_formats{PlatDDZFormat{}};  // in the order they are offered
};

struct PlatDDAdapterInfo {
  bool has_guid = false;  // false: the primary display driver
  uint8_t guid[16] = {};
  std::string name;
  std::string description;
  bool nonlocal_driver = false;     // driver caps report non-local (AGP) video memory
  bool nonlocal_emulation = false;  // emulation caps report it
  uint32_t video_total = 0, video_free = 0;      // bytes
  uint32_t texture_total = 0, texture_free = 0;  // bytes
  std::vector<PlatD3DDeviceInfo> d3d_devices;
};

struct PlatDDConfig {
  std::vector<PlatDDAdapterInfo> adapters;
  bool format555 = false;   // screen format 5-5-5 instead of 5-6-5
  uint32_t green_mask = 0;  // non-zero: report this green mask (tests of odd formats)
  int pitch_pad = 0;        // bytes added to every row (tests of padded pitch)
};

// The built-in configuration: one adapter with the software and CPU 3D device,
// memory from KELVO_VIDEO_MEMORY_MB (default 16, a quarter of it texture
// memory), format from KELVO_SCREEN_FORMAT ("555" or "565", default 565).
PlatDDConfig platDDDefaultConfig();
// Replaces the configuration; surfaces made before keep their format.
void platDDSetConfig(const PlatDDConfig& config);
void platDDResetConfig();

// ---- Fault injection and counters (tests) ----

enum class PlatDDOp {
  Enumerate, Create, GetCaps, GetVidMem, EnumD3D, Cooperative, SetDisplayMode,
  CreateSurface, Lock, Unlock, Restore, Blt, ColorFill, DepthFill, Flip, PageLock, PageUnlock,
  AddAttached,
  // The 3D device (plat_d3d.h).
  D3DCreate, D3DEnumZFormats, D3DCreateDevice, D3DGetCaps, D3DSetViewport, D3DRenderState, D3DLightState,
  D3DSetTexture, D3DBeginScene, D3DEndScene, D3DDraw, D3DGetTexture, D3DTextureLoad,
  Count
};
// The next `times` calls of `op` fail with `result`. DDERR_SURFACELOST also
// marks the surface lost, so it stays lost until restored.
void platDDInjectFault(PlatDDOp op, int32_t result, int times);
void platDDClearFaults();
// Calls of `op` since the last platDDResetCounters (failed ones included).
int platDDCallCount(PlatDDOp op);
void platDDResetCounters();
// Frames shown on the window (or, headless, that would have been).
unsigned platDDPresentCount();

// ---- Devices ----

using PlatDDEnumCallback = bool (*)(const uint8_t* guid_or_null, const char* name, const char* description,
                                    void* context);  // false stops the enumeration
int32_t platDDEnumerate(PlatDDEnumCallback callback, void* context);

// Creates the object of the device with that GUID (null: the primary driver).
int32_t platDDCreate(const uint8_t* guid_or_null, PlatDDraw** out);
void platDDRelease(PlatDDraw* dd);

inline constexpr uint32_t PLAT_DDCAPS2_NONLOCALVIDMEM = 0x00080000;
struct PlatDDCaps {
  uint32_t caps2 = 0;
};
int32_t platDDGetCaps(PlatDDraw* dd, PlatDDCaps* driver, PlatDDCaps* emulation);

inline constexpr uint32_t PLAT_DDSCAPS_VIDEOMEMORY = 0x4000;
inline constexpr uint32_t PLAT_DDSCAPS_TEXTURE = 0x1000;
int32_t platDDGetAvailableVidMem(PlatDDraw* dd, uint32_t caps, uint32_t* total, uint32_t* free);

using PlatD3DEnumCallback = bool (*)(const PlatD3DDeviceInfo& device, void* context);  // false stops
int32_t platDDEnumD3DDevices(PlatDDraw* dd, PlatD3DEnumCallback callback, void* context);

inline constexpr uint32_t PLAT_DDSCL_NORMAL = 0x08;
inline constexpr uint32_t PLAT_DDSCL_FULLSCREEN = 0x01;
inline constexpr uint32_t PLAT_DDSCL_EXCLUSIVE = 0x10;
// Ties the object to the window; with FULLSCREEN the window goes full screen.
int32_t platDDSetCooperativeLevel(PlatDDraw* dd, PlatWindow* window, uint32_t flags);
// The screen size: resizes the window's client area (or the full-screen view).
int32_t platDDSetDisplayMode(PlatDDraw* dd, int width, int height, int bits);
int32_t platDDRestoreDisplayMode(PlatDDraw* dd);
// Hides or shows the mouse cursor over the main window.
void platDDShowCursor(bool show);
// Shows the GDI surface: the next presents go on as before.
int32_t platDDFlipToGDI(PlatDDraw* dd);

// ---- Surfaces ----

inline constexpr uint32_t PLAT_DDSD_PRIMARY = 0x0001;  // the visible surface (its size is the display mode's)
inline constexpr uint32_t PLAT_DDSD_FLIP = 0x0002;  // primary with one attached back surface
inline constexpr uint32_t PLAT_DDSD_OFFSCREEN = 0x0004;
inline constexpr uint32_t PLAT_DDSD_3DDEVICE = 0x0008;
inline constexpr uint32_t PLAT_DDSD_ZBUFFER = 0x0010;
inline constexpr uint32_t PLAT_DDSD_COLORKEY = 0x0020;  // source colour key given
inline constexpr uint32_t PLAT_DDSD_TEXTURE = 0x0040;   // a texture surface of the 3D device
inline constexpr uint32_t PLAT_DDSD_PIXELFORMAT = 0x0080;  // `format` given (else the screen's)
enum class PlatDDPlacement { Default, System, Video, NonLocal };

struct PlatDDPixelFormat {
  int bits = 16;
  uint32_t red_mask = 0, green_mask = 0, blue_mask = 0;
  uint32_t alpha_mask = 0;
};

// Every surface is 16 bits a pixel: a format of another size, or with masks
// that overlap, is refused with DDERR_INVALIDPIXELFORMAT.
struct PlatDDSurfaceDesc {
  uint32_t flags = 0;
  int width = 0;   // ignored for the primary
  int height = 0;
  PlatDDPlacement placement = PlatDDPlacement::Default;
  uint16_t color_key = 0;
  PlatDDPixelFormat format;  // with PLAT_DDSD_PIXELFORMAT
};

struct PlatDDLocked {
  uint16_t* pixels = nullptr;
  int pitch = 0;  // bytes per row
  int width = 0;
  int height = 0;
};

struct PlatDDRect {
  int left, top, right, bottom;
};

int32_t platDDCreateSurface(PlatDDraw* dd, const PlatDDSurfaceDesc& desc, PlatDDSurface** out);
// The back surface attached to a flip-chain primary (not a new reference).
int32_t platDDGetAttachedBack(PlatDDSurface* primary, PlatDDSurface** out);
// Releases a surface; a flip primary takes its attached back surface with it.
// A depth surface leaves its target; release a 3D device and the textures of
// a surface before the surface itself.
void platDDSurfaceRelease(PlatDDSurface* surface);
// Attaches a depth surface (PLAT_DDSD_ZBUFFER, the target's size) to a render
// target, where the 3D device finds it.
int32_t platDDSurfaceAddAttached(PlatDDSurface* target, PlatDDSurface* zbuffer);
int32_t platDDSurfaceLock(PlatDDSurface* surface, PlatDDLocked* out);
int32_t platDDSurfaceUnlock(PlatDDSurface* surface);
// Restores a lost surface (its memory stays where it was; the contents are not kept).
int32_t platDDSurfaceRestore(PlatDDSurface* surface);
bool platDDSurfaceIsLost(const PlatDDSurface* surface);
int32_t platDDSurfaceGetPixelFormat(PlatDDSurface* surface, PlatDDPixelFormat* out);
PlatDDPlacement platDDSurfacePlacement(const PlatDDSurface* surface);
// Pixels, pitch and size without locking (tests and the presenter).
PlatDDLocked platDDSurfaceMemory(const PlatDDSurface* surface);
int32_t platDDSurfacePageLock(PlatDDSurface* surface);
int32_t platDDSurfacePageUnlock(PlatDDSurface* surface);

inline constexpr uint32_t PLAT_DDBLT_WAIT = 0x01000000;
inline constexpr uint32_t PLAT_DDBLT_ASYNC = 0x00000200;
inline constexpr uint32_t PLAT_DDBLT_KEYSRC = 0x00008000;
// Copies src_rect of src onto dst_rect of dst (null rects: whole surfaces),
// nearest pixel when the sizes differ; KEYSRC skips source pixels equal to
// the source's colour key. Onto the primary it also presents.
int32_t platDDBlt(PlatDDSurface* dst, const PlatDDRect* dst_rect, PlatDDSurface* src, const PlatDDRect* src_rect,
                  uint32_t flags);
int32_t platDDColorFill(PlatDDSurface* dst, const PlatDDRect* rect, uint32_t color);
int32_t platDDDepthFill(PlatDDSurface* dst, const PlatDDRect* rect, uint32_t depth);
// Flip of a flip-chain primary with copy semantics: the back surface's pixels
// are shown and copied onto the primary; the back keeps its contents.
int32_t platDDFlip(PlatDDSurface* primary, uint32_t flags);
// Ties the primary to the window whose client area shows it.
int32_t platDDSurfaceSetClipWindow(PlatDDSurface* primary, PlatWindow* window);
