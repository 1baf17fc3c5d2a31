// The model library's start-up and the drawing state the model drawing
// reads: fog, shading switches, opacity and overwrite, ambient light, the
// world texture mapping and the construction tolerances.
#include "app/qAppSettings.h"
#include "qError/qError.h"
#include "qImage/qImage.h"
#include "qModel/kModInternal.h"
#include "qRender/qRender.h"
#include "qVideo/qVideo.h"

// Holds the model library's drawing state and gives each setting a default that the setters can
// then change one at a time. kModInit reads qVidHardwareMode for the palette shading and layer
// bias defaults, so the video mode must be settled before it runs. The fog setters keep two stored
// reciprocals in step with the distances and heights. Settings that the device also needs are
// passed on to the video or render library as they are stored.
KModState kModState;
KModDrawFn kModDrawRoutine = kModDrawModel;
int32_t kModVertexShading = 0;
int32_t kModPaletteShading = 1;
int32_t kModOverwrite = 0;
float kModAlpha = 1.0f;
float kModLayerBias = 0.01f;

namespace {

KModState& S = kModState;

const QImgModelOps kImageOps = {kModIsWriteTexture};

}  // namespace

int kModInit() {
  KModFog& f = S.fog;
  f.on = 1;
  f.linear = 1;
  f.colour = {1.0f, 0.0f, 1.0f};
  f.near_distance = 500.0f;
  f.far_distance = 700.0f;
  // With the defaults this is 1 / (700 - 500) = 0.005, and the band below gives 1 / (300 - 200) =
  // 0.01. The setters recompute both, so a new distance or height written straight into the fields
  // would leave them stale.
  f.range_recip = 1.0f / (f.far_distance - f.near_distance);
  f.top = 300.0f;
  f.bottom = 200.0f;
  f.band_recip = 1.0f / (f.top - f.bottom);
  f.density = 2.0f;
  kModVertexShading = 0;
  kModPaletteShading = qVidHardwareMode ? 0 : 1;
  kModOverwrite = 0;
  kModAlpha = 1.0f;
  S.ambient = {};
  S.ambient_intensity = 0.0f;
  S.world_scale[0] = S.world_scale[1] = 0.2f;
  S.world_base[0] = S.world_base[1] = 0.0f;
  S.weld_tolerance = 0.001f;
  S.coplanar_tolerance = 0.005;
  S.colinear_tolerance = 0.001;
  // Goes through the setter so that kModLayerBias and the renderer's tolerance agree. At 0.02, the
  // hardware path scales the depth of a polygon with priority 3 by 1.06.
  kModSetInverseZTolerance(qVidHardwareMode ? 0.02f : 0.01f);
  kModDrawRoutine = kModDrawModel;
  kModResetView();
  kModRegionSetClear(&kModRegions);
  // A null outline leaves the footprint empty, and kModDIPointInPolygon then accepts every
  // non-null point until a real one is set.
  kModDIPointInPolygonInit(nullptr, 0);
  kModInstallSceneLibrary();
  kModWriteEnabled = 0;
  kModWriteSlot = 0;
  for (QImgTextureEntry*& slot : kModWriteTextures) slot = nullptr;
  kModWriteU = kModWriteV = 0.0f;
  qImgSetModelOps(&kImageOps);
  return 0;
}

int kModShutdown() { return kModModel3DPoolFree(); }

uint16_t kModPackColor(float r, float g, float b) {
  auto clamp = [](float c) { return c >= 0.0f ? (c <= 255.0f ? c : 255.0f) : 0.0f; };  // NaN gives 0
  Vec3 rgb{clamp(r), clamp(g), clamp(b)};
  return static_cast<uint16_t>(qVidPackColorFloat(&rgb));
}

int32_t kModGfxFlags() {
  const QSetting* s = qAppFindSetting(qVidHardwareMode ? "GfxFlags_HW" : "GfxFlags_SW");
  // A missing setting, or one that is not an integer, gives -1, which has all bits set, so every
  // flag tests as on.
  return s && s->kind == QSETTING_INT ? s->value.i : -1;
}

