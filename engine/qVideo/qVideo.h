// The video layer: display devices and drivers, display modes, the render,
// back and primary buffers with their lock, clear and present calls, the
// screen pixel format and colour packing, read-back, and the driver table
// through which everything else reaches the active driver. Every public call
// takes the layer's one lock: the loading screen's thread presents while the
// main thread loads.
#pragma once
#include <cstdint>

#include "qMath/qMath.h"
#include "qVideo/qVidImage.h"

struct PlatWindow;
struct PlatDDSurface;
struct PlatD3DTexture;
struct PlatTextDC;

// Results of the layer's calls.
enum : int32_t {
  QVID_OK = 0,
  QVID_ERR_NOT_OPEN = 0x5a560000,
  QVID_ERR_ALREADY_OPEN = 0x5a560001,  // callers treat it as success
  QVID_ERR_DIRECTX = 0x5a56ffff,       // a lock, unlock or present failed
  QVID_NO_SURFACES = 1024,             // present without primary or back surface
  QVID_ERR_PALETTE = 2048,
};

// Display modes: the numbers the "VMode" setting holds.
enum : int32_t {
  QVID_320x200x16 = 2,  // half-size render buffer, shown pixel-doubled
  QVID_320x240x16 = 3,  // likewise
  QVID_640x400x16 = 4,
  QVID_640x480x16 = 5,
  QVID_800x600x16 = 6,
  QVID_1024x768x16 = 7,
};

// Buffer numbers of the read-back calls.
enum : int32_t { QVID_BUFFER_RENDER = 0, QVID_BUFFER_BACK = 1, QVID_BUFFER_PRIMARY = 2 };

struct QVidRect {
  int32_t left, top, right, bottom;
};

struct QVidBuffer {
  int32_t width;
  int32_t height;
  int32_t pitch;      // bytes per row, recorded at each lock
  uint16_t* pixels;   // recorded at each lock; stays valid while the surface lives
  int32_t locked;
  int32_t page_locked;
  PlatDDSurface* surface;
};

// The hardware description of a Direct3D driver that the layer keeps.
struct QVidD3DDeviceDesc {
  uint32_t hw_flags;
  uint32_t color_model;
  uint32_t depth_bit_depths;
  uint32_t max_texture_width;   // 256 where the driver reported 0
  uint32_t max_texture_height;  // likewise
};

enum { QVID_MAX_DEVICES = 4, QVID_MAX_DRIVERS = 4, QVID_NAME_SIZE = 32, QVID_DESCRIPTION_SIZE = 96 };

struct QVidD3DDriver {
  char name[QVID_NAME_SIZE];
  char description[QVID_DESCRIPTION_SIZE];
  uint8_t* guid_ptr;
  uint8_t guid[16];
  QVidD3DDeviceDesc hw_desc;
};

struct QVidDevice {
  uint8_t* guid_ptr;  // null for the primary display driver, else &guid
  uint8_t guid[16];
  char name[QVID_NAME_SIZE];  // "[AGP]" appended for non-local video memory
  char description[QVID_DESCRIPTION_SIZE];
  uint32_t video_total, video_free;      // bytes
  uint32_t texture_total, texture_free;  // bytes
  int32_t is_agp;
  int32_t driver_count;
  QVidD3DDriver drivers[QVID_MAX_DRIVERS];
};

// Texture coordinates of the hardware polygon routines.
struct QVidUV {
  float u, v;
};

// A hardware texture: the system-memory copy the program writes into, the
// video-memory copy the device draws from (loaded from the first), and how
// it is drawn. The upload's default texture stands in for any that cannot
// be made.
enum : int32_t { QVID_BLEND_DECAL = 1, QVID_BLEND_MODULATE_ALPHA = 4, QVID_BLEND_DECAL_MASK = 5 };
enum : int32_t { QVID_ADDRESS_WRAP = 1, QVID_ADDRESS_CLAMP = 3 };
struct QVidTexture {
  PlatDDSurface* system_surface;
  PlatDDSurface* video_surface;
  PlatD3DTexture* texture;  // of the video surface: what the polygon routines set
  void* palette;            // always none: palettes are refused
  int32_t blend;            // decal (opaque), modulate-alpha (4-4-4-4 with a mask), decal-mask (1-5-5-5 keyed)
  int32_t address_u;        // wrap or clamp
  int32_t address_v;
};

