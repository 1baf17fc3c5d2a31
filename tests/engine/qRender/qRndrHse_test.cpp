// The span buffer: the cases of its walk, its depth order, the overwrite
// routines, depth-at, a full pool or piece list, and agreement with a plain
// per-pixel 1/z buffer on thousands of random scenes.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "qError/qError.h"
#include "qUtil/qUtlRandom.h"
#include "render_fixture.h"

namespace {

QRndrSpanBuffer& H = qRndrState.hse;

struct Span {
  int x0, x1;
  float z0 = 0.0f, z1 = 0.0f;
  bool operator==(const Span& o) const { return x0 == o.x0 && x1 == o.x1; }
};

std::ostream& operator<<(std::ostream& os, const Span& s) { return os << "[" << s.x0 << ".." << s.x1 << "]"; }

class SpanBufferTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    qRndrHseOpen(8);
  }
  // The pending span from x0 at depth z0 to x1 at depth z1.
  static void pending(int x0, int x1, float z0, float z1) {
    QRndrSpan* s = qRndrHsePending();
    s->x0 = x0;
    s->x1 = x1;
    s->z0 = z0;
    s->z1 = z1;
    s->dz = x1 > x0 ? (z1 - z0) / static_cast<float>(x1 - x0) : 0.0f;
  }
  static std::vector<Span> pieces(const QRndrPieces& p) {
    std::vector<Span> out;
    for (int i = 0; i < p.count; ++i) out.push_back({p.span[i]->x0, p.span[i]->x1, p.span[i]->z0, p.span[i]->z1});
    return out;
  }
  std::vector<Span> insert(int x0, int x1, float z0, float z1, int row = 0) {
    pending(x0, x1, z0, z1);
    qRndrHseInsert(row, &p);
    return pieces(p);
  }
  std::vector<Span> query(int x0, int x1, float z0, float z1, int row = 0) {
    pending(x0, x1, z0, z1);
    qRndrHseQuery(row, &p);
    return pieces(p);
  }
  static bool visible(int x0, int x1, float z0, float z1, int row = 0) {
    pending(x0, x1, z0, z1);
    int v = -1;
    qRndrHseTest(row, &v);
    return v == 1;
  }
  static std::vector<Span> row(int r = 0) {
    std::vector<Span> out;
    for (const QRndrSpan* s = H.heads[r]; s; s = s->next) out.push_back({s->x0, s->x1, s->z0, s->z1});
    return out;
  }
  static float depth(int x, int r = 0) {
    float d = -1;
    qRndrHseDepthAt(x, r, &d);
    return d;
  }
  QRndrPieces p;
};

using Spans = std::vector<Span>;

TEST_F(SpanBufferTest, AnEmptyRowTakesThePendingSpanAsItsOnlySpanAndPiece) {
  QRndrSpan* first = qRndrHsePending();
  EXPECT_EQ(insert(3, 9, 1.0f, 1.0f), (Spans{{3, 9}}));
  EXPECT_EQ(p.span[0], first);
  EXPECT_EQ(qRndrHsePending(), first + 1);
  EXPECT_EQ(row(), (Spans{{3, 9}}));
  // Spans left of, between and right of stored ones are all visible as they are.
  EXPECT_EQ(insert(0, 1, 0.5f, 0.5f), (Spans{{0, 1}}));
  EXPECT_EQ(insert(12, 14, 0.5f, 0.5f), (Spans{{12, 14}}));
  EXPECT_EQ(insert(11, 11, 0.5f, 0.5f), (Spans{{11, 11}}));
  EXPECT_EQ(row(), (Spans{{0, 1}, {3, 9}, {11, 11}, {12, 14}}));
}

TEST_F(SpanBufferTest, ASpanInsideANearerOneIsHiddenAndCostsNoRecord) {
  insert(0, 20, 2.0f, 2.0f);
  QRndrSpan* cursor = qRndrHsePending();
  EXPECT_EQ(insert(5, 10, 1.0f, 1.0f), Spans{});
  EXPECT_EQ(qRndrHsePending(), cursor);
  EXPECT_EQ(row(), (Spans{{0, 20}}));
  EXPECT_FALSE(visible(5, 10, 1.0f, 1.0f));
  EXPECT_TRUE(visible(5, 10, 3.0f, 3.0f));
  EXPECT_TRUE(visible(18, 21, 1.0f, 1.0f));  // sticks out on the right
}

