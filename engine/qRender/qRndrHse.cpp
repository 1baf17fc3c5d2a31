// The span buffer: per row, a sorted list of covered intervals, each keeping
// the inverse depth of the surface in front; pending spans are cut into the
// pieces that are visible, and opaque ones are linked in to hide what follows.
#include <cfloat>
#include <cstring>

#include "qError/qError.h"
#include "qRender/qRndrInternal.h"
#include "qUtil/qUtlMemory.h"

namespace {

QRndrSpanBuffer& H = qRndrState.hse;

// Columns beyond this are no screen's; such spans are ignored rather than
// let x1 + 1 overflow.
constexpr int32_t kMaxColumn = 1 << 24;

bool validRow(int row) { return H.heads && row >= 0 && row < H.rows + QRNDR_SPAN_ROW_SLACK; }

bool validSpan(const QRndrSpan* s) { return s->x0 <= s->x1 && s->x0 > -kMaxColumn && s->x1 < kMaxColumn; }

float depthAt(const QRndrSpan& s, int32_t x) { return s.z0 + static_cast<float>(x - s.x0) * s.dz; }

// Shortening keeps the depth of the end that stays and recomputes the other.
void cutRight(QRndrSpan* s, int32_t x1) {
  s->x1 = x1;
  s->z1 = s->z0 + static_cast<float>(x1 - s->x0) * s->dz;
}

void cutLeft(QRndrSpan* s, int32_t x0) {
  s->x0 = x0;
  s->z0 = s->z1 + static_cast<float>(x0 - s->x1) * s->dz;
}

// The part of s from x0 on, built in out.
void restFrom(const QRndrSpan& s, int32_t x0, QRndrSpan* out) {
  out->x0 = x0;
  out->x1 = s.x1;
  out->z0 = s.z0 + static_cast<float>(x0 - s.x0) * s.dz;
  out->z1 = s.z1;
  out->dz = s.dz;
}

void reportOverflow() {
  if (H.overflow_reported) return;
  H.overflow_reported = 1;
  qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Span buffer full: spans drawn without hidden-surface removal");
}

// Whether the pending span N is in front of the stored span C where they
// overlap. Ties go to C in the bound test and when C's ends lie on N's
// line, to N otherwise.
bool pendingInFront(const QRndrSpan& N, const QRndrSpan& C) {
  const float t = qRndrState.z_tolerance, plus = qRndrState.z_tolerance_plus;
  const float n_min = N.z0 < N.z1 ? N.z0 : N.z1, n_max = N.z0 < N.z1 ? N.z1 : N.z0;
  const float c_min = C.z0 < C.z1 ? C.z0 : C.z1, c_max = C.z0 < C.z1 ? C.z1 : C.z0;
  if (c_min * plus >= n_max) return false;
  if (n_min * plus >= c_max) return true;
  if (C.x0 == C.x1) {
    float n = N.x0 == N.x1 ? N.z0 : N.z0 + static_cast<float>(C.x1 - N.x0) * N.dz;
    return n * plus >= C.z0;
  }
  if (N.x0 == N.x1) return N.z0 >= (C.z0 + static_cast<float>(N.x1 - C.x0) * C.dz) * qRndrState.z_tolerance_recip;
  // C's ends against N's line, each times N's width.
  const float wn = static_cast<float>(N.x1 - N.x0), n_slope = N.z0 - N.z1;
  float e1 = n_slope * static_cast<float>(C.x0 - N.x0) + (C.z0 - N.z0) * wn;
  float e2 = n_slope * static_cast<float>(C.x1 - N.x0) + (C.z1 - N.z0) * wn;
  if (e1 >= -t && e2 >= -t) return false;
  if (e1 <= t && e2 <= t) return true;
  // N's ends against C's line.
  const float wc = static_cast<float>(C.x1 - C.x0), c_slope = C.z0 - C.z1;
  float f1 = c_slope * static_cast<float>(N.x0 - C.x0) + (N.z0 - C.z0) * wc;
  float f2 = c_slope * static_cast<float>(N.x1 - C.x0) + (N.z1 - C.z0) * wc;
  if (f1 >= -t && f2 >= -t) return true;
  if (f1 <= t && f2 <= t) return false;
  // They cross: the one nearer on average over the overlap.
  int32_t s = N.x0 > C.x0 ? N.x0 : C.x0, e = N.x1 < C.x1 ? N.x1 : C.x1;
  return depthAt(N, s) + depthAt(N, e) >= depthAt(C, s) + depthAt(C, e);
}

// One insert, query or front insert: the walk along the row and the
// pieces it reports.
template <bool kLink, bool kFront>
class Walk {
 public:
  Walk(int row, QRndrPieces* out) : out_(out), link_(&H.heads[row]) {}