void kModSetPaletteShading(int flag) {
  // Ignored in hardware mode, where the 0 stored by kModInit has to stand.
  if (!qVidHardwareMode) kModPaletteShading = flag;
}

void kModSetVertexShading(int flag) { kModVertexShading = flag; }

void kModSetAmbient(const Vec3* colour, float intensity) {
  // A null colour changes the intensity alone.
  if (colour) S.ambient = *colour;
  S.ambient_intensity = intensity;
}

void kModGetAmbient(Vec3* colour, float* intensity) {
  if (colour) *colour = S.ambient;
  if (intensity) *intensity = S.ambient_intensity;
}

void kModSetAlpha(float opacity) { kModAlpha = opacity; }
void kModSetOverwrite(int flag) { kModOverwrite = flag; }

void kModSetTextureWorldScale(float a, float b) {
  S.world_scale[0] = a;
  S.world_scale[1] = b;
}

void kModSetTextureWorldBase(float a, float b) {
  S.world_base[0] = a;
  S.world_base[1] = b;
}

int kModSetTextureScroll(Model3D* model, int flag, float rate_1, float rate_2) {
  if (!model) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "ERROR setting model texture scroll data; Null ptr.");
    return 1;
  }
  if (flag)
    model->flags |= KMOD_SCROLL;
  else
    model->flags &= ~KMOD_SCROLL;
  // The rates are stored even when the flag switches scrolling off.
  model->scroll_rate_1 = rate_1;
  model->scroll_rate_2 = rate_2;
  return 0;
}

// ---- Fog ----

const KModFog* kModGetFog() { return &S.fog; }
void kModSetFogEnable(int flag) { S.fog.on = flag; }
int kModGetFogEnable() { return S.fog.on; }

void kModSetFogNear(float d) {
  S.fog.near_distance = d;
  // When near meets far, the last reciprocal is kept instead of dividing by zero. Far at 700 and
  // near moved to 600 gives 0.01.
  if (S.fog.far_distance - d != 0.0f) S.fog.range_recip = 1.0f / (S.fog.far_distance - d);
}

float kModGetFogNear() { return S.fog.near_distance; }

void kModSetFogFar(float d) {
  S.fog.far_distance = d;
  if (d - S.fog.near_distance != 0.0f) S.fog.range_recip = 1.0f / (d - S.fog.near_distance);
}

void kModSetFogTop(float h) {
  S.fog.top = h;
  // Follows the same rule as the range: equal top and bottom keep the old reciprocal, and
  // whichever setter next separates them recomputes it.
  if (h - S.fog.bottom != 0.0f) S.fog.band_recip = 1.0f / (h - S.fog.bottom);
}

void kModSetFogBottom(float h) {
  S.fog.bottom = h;
  if (S.fog.top - h != 0.0f) S.fog.band_recip = 1.0f / (S.fog.top - h);
}

void kModSetFogDensity(float x) { S.fog.density = x; }
void kModSetFogLinear(int flag) { S.fog.linear = flag; }

void kModSetFogColor(const Vec3* colour) {
  if (!colour) return;
  S.fog.colour = *colour;
  if (qVidHardwareMode) qVidSetFogColor(colour);
}

void kModApplyFogColor() {
  // The renderer gets a local copy, so its clamping cannot alter the stored fog colour.
  Vec3 colour = S.fog.colour;  // the renderer clamps what it is given
  qRndrSetFogColor(&colour);
}

void kModSetInverseZTolerance(float t) {
  kModLayerBias = t;
  if (qVidHardwareMode) qRndrSetInverseZTolerance(t);
}

// ---- Tolerances ----

float kModGetWeldTolerance() { return S.weld_tolerance; }
void kModSetWeldTolerance(float t) { S.weld_tolerance = t; }
void kModSetCoplanarTolerance(double t) { S.coplanar_tolerance = t; }
void kModSetColinearTolerance(double t) { S.colinear_tolerance = t; }
double kModGetCoplanarTolerance() { return S.coplanar_tolerance; }
double kModGetColinearTolerance() { return S.colinear_tolerance; }
