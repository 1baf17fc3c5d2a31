// The flat polygon rasterisers: rows of the scan conversion become pending
// spans of the span buffer, and their visible pieces are filled.
#include "qRender/qRndrInternal.h"
#include "qRender/qRndrScan.h"

namespace {

QRndrState& S = qRndrState;

}  // namespace

void qRndrRasterFlat(const QRndrScreenVertex* vertices, const QRndrScreenVertex* plane, int count, uint32_t colour) {
  QRndrFillFlatFn fill = S.spans.fill_flat;
  if (!fill) return;
  qRndrRasterPieces(vertices, plane, count, true, [&](int32_t, int32_t x0, int32_t x1) { fill(colour, x1 - x0 + 1); });
}

void qRndrRasterFlatBlend(const QRndrScreenVertex* vertices, const QRndrScreenVertex* plane, int count, int alpha,
                          uint32_t colour) {
  QRndrFillFlatBlendFn fill = S.spans.fill_flat_blend;
  if (!fill) return;
  qRndrRasterPieces(vertices, plane, count, false,
                    [&](int32_t, int32_t x0, int32_t x1) { fill(colour, alpha, x1 - x0 + 1); });
}
