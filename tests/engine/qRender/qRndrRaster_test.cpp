// The flat rasterisers: the pixel-centre and half-open edge rules, the
// depth plane, the hand-off to the span buffer, meshes that tile a
// rectangle, agreement with a per-pixel 1/z buffer, and polygons that reach
// outside the target or are not polygons at all.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "qUtil/qUtlRandom.h"
#include "render_fixture.h"

namespace {

using V = QRndrScreenVertex;

// Fills that count: every pixel a run covers goes up by one.
void countFlat(uint32_t, int count) {
  for (int i = 0; i < count; ++i) ++qRndrState.tex.span_dest[i];
}
void countBlend(uint32_t, int, int count) { countFlat(0, count); }

class RasterTest : public RenderTest {
 protected:
  static constexpr int kW = 64, kH = 48;
  void SetUp() override {
    RenderTest::SetUp();
    target.select();
    qRndrSelectSpans();
    qRndrHseOpen(kH);
  }
  void counting() {
    qRndrState.spans.fill_flat = countFlat;
    qRndrState.spans.fill_flat_blend = countBlend;
  }
  static std::vector<V> rect(float x0, float y0, float x1, float y1, float w = 1.0f) {
    return {{x0, y0, w}, {x1, y0, w}, {x1, y1, w}, {x0, y1, w}};
  }
  void flat(const std::vector<V>& v, uint32_t colour) {
    qRndrRasterFlat(v.data(), v.data(), static_cast<int>(v.size()), colour);
  }
  void blend(const std::vector<V>& v, int alpha, uint32_t colour) {
    qRndrRasterFlatBlend(v.data(), v.data(), static_cast<int>(v.size()), alpha, colour);
  }
  // The pixels of the target that hold `value`, as (x, y) pairs in row order.
  std::vector<std::pair<int, int>> holding(uint16_t value) {
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (target.at(x, y) == value) out.push_back({x, y});
    return out;
  }
  static std::vector<std::pair<int, int>> block(int x0, int y0, int x1, int y1) {
    std::vector<std::pair<int, int>> out;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) out.push_back({x, y});
    return out;
  }
  static float depth(int x, int y) {
    float d;
    qRndrHseDepthAt(x, y, &d);
    return d;
  }
  TestTarget target{kW, kH};
};

using Pixels = std::vector<std::pair<int, int>>;