// The one table of video routines, in the order callers rely on. The
// polygon routines take screen vertices (x, y and z = the reciprocal depth,
// larger nearer) and, last, the caller's depth key and the overwrite flag.
struct QVidDriverTable {
  int (*copy_render_to_back)(const QVidRect* src, const QVidRect* dst);
  int (*copy_back_to_render)(const QVidRect* src, const QVidRect* dst);
  int (*blit_image)(QImgImage* image, int key, const QVidRect* src, const QVidRect* dst);
  QVidTexture* (*upload_texture)(const char* name, QImgImage* image, int alpha, int clamp_u, int clamp_v);
  int (*texture_lock)(QVidTexture* t, uint16_t** pixels, int* pitch);
  int (*texture_unlock)(QVidTexture* t);
  int (*texture_release_palette)(QVidTexture* t);
  int (*texture_reload)(QVidTexture* t, QImgImage* image);
  int (*texture_free)(QVidTexture* t);
  void (*empty)();
  PlatDDSurface* (*image_surface_new)(QImgImage* image);
  PlatDDSurface* (*image_surface_free)(QImgImage* image);
  int (*get_video_memory)(int device, uint32_t* total, uint32_t* available);
  int (*get_texture_memory)(int device, uint32_t* total, uint32_t* free);
  int (*is_device_agp)(int device);
  int (*get_text_dc)(QImgImage* image, PlatTextDC** dc);
  int (*text_dc_to_image)(QImgImage* image);
  void (*set_fog_enable)(int on);
  void (*set_fog_start)(float start);
  void (*set_fog_end)(float end);
  void (*set_fog)(float start, float end);
  void (*draw_poly_flat)(const Vec3* vertices, uint32_t color, int alpha, int count, int32_t depth_key,
                         int overwrite);
  void (*draw_poly_gouraud)(const Vec3* vertices, const uint32_t* colors, int alpha, int count, int32_t depth_key,
                            int overwrite);
  void (*draw_poly_lit)(const Vec3* vertices, uint32_t ignored, float r, float g, float b, const float* k,
                        const float* intensities, const float* fog, int alpha, int count, int32_t depth_key,
                        int overwrite);
  void (*draw_poly_textured)(const Vec3* vertices, const QVidUV* uvs, int count, QVidTexture* texture,
                             int32_t depth_key, float alpha, int overwrite);
  void (*draw_poly_textured_lit)(const Vec3* vertices, const QVidUV* uvs, const float* k, const float* intensities,
                                 const float* fog, int count, QVidTexture* texture, int32_t depth_key, float alpha,
                                 int overwrite);
  void (*draw_poly_textured_color_lit)(const Vec3* vertices, const QVidUV* uvs, const float* k,
                                       const float* intensities, const float* fog, int count, QVidTexture* texture,
                                       int32_t depth_key, float alpha, int overwrite);
  void (*draw_point)(const Vec3* vertex, uint32_t color);
  void (*flush_transparent)();
  void (*flush_overwrite)();
  void (*draw_tint)();
};

// The table itself (filled by qVidSetDriver); the type is `struct QVidDriverTable`.
extern struct QVidDriverTable QVidDriverTable;
extern uint32_t qVidFrameCounter;  // incremented by every present; the game resets it
extern int32_t qVidHardwareMode;   // the driver type, one of the values below

