// The world file's Model3D section: the layout byte for byte, round trips of
// every kind of array, single models read back by index, and bad sections
// refused with the pool kept.
#include <gtest/gtest.h>

#include <vector>

#include "model_fixture.h"
#include "qError/qError.h"
#include "qModel/kModInternal.h"
#include "qUtil/qUtlTimer.h"
#include "qUtil/qUtlBytes.h"

namespace {

class ModelFileTest : public ModelTest {
 protected:
  // Pools of two models and two materials keep the sections small.
  void SetUp() override {
    scene_options.model_pool = 2;
    scene_options.material_pool = 2;
    ModelTest::SetUp();
    Material grey = flat(128, 128, 128);
    grey_ = kModMatlFind(&grey);
  }

  // One grey triangle in model 0; model 1 free.
  Model3D* triangle() {
    Model3D* m = kModModel3DNew();
    const Vec3 v[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    EXPECT_EQ(kModAddPolygonNoNormals(m, 3, v, nullptr, 0, nullptr, nullptr, grey_, 0, 0, nullptr), 0);
    return m;
  }

  static std::vector<uint8_t> written() {
    SectionFile f;
    EXPECT_EQ(kModWriteModels(f.f), kModGetModel3DArraySize());
    return f.bytes();
  }

  Material* grey_ = nullptr;
};

std::vector<uint8_t> patched(std::vector<uint8_t> bytes, size_t offset, int32_t value) {
  for (int k = 0; k < 4; ++k) bytes[offset + k] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * k));
  return bytes;
}

// The section of the grey triangle, written out by hand from the layout.
std::vector<uint8_t> goldenTriangle() {
  QUtlByteWriter w;
  w.put_u32(2);  // pool size
  w.put_u32(1);  // in use
  w.put_i32(1);  // free head
  // Record 0: kind, flags, references, counts (polygons, vertices, normals,
  // morphs, lights), morph factor, two scroll rates, extra, five array words,
  // centre, radius, the body's offset.
  for (int32_t v : {0, 3, 0, 1, 3, 0, 0, 0}) w.put_i32(v);
  w.put_zeros(4 * 4 + 20 + 16);
  w.put_i32(12 + 2 * 88);
  // Record 1: free, the last of the free list.
  w.put_zeros(84);
  w.put_i32(-1);
  for (float v : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}) w.put_f32(v);
  // The polygon: flags, priority, three array words, material 0, region.
  w.put_u32(3);
  w.put_i32(0);
  w.put_zeros(12);
  w.put_i32(0);
  w.put_zeros(4);
  for (int32_t i : {0, 1, 2}) w.put_i32(i);
  return w.bytes();
}

TEST_F(ModelFileTest, TheSectionIsWrittenFieldByFieldAsLaidDown) {
  triangle();
  EXPECT_EQ(written(), goldenTriangle());

  kModModel3DPoolFree();
  SectionFile none;
  EXPECT_EQ(kModWriteModels(none.f), 0);
  EXPECT_EQ(none.bytes(), patched(std::vector<uint8_t>(12, 0), 8, -1));  // no pool: size 0, free head -1
}

