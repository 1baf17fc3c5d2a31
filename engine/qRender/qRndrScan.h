// What every polygon rasteriser shares: the plane of an interpolated value
// and the 16.16 scan conversion with its pixel-centre rules.
#pragma once
#include <cmath>
#include <cstdint>

#include "qRender/qRndrInternal.h"

// The plane through three screen vertices carrying v0, v1 and v2; flat (the
// first value) when the vertices are collinear.
inline QRndrPlane qRndrMakePlane(const QRndrScreenVertex* p, float v0, float v1, float v2) {
  const float d = (p[2].y - p[1].y) * (p[0].x - p[1].x) - (p[0].y - p[1].y) * (p[2].x - p[1].x);
  QRndrPlane plane{v0, 0.0f, 0.0f};
  if (d != 0.0f) {
    plane.dx = ((v0 - v1) * (p[2].y - p[1].y) - (v2 - v1) * (p[0].y - p[1].y)) / d;
    plane.dy = ((v2 - v1) * (p[0].x - p[1].x) - (v0 - v1) * (p[2].x - p[1].x)) / d;
  }
  plane.c = v0 - (p[0].x - 0.5f) * plane.dx - (p[0].y - 0.5f) * plane.dy;
  return plane;
}

// nearest(v x 65536), in 64 bits; values no screen holds are held at +-2^46
// (a not-a-number at the low end) so that nothing after can overflow.
inline int64_t qRndrFixed(float v) {
  constexpr float kLimit = 70368744177664.0f;  // 2^46
  float s = v * 65536.0f;
  if (!(s > -kLimit)) s = -kLimit;
  if (s > kLimit) s = kLimit;
  return std::llrint(s);
}

// The first row (or column) whose centre lies at or beyond the 16.16 value;
// one before it, the last whose centre lies before it.
inline int64_t qRndrFirstCentre(int64_t fixed) { return (fixed + 32767) >> 16; }
inline int64_t qRndrLastCentreBefore(int64_t fixed) { return (fixed - 32769) >> 16; }

// Scan-converts a convex polygon of 3 to 64 vertices: calls row(j, p, q)
// for each row j from first_row to last_row (inclusive) whose centre lies
// in [top, bottom), with the first and last pixels whose centres lie in
// [left edge, right edge) of that row; rows where p > q are not called.
// Both ends of the polygon's rows follow the same centre rule, so
// neighbours sharing an edge cover every pixel along it exactly once.
template <class Row>
void qRndrScanPolygon(const QRndrScreenVertex* v, int count, int64_t first_row, int64_t last_row, Row row) {
  if (!v || count < 3 || count > QRNDR_MAX_POLY_VERTICES) return;
  struct Edge {
    int64_t first_row, step, x;  // x at the centre of first_row; step per row; 16.16
  };
  struct Chain {
    Edge edge[QRNDR_MAX_POLY_VERTICES];
    int count = 0;
  };
  int top = 0, bottom = 0;
  for (int i = 1; i < count; ++i) {
    if (v[i].y < v[top].y) top = i;
    if (v[i].y > v[bottom].y) bottom = i;
  }
  const int64_t top_row = qRndrFirstCentre(qRndrFixed(v[top].y));
  const int64_t end_row = qRndrLastCentreBefore(qRndrFixed(v[bottom].y));
  // Within any screen an edge flatter than this many pixels a row crosses
  // one row centre at most, so its step is never used; holding it keeps
  // the 16.16 value in range.
  constexpr float kMaxStep = 65536.0f;
  Chain chains[2];
  for (int c = 0; c < 2; ++c) {
    Chain& chain = chains[c];
    int64_t r = top_row;
    for (int a = top, n = 0; a != bottom && n < count; ++n) {
      int b = c == 0 ? (a + 1) % count : (a + count - 1) % count;
      int64_t rb = qRndrFirstCentre(qRndrFixed(v[b].y));
      if (rb > r) {
        float step = (v[b].x - v[a].x) / (v[b].y - v[a].y);
        float x = v[a].x + (static_cast<float>(r) + 0.5f - v[a].y) * step;
        // The centre's crossing lies between the edge's ends, whatever the
        // rounding of a near-horizontal edge's step made of it.
        float lo = v[a].x < v[b].x ? v[a].x : v[b].x, hi = v[a].x < v[b].x ? v[b].x : v[a].x;
        if (!(x >= lo)) x = lo;
        if (x > hi) x = hi;
        if (!(step > -kMaxStep)) step = -kMaxStep;
        if (step > kMaxStep) step = kMaxStep;
        chain.edge[chain.count++] = Edge{r, qRndrFixed(step), qRndrFixed(x)};
        r = rb;
      }
      a = b;
    }
  }
  if (chains[0].count == 0 || chains[1].count == 0) return;
  int64_t j0 = top_row > first_row ? top_row : first_row;
  int64_t j1 = end_row < last_row ? end_row : last_row;
  int idx[2] = {-1, -1};
  int64_t x[2] = {0, 0};
  for (int64_t j = j0; j <= j1; ++j) {
    bool ready = true;
    for (int c = 0; c < 2; ++c) {
      const Chain& chain = chains[c];
      int i = idx[c];
      while (i + 1 < chain.count && chain.edge[i + 1].first_row <= j) ++i;
      if (i < 0) {
        ready = false;
        continue;
      }
      if (i != idx[c]) {
        idx[c] = i;
        x[c] = chain.edge[i].x + (j - chain.edge[i].first_row) * chain.edge[i].step;
      }
    }
    if (ready) {
      int64_t left = x[0] < x[1] ? x[0] : x[1], right = x[0] < x[1] ? x[1] : x[0];
      int64_t p = qRndrFirstCentre(left), q = qRndrLastCentreBefore(right);
      if (p <= q) row(j, p, q);
    }
    for (int c = 0; c < 2; ++c)
      if (idx[c] >= 0) x[c] += chains[c].edge[idx[c]].step;
  }
}

// Hands each row of the polygon to the span buffer (the current insert or
// query) as a span with the plane triangle's depth, and each visible piece
// to piece(row, first pixel, last pixel) with span_dest at its first pixel.
// Nothing is drawn without a 16-bit target; rows and pixels outside the
// clip are not handed on.
template <class Piece>
void qRndrRasterPieces(const QRndrScreenVertex* vertices, const QRndrScreenVertex* plane, int count, bool insert,
                       Piece piece) {
  QRndrState& S = qRndrState;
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
      const QRndrSpan* cut = pieces.span[i];
      S.tex.span_dest = reinterpret_cast<uint16_t*>(line + int64_t{cut->x0} * S.bytes_per_pixel);
      piece(j, cut->x0, cut->x1);
    }
  });
}