TEST_F(SpanBufferTest, ANearerSpanInTheMiddleSplitsTheStoredOne) {
  insert(0, 20, 1.0f, 1.0f);
  EXPECT_EQ(insert(5, 10, 2.0f, 2.0f), (Spans{{5, 10}}));
  EXPECT_EQ(row(), (Spans{{0, 4}, {5, 10}, {11, 20}}));
  EXPECT_FLOAT_EQ(depth(4), 1.0f);
  EXPECT_FLOAT_EQ(depth(7), 2.0f);
  EXPECT_FLOAT_EQ(depth(11), 1.0f);
}

TEST_F(SpanBufferTest, AtEqualDepthWhatWasDrawnFirstStays) {
  insert(0, 10, 1.0f, 2.0f);
  EXPECT_EQ(insert(0, 10, 1.0f, 2.0f), Spans{});
  EXPECT_EQ(insert(3, 6, 1.3f, 1.6f), Spans{});  // on the stored line
  EXPECT_EQ(row(), (Spans{{0, 10}}));
}

TEST_F(SpanBufferTest, PiecesAlternateWithTheNearerStoredSpansAndTouchingPartsJoin) {
  insert(2, 3, 3.0f, 3.0f);    // nearer
  insert(6, 7, 0.5f, 0.5f);    // farther
  insert(8, 9, 0.5f, 0.5f);    // farther, touching the last
  insert(12, 13, 3.0f, 3.0f);  // nearer
  EXPECT_EQ(insert(0, 16, 1.0f, 1.0f), (Spans{{0, 1}, {4, 11}, {14, 16}}));
  EXPECT_EQ(row(), (Spans{{0, 1}, {2, 3}, {4, 11}, {12, 13}, {14, 16}}));
  EXPECT_FLOAT_EQ(depth(7), 1.0f);
}

TEST_F(SpanBufferTest, ASpanHiddenOverItsMiddleGivesTwoPieces) {
  insert(5, 8, 5.0f, 5.0f);
  EXPECT_EQ(query(0, 12, 1.0f, 1.0f), (Spans{{0, 4}, {9, 12}}));
  EXPECT_EQ(row(), (Spans{{5, 8}}));  // the query changed nothing
  EXPECT_EQ(insert(0, 12, 1.0f, 1.0f), (Spans{{0, 4}, {9, 12}}));
  EXPECT_EQ(row(), (Spans{{0, 4}, {5, 8}, {9, 12}}));
}

TEST_F(SpanBufferTest, ANearerSpanReplacesTheStoredSpansItCovers) {
  insert(2, 4, 1.0f, 1.0f);
  insert(6, 9, 1.0f, 1.0f);
  insert(11, 20, 1.0f, 1.0f);
  EXPECT_EQ(insert(0, 15, 2.0f, 2.0f), (Spans{{0, 15}}));
  EXPECT_EQ(row(), (Spans{{0, 15}, {16, 20}}));
  EXPECT_FLOAT_EQ(depth(16), 1.0f);
  // Starting inside a stored span, it cuts that span's end.
  EXPECT_EQ(insert(18, 25, 3.0f, 3.0f), (Spans{{18, 25}}));
  EXPECT_EQ(row(), (Spans{{0, 15}, {16, 17}, {18, 25}}));
}

TEST_F(SpanBufferTest, CrossingSpansAreOrderedByTheirAverageDepthOverTheOverlap) {
  // The bound test cannot decide and neither line lies wholly in front.
  insert(0, 10, 1.0f, 3.0f);
  EXPECT_EQ(insert(0, 10, 2.4f, 1.5f), Spans{});          // 2.4 + 1.5 < 1 + 3
  EXPECT_EQ(insert(0, 10, 2.6f, 1.5f), (Spans{{0, 10}}));  // 2.6 + 1.5 > 1 + 3
  EXPECT_EQ(row(), (Spans{{0, 10}}));
}

