// The video state shared by the layer's files, the driver routines and the lock.
#pragma once
#include <mutex>

#include "platform/plat_d3d.h"
#include "platform/plat_ddraw.h"
#include "qVideo/qVideo.h"

struct PlatFont;

struct QVidDriverOps {
  int (*open)(int mode);
  int (*close)();
  int (*present)(const QVidRect* src, const QVidRect* dst, int wait, int keep);
  int (*set_palette)(int first, int count, const uint8_t* entries);
  int (*set_mode)(int mode);
  int (*unlock)(QVidBuffer* buffer);
  int (*lock)(QVidBuffer* buffer);
  int (*clear)(const QVidRect* rect, QVidBuffer* buffer);
  int (*clear_depth)(const QVidRect* rect);
  void (*apply_fog_color)();
};

// Sizes of the Direct3D driver's polygon store. A polygon never has more
// vertices than the scratch polygon and the queue entries hold; the model
// clipper keeps within it. The queue sizes are in the full-queue messages.
enum : int32_t {
  QVID_MAX_POLY_VERTICES = 64,
  QVID_MAX_TRANSPARENT_POLYS = 384,
  QVID_MAX_OVERWRITE_POLYS = 384,
};

// Kinds of overwrite entries: the routine that queued an opaque polygon.
enum : int32_t {
  QVID_KIND_TRANSLUCENT = 0,
  QVID_KIND_FLAT = 1,
  QVID_KIND_GOURAUD = 2,
  QVID_KIND_LIT = 3,
  QVID_KIND_TEXTURED = 4,
  QVID_KIND_TEXTURED_LIT = 5,
  QVID_KIND_TEXTURED_COLOR_LIT = 6,
};

// One queued polygon, built as the device draws it (the kind is only read
// in the overwrite queue).
struct QVidQueuedPoly {
  int32_t kind;
  int32_t count;
  QVidTexture* texture;
  int32_t depth_key;  // the caller's; no flush reads it
  PlatD3DTLVertex v[QVID_MAX_POLY_VERTICES];
};

// Device states as last sent, so a state goes to the device only when it
// changes. -1 (NaN for the floats) is unknown: the next set always goes through.
struct QVidD3DCache {
  int32_t shade_mode;
  int32_t alpha_blend;
  int32_t z_write;
  int32_t texture_blend;
  int32_t address_u;
  int32_t address_v;
  int32_t fog_enable;
  int32_t fog_mode;
  float fog_start;
  float fog_end;
};

struct QVidState {
  int32_t driver_type;
  int32_t full_screen;
  int32_t pixel_doubled;
  int32_t swap_mode;
  int32_t clear_enable;
  int32_t flip_chain;
  int32_t fill_mode_request;
  int32_t dither_request;
  int32_t light_channel;
  int32_t present_skip;
  int32_t scene_depth;
  int32_t bits_per_pixel;
  int32_t is_open;
  int32_t red_bits, green_bits, blue_bits;
  uint32_t red_mask, green_mask, blue_mask;
  int32_t red_shift, green_shift, blue_shift;
  uint32_t red_keep, green_keep, blue_keep;
  PlatWindow* window;
  QVidRect window_rect;
  uint32_t clear_color;
  float fog_color[3];
  float light_color[3];
  float poly_light_color[3];
  float applied_fog_color[3];
  QVidBuffer render, back, primary;
  char palette_path[256];
  uint8_t brightness;
  uint8_t palette[256][4];
  QVidDevice devices[QVID_MAX_DEVICES];
  int32_t device_count;
  int32_t total_driver_count;
  QVidDevice* current_device;
  QVidD3DDriver* current_driver;
  QVidDriverOps ops;
  PlatTextDC* text_dc;
  PlatDDraw* ddraw;
  PlatDDSurface* depth;
  int32_t clipper;  // 1 while the primary is tied to the window
  QVidTexture* default_texture;
  // The Direct3D driver.
  PlatD3D* d3d;
  PlatD3DDevice* device;
  PlatD3DDeviceDesc hw_desc;         // of the device, read at its creation
  PlatD3DDeviceDesc emulation_desc;
  QVidD3DCache cache;
  PlatD3DTLVertex scratch[QVID_MAX_POLY_VERTICES];
  QVidQueuedPoly transparent[QVID_MAX_TRANSPARENT_POLYS];
  int32_t transparent_count;
  QVidQueuedPoly overwrite[QVID_MAX_OVERWRITE_POLYS];
  int32_t overwrite_count;
  PlatD3DTLVertex tint[4];
  int32_t tint_pending;
};