  void run() {
    QRndrSpan* N = H.cursor;
    if (kFront) N->z0 = N->z1 = FLT_MAX;
    QRndrSpan* C = *link_;
    for (;;) {
      while (C && C->x1 < N->x0) {
        link_ = &C->next;
        C = C->next;
      }
      if (!C || N->x1 < C->x0) {
        // Nothing (more) stored where N lies.
        if (!room(1, N)) return degrade(N);
        place(N, C);
        return;
      }
      if (kFront || pendingInFront(*N, *C)) {
        if (N->x1 < C->x1) {
          if (N->x0 > C->x0) {
            // N lies inside C: C is split around it.
            if (!room(kLink ? 2 : 1, N)) return degrade(N);
            if (kLink) {
              QRndrSpan* right = N + 1;
              right->x0 = N->x1 + 1;
              right->x1 = C->x1;
              right->z1 = C->z1;
              right->dz = C->dz;
              right->z0 = C->z1 + static_cast<float>(right->x0 - C->x1) * C->dz;
              right->next = C->next;
              cutRight(C, N->x0 - 1);
              C->next = N;
              N->next = right;
              take();
            }
            take();
            report(N);
            return;
          }
          // N covers C's start: C keeps what lies after N.
          if (!room(1, N)) return degrade(N);
          if (kLink) cutLeft(C, N->x1 + 1);
          place(N, C);
          return;
        }
        if (N->x0 <= C->x0) {
          // N covers the whole of C and takes its place.
          if (N->x1 == C->x1) {
            if (!room(1, N)) return degrade(N);
            replace(N, C);
            return;
          }
          if (!room(1, N)) return degrade(N);
          QRndrSpan* rest = N + 1;
          restFrom(*N, C->x1 + 1, rest);
          cutRight(N, C->x1);
          QRndrSpan* after = C->next;
          QRndrSpan* kept = replace(N, C);
          if (kLink) link_ = &kept->next;
          C = after;
          N = rest;
          continue;
        }
        // N starts inside C and reaches its end: C ends where N starts.
        if (kLink) cutRight(C, N->x0 - 1);
        link_ = &C->next;
        C = C->next;
        continue;
      }
      // C is in front.
      if (N->x0 < C->x0) {
        if (!room(1, N)) return degrade(N);
        if (N->x1 > C->x1) {
          // Visible on both sides of C: the left part now, the right part walks on.
          QRndrSpan* rest = N + 1;
          restFrom(*N, C->x1 + 1, rest);
          cutRight(N, C->x0 - 1);
          place(N, C);
          link_ = &C->next;
          C = C->next;
          N = rest;
          continue;
        }
        cutRight(N, C->x0 - 1);
        place(N, C);
        return;
      }
      if (N->x1 <= C->x1) return;  // hidden: no piece, no record
      cutLeft(N, C->x1 + 1);
      link_ = &C->next;
      C = C->next;
    }
  }

 private:
  // Whether `takes` records and a piece slot for N are left. The last slot
  // is kept for the piece that degrade reports.
  bool room(int takes, const QRndrSpan* N) const {
    if (H.limit - H.cursor < takes) return false;
    return out_->count < QRNDR_MAX_PIECES - 1 || merges(N);
  }

  // A piece that starts right after the last one joins it. For the insert
  // the two are then neighbours in the row, as nothing lies between them.
  bool merges(const QRndrSpan* N) const {
    return out_->count > 0 && out_->span[out_->count - 1]->x1 + 1 == N->x0;
  }

  void take() { ++H.cursor; }

  // Links N between the span before it and C, and reports it.
  void place(QRndrSpan* N, QRndrSpan* C) {
    if (kLink) {
      N->next = C;
      *link_ = N;
    }
    take();
    report(N);
  }

  // N in C's place; returns the record that now ends there.
  QRndrSpan* replace(QRndrSpan* N, QRndrSpan* C) {
    if (kLink) {
      N->next = C->next;
      *link_ = N;
    }
    take();
    return report(N);
  }