TEST_F(ModelFileTest, EveryArrayRoundTripsAndWritesTheSameBytesAgain) {
  kModModel3DPoolFree();
  kModSetModel3DArraySize(4);
  kModSetMaterialArraySize(4);
  kModModel3DPoolInit();
  Material grey = flat(128, 128, 128);
  Material* plain = kModMatlFind(&grey);
  Material tiles = textured("tiles");
  Material* tex = kModMatlFind(&tiles);

  Model3D* rich = kModModel3DNew();
  Model3D* empty = kModModel3DNew();
  kModModel3DFree(kModModel3DNew());
  const Vec3 v[] = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}};
  const Vec3 n[] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
  const QVidUV uv[] = {{0.25f, 0}, {1, 0}, {1, 1}, {0, 1}};
  const uint8_t region[4] = {1, 3, 0, 0};
  ASSERT_EQ(kModAddPolygon(rich, 4, v, n, uv, 0, nullptr, nullptr, tex, 2, 1, region), 0);
  const Vec3 w[] = {{5, 5, 5}, {6, 5, 5}, {5, 6, 5}};
  const Vec3 wm[] = {{5, 6, 5}, {6, 6, 5}, {5, 7, 5}};
  ASSERT_EQ(kModAddPolygon(rich, 3, w, nullptr, nullptr, 1, wm, nullptr, plain, -1, 0, nullptr), 0);
  kModAddPolygon(rich, 3, w, nullptr, nullptr, 0, nullptr, nullptr, kModMatlDefault(), 0, 0, nullptr);
  Model3DPointLight light{};
  light.kind = 1;
  light.blink = 1;
  light.period = 0.5f;
  light.timer = 0.25f;
  light.position_word = 0x12340001;
  light.priority = -3;
  light.r = 255;
  light.color16 = 0xF800;  // as the reader packs it
  light.flare = {1, 10.0f, 90.0f};
  light.positions = {{1, 2, 3}, {4, 5, 6}};
  rich->point_lights.push_back(light);
  rich->morph_factor = 0.5f;
  rich->scroll_rate_1 = 0.125f;
  rich->scroll_rate_2 = -1.0f;
  rich->extra = 77;
  rich->kind = KMOD_KIND_FACADE;
  rich->ref_count = 2;
  float box[6];
  kModModel3DBounds(rich, box);
  empty->ref_count = 1;

  const std::vector<uint8_t> first = written();
  const int r = kModModel3DIndex(rich), e = kModModel3DIndex(empty);
  const float radius = rich->radius;  // the pool is replaced by the read
  kModModel3DPoolFree();
  kModSetMaterialArraySize(4);
  kModModel3DPoolInit();  // a pool of another size
  kModMatlFind(&grey);
  kModMatlFind(&tiles);
  SectionFile f(first);
  ASSERT_EQ(kModReadModels(f.f), 4);
  EXPECT_EQ(kModGetModel3DArraySize(), 4);
  EXPECT_EQ(kModGetModel3DCount(), 2);
  EXPECT_EQ(written(), first);

  Model3D* m = kModModel3DAt(r);
  ASSERT_EQ(m->polygons.size(), 3u);
  EXPECT_EQ(m->kind, KMOD_KIND_FACADE);
  EXPECT_EQ(m->ref_count, 2);
  EXPECT_EQ(m->extra, 77u);
  EXPECT_EQ(m->radius, radius);
  EXPECT_EQ(m->polygons[0].material, kModMatlAt(1));
  EXPECT_EQ(m->polygons[0].uvs.size(), 4u);
  EXPECT_EQ(m->polygons[0].normal_indices.size(), 4u);
  EXPECT_EQ(m->polygons[0].region[1], 3);
  EXPECT_EQ(m->polygons[1].priority, -1);
  EXPECT_EQ(m->polygons[2].material, kModMatlDefault());
  EXPECT_EQ(m->morph_offsets.size(), 7u);
  ASSERT_EQ(m->point_lights.size(), 1u);
  const Model3DPointLight& l = m->point_lights[0];
  EXPECT_EQ(l.positions.size(), 2u);
  EXPECT_EQ(l.positions[1].z, 6.0f);
  EXPECT_EQ(l.color16, 0xF800);  // packed for this screen
  EXPECT_EQ(l.position_word, 0x12340001u);
  EXPECT_EQ(l.flare.far_distance, 90.0f);
  EXPECT_EQ(kModModel3DAt(e)->ref_count, 1);
  EXPECT_TRUE(kModModel3DAt(e)->vertices.empty());
  // The free list came back too: the next model is the one freed last.
  EXPECT_EQ(kModModel3DIndex(kModModel3DNew()), 2);

  // One model by its index, from the section's start.
  std::rewind(f.f);
  Model3D* one = kModReadModel(f.f, r);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->vertices.size(), m->vertices.size());
  EXPECT_EQ(one->point_lights[0].positions.size(), 2u);
  EXPECT_EQ(one->polygons[0].uvs[0].u, m->polygons[0].uvs[0].u);
  for (int index : {4, -1}) {
    std::rewind(f.f);
    EXPECT_EQ(kModReadModel(f.f, index), nullptr) << index;
  }
}