extern QVidState qVidState;
// The lighting value the reset gives the model library.
extern float qVidModelLightingValue;

// The layer's one lock; recursive because public calls nest.
std::recursive_mutex& qVidLock();
#define QVID_LOCK() std::lock_guard<std::recursive_mutex> qvid_guard_(qVidLock())

// Video state (qVidState.cpp).
// The display devices and their Direct3D drivers into the device list, with
// progress lines on standard output; 0 when the enumeration itself fails.
int qVidEnumDevices();
// The buffer sizes of a mode of the table; other modes change nothing.
void qVidSetModeSize(int mode);

// DirectDraw driver routines (qVidDD.cpp).
int qVidOpenDD(int mode);
int qVidCloseDD();
int qVidSetModeDD(int mode);
int qVidPresentDD(const QVidRect* src, const QVidRect* dst, int wait, int keep);
int qVidSetPaletteDD(int first, int count, const uint8_t* entries);
int qVidBufferLock(QVidBuffer* buffer);
int qVidBufferUnlock(QVidBuffer* buffer);
int qVidClearBufferDD(const QVidRect* rect, QVidBuffer* buffer);
int qVidClearDepthDD(const QVidRect* rect);
int qVidCreateDirectDraw();
// The steps of the set-mode routine, in its order; each 0 or a failure.
int qVidSetCooperativeDD();  // the game window's cooperation and the display mode
int qVidRestoreSurfaces();   // primary, back and render, those that exist
int qVidCreateSurfaces();    // the layout of the mode and driver, clipper included
int qVidReadPixelFormat();   // the screen format from the primary's masks
int qVidRefreshBuffers();    // a lock and unlock of each buffer records its memory
// An image's own surface: its pixels move into it (its own buffer is freed).
// Null for an image with a mask, without pixels or without a size.
PlatDDSurface* qVidCreateImageSurface(QImgImage* image, PlatDDPlacement placement);
void qVidReleaseSurfaces();
void qVidReleaseDirectDraw();
int qVidSurfaceLock(PlatDDSurface* surface, struct PlatDDLocked* out);
int qVidSurfaceUnlock(PlatDDSurface* surface);
uint32_t qVidSettingValue(const char* name);  // 0 when missing

// A lost surface is restored and the call repeated while the restore works;
// a busy blitter is waited for. Both are bounded so a surface that is lost
// again at once cannot hang the frame.
inline constexpr int kQVidMaxRetries = 16;
template <class Call>
int32_t qVidRetry(PlatDDSurface* restore, Call call) {
  int32_t r = call();
  for (int i = 0; i < kQVidMaxRetries && (r == DDERR_SURFACELOST || r == DDERR_WASSTILLDRAWING); ++i) {
    if (r == DDERR_SURFACELOST) {
      int32_t rr = platDDSurfaceRestore(restore);
      if (rr != DD_OK) return rr;
    }
    r = call();
  }
  return r;
}

// Direct3D driver routines (qVidD3D.cpp).
int qVidCreateDevice();   // by the set-mode routine for driver type 1
void qVidReleaseDevice();  // with the surfaces, before them
int qVidPresentD3D(const QVidRect* src, const QVidRect* dst, int wait, int keep);
void qVidApplyFogColor();
void qVidResetTint();  // by qVidOpen: no fog on the quad, nothing pending
int qVidBeginSceneD3D();
int qVidEndSceneD3D();

// Hardware textures (qVidTexture.cpp).
extern const uint16_t qVidDefaultTexturePixels[64];
int qVidTextureCopyPixels(PlatDDSurface* surface, const QImgImage* image, int alpha);
// Writes the image in the format of the alpha textures: 4-4-4-4 with a mask,
// else 1-5-5-5; pitch in bytes.
void qVidConvertAlphaPixels(uint16_t* destination, const QImgImage* image, int pitch);
// Frees any texture, the default one too (the layer's own release).
void qVidTextureDestroy(QVidTexture* t);

