// Lights and fog of the model drawing: the world's active lights, the ones
// that reach a model and how strongly, and per polygon the fog amount and
// the light intensity at each vertex of the working polygon (kModView.h),
// which the software and the hardware draw routines turn into palette
// shades, blend colours or device vertex colours. Rebuilt every frame, main
// thread only.
#pragma once
#include <cstdint>

#include "qImage/qImage.h"
#include "qMath/qMath.h"

struct Node;
struct Light;

// Lights kept per frame; the light set-up reports the ones beyond.
enum : int32_t { KMOD_MAX_LIGHTS = 64 };

// The visibility threshold: fog amounts and light intensities at or below
// it count as none.
constexpr float KMOD_VISIBLE = 1.0f / 255.0f;

// The rendered world's light nodes and their records; once per render of a
// world, before any model of it is drawn. Keeps the active ones (the last
// directed source among them is the sun) and, on the software path, fills
// the palette shading records from the sun and the fog colour.
void kModLightSetup(Node** nodes, Light** records, int count);
int kModLightsActive();  // 1 when the last set-up kept any light
// The palette shading records of the software path: the fog set blends
// toward the sun's colour and the fog colour, the light set toward the
// sun's colour (toward black without a sun).
const QImgShadeSet* kModFogShadeSet();
const QImgShadeSet* kModLightShadeSet();

// Per model, before its polygons: selects the lights that reach the sphere
// (centre in camera space, where the lights' positions are) with their
// intensity there; the number selected.
int kModLightsForBounds(const Vec3* centre, float radius);
// Sums colour x intensity and the intensities over the selected lights
// (skipping directed sources while palette shading is on); false when none.
bool kModSumSelectedLights(Vec3* colour_sum, float* intensity_sum);
// 1 up to the near range, falling linearly to 0 at the far range.
float kModRangeAttenuation(const Light* light, float distance);

// Fog 0..1 of a sphere in camera space: of its nearest horizontal distance
// and its lowest point in the fog band.
float kModSphereFog(const Vec3* centre, float radius);
// Per-vertex fog of the working polygon's camera vertices, 0..255 into
// kModShadeA (0 where at or below the threshold); 1 when any shows, with
// vary 1 when the amounts differ by more than the threshold.
int kModVertexFog(int n, int* vary);
// The same for the hardware path: amounts 0..1 into kModShadeC, flag
// KMOD_FOG_VARIES set when they differ and cleared otherwise; with fog the
// fog colour becomes the device's.
enum : int32_t { KMOD_FOG_VARIES = 0x02 };
int kModVertexFogHW(int n, int* flags);
// The fog 0..1 of the polygon's first vertex; 1 when it exceeds 0.005.
int kModPolygonFog(float* amount);

// What kModVertexLighting leaves in the shade arrays on the hardware path,
// as bits of the draw routine's state: kModShadeA holds light intensities
// 0..1 (ordinary lights and the ambient light, times the device's light
// colour), kModShadeB the dimming 0..1 of directed sources (0 none, 1
// black). kModShadeC is the fog's (kModVertexFogHW).
enum : int32_t {
  KMOD_STATE_FOG = 0x01,
  KMOD_STATE_LIT = 0x02,  // set by the draw routine when this stage returns non-zero
  KMOD_STATE_LIGHT = 0x04,
  KMOD_STATE_DIM = 0x08,
};
// The lights selected for the model at each vertex of the working polygon
// with face normal `normal` (camera space, facing the viewer). Non-zero
// when light reaches the polygon. allowed: in, whether the intensities may
// vary across the polygon; out, whether they do. Software path: one
// intensity 0..255 per vertex in kModShadeA toward the blend colour it
// selects (the one contributing light's colour, else the polygon-light
// colour); for a palette texture under palette shading, one shade of the
// light set when uniform, else the light set itself. Hardware path: the
// arrays and state bits above, and the device's light colour.
int kModVertexLighting(const Vec3* normal, int n, int* state, int* allowed, const uint16_t* palette);
// Software flat polygons: the strongest intensity over the first n
// vertices blends the colour toward the light's colour, or the
// polygon-light colour when several lights take part. 1 when the colour
// was lit. Fog is the caller's, after the light.
int kModVertexLightingSW(const Vec3* normal, int n, uint16_t* colour);