TEST_F(SpanBufferTest, AOnePixelSpanAgainstAWideOneIsComparedAtThatPixelWithinTheTolerance) {
  // Stored one pixel wide: the pending line at that pixel, times 1 + t.
  insert(5, 5, 1.0f, 1.0f);
  EXPECT_EQ(query(0, 10, 0.49995f, 1.49995f), (Spans{{0, 10}}));
  EXPECT_EQ(query(0, 10, 0.4998f, 1.4998f), (Spans{{0, 4}, {6, 10}}));
  // Pending one pixel wide: against the stored line divided by 1 + t.
  insert(10, 20, 0.5f, 1.5f);
  EXPECT_EQ(query(15, 15, 0.99995f, 0.99995f), (Spans{{15, 15}}));
  EXPECT_EQ(query(15, 15, 0.9998f, 0.9998f), Spans{});
}

TEST_F(SpanBufferTest, TheFrontInsertWinsEveryOverlapEvenOverEarlierFrontSpans) {
  insert(0, 5, 9.0f, 9.0f);
  insert(8, 12, 9.0f, 9.0f);
  pending(3, 9, 0.1f, 0.1f);
  qRndrHseInsertFront(0, &p);
  EXPECT_EQ(pieces(p), (Spans{{3, 9}}));
  EXPECT_EQ(row(), (Spans{{0, 2}, {3, 9}, {10, 12}}));
  EXPECT_EQ(depth(5), FLT_MAX);
  // A second overwrite polygon over the first is drawn over it too.
  pending(4, 6, 0.1f, 0.1f);
  qRndrHseInsertFront(0, &p);
  EXPECT_EQ(pieces(p), (Spans{{4, 6}}));
  EXPECT_EQ(row(), (Spans{{0, 2}, {3, 3}, {4, 6}, {7, 9}, {10, 12}}));
  // And the whole-span query gives the pending span, reading nothing.
  QRndrSpan* cursor = qRndrHsePending();
  pending(0, 12, 0.1f, 0.1f);
  qRndrHseQueryAll(0, &p);
  EXPECT_EQ(pieces(p), (Spans{{0, 12}}));
  EXPECT_EQ(qRndrHsePending(), cursor + 1);
}

TEST_F(SpanBufferTest, DepthAtReadsTheSpanEndsAndLinesAndFarBetween) {
  insert(0, 4, 1.0f, 2.0f);
  insert(8, 8, 5.0f, 5.0f);
  EXPECT_EQ(depth(0), 1.0f);
  EXPECT_EQ(depth(4), 2.0f);
  EXPECT_FLOAT_EQ(depth(2), 1.5f);
  EXPECT_EQ(depth(8), 5.0f);
  EXPECT_EQ(depth(6), 2.0f * 0.00333f);
  EXPECT_EQ(depth(3, 1), 2.0f * 0.00333f);  // an empty row
  qVidHardwareMode = 1;
  EXPECT_EQ(depth(0), 2.0f * 0.00333f);
  qVidHardwareMode = 0;
}

TEST_F(SpanBufferTest, RowsOutsideTheBufferAreIgnoredAndTheResetEmptiesEveryRow) {
  EXPECT_EQ(insert(0, 4, 1.0f, 1.0f, -1), Spans{});
  EXPECT_EQ(insert(0, 4, 1.0f, 1.0f, 8 + QRNDR_SPAN_ROW_SLACK), Spans{});
  EXPECT_FALSE(visible(0, 4, 1.0f, 1.0f, -5));
  EXPECT_EQ(depth(0, 1 << 20), 2.0f * 0.00333f);
  // The slack rows beyond the window take spans, and the reset clears them.
  int slack = 8 + QRNDR_SPAN_ROW_SLACK - 1;
  EXPECT_EQ(insert(0, 4, 1.0f, 1.0f, slack), (Spans{{0, 4}}));
  insert(0, 4, 1.0f, 1.0f, 3);
  qRndrHseReset();
  EXPECT_EQ(row(slack), Spans{});
  EXPECT_EQ(row(3), Spans{});
  EXPECT_EQ(qRndrHsePending(), H.pool);
  // A span whose ends are the wrong way round gives nothing.
  EXPECT_EQ(insert(6, 2, 1.0f, 1.0f), Spans{});
}

TEST(SpanBufferIdle, BeforeTheBufferIsOpenedEverySpanIsIgnored) {
  qRndrInit();
  QRndrSpan* s = qRndrHsePending();
  ASSERT_NE(s, nullptr);
  *s = QRndrSpan{nullptr, 0, 10, 1.0f, 1.0f, 0.0f};
  QRndrPieces p;
  qRndrHseInsert(0, &p);
  EXPECT_EQ(p.count, 0);
  int v = -1;
  qRndrHseTest(0, &v);
  EXPECT_EQ(v, 0);
}