TEST_F(ModelFileTest, ABadSectionIsRefusedAndThePoolKept) {
  triangle();
  const std::vector<uint8_t> good = goldenTriangle();
  ASSERT_EQ(written(), good);
  const size_t rec0 = 12, rec1 = 12 + 88, body = 12 + 2 * 88, poly = body + 36;
  struct Case {
    const char* label;
    std::vector<uint8_t> bytes;
    bool model_bad = false;  // record 0 or its body: no single model either
  };
  std::vector<Case> cases = {
      {"short header", {good.begin(), good.begin() + 8}, true},
      {"short records", {good.begin(), good.begin() + 150}},
      {"size beyond the file", patched(good, 0, 3)},
      {"used count not the list's", patched(good, 4, 2)},
      {"free head out of range", patched(good, 8, 2)},
      {"free list in a loop", patched(good, rec1 + 84, 1)},
      {"free record with arrays", patched(good, rec1 + 16, 1)},
      {"unknown kind", patched(good, rec0, 3), true},
      {"negative references", patched(good, rec0 + 8, -1), true},
      {"negative polygon count", patched(good, rec0 + 12, -1), true},
      {"more morph offsets than vertices", patched(good, rec0 + 24, 4), true},
      {"more vertices than the body", patched(good, rec0 + 16, 40), true},
      {"polygon of two vertices", patched(good, poly, 2), true},
      {"polygon above the limit", patched(good, poly, 58), true},
      {"material beyond the pool", patched(good, poly + 20, 2), true},
      {"material below -1", patched(good, poly + 20, -2), true},
      {"vertex index beyond the vertices", patched(good, poly + 28 + 8, 3), true},
      {"negative vertex index", patched(good, poly + 28, -1), true},
  };
  // Cut anywhere in the body, the section fails instead of counting as read.
  for (size_t cut = body; cut < good.size(); ++cut)
    cases.push_back({"cut body", {good.begin(), good.begin() + static_cast<long>(cut)}, true});

  Model3D* kept = kModModel3DAt(0);
  for (const Case& c : cases) {
    SectionFile f(c.bytes);
    int reports = qErrReportCount();
    EXPECT_EQ(kModReadModels(f.f), -1) << c.label;
    EXPECT_GT(qErrReportCount(), reports) << c.label;
    EXPECT_EQ(kModGetModel3DCount(), 1) << c.label;
    EXPECT_EQ(kept->vertices.size(), 3u) << c.label;
    if (!c.model_bad) continue;
    // Nor does a single model come from it, and none is left taken.
    std::rewind(f.f);
    EXPECT_EQ(kModReadModel(f.f, 0), nullptr) << c.label;
    EXPECT_EQ(kModGetModel3DCount(), 1) << c.label;
  }
  // An empty section replaces the pool too: no records, nothing used.
  SectionFile empty(std::vector<uint8_t>(12, 0));
  EXPECT_EQ(kModReadModels(empty.f), 0);
  EXPECT_EQ(kModGetModel3DArraySize(), 0);
  EXPECT_EQ(kModGetModel3DCount(), 0);
  EXPECT_EQ(kModModel3DAt(0), nullptr);
}

TEST_F(ModelFileTest, ModelsKeptAcrossAMaterialReadPointIntoTheNewPool) {
  triangle();
  SectionFile materials;
  ASSERT_EQ(kModWriteMaterials(materials.f), 2);
  std::rewind(materials.f);
  kModModel3DPoolFree();
  kModSetMaterialArraySize(1);
  kModSetModel3DArraySize(2);
  kModModel3DPoolInit();
  Material grey = flat(128, 128, 128);
  grey_ = kModMatlFind(&grey);
  Model3D* m = triangle();
  // A one-record pool: the polygon's record 0 is replaced by record 0 of
  // the section; nothing points at the freed pool.
  ASSERT_EQ(kModReadMaterials(materials.f), 2);
  EXPECT_EQ(m->polygons[0].material, kModMatlAt(0));
  EXPECT_EQ(m->polygons[0].material->r, 128.0f);
}

// The fuzzer's find: a red light that blinks to black every frame (period
// 0, no positions), stepped once, shows black by holding it as its packed
// colour and red in the position word. Written then, the section keeps red
// as the light's colour and black as its second, so it reads back blinking
// as before and writes the same bytes again.
TEST_F(ModelFileTest, ALightWrittenInMidBlinkKeepsBothColours) {
  Model3D* m = triangle();
  Model3DPointLight light{};
  light.blink = 1;
  light.r = 255;
  light.color16 = kModPackColor(255, 0, 0);
  m->point_lights.push_back(light);
  const uint16_t red = m->point_lights[0].color16;
  ASSERT_NE(red, 0);
  const float frame_time = qutl_frame_time;
  qutl_frame_time = 1.0f / 30;
  kModStepPointLight(m->point_lights[0]);
  qutl_frame_time = frame_time;
  ASSERT_EQ(m->point_lights[0].color16, 0);  // in mid-blink: black shows
  const std::vector<uint8_t> once = written();
  SectionFile f(once);
  ASSERT_EQ(kModReadModels(f.f), 2);
  const Model3DPointLight& back = kModModel3DAt(0)->point_lights.at(0);
  EXPECT_EQ(back.color16, red);
  EXPECT_EQ(back.position_word >> 16, 0u);
  EXPECT_EQ(written(), once);
}

TEST_F(ModelFileTest, ALightNamingAPositionItDoesNotHaveIsRefused) {
  Model3D* m = triangle();
  Model3DPointLight light{};
  light.positions = {{1, 1, 1}};
  light.position_word = 1;  // the second of one position
  m->point_lights.push_back(light);
  SectionFile f(written());
  EXPECT_EQ(kModReadModels(f.f), -1);
  m->point_lights[0].position_word = 0x00070000;  // position 0, second colour 7
  SectionFile g(written());
  EXPECT_EQ(kModReadModels(g.f), 2);
}

}  // namespace
