// Building models: the polygon road (colinear vertices, planarity, the fans),
// welding, texture coordinates, the limits, bounds, morphing, clones and the
// per-model setters.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model_fixture.h"
#include "qClass/kwClass.h"
#include "qError/qError.h"

namespace {

// Builds a model through the construction calls and checks the arrays, flags and return codes they
// leave. The fixture supplies an empty model with an untextured and a textured material, and add()
// is the short way to append a polygon: 0 means it was stored whole, 2 that it was split, 1 that
// it was refused. Vertices get their indices in the order in which they first appear, so the
// expected indices depend on the order of the add calls. kModModel3DFreeArrays empties the model
// between cases, and refusals are also checked through the growing error report count.
class ConstructTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    model = kModModel3DNew();
    Material grey = flat(128, 128, 128);
    // kModMatlFind returns the library's material for this description, so tests can compare a
    // polygon's material with plain or tex by address.
    plain = kModMatlFind(&grey);
    Material tiles = textured("tiles");
    tex = kModMatlFind(&tiles);
  }
  // Without a material the polygon gets plain, and an empty uv list is passed on as a null
  // pointer. Priority, two-sidedness and region stay unset.
  int add(const std::vector<Vec3>& v, Material* m = nullptr, const std::vector<QVidUV>& uv = {}) {
    return kModAddPolygonNoNormals(model, static_cast<int>(v.size()), v.data(), uv.empty() ? nullptr : uv.data(), 0,
                                   nullptr, nullptr, m ? m : plain, 0, 0, nullptr);
  }
  // The vertex count shares the flags word with the KMOD_POLY bits, so it must be masked out
  // before comparing.
  size_t count(const Model3DPolygon& p) const { return p.flags & KMOD_POLY_COUNT_MASK; }

  Model3D* model = nullptr;
  Material* plain = nullptr;
  Material* tex = nullptr;
};

// A regular polygon of n vertices in the plane y = 0.
std::vector<Vec3> ring(int n, float radius = 10.0f) {
  std::vector<Vec3> v;
  // Points on a circle never lie three in a line, so none is dropped as colinear and the vertex
  // count stays n.
  for (int i = 0; i < n; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
    v.push_back({radius * std::cos(a), 0.0f, radius * std::sin(a)});
  }
  return v;
}

