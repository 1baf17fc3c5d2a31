// The flat polygon rasterisers: rows of the scan conversion become pending
// spans of the span buffer, and their visible pieces are filled.
#include "qRender/qRndrInternal.h"
#include "qRender/qRndrScan.h"

namespace {

QRndrState& S = qRndrState;

// Hands each row of the polygon to the span buffer (insert or query) and
// each visible piece to fill(count), with span_dest at the piece's start.
template <class Fill>
void rasterise(const QRndrScreenVertex* vertices, const QRndrScreenVertex* plane, int count, bool insert, Fill fill) {
  if (!vertices || !plane || count < 3 || count > QRNDR_MAX_POLY_VERTICES || !S.pixels || S.bytes_per_pixel != 2)
    return;
  const QRndrPlane w = qRndrMakePlane(plane, plane[0].w, plane[1].w, plane[2].w);
  const float scale = qRndrDepthScale, offset = qRndrDepthOffset;
  const QRndrHseRoutine routine = insert ? S.hse.insert : S.hse.query;
  const int64_t last_column = S.clip_width - 1;
  QRndrPieces pieces;
  qRndrScanPolygon(vertices, count, 0, S.clip_height - 1, [&](int64_t j64, int64_t p64, int64_t q64) {
    if (p64 < 0) p64 = 0;
    if (q64 > last_column) q64 = last_column;
    if (p64 > q64) return;
    const int32_t j = static_cast<int32_t>(j64), p = static_cast<int32_t>(p64), q = static_cast<int32_t>(q64);
    QRndrSpan* span = S.hse.cursor;
    span->x0 = p;
    span->x1 = q;
    span->z0 = w.at(p, j) * scale + offset;
    span->z1 = w.at(q, j) * scale + offset;
    span->dz = w.dx;
    routine(j, &pieces);
    uint8_t* line = reinterpret_cast<uint8_t*>(S.pixels) + j64 * S.pitch;
    for (int i = 0; i < pieces.count; ++i) {
      const QRndrSpan* piece = pieces.span[i];
      S.tex.span_dest = reinterpret_cast<uint16_t*>(line + int64_t{piece->x0} * S.bytes_per_pixel);
      fill(piece->x1 - piece->x0 + 1);
    }
  });
}

}  // namespace

void qRndrRasterFlat(const QRndrScreenVertex* vertices, const QRndrScreenVertex* plane, int count, uint32_t colour) {
  QRndrFillFlatFn fill = S.spans.fill_flat;
  if (!fill) return;
  rasterise(vertices, plane, count, true, [&](int n) { fill(colour, n); });
}

void qRndrRasterFlatBlend(const QRndrScreenVertex* vertices, const QRndrScreenVertex* plane, int count, int alpha,
                          uint32_t colour) {
  QRndrFillFlatBlendFn fill = S.spans.fill_flat_blend;
  if (!fill) return;
  rasterise(vertices, plane, count, false, [&](int n) { fill(colour, alpha, n); });
}
