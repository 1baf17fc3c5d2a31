// The fog, light and polygon-light colours and the blend colour the lit
// fills draw toward. Per-polygon calls cost a comparison: a record is
// rebuilt, or made the blend colour, only when a channel moves by 0.01.
#include <cmath>

#include "qRender/qRndrInternal.h"

namespace {

QRndrState& S = qRndrState;

constexpr float kHysteresis = 0.01f;

bool within(const QRndrColorRamp& record, float r, float g, float b) {
  return std::fabs(r - record.r) < kHysteresis && std::fabs(g - record.g) < kHysteresis &&
         std::fabs(b - record.b) < kHysteresis;
}

float clampChannel(float v) { return !(v >= 0.0f) ? 0.0f : v > 1.0f ? 1.0f : v; }

void setColor(QRndrColorRamp* record, Vec3* rgb, void (*device)(const Vec3*)) {
  if (!rgb) return;
  rgb->x = clampChannel(rgb->x);
  rgb->y = clampChannel(rgb->y);
  rgb->z = clampChannel(rgb->z);
  {
    QRNDR_LOCK();
    if (within(*record, rgb->x, rgb->y, rgb->z)) return;
    qRndrPackColor(record, rgb->x, rgb->y, rgb->z);
  }
  // The video layer is called outside the renderer's lock (see qRndrLock).
  if (qVidHardwareMode) device(rgb);
}

void useColor(const QRndrColorRamp& record) {
  QRNDR_LOCK();
  if (!within(S.blend, record.r, record.g, record.b)) S.blend = record;
}

}  // namespace

void qRndrSetFogColor(Vec3* rgb) { setColor(&S.fog, rgb, qVidSetFogColor); }
void qRndrSetLightColor(Vec3* rgb) { setColor(&S.light, rgb, qVidSetLightColor); }
void qRndrSetPolygonLightColor(Vec3* rgb) { setColor(&S.poly_light, rgb, qVidSetPolygonLightColor); }

void qRndrUseFogColor() { useColor(S.fog); }
void qRndrUseLightColor() { useColor(S.light); }
void qRndrUsePolygonLightColor() { useColor(S.poly_light); }

void qRndrBlendPixel(uint16_t* pixel, int amount) {
  if (!pixel) return;
  // Each change is cut to its own field keeping its sign, so a darker blend
  // colour borrows nothing from the channel above.
  const uint32_t colour = S.blend.packed;
  *pixel = qRndrIs555() ? qRndrBlendPixel<true>(colour, *pixel, amount) : qRndrBlendPixel<false>(colour, *pixel, amount);
}