  // Appends a piece, or extends the previous one when they touch (for the
  // insert, the new record then drops out of the row). Returns the record
  // that holds the piece.
  QRndrSpan* report(QRndrSpan* N) {
    if (merges(N)) {
      QRndrSpan* last = out_->span[out_->count - 1];
      last->x1 = N->x1;
      last->z1 = N->z1;
      if (kLink) last->next = N->next;
      return last;
    }
    out_->span[out_->count++] = N;
    return N;
  }

  // Out of records or piece slots: the rest of N is drawn as it is, hiding
  // nothing, and the frame says so once.
  void degrade(QRndrSpan* N) {
    out_->span[out_->count++] = N;
    reportOverflow();
  }

  QRndrPieces* out_;
  QRndrSpan** link_;  // where the next span is linked: the head or the previous span's next
};

template <bool kLink, bool kFront>
void walkRow(int row, QRndrPieces* out) {
  out->count = 0;
  if (!validRow(row) || !validSpan(H.cursor)) return;
  Walk<kLink, kFront>(row, out).run();
}

}  // namespace

void qRndrHseClear() {
  qUtlFree(H.heads);
  qUtlFree(H.pool);
  H.heads = nullptr;
  H.pool = nullptr;
  H.rows = 0;
  H.cursor = H.limit = &H.idle[0];
  H.insert = qRndrHseInsert;
  H.query = qRndrHseQuery;
  H.overflow_reported = 0;
}

int qRndrHseOpen(int rows) {
  qRndrHseClear();
  rows = rows < 0 ? 0 : rows > QRNDR_MAX_SPAN_ROWS ? QRNDR_MAX_SPAN_ROWS : rows;
  int heads = rows + QRNDR_SPAN_ROW_SLACK;
  int records = heads * QRNDR_SPANS_PER_ROW;
  H.rows = rows;
  H.heads = static_cast<QRndrSpan**>(qUtlCalloc(heads, sizeof(QRndrSpan*)));
  H.pool = static_cast<QRndrSpan*>(qUtlCalloc(records + 2, sizeof(QRndrSpan)));
  H.limit = H.pool + records;
  qRndrState.clip_polygon_count = 0;
  qRndrHseReset();
  return 0;
}

void qRndrHseReset() {
  // Every row the buffer serves, the slack rows too: none may keep a
  // pointer into the last frame's records.
  if (H.heads) std::memset(H.heads, 0, sizeof(QRndrSpan*) * (H.rows + QRNDR_SPAN_ROW_SLACK));
  H.cursor = H.pool ? H.pool : &H.idle[0];
  H.overflow_reported = 0;
  // The windows' clear polygons hide what lies behind them from the start.
  qRndrInsertClipPolygons();
}

QRndrSpan* qRndrHsePending() { return H.cursor; }

void qRndrHseInsert(int row, QRndrPieces* pieces) { walkRow<true, false>(row, pieces); }
void qRndrHseQuery(int row, QRndrPieces* pieces) { walkRow<false, false>(row, pieces); }
void qRndrHseInsertFront(int row, QRndrPieces* pieces) { walkRow<true, true>(row, pieces); }

void qRndrHseQueryAll(int row, QRndrPieces* pieces) {
  pieces->count = 0;
  if (!validRow(row) || !validSpan(H.cursor)) return;
  pieces->span[pieces->count++] = H.cursor;
  if (H.cursor < H.limit) ++H.cursor;
  else reportOverflow();
}

void qRndrHseTest(int row, int* visible) {
  *visible = 0;
  QRndrSpan* N = H.cursor;
  if (!validRow(row) || !validSpan(N)) return;
  for (QRndrSpan* C = H.heads[row];; C = C->next) {
    while (C && C->x1 < N->x0) C = C->next;
    if (!C || N->x0 < C->x0 || pendingInFront(*N, *C)) {
      *visible = 1;
      return;
    }
    if (N->x1 <= C->x1) return;
    cutLeft(N, C->x1 + 1);
  }
}

void qRndrHseDepthAt(int x, int row, float* depth) {
  *depth = 2.0f * qRndrState.far_z_recip;
  if (qVidHardwareMode || !validRow(row)) return;
  for (const QRndrSpan* s = H.heads[row]; s && s->x0 <= x; s = s->next) {
    if (x > s->x1) continue;
    *depth = x == s->x0 ? s->z0 : x == s->x1 ? s->z1 : depthAt(*s, x);
    return;
  }
}