TEST_F(RasterTest, RowsAndColumnsAreThoseWhoseCentresLieInTheHalfOpenRanges) {
  struct Case {
    const char* what;
    float x0, y0, x1, y1;
    Pixels covered;
  } cases[] = {
      {"a span from 10.5 to 13.5", 10.5f, 1.0f, 13.5f, 2.0f, block(10, 1, 12, 1)},
      {"top on a row centre is in, bottom on one is out", 2.0f, 2.5f, 6.0f, 5.5f, block(2, 2, 5, 4)},
      {"a bottom just below a row centre keeps that row", 3.0f, 3.2f, 5.0f, 3.5f + 30.0f / 65536.0f, block(3, 3, 4, 3)},
      {"a bottom just above a row centre does not", 3.0f, 3.2f, 5.0f, 3.5f - 30.0f / 65536.0f, {}},
      {"every vertex on one row centre", 2.0f, 7.5f, 9.0f, 7.5f, {}},
      {"no width", 4.5f, 1.0f, 4.5f, 9.0f, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    target = TestTarget(kW, kH);
    target.select();
    qRndrHseReset();
    flat(rect(c.x0, c.y0, c.x1, c.y1), 7);
    EXPECT_EQ(holding(7), c.covered);
  }
}

TEST_F(RasterTest, PolygonsSharingAnEdgeCoverEveryPixelAlongItExactlyOnce) {
  counting();
  struct Case {
    const char* what;
    std::vector<std::vector<V>> polygons;
    Pixels covered;
  } cases[] = {
      {"two triangles on a diagonal",
       {{{3.2f, 2.7f, 1}, {40.9f, 30.1f, 1}, {3.2f, 30.1f, 1}}, {{3.2f, 2.7f, 1}, {40.9f, 2.7f, 1}, {40.9f, 30.1f, 1}}},
       block(3, 3, 40, 29)},
      // Row 10's centre lies just above the shared edge: the upper one draws it.
      {"stacked on an edge just below a row centre",
       {rect(5, 2, 30, 10.5f + 30.0f / 65536.0f), rect(5, 10.5f + 30.0f / 65536.0f, 30, 20)},
       block(5, 2, 29, 19)},
      {"a fan around an inner vertex",
       {{{20.3f, 20.6f, 1}, {10, 10, 1}, {30, 10, 1}},
        {{20.3f, 20.6f, 1}, {30, 10, 1}, {30, 30, 1}},
        {{20.3f, 20.6f, 1}, {30, 30, 1}, {10, 30, 1}},
        {{20.3f, 20.6f, 1}, {10, 30, 1}, {10, 10, 1}}},
       block(10, 10, 29, 29)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    target = TestTarget(kW, kH);
    target.select();
    qRndrHseReset();
    for (const auto& p : c.polygons) blend(p, 255, 0);
    EXPECT_EQ(holding(1), c.covered);
    EXPECT_EQ(holding(1).size() + holding(0).size(), static_cast<size_t>(kW * kH));
  }
}

// A rectangle of whole pixels triangulated from a jittered grid: each cell
// split on a random diagonal. Meshes with a folded triangle are refused.
struct Mesh {
  int x0, y0, x1, y1;
  std::vector<std::vector<V>> triangles;
};

bool randomMesh(Mesh* mesh, int width, int height) {
  int cols = 1 + qUtlRand() % 6, rows = 1 + qUtlRand() % 5;
  int cw = 3 + qUtlRand() % 6, ch = 3 + qUtlRand() % 6;
  mesh->x0 = qUtlRand() % (width - cols * cw);
  mesh->y0 = qUtlRand() % (height - rows * ch);
  mesh->x1 = mesh->x0 + cols * cw;
  mesh->y1 = mesh->y0 + rows * ch;
  float jitter = static_cast<float>(qUtlRand() % 5) * 0.09f;
  // Vertices on pixel centres and edges, or a hair below row centres.
  int snap = qUtlRand() % 6;
  std::vector<V> grid;
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= cols; ++c) {
      auto offset = [&](int size, float hair) {
        float o = (static_cast<float>(qUtlRand()) / 32767.0f * 2.0f - 1.0f) * jitter * static_cast<float>(size);
        return snap == 0 ? std::round(o * 2.0f) / 2.0f + 0.5f + hair : o;
      };
      float x = static_cast<float>(mesh->x0 + c * cw), y = static_cast<float>(mesh->y0 + r * ch);
      // The outline stays straight: border vertices move only along it.
      if (c > 0 && c < cols) x += offset(cw, 0.0f);
      if (r > 0 && r < rows) y += offset(ch, qUtlRand() % 2 ? 30.0f / 65536.0f : 0.0f);
      grid.push_back({x, y, 1.0f});
    }
  mesh->triangles.clear();
  auto at = [&](int r, int c) { return grid[static_cast<size_t>(r) * (cols + 1) + c]; };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      V a = at(r, c), b = at(r, c + 1), d = at(r + 1, c + 1), e = at(r + 1, c);
      if (qUtlRand() % 2) {
        mesh->triangles.push_back({a, b, d});
        mesh->triangles.push_back({a, d, e});
      } else {
        mesh->triangles.push_back({a, b, e});
        mesh->triangles.push_back({b, d, e});
      }
    }
  for (const auto& t : mesh->triangles) {
    float area = (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y);
    if (!(area > 0.01f)) return false;
  }
  return true;
}

TEST_F(RasterTest, TrianglesThatTileARectangleWriteEachOfItsPixelsExactlyOnce) {
  qUtlSRand(2110);
  counting();
  int meshes = 0;
  for (int round = 0; round < 1500; ++round) {
    Mesh mesh;
    if (!randomMesh(&mesh, kW, kH)) continue;
    ++meshes;
    target = TestTarget(kW, kH);
    target.select();
    qRndrHseReset();
    // Opaque triangles go through the insert, translucent ones the query;
    // either way the counts must show one write per pixel.
    bool opaque = round % 2;
    for (auto& t : mesh.triangles) {
      if (qUtlRand() % 2) std::swap(t[1], t[2]);  // either winding
      if (opaque) flat(t, 0);
      else blend(t, 255, 0);
    }
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        bool inside = x >= mesh.x0 && x < mesh.x1 && y >= mesh.y0 && y < mesh.y1;
        ASSERT_EQ(target.at(x, y), inside ? 1 : 0) << "round " << round << " pixel " << x << "," << y;
      }
    ASSERT_TRUE(target.guardsIntact());
  }
  EXPECT_GT(meshes, 1000);
}

