// The video state shared by the layer's files, the driver routines and the lock.
#pragma once
#include <mutex>

#include "qVideo/qVideo.h"

struct PlatDDraw;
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
  int32_t fog_mode_cache;
  QVidTexture* default_texture;
};

extern QVidState qVidState;
// The lighting value the reset gives the model library.
extern float qVidModelLightingValue;

// The layer's one lock; recursive because public calls nest.
std::recursive_mutex& qVidLock();
#define QVID_LOCK() std::lock_guard<std::recursive_mutex> qvid_guard_(qVidLock())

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
void qVidReleaseSurfaces();
void qVidReleaseDirectDraw();
int qVidSurfaceLock(PlatDDSurface* surface, struct PlatDDLocked* out);
int qVidSurfaceUnlock(PlatDDSurface* surface);
uint32_t qVidSettingValue(const char* name);  // 0 when missing

// Direct3D driver routines (stand-ins in qVidPending.cpp).
int qVidCreateDevice();
int qVidPresentD3D(const QVidRect* src, const QVidRect* dst, int wait, int keep);
void qVidApplyFogColor();
void qVidResetTint();
extern const uint16_t qVidDefaultTexturePixels[64];
QVidTexture* qVidUploadTexture(const char* name, QImgImage* image, int alpha, int clamp_u, int clamp_v);
int qVidTextureLock(QVidTexture* t, uint16_t** pixels, int* pitch);
int qVidTextureUnlock(QVidTexture* t);
int qVidTextureReleasePalette(void* palette_holder);
int qVidTextureReload(QVidTexture* t, QImgImage* image);
int qVidTextureFree(QVidTexture* t);
void qVidSetFogEnable(int on);
void qVidSetFogStart(float start);
void qVidSetFogEnd(float end);
void qVidSetFog(float start, float end);
void qVidDrawPolyFlat(const void* v, uint32_t color, int alpha, int count, float depth_key, int overwrite);
void qVidDrawPolyGouraud(const void* v, const uint32_t* colors, int alpha, int count, float depth_key, int overwrite);
void qVidDrawPolyLit(const void* v, const void* ignored, uint32_t color, const float* k, const float* intensities,
                     const float* fog, int alpha, int count, float depth_key, int overwrite);
void qVidDrawPolyTextured(const void* v, const void* uvs, int count, QVidTexture* t, float depth_key, float alpha,
                          int overwrite);
void qVidDrawPolyTexturedLit(const void* v, const void* uvs, const float* k, const float* intensities,
                             const float* fog, int count, QVidTexture* t, float depth_key, float alpha, int overwrite);
void qVidDrawPolyTexturedColorLit(const void* v, const void* uvs, const float* k, const float* intensities,
                                  const float* fog, int count, QVidTexture* t, float depth_key, float alpha,
                                  int overwrite);
void qVidDrawPoint(const void* vertex, uint32_t color);
void qVidFlushTransparent();
void qVidFlushOverwrite();
void qVidDrawTint();