// The driver types (qVidHardwareMode; the registry's "D3DFlag" is passed to
// qVidOpen as one). Any other stored value passes through as the type: the
// renderer takes the hardware path over DirectDraw and the software layout's
// surfaces, without a Direct3D device. Under QVID_DRIVER_EXCLUSIVE the engine
// start gives the mouse QVID_EXCLUSIVE_MOUSE_LEVEL before the input starts,
// and qUtlIsRunning answers 0 (the frame keeps its splash): qUtlRunning.h
// holds the value again as QUTL_DRIVER_NOT_RUNNING, below this layer.
enum {
  QVID_DRIVER_SOFTWARE = 0,  // the software renderer over DirectDraw
  QVID_DRIVER_DIRECT3D = 1,
  QVID_DRIVER_EXCLUSIVE = 2,
};
// The mouse's co-operative level under QVID_DRIVER_EXCLUSIVE: exclusive and
// foreground (PLAT_DISCL_EXCLUSIVE | PLAT_DISCL_FOREGROUND).
enum { QVID_EXCLUSIVE_MOUSE_LEVEL = 5 };

// ---- Where the locks hand their buffer ----
// The renderer and the 2D library sit above this layer: each installs the
// setters through which a lock hands it the locked buffer (copied; null, or
// an entry left null, hands nothing).
struct QVidRenderTargetOps {
  int (*set_target)(uint16_t* pixels, const QVidRect* rect, int bits_per_pixel, int pitch);  // qRndrSetTarget
  void (*set_effect_target)(uint16_t* pixels, int width, int height, int pitch);  // qRndrSetEffectTarget
};
void qVidSetRenderTargetOps(const QVidRenderTargetOps* ops);  // by the renderer's start-up
struct QVidTwoDTargetOps {
  void (*set_effect_target)(uint16_t* pixels, int width, int height, int pitch);  // qTwoDSetEffectTarget
};
void qVidSetTwoDTargetOps(const QVidTwoDTargetOps* ops);  // by the 2D library's start-up

// ---- Start-up and device choice ----
// Once, by the frame window's constructor; 0. Also installs what the modules
// below read of the layer (qUtlSetVideoOps).
int qVidInitState();
int qVidEnumerateAll();  // 1, or 0 when the platform enumeration fails
int qVidSelectDevice(int n);  // -1 software (0), else Direct3D on device n (1)
int qVidGetDeviceCount();
int qVidGetDriverCount();
const char* qVidGetDeviceNameAt(int n);         // "" out of range
const char* qVidGetDeviceDescriptionAt(int n);  // "" out of range
const char* qVidGetDeviceDescription();         // "Default" without a current device
const char* qVidGetDriverDescription();         // "Kelvo" without a Direct3D driver
int qVidIsDeviceAGP(int n);

// ---- Open and mode ----
int qVidOpen(PlatWindow* window, int driver_type, int full_screen, int mode);
int qVidClose();
// By the open, and again by the game to change the mode while open: the
// buffers and the text surface are made anew in the mode's sizes (their
// pixel pointers change), textures and image surfaces stay.
int qVidSetMode(int mode);
void qVidSetDriver(int driver_type, int full_screen);
int qVidSetDriverType(int type);  // previous type
int qVidSetClearEnable(int on);   // previous value
void qVidSetClearColor(uint32_t packed);
void qVidSetWireFrame(int on);
void qVidSetDither(int on);
int qVidSetSwapMode(int mode);  // previous mode
void qVidUpdateWindowRect();
void qVidFlipToGDI();  // before a dialog or message box

// ---- Per frame ----
int qVidLockRender();
int qVidUnlockRender();
int qVidIsRenderLocked();
int qVidLockBack();
int qVidUnlockBack();
int qVidLockPrimary();
int qVidUnlockPrimary();
int qVidClearRender(const QVidRect* rect);  // null: the whole buffer
int qVidClearBack(const QVidRect* rect);
int qVidClearDepth(const QVidRect* rect);
// Shows the back buffer; null rectangles mean whole surfaces. wait 1: an
// ordinary blit, 0 asynchronous; keep 0 lets swap mode exchange the buffers.
int qVidPresent(const QVidRect* src, const QVidRect* dst, int wait, int keep);

