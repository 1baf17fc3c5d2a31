// Decals painted into the textures of writable materials where weapons hit,
// and texture coordinates that scroll with the frame time.
#pragma once
#include <cstdint>

#include "qVideo/qVideo.h"

struct KWHit;
struct Material;
struct Model3D;
struct QImgTextureEntry;

// ---- Write textures (reset by kModInit) ----
enum : int32_t { KMOD_WRITE_SLOTS = 3 };
extern int32_t kModWriteEnabled;  // set by the first kModSetWriteTextureMap, never cleared
extern int32_t kModWriteSlot;     // 0..KMOD_WRITE_SLOTS - 1
extern QImgTextureEntry* kModWriteTextures[KMOD_WRITE_SLOTS];
extern float kModWriteU, kModWriteV;  // of the last hit

// Script "WriteTextureSetType"; the weapons, with their decal slot, before
// their segment tests. A slot outside 0..2 is reported and the old one kept.
void kModSetWriteTextureType(int slot);
// Script "WriteTextureSetMap" with the registered texture: the decal of the
// selected slot.
void kModSetWriteTextureMap(QImgTextureEntry* entry);
// By the segment tests: hit texture coordinates are worked out only when set.
int kModWriteTextureEnabled();
void kModSetWriteTexturePos(float u, float v);  // by the segment tests, at a hit
// By the weapons' hit delivery: paints the selected decal at the hit's
// coordinates into its material's texture when that is writable.
void kModWriteTexture(const KWHit* hit);
// By the texture loader: decal images stay software images on either path.
int kModIsWriteTexture(const QImgTextureEntry* entry);

// ---- Texture scroll ----
// Once per video frame however many nodes share the model: moves the
// texture coordinates of its textured polygons by its rates. 0, -1 for null.
int kModScrollTextures(Model3D* model);
// Moves n coordinates by rates (u, v per second) x the frame time, then
// shifts a coordinate that left the rasterisers' range by whole repeats.
void kModScrollPolygonUV(const QImgImage* image, QVidUV* uvs, const float rates[2], int n);