TEST_F(RasterTest, TheSpanDepthIsThePlaneAtThePixelCentreScaledAndOffset) {
  // w = 0.2 + 0.01 x + 0.02 y at any screen point.
  auto w = [](float x, float y) { return 0.2f + 0.01f * x + 0.02f * y; };
  std::vector<V> tri = {{2, 3, w(2, 3)}, {40, 9, w(40, 9)}, {12, 30, w(12, 30)}};
  flat(tri, 5);
  for (auto [x, y] : holding(5))
    ASSERT_NEAR(depth(x, y), w(x + 0.5f, y + 0.5f), 1e-5f) << x << "," << y;
  // The scale and the offset apply to the span's ends; its step stays the plane's.
  qRndrHseReset();
  qRndrDepthScale = 2.0f;
  qRndrDepthOffset = 0.5f;
  flat(tri, 6);
  qRndrDepthScale = 1.0f;
  qRndrDepthOffset = 0.0f;
  Pixels row12;
  for (auto [x, y] : holding(6))
    if (y == 12) row12.push_back({x, y});
  ASSERT_GT(row12.size(), 3u);
  int first = row12.front().first;
  EXPECT_NEAR(depth(first, 12), w(first + 0.5f, 12.5f) * 2.0f + 0.5f, 1e-5f);
  EXPECT_NEAR(depth(first + 2, 12), w(first + 0.5f, 12.5f) * 2.0f + 0.5f + 2 * 0.01f, 1e-5f);
}

TEST_F(RasterTest, ACollinearPlaneTriangleGivesTheFirstVertexsDepthEverywhere) {
  std::vector<V> poly = rect(4, 4, 20, 16, 9.0f);
  V plane[3] = {{0, 0, 0.7f}, {1, 1, 0.2f}, {2, 2, 0.9f}};
  qRndrRasterFlat(poly.data(), plane, 4, 3);
  ASSERT_EQ(holding(3).size(), 16u * 12u);
  for (auto [x, y] : holding(3)) ASSERT_EQ(depth(x, y), 0.7f);
}

TEST_F(RasterTest, ATranslucentPolygonShowsOnlyWhereNotHiddenAndHidesNothing) {
  flat(rect(10, 10, 20, 20, 2.0f), 0x001F);  // near, opaque
  blend(rect(5, 5, 25, 25, 1.0f), 128, 0xF800);  // far, translucent
  uint16_t blended = referenceBlend(0xF800, 0x0000, 128, false);
  EXPECT_EQ(target.at(15, 15), 0x001F);
  EXPECT_EQ(target.at(6, 6), blended);
  EXPECT_EQ(holding(blended).size(), 20u * 20u - 10u * 10u);
  // An opaque polygon behind the near one and in front of the translucent
  // one is drawn wherever the near one is not.
  flat(rect(0, 0, 30, 30, 1.5f), 0x07E0);
  EXPECT_EQ(holding(0x07E0).size(), 30u * 30u - 10u * 10u);
  EXPECT_EQ(target.at(15, 15), 0x001F);
}