TEST_F(SpanBufferTest, AFullPoolDrawsTheRestWithoutHidingAndReportsOncePerFrame) {
  int reports = qErrReportCount();
  const long capacity = (8L + QRNDR_SPAN_ROW_SLACK) * QRNDR_SPANS_PER_ROW;
  // Far spans at every other pixel fill the pool (right to left, so each
  // becomes the head at once).
  for (long i = capacity - 1; i >= 0; --i) {
    pending(static_cast<int>(2 * i), static_cast<int>(2 * i), 1.0f, 1.0f);
    qRndrHseInsert(0, &p);
    ASSERT_EQ(p.count, 1);
  }
  EXPECT_EQ(qErrReportCount(), reports);
  EXPECT_EQ(qRndrHsePending(), H.limit);
  // Out of records: a nearer span is drawn whole and is not linked.
  EXPECT_EQ(insert(10, 20, 2.0f, 2.0f), (Spans{{10, 20}}));
  EXPECT_EQ(insert(30, 40, 2.0f, 2.0f), (Spans{{30, 40}}));
  EXPECT_EQ(query(50, 60, 2.0f, 2.0f), (Spans{{50, 60}}));
  EXPECT_EQ(qErrReportCount(), reports + 1);
  EXPECT_EQ(qRndrHsePending(), H.limit);
  EXPECT_EQ(static_cast<long>(row().size()), capacity);
  EXPECT_FLOAT_EQ(depth(10), 1.0f);
  // Where the walk runs out it draws the rest from there: here after the
  // nearer pixel it has already passed.
  EXPECT_EQ(insert(10, 20, 0.5f, 0.5f), (Spans{{11, 20}}));
  // A hidden span needs no record and still hides.
  EXPECT_EQ(insert(10, 10, 0.5f, 0.5f), Spans{});
  qRndrHseReset();
  EXPECT_EQ(insert(10, 20, 0.5f, 0.5f), (Spans{{10, 20}}));
  EXPECT_EQ(qErrReportCount(), reports + 1);
}

TEST_F(SpanBufferTest, AFullPieceListEndsWithThePieceThatCoversTheRest) {
  // 400 nearer pixels with gaps between them: a far span behind has 401 visible gaps.
  for (int i = 0; i < 400; ++i) insert(2 * i + 1, 2 * i + 1, 9.0f, 9.0f);
  int reports = qErrReportCount();
  for (bool link : {false, true}) {
    SCOPED_TRACE(link ? "insert" : "query");
    Spans got = link ? insert(0, 800, 1.0f, 1.0f) : query(0, 800, 1.0f, 1.0f);
    ASSERT_EQ(static_cast<int>(got.size()), QRNDR_MAX_PIECES);
    for (int i = 0; i + 1 < QRNDR_MAX_PIECES; ++i) EXPECT_EQ(got[i], (Span{2 * i, 2 * i}));
    EXPECT_EQ(got.back(), (Span{2 * (QRNDR_MAX_PIECES - 1), 800}));
  }
  EXPECT_EQ(qErrReportCount(), reports + 1);
  // The row kept its order: the first 319 gaps were linked, the rest not.
  Spans r = row();
  for (size_t i = 1; i < r.size(); ++i) ASSERT_LT(r[i - 1].x1, r[i].x0);
  EXPECT_EQ(r.size(), 400u + (QRNDR_MAX_PIECES - 1));
}

// ---- Agreement with a per-pixel buffer ----

// A row of a reference 1/z buffer and of the surface each pixel shows.
struct ReferenceRow {
  std::vector<float> z;
  std::vector<int> id;
  explicit ReferenceRow(int width) : z(width, -1.0f), id(width, -1) {}
};

struct RandomSpan {
  int x0, x1;
  float z0, z1, dz;
  float at(int x) const { return z0 + static_cast<float>(x - x0) * dz; }
};

// Whether s lies clearly in front of or behind every earlier span of the
// row where they overlap: the scenes the span buffer must get exactly right.
bool separated(const RandomSpan& s, const std::vector<RandomSpan>& earlier, float margin) {
  for (const RandomSpan& e : earlier) {
    int lo = std::max(s.x0, e.x0), hi = std::min(s.x1, e.x1);
    if (lo > hi) continue;
    float a = s.at(lo) - e.at(lo), b = s.at(hi) - e.at(hi);
    if (std::fabs(a) <= margin || std::fabs(b) <= margin || (a > 0) != (b > 0)) return false;
  }
  return true;
}