// ---- Accessors ----
int qVidGetBitsPerPixel();
uint16_t* qVidGetRenderPixels();
int qVidGetRenderWidth();
int qVidGetRenderHeight();
int qVidGetRenderPitch();
uint16_t* qVidGetBackPixels();
int qVidGetBackWidth();
int qVidGetBackHeight();
int qVidGetBackPitch();
struct QVidSize {
  int32_t width, height;
};
QVidSize qVidGetBackSize();
int qVidGetDepthBits();  // 16 under Direct3D, else 32
const QVidBuffer* qVidGetBuffer(int which);  // 0 render, 1 back, 2 primary; null otherwise

// ---- Pixel format and colour ----
void qVidSetPixelFormat(int red_bits, int green_bits, int blue_bits, uint32_t red_mask, uint32_t green_mask,
                        uint32_t blue_mask);
void qVidGetPixelBits(int* r, int* g, int* b);
void qVidGetPixelMasks(uint32_t* r, uint32_t* g, uint32_t* b);
void qVidGetPixelShifts(int* red_shift, int* green_shift, int* blue_shift);
uint32_t qVidPackColor(int r, int g, int b);  // 8-bit channels; the pixel in the low half
uint32_t qVidPackColorFloat(const Vec3* rgb);  // channels 0..255, rounded
void qVidSetFogColor(const Vec3* rgb01);
void qVidSetLightColor(const Vec3* rgb01);
void qVidSetPolygonLightColor(const Vec3* rgb01);
void qVidUseFogColor();
void qVidUsePolygonLightColor();
int qVidGetLightChannel();

// ---- Read-back ----
QImgImage* qVidCaptureBuffer(int which);  // new image owning its pixels; null for a bad number
// Copies the part of rect inside the buffer into image (a new one when null)
// at its offset within rect; null when nothing lies inside or the image is
// smaller than the rectangle.
QImgImage* qVidCaptureRect(int which, const QVidRect* rect, QImgImage* image);
// Frees an image made by the read-back calls.
void qVidFreeImage(QImgImage* image);

// ---- Palette (8-bit modes only) ----
int qVidLoadPalette(const char* file);
int qVidSetPalette(const uint8_t* entries);

// ---- The Direct3D driver (hardware path only: callers test qVidHardwareMode) ----
// One scene at a time: a second begin does nothing, and one end closes it.
int qVidBeginScene();
int qVidEndScene();
// 1 while a scene is open: a drawing that may run inside another's scene
// opens and closes one only when none is open, or its end would close the
// other's before that one has drawn everything.
int qVidInScene();
// Fog of the device. The fog that shows is each polygon's own fog amounts.
void qVidSetFogEnable(int on);
void qVidSetFogStart(float start);
void qVidSetFogEnd(float end);
void qVidSetFog(float start, float end);  // on, with the fog colour, start and end
// Polygons of 3 to 64 vertices, drawn at once when opaque, else queued for
// the flushes; overwrite polygons wait for qVidFlushOverwrite, which draws
// them over everything. Colours are packed screen pixels; flat and Gouraud
// alphas are 0..255, textured alphas 0..1; k dims (0 none, 1 black),
// intensities light (times the light colour) and fog amounts fog (0 none,
// 1 full) each vertex; the lit routines take null for either array.
void qVidDrawPolyFlat(const Vec3* v, uint32_t color, int alpha, int count, int32_t depth_key, int overwrite);
void qVidDrawPolyGouraud(const Vec3* v, const uint32_t* colors, int alpha, int count, int32_t depth_key,
                         int overwrite);
// r, g, b: the base colour, 0..255; the packed colour is not used. Only
// opaque polygons (alpha 255) are drawn.
void qVidDrawPolyLit(const Vec3* v, uint32_t ignored, float r, float g, float b, const float* k,
                     const float* intensities, const float* fog, int alpha, int count, int32_t depth_key,
                     int overwrite);