TEST_F(ConstructTest, APlanarSquareIsOnePolygonAndALiftedCornerTwoTriangles) {
  EXPECT_EQ(add({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), 0);
  ASSERT_EQ(model->polygons.size(), 1u);
  EXPECT_EQ(count(model->polygons[0]), 4u);
  EXPECT_EQ(model->vertices.size(), 4u);
  EXPECT_EQ(model->polygons[0].material, plain);
  EXPECT_EQ(model->polygons[0].flags & ~KMOD_POLY_COUNT_MASK, 0u);

  // Newell's plane sits a quarter of the lift from each corner: 0.03 lifts
  // them 0.0075 off it, beyond the 0.005 tolerance; 0.01 (0.0025) stays flat.
  kModModel3DFreeArrays(model);
  // The split is reported as well as signalled by the result 2, so the count is taken just before
  // the call.
  int reports = qErrReportCount();
  EXPECT_EQ(add({{0, 0, 5}, {1, 0, 5}, {1, 1, 5.03f}, {0, 1, 5}}), 2);
  EXPECT_GT(qErrReportCount(), reports);
  ASSERT_EQ(model->polygons.size(), 2u);
  // Both triangles start at vertex 0 and share the diagonal from 0 to 2, keeping the winding of
  // the square.
  EXPECT_EQ(model->polygons[0].vertex_indices, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(model->polygons[1].vertex_indices, (std::vector<int32_t>{0, 2, 3}));
  kModModel3DFreeArrays(model);
  EXPECT_EQ(add({{0, 0, 5}, {1, 0, 5}, {1, 1, 5.01f}, {0, 1, 5}}), 0);
  EXPECT_EQ(model->polygons.size(), 1u);
}

TEST_F(ConstructTest, LargePolygonsBecomeAFanOfQuadrilaterals) {
  struct Case {
    int n, quads, triangles;
  };
  // A polygon of n vertices holds n - 2 triangles, and a quadrilateral covers two of them: 50
  // gives 48 / 2 = 24, while 57 gives 55, so 27 and one triangle over. 48 is the largest size kept
  // whole; its zeros are not compared.
  for (const Case c : {Case{50, 24, 0}, Case{49, 23, 1}, Case{48, 0, 0}, Case{57, 27, 1}}) {
    kModModel3DFreeArrays(model);
    const int result = add(ring(c.n));
    if (c.n == 48) {
      EXPECT_EQ(result, 0);
      ASSERT_EQ(model->polygons.size(), 1u);
      EXPECT_EQ(count(model->polygons[0]), 48u);
      continue;
    }
    EXPECT_EQ(result, 2) << c.n;
    int quads = 0, triangles = 0;
    for (const Model3DPolygon& p : model->polygons) {
      // Each piece of the fan starts at the polygon's first vertex.
      EXPECT_EQ(p.vertex_indices[0], 0) << c.n;
      (count(p) == 4 ? quads : triangles) += 1;
    }
    EXPECT_EQ(quads, c.quads) << c.n;
    EXPECT_EQ(triangles, c.triangles) << c.n;
    // Splitting reuses the ring's vertices and adds none.
    EXPECT_EQ(model->vertices.size(), static_cast<size_t>(c.n)) << c.n;
  }
}

TEST_F(ConstructTest, ColinearVerticesGoAndTooFewOrTooManyAreRefused) {
  // A triangle with a vertex in the middle of its last edge.
  EXPECT_EQ(add({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 2, 0}}), 0);
  // The dropped vertex lies between the last kept one and the first, so the colinearity check has
  // to wrap round the end. It is not added to the model's vertices either.
  ASSERT_EQ(model->polygons.size(), 1u);
  EXPECT_EQ(count(model->polygons[0]), 3u);
  EXPECT_EQ(model->vertices.size(), 3u);

  kModModel3DFreeArrays(model);
  const std::vector<std::vector<Vec3>> refused = {
      {{0, 0, 0}, {1, 0, 0}},             // two vertices
      {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},  // all on a line: discarded
      ring(58),                           // above the limit
  };
  for (const auto& v : refused) {
    int reports = qErrReportCount();
    EXPECT_EQ(add(v), 1) << v.size();
    EXPECT_GT(qErrReportCount(), reports) << v.size();
  }
  // 57 is the largest accepted count; it is above 48, so the result is 2 for a split, not 0.
  EXPECT_EQ(add(ring(57)), 2);
  kModModel3DFreeArrays(model);
  EXPECT_EQ(kModAddPolygon(nullptr, 3, ring(3).data(), nullptr, nullptr, 0, nullptr, nullptr, plain, 0, 0, nullptr), 1);
  EXPECT_TRUE(model->polygons.empty());
}

TEST_F(ConstructTest, VerticesWeldWithinTheTolerance) {
  add({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  add({{1, 0, 0}, {1, 1, 0}, {0, 1, 0}});  // shares an edge
  EXPECT_EQ(model->vertices.size(), 4u);
  // (1, 0, 0) and (0, 1, 0) are found again as 1 and 2; the new corner (1, 1, 0) becomes 3.
  EXPECT_EQ(model->polygons[1].vertex_indices, (std::vector<int32_t>{1, 3, 2}));
  const Vec3 near{0.0005f, 0.0005f, -0.0005f}, far{0.002f, 0, 0};
  EXPECT_EQ(kModAddVertex(model, &near), 0);
  // 0.002 is beyond the default tolerance, so the point is appended as the fifth vertex, index 4.
  EXPECT_EQ(kModAddVertex(model, &far), 4);
  kModSetWeldTolerance(0.005f);
  // An exact copy now exists at index 4, yet 0 comes back: the first vertex within the tolerance
  // wins, not the nearest.
  EXPECT_EQ(kModAddVertex(model, &far), 0);

  const Vec3 n1{0, 0, 1}, n2{0, 0.00005f, 1}, n3{0, 0.0002f, 1};
  // Normals have a finer tolerance of their own. The vertex tolerance is still 0.005 here, yet a
  // difference of 0.0002 makes a new normal.
  EXPECT_EQ(kModAddNormal(model, &n1), 0);
  EXPECT_EQ(kModAddNormal(model, &n2), 0);
  EXPECT_EQ(kModAddNormal(model, &n3), 1);
}

TEST_F(ConstructTest, NormalsAndMorphPositionsTravelWithTheirVertices) {
  const Vec3 v[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}};  // vertex 1 is colinear
  const Vec3 n[] = {{0, 0, 1}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
  const Vec3 m[] = {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {0, 1, 2}};
  // Dropping vertex 1 must drop its normal and morph position too, or the later entries would
  // shift onto the wrong vertices.
  EXPECT_EQ(kModAddPolygon(model, 4, v, n, nullptr, 1, m, nullptr, plain, 3, 1, nullptr), 0);
  ASSERT_EQ(model->polygons.size(), 1u);
  const Model3DPolygon& p = model->polygons[0];
  EXPECT_EQ(p.flags, 3u | KMOD_POLY_BACK_FACE | KMOD_POLY_NORMALS);
  EXPECT_EQ(p.priority, 3);
  // The three kept normals hold two distinct values: (0, 0, 1) is stored once for two corners.
  ASSERT_EQ(model->normals.size(), 2u);
  EXPECT_EQ(model->normals[p.normal_indices[2]].x, 1.0f);
  ASSERT_EQ(model->morph_offsets.size(), 3u);
  // Offsets are morph position minus vertex position: (0, 1, 2) - (0, 1, 0) = (0, 0, 2) for the
  // last corner.
  EXPECT_EQ(model->morph_offsets[2].z, 2.0f);
  EXPECT_TRUE(p.uvs.empty());  // untextured

  // Morph vertices weld only when equal with equal offsets.
  EXPECT_EQ(kModAddMorphVertex(model, &v[0], &m[0]), 0);
  // The position matches vertex 0, but the offset would be (1, 0, 1) instead of (0, 0, 1), so a
  // new vertex is needed.
  EXPECT_EQ(kModAddMorphVertex(model, &v[0], &m[1]), 3);
  const uint8_t region[4] = {1, 7, 0, 0};
  // v + 1 skips the first position; the remaining three are not in a line and form a valid
  // triangle.
  EXPECT_EQ(kModAddPolygonNoNormals(model, 3, v + 1, nullptr, 0, nullptr, nullptr, plain, 0, 0, region), 0);
  EXPECT_EQ(model->polygons[1].region[1], 7);
}

TEST_F(ConstructTest, TextureCoordinatesAreFlooredMadeAffineAndSnapped) {
  EXPECT_EQ(add({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, tex, {{2.3f, 5.5f}, {3.3f, 5.5f}, {2.3f, 6.5f}}), 0);
  const std::vector<QVidUV>& uv = model->polygons[0].uvs;
  ASSERT_EQ(uv.size(), 3u);
  // The whole part is taken off all three corners alike, so 2.3 and 3.3 become 0.3 and 1.3 and the
  // mapping keeps its size. Snapping then moves 0.3 to 77/256 = 0.30078125.
  EXPECT_EQ(uv[0].u, 0.30078125f);
  EXPECT_EQ(uv[0].v, 0.5f);
  EXPECT_EQ(uv[1].u, 1.30078125f);
  EXPECT_EQ(uv[1].v, 0.5f);
  EXPECT_EQ(uv[2].u, 0.30078125f);
  EXPECT_EQ(uv[2].v, 1.5f);

  // The fourth corner follows the map of the first three, whatever it says.
  EXPECT_EQ(add({{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}}, tex, {{0, 0}, {1, 0}, {1, 1}, {9, -7}}), 0);
  const std::vector<QVidUV>& q = model->polygons[1].uvs;
  ASSERT_EQ(q.size(), 4u);
  // On this square the fourth corner is first + third - second: (0, 0) + (1, 1) - (1, 0) = (0, 1).
  // The given (9, -7) is ignored.
  EXPECT_EQ(q[3].u, 0.0f);
  EXPECT_EQ(q[3].v, 1.0f);
  // Negative coordinates come up by whole repeats.
  EXPECT_EQ(add({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, tex, {{-1.5f, -0.25f}, {-0.5f, -0.25f}, {-1.5f, 0.75f}}), 0);
  // The floor of -1.5 is -2, so adding 2 gives 0.5; v rises by 1, from -0.25 to 0.75.
  EXPECT_EQ(model->polygons[2].uvs[0].u, 0.5f);
  EXPECT_EQ(model->polygons[2].uvs[0].v, 0.75f);
  EXPECT_EQ(model->polygons[2].uvs[2].v, 1.75f);
}

TEST_F(ConstructTest, AFullModelRefusesVerticesBeforeAppendingAndDropsTheHalfBuiltPolygon) {
  for (int i = 0; i < 921; ++i) {
    // The points are one unit apart, far beyond the weld tolerance, so each call appends and
    // returns the next index.
    const Vec3 v{static_cast<float>(i), 0, 0};
    ASSERT_EQ(kModAddVertex(model, &v), i);
  }
  // The morph arrays stop at 921: refused before anything is appended.
  const Vec3 a{0, 5, 0}, am{0, 6, 0};
  int reports = qErrReportCount();
  EXPECT_EQ(kModAddMorphVertex(model, &a, &am), -1);
  EXPECT_EQ(model->vertices.size(), 921u);
  EXPECT_TRUE(model->morph_offsets.empty());
  EXPECT_GT(qErrReportCount(), reports);
  // A plain polygon takes one more vertex, then the second new one fails:
  // no polygon record is left behind.
  EXPECT_EQ(add({{0, 9, 0}, {1, 9, 0}, {0, 10, 0}}), 1);
  // The vertex (0, 9, 0), added before the failure, stays in the model even though its polygon is
  // gone. The next call welds to it.
  EXPECT_EQ(model->vertices.size(), 922u);
  EXPECT_TRUE(model->polygons.empty());
  EXPECT_EQ(add({{0, 0, 0}, {1, 0, 0}, {0, 9, 0}}), 0);  // welded ones still go in

  // Normals likewise: the 922nd is refused.
  for (int i = 0; i < 921; ++i) {
    const Vec3 n{static_cast<float>(i), 1, 0};
    ASSERT_EQ(kModAddNormal(model, &n), i);
  }
  const Vec3 n{0, 0, 7};
  EXPECT_EQ(kModAddNormal(model, &n), -1);
  EXPECT_EQ(model->normals.size(), 921u);
}

TEST_F(ConstructTest, BoundsCoverVerticesLightsAndMorphsAndFacadesAreSymmetric) {
  float box[6];
  model->vertices = {{-2, 0, 0}, {2, 0, 0}, {0, 0, 0}};
  // The result is the length of the half extents, and the box holds the three minima followed by
  // the three maxima.
  EXPECT_EQ(kModModel3DBounds(model, box), 2.0f);  // half extents (2, 0, 0)
  EXPECT_EQ(model->centre.x, 0.0f);

  Model3DPointLight light{};
  light.positions = {{1, 7, -3}};
  model->point_lights.push_back(light);
  // Offsets are added to the vertex of the same index: vertex 2 at the origin reaches y = -5. The
  // light supplies the 7 and the -3.
  model->morph_offsets = {{0, 0, 0}, {0, 0, 0}, {0, -5, 0}};
  kModModel3DBounds(model, box);
  EXPECT_EQ(std::vector<float>(box, box + 6), (std::vector<float>{-2, -5, -3, 2, 7, 0}));
  EXPECT_FLOAT_EQ(model->centre.y, 1.0f);

  kModModel3DSetKind(model, KMOD_KIND_FACADE);
  kModModel3DBounds(model, box);
  // The box of a facade must hold at any turn about the y axis: x and z share the largest
  // magnitude, 3, and y runs to 7 both ways.
  EXPECT_EQ(std::vector<float>(box, box + 6), (std::vector<float>{-3, -7, -3, 3, 7, 3}));
  model->flags |= KMOD_OWN_AXIS;
  kModModel3DBounds(model, box);
  // With its own axis, the model takes the largest magnitude, 7, in all three directions.
  EXPECT_EQ(std::vector<float>(box, box + 6), (std::vector<float>{-7, -7, -7, 7, 7, 7}));

  // Points keep the box they are given; the radius is the bit-trick root.
  kModModel3DSetKind(model, KMOD_KIND_POINTS);
  float given[6] = {0, 0, 0, 2, 4, 6};
  // For points the box is an input. Its half extents are (1, 2, 3), so the approximate root is
  // taken of 14.
  const float r = kModModel3DBounds(model, given);
  EXPECT_EQ(given[5], 6.0f);
  EXPECT_EQ(r, qMthFastSqrt(1 + 4 + 9));
  EXPECT_EQ(model->centre.z, 3.0f);

  // The scene graph reaches it through its hook.
  float hooked[6];
  kModModel3DSetKind(model, KMOD_KIND_POLYGONS);
  kwGetModelLibrary()->bounds(model, hooked);
  // A minimum of -5 rather than -7 shows that the box is no longer made symmetric once the kind is
  // polygons again.
  EXPECT_EQ(hooked[1], -5.0f);
}

TEST_F(ConstructTest, MorphSetUpMovesAllButTheFixedAndTheLittleUsedVertices) {
  add({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  add({{1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  // The model has just four vertices, so the index 99 matches none and must do no harm.
  const int fixed[] = {0, 99};
  kModModel3DSetMorph(model, fixed, 2.5f, 2, 2);  // vertex 3 is used once
  ASSERT_EQ(model->morph_offsets.size(), 4u);
  // Vertices 1 and 2 belong to both triangles and get the offset of 2.5 in y. Vertices 0 and 3
  // belong to one each, and 0 is listed as fixed too, so both stay.
  EXPECT_EQ(model->morph_offsets[0].y, 0.0f);
  EXPECT_EQ(model->morph_offsets[1].y, 2.5f);
  EXPECT_EQ(model->morph_offsets[2].y, 2.5f);
  EXPECT_EQ(model->morph_offsets[3].y, 0.0f);
  EXPECT_EQ(model->morph_factor, 1.0f);
  EXPECT_TRUE(model->flags & KMOD_MORPHING);
  EXPECT_EQ(kModModel3DIsAnimated(model), 1);
}

TEST_F(ConstructTest, ClonesCopyTheArraysAndShareOrCopyTheMaterials) {
  Material spark = textured("spark_1");
  kModMatlSetCycle(&spark, 2);
  Material* cycled = kModMatlFind(&spark);
  // The local description's cycle can be freed here because the library's material has its own,
  // which is still read further down.
  kModMatlFreeCycle(&spark);
  add({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  add({{1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  add({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, cycled, {{0, 0}, {1, 0}, {0, 1}});
  model->flags |= 0x40 | KMOD_SCROLL;
  model->ref_count = 3;
  model->radius = 9;
  EXPECT_EQ(kModModel3DIsAnimated(model), 1);

  Model3D* shared = kModModel3DCopy(model, 0);
  ASSERT_NE(shared, nullptr);
  // The copy keeps the scroll flag but not the 0x40 bit, and its reference count and radius start
  // at zero again.
  EXPECT_EQ(shared->flags, KMOD_LIT | KMOD_FOGGED | KMOD_SCROLL);
  EXPECT_EQ(shared->ref_count, 0);
  EXPECT_EQ(shared->radius, 0.0f);
  EXPECT_EQ(shared->vertices.size(), model->vertices.size());
  EXPECT_EQ(shared->polygons[0].material, plain);
  EXPECT_EQ(shared->polygons[2].uvs.size(), 3u);

  const int before = kModGetMaterialCount();
  Model3D* own = kModModel3DClone(model, 1, 0);
  EXPECT_NE(own->polygons[0].material, plain);
  EXPECT_EQ(own->polygons[0].material, own->polygons[1].material);  // one copy per material
  EXPECT_NE(own->polygons[2].material, cycled);
  // Three polygons use two materials, so two copies are made, not three.
  EXPECT_EQ(kModGetMaterialCount(), before + 2);
  Model3D* special = kModModel3DClone(model, 1, 1);
  // With the last argument set, the plain material stays shared while the cycled one is copied
  // along with its cycle, so the two can show different frames.
  EXPECT_EQ(special->polygons[0].material, plain);
  EXPECT_NE(special->polygons[2].material, cycled);
  EXPECT_NE(special->polygons[2].material->cycle, cycled->cycle);
  EXPECT_EQ(kModModel3DClone(nullptr, 0, 0), nullptr);
}

TEST_F(ConstructTest, PerModelSettersReachEveryPolygon) {
  add({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  add({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, tex, {{0, 0}, {1, 0}, {0, 1}});
  const uint8_t mine[4] = {1, 4, 0, 0}, theirs[4] = {1, 9, 0, 0};
  // Polygon 0 is given a region directly in its record, so that the call below meets one polygon
  // with a region and one without.
  std::copy(mine, mine + 4, model->polygons[0].region);
  kModModel3DSetRegion(model, theirs);
  // An existing region is kept: polygon 0 stays at 4, and just polygon 1 takes the 9.
  EXPECT_EQ(model->polygons[0].region[1], 4);
  EXPECT_EQ(model->polygons[1].region[1], 9);
  kModModel3DSetPriority(model, -2);
  kModModel3DSetShowBackFace(model, 1);
  for (const Model3DPolygon& p : model->polygons) {
    EXPECT_EQ(p.priority, -2);
    EXPECT_TRUE(p.flags & KMOD_POLY_BACK_FACE);
  }
  kModModel3DSetShowBackFace(model, 0);
  EXPECT_FALSE(model->polygons[1].flags & KMOD_POLY_BACK_FACE);
  // The call returns the flags as they were before the change, so a caller can tell what to
  // restore.
  EXPECT_EQ(kModModel3DSetLighting(model, 0), KMOD_LIT | KMOD_FOGGED);
  EXPECT_EQ(model->flags, KMOD_FOGGED);
  EXPECT_EQ(kModModel3DSetLighting(nullptr, 1), 0u);

  plain->color16 = 0x1234;
  // The colour is written into the material itself, so whatever else uses the same material
  // changes with it.
  kModModel3DSetColor(model, 0xAB);
  EXPECT_EQ(plain->r, 171.0f);
  EXPECT_EQ(plain->g + plain->b, 0.0f);
  // The index replaces the high byte of color16, and the low byte 0x34 stays.
  EXPECT_EQ(plain->color16, 0xAB34);
  EXPECT_EQ(plain->param_a, 1.0f);
  EXPECT_EQ(tex->param_a, 0.5f);  // textured: unchanged
}

TEST_F(ConstructTest, CycleCallsActOnTheFirstPolygonsMaterial) {
  add({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, tex, {{0, 0}, {1, 0}, {0, 1}});
  EXPECT_EQ(kModModel3DSetCycle(model, 3), 1);
  QImgTextureEntry* f[3] = {qImgAddTexture("f0"), qImgAddTexture("f1"), qImgAddTexture("f2")};
  for (QImgTextureEntry* e : f) EXPECT_EQ(kModModel3DAddCycleFrame(model, e), 1);
  EXPECT_EQ(kModModel3DSetCycleLoop(model, 1), 1);
  EXPECT_EQ(kModModel3DSetCycleSpeed(model, 4.0f), 1);
  EXPECT_EQ(tex->cycle->speed, 4.0f);
  // Indices past the end wrap round: 5 becomes 5 - 3 = 2, and 3 becomes 0. A negative index goes
  // to frame 0; wrapping -4 would have given 2.
  for (auto [index, frame] : {std::pair{1, 1}, {5, 2}, {-4, 0}, {3, 0}}) {
    EXPECT_EQ(kModModel3DSetCycleFrame(model, index), 1);
    EXPECT_EQ(tex->texture, f[frame]) << index;
    EXPECT_EQ(tex->cycle->position, static_cast<float>(frame)) << index;
  }
  // Moves off the first frame so that the reset has something to undo.
  kModModel3DSetCycleFrame(model, 2);
  EXPECT_EQ(kModModel3DResetCycle(model), 1);
  EXPECT_EQ(tex->texture, f[0]);
  EXPECT_EQ(tex->cycle->position, 0.0f);
  EXPECT_EQ(kModModel3DSetCycle(nullptr, 2), -1);
  Model3D* empty = kModModel3DNew();
  // A model without polygons has no material to act on and gives 0, unlike the -1 for a null
  // model.
  EXPECT_EQ(kModModel3DSetCycleFrame(empty, 0), 0);
}

}  // namespace