RandomSpan randomSpan(int width) {
  RandomSpan s;
  s.x0 = qUtlRand() % width;
  int len = qUtlRand() % 4 == 0 ? 0 : qUtlRand() % (width - s.x0);
  s.x1 = s.x0 + len;
  auto depth = [] { return 0.1f + static_cast<float>(qUtlRand()) / 32767.0f * 1.9f; };
  s.z0 = depth();
  s.z1 = len == 0 || qUtlRand() % 3 == 0 ? s.z0 : depth();
  s.dz = len ? (s.z1 - s.z0) / static_cast<float>(len) : 0.0f;
  return s;
}

TEST_F(SpanBufferTest, RandomScenesAgreeWithAPerPixelInverseDepthBuffer) {
  qUtlSRand(2108);
  const float margin = 0.01f;  // far above the tolerance times any depth here
  long pieces_checked = 0, queries = 0, tests = 0;
  for (int scene = 0; scene < 3000; ++scene) {
    qRndrHseReset();
    const int width = 8 + qUtlRand() % 120;
    const int rows = 1 + qUtlRand() % 4;
    for (int r = 0; r < rows; ++r) {
      ReferenceRow ref(width);
      std::vector<RandomSpan> spans;
      const int count = 1 + qUtlRand() % 14;
      for (int k = 0; k < count; ++k) {
        RandomSpan s;
        int tries = 0;
        do s = randomSpan(width);
        while (!separated(s, spans, margin) && ++tries < 50);
        if (tries == 50) continue;
        spans.push_back(s);
        std::vector<bool> wins(width, false);
        for (int x = s.x0; x <= s.x1; ++x) wins[x] = s.at(x) > ref.z[x];
        QRndrSpan* n = qRndrHsePending();
        *n = QRndrSpan{nullptr, s.x0, s.x1, s.z0, s.z1, s.dz};
        int op = qUtlRand() % 10;
        if (op == 0) {
          int v = -1;
          qRndrHseTest(r, &v);
          bool any = false;
          for (int x = s.x0; x <= s.x1; ++x) any = any || wins[x];
          ASSERT_EQ(v, any ? 1 : 0) << "scene " << scene << " row " << r << " span " << k;
          ++tests;
          continue;
        }
        bool link = op > 2;
        if (link) qRndrHseInsert(r, &p);
        else qRndrHseQuery(r, &p);
        // The pieces are the winning pixels exactly, in order, none touching.
        std::vector<bool> shown(width, false);
        for (int i = 0; i < p.count; ++i) {
          const QRndrSpan* q = p.span[i];
          ASSERT_LE(q->x0, q->x1);
          if (i > 0) {
            ASSERT_GT(q->x0, p.span[i - 1]->x1 + 1) << "touching pieces were not joined";
          }
          for (int x = q->x0; x <= q->x1; ++x) shown[x] = true;
          ++pieces_checked;
        }
        ASSERT_EQ(shown, wins) << "scene " << scene << " row " << r << " span " << k << (link ? " insert" : " query");
        if (!link) {
          ++queries;
          continue;
        }
        for (int x = s.x0; x <= s.x1; ++x)
          if (wins[x]) {
            ref.z[x] = s.at(x);
            ref.id[x] = k;
          }
      }
      // The row holds exactly the reference's nearest depths.
      int last = -1;
      for (const QRndrSpan* c = H.heads[r]; c; c = c->next) {
        ASSERT_LE(c->x0, c->x1);
        ASSERT_GT(c->x0, last);
        last = c->x1;
      }
      for (int x = 0; x < width; ++x) {
        float d = depth(x, r);
        if (ref.id[x] < 0) ASSERT_EQ(d, 2.0f * 0.00333f) << "x " << x;
        else ASSERT_NEAR(d, ref.z[x], 1e-4f) << "scene " << scene << " row " << r << " x " << x;
      }
    }
  }
  EXPECT_GT(pieces_checked, 20000);
  EXPECT_GT(queries, 3000);
  EXPECT_GT(tests, 1000);
}

}  // namespace