void qVidDrawPolyTextured(const Vec3* v, const QVidUV* uvs, int count, QVidTexture* t, int32_t depth_key,
                          float alpha, int overwrite);
// k[0] dims every vertex.
void qVidDrawPolyTexturedLit(const Vec3* v, const QVidUV* uvs, const float* k, const float* intensities,
                             const float* fog, int count, QVidTexture* t, int32_t depth_key, float alpha,
                             int overwrite);
// k[i] dims vertex i.
void qVidDrawPolyTexturedColorLit(const Vec3* v, const QVidUV* uvs, const float* k, const float* intensities,
                                  const float* fog, int count, QVidTexture* t, int32_t depth_key, float alpha,
                                  int overwrite);
void qVidDrawPoint(const Vec3* v, uint32_t color);
// After the scene's polygons: the translucent ones far to near, then the
// overwrite ones in submission order over everything. Both queues are empty after.
void qVidFlushTransparent();
void qVidFlushOverwrite();
// The screen tint: set by the renderer (rect null: the whole back buffer,
// amount 0..1), drawn once by qVidDrawTint at the end of the scene.
void qVidSetTint(uint32_t color, const QVidRect* rect, double amount);
void qVidSetTintDepth(float z);
void qVidDrawTint();

// ---- Hardware textures ----
// The texture of an image (alpha: the image's transparent flag; clamp_u,
// clamp_v: its clamp bits), or the default texture when a rule refuses the
// image or the device fails; the name is for the messages only.
QVidTexture* qVidUploadTexture(const char* name, QImgImage* image, int alpha, int clamp_u, int clamp_v);
int qVidTextureLock(QVidTexture* t, uint16_t** pixels, int* pitch);  // 1, or 0 on failure
int qVidTextureUnlock(QVidTexture* t);                               // 1, or 0
int qVidTextureReleasePalette(QVidTexture* t);                       // 0: there are no palettes
// Copies the image in again when one is given (an image of another size is
// refused), then loads the copy into the drawn texture; 1, or 0.
int qVidTextureReload(QVidTexture* t, QImgImage* image);
// After painting into the locked copy: loads only the rectangle (clipped to
// the texture; null for all of it) into the drawn texture; 1, or 0.
int qVidTextureReloadRect(QVidTexture* t, const QVidRect* rect);
// The size of the copy that a lock hands out; 1, or 0 (zeros) for none.
int qVidTextureGetSize(const QVidTexture* t, int* width, int* height);
int qVidTextureFree(QVidTexture* t);  // 0; the default texture is kept
QVidTexture* qVidGetDefaultTexture();
int qVidPowerOfTwoBelow(int n);  // the largest power of two not above n; 1 for n <= 1
// Installed by the image module: resamples an image in place to n x n, for
// devices that take only square textures. Without it such images get the
// default texture.
void qVidSetImageResample(void (*resample)(QImgImage* image, int n));

// ---- DirectDraw driver calls used by the other parts of the layer ----
int qVidReportError(int32_t result, const char* file, int line);  // always -1
int qVidBlitImageSurface(QImgImage* image, int x, int y, const QVidRect* src);
// The named routines of the table (also reachable through QVidDriverTable).
int qVidCopyRenderToBack(const QVidRect* src, const QVidRect* dst);
int qVidCopyBackToRender(const QVidRect* src, const QVidRect* dst);
int qVidBlitImageDD(QImgImage* image, int key, const QVidRect* src, const QVidRect* dst);
PlatDDSurface* qVidImageSurfaceNew(QImgImage* image);
PlatDDSurface* qVidImageSurfaceFree(QImgImage* image);
int qVidGetVideoMemory(int device, uint32_t* total, uint32_t* available);
int qVidGetTextureMemory(int device, uint32_t* total, uint32_t* free);
int qVidGetTextDC(QImgImage* image, PlatTextDC** dc);
int qVidTextDCToImage(QImgImage* image);