TEST_F(RasterTest, RandomPolygonsAgreeWithAPerPixelInverseDepthBuffer) {
  qUtlSRand(1108);
  for (int scene = 0; scene < 200; ++scene) {
    struct Poly {
      std::vector<V> v;
      bool opaque;
      uint16_t colour;
      float a, b, c;  // w = a + b x + c y
    };
    std::vector<Poly> polys;
    int count = 2 + qUtlRand() % 12;
    for (int k = 0; k < count; ++k) {
      Poly p;
      // Depth bands 0.1 apart, each polygon's plane moving less than 0.03
      // within it, so no two polygons meet.
      p.a = 0.2f + 0.1f * static_cast<float>(qUtlRand() % 20);
      p.b = (qUtlRand() % 100 - 50) * 1e-5f;
      p.c = (qUtlRand() % 100 - 50) * 1e-5f;
      float cx = static_cast<float>(qUtlRand() % (kW + 20)) - 10, cy = static_cast<float>(qUtlRand() % (kH + 20)) - 10;
      int n = 3 + qUtlRand() % 4;
      float radius = 2.0f + static_cast<float>(qUtlRand() % 20), turn = static_cast<float>(qUtlRand()) / 5000.0f;
      for (int i = 0; i < n; ++i) {
        float angle = turn + 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        float x = cx + radius * std::cos(angle), y = cy + radius * std::sin(angle);
        p.v.push_back({x, y, p.a + p.b * x + p.c * y});
      }
      p.opaque = qUtlRand() % 4 != 0;
      p.colour = static_cast<uint16_t>(k + 1);
      // Two polygons in one band would meet: keep the first.
      bool clash = false;
      for (const Poly& q : polys) clash = clash || q.a == p.a;
      if (!clash) polys.push_back(p);
    }
    // Each polygon's own pixels, as the rasteriser covers them alone.
    std::vector<std::vector<bool>> covers;
    counting();
    for (const Poly& p : polys) {
      target = TestTarget(kW, kH);
      target.select();
      qRndrHseReset();
      blend(p.v, 255, 0);
      std::vector<bool> c(static_cast<size_t>(kW) * kH);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) c[static_cast<size_t>(y) * kW + x] = target.at(x, y) == 1;
      covers.push_back(c);
    }
    // The reference: opaque polygons write and keep the nearest depth,
    // translucent ones write where they are nearer and keep nothing.
    std::vector<float> zbuf(static_cast<size_t>(kW) * kH, -1.0f);
    std::vector<uint16_t> want(zbuf.size(), 0);
    for (size_t k = 0; k < polys.size(); ++k)
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          size_t i = static_cast<size_t>(y) * kW + x;
          if (!covers[k][i]) continue;
          float z = polys[k].a + polys[k].b * (x + 0.5f) + polys[k].c * (y + 0.5f);
          if (z <= zbuf[i]) continue;
          want[i] = polys[k].colour;
          if (polys[k].opaque) zbuf[i] = z;
        }
    qRndrSelectSpans();  // the real fills again
    target = TestTarget(kW, kH);
    target.select();
    qRndrHseReset();
    for (const Poly& p : polys) {
      if (p.opaque) flat(p.v, p.colour);
      else blend(p.v, 255, p.colour);
    }
    ASSERT_EQ(target.copy(), want) << "scene " << scene;
  }
}

TEST_F(RasterTest, PolygonsReachingOutsideTheTargetAreCutToItsClip) {
  counting();
  QVidRect clip{0, 0, 40, 30};
  qRndrSetTarget(target.pixels(), &clip, 16, target.pitch());
  std::vector<V> huge = {{-1e6f, -5e5f, 1}, {2e6f, 10, 1}, {30, 3e6f, 1}};
  flat(huge, 0);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) EXPECT_EQ(target.at(x, y), x < 40 && y < 30 ? 1 : 0) << x << "," << y;
  EXPECT_TRUE(target.guardsIntact());
}

TEST_F(RasterTest, ExtremeOrBrokenPolygonsNeverTouchMemoryOutsideTheTarget) {
  counting();
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  std::vector<std::vector<V>> extreme = {
      {{nan, 3, 1}, {10, nan, 1}, {20, 20, nan}},
      {{inf, -inf, 1}, {-inf, inf, 1}, {5, 5, 1}},
      {{1, 1, 1}, {3e38f, 2, 1}, {-3e38f, 40, 1}},
      {{-1e20f, -1e20f, 1}, {1e20f, -1e20f, 1}, {0, 1e20f, 1}},
  };
  for (const auto& v : extreme) {
    flat(v, 0);
    blend(v, 200, 0);
  }
  EXPECT_TRUE(target.guardsIntact());
  // Fewer than 3 or more than 64 vertices, or none at all, draw nothing.
  target = TestTarget(kW, kH);
  target.select();
  qRndrHseReset();
  flat({{1, 1, 1}, {9, 1, 1}}, 0);
  flat(std::vector<V>(65, V{5, 5, 1}), 0);
  qRndrRasterFlat(nullptr, nullptr, 3, 0);
  // Nearly horizontal edges: the sliver crosses only row 10's centre, where
  // its edges lie at x = 10 and x = 30.
  flat({{0, 10.4999f, 1}, {60, 10.5001f, 1}, {30, 10.5002f, 1}}, 0);
  EXPECT_EQ(holding(1), block(10, 10, 29, 10));
}

}  // namespace
