// The "qDEClient" save chunk through the save-chunk registry: what a save
// holds, a load that restores the ground before it rebuilds the features,
// and records that are short, of unknown kinds or name what is not there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "declient_fixture.h"
#include "qReader/CQarFile.h"
#include "qUtil/qUtlBytes.h"

namespace {

using namespace dec_test;

class DecSaveTest : public DecTest {
 protected:
  void SetUp() override {
    DecTest::SetUp();
    qAppCreateSaveRegistry();
    init();
  }
  std::string save() {
    const std::string path = (tmp_.path() / "save").string();
    EXPECT_EQ(qAppSaveGame(path.c_str()), 1);
    return path;
  }
  // The archive's chunks by name.
  static std::map<std::string, std::vector<uint8_t>> chunks(const std::string& path) {
    std::map<std::string, std::vector<uint8_t>> out;
    CQarFile qar;
    EXPECT_EQ(qar.OpenRead(path.c_str()), 1);
    for (int i = 0; i < qar.count; ++i) {
      const QarEntry& e = qar.entries[i];
      std::vector<uint8_t> bytes(e.size);
      int size = static_cast<int>(bytes.size());
      EXPECT_EQ(qar.ReadEntry(e.name, bytes.data(), &size), 0);
      out[e.name] = bytes;
    }
    return out;
  }
  static std::vector<uint8_t> record(int32_t kind, int32_t reset, const std::vector<uint32_t>& words) {
    QUtlByteWriter w;
    w.put_i32(kind);
    for (size_t i = 0; i < 11; ++i) w.put_u32(i < words.size() ? words[i] : 0);
    w.put_i32(reset);
    return w.bytes();
  }
  int load(const std::vector<uint8_t>& r, const char* key = "Crater0") {
    return qDecLoadChunk(nullptr, key, r.data(), static_cast<int>(r.size()), nullptr);
  }
};

TEST_F(DecSaveTest, ASaveHoldsTheResetRecordThenEachFeatureWithIndicesForItsPointers) {
  ASSERT_EQ(dig(50, -50), 0);
  QDecQuickSandParams q{};
  qDecGetQuickSandParams(&q);
  q.x = 150, q.y = kGround, q.z = -50;
  ASSERT_EQ(qDecQuickSand(&q), 0);
  ASSERT_EQ(dig(150, -150), 0);
  auto c = chunks(save());
  ASSERT_EQ(c.count("qDEClient/Dummy"), 1u);
  ASSERT_EQ(c.count("qDEClient/Crater0"), 1u);
  ASSERT_EQ(c.count("qDEClient/Crater1"), 1u);
  ASSERT_EQ(c.count("qDEClient/QSand0"), 1u);
  const std::vector<uint8_t>& dummy = c["qDEClient/Dummy"];
  ASSERT_EQ(dummy.size(), 52u);
  QUtlByteReader d(dummy.data(), dummy.size());
  EXPECT_EQ(d.get_i32(), 0);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(d.get_u32(), 0u);
  EXPECT_EQ(d.get_i32(), 1);

  const std::vector<uint8_t>& crater = c["qDEClient/Crater0"];
  ASSERT_EQ(crater.size(), 52u);
  QUtlByteReader r(crater.data(), crater.size());
  EXPECT_EQ(r.get_i32(), QDEC_KIND_CRATER);
  EXPECT_EQ(r.get_u32(), 0x100Cu);
  EXPECT_EQ(r.get_i32(), 7);
  EXPECT_EQ(r.get_i32(), kModMatlIndex(ground(0, 0)->graphics_data->polygons[0].material));
  EXPECT_FLOAT_EQ(r.get_f32(), 0.0f);
  EXPECT_FLOAT_EQ(r.get_f32(), 4.0f);
  EXPECT_FLOAT_EQ(r.get_f32(), 20.0f);
  EXPECT_FLOAT_EQ(r.get_f32(), 50.0f);
  EXPECT_FLOAT_EQ(r.get_f32(), kGround);
  EXPECT_FLOAT_EQ(r.get_f32(), -50.0f);
  EXPECT_EQ(r.get_i32(), kwNodeToIndex(ground(0, 0)));
  EXPECT_EQ(r.get_u32(), 0u);
  EXPECT_EQ(r.get_i32(), 0);

  QUtlByteReader s(c["qDEClient/QSand0"].data(), 52);
  EXPECT_EQ(s.get_i32(), QDEC_KIND_QUICKSAND);
  s.skip(8);
  EXPECT_EQ(s.get_i32(), -1);  // the module's own materials stand for null
  EXPECT_EQ(s.get_i32(), -1);
}

TEST_F(DecSaveTest, LoadingRestoresTheGroundBeforeItRebuildsTheCratersWithoutAnimations) {
  ASSERT_EQ(dig(50, -50), 0);
  ASSERT_EQ(dig(150, -150), 0);
  const std::string path = save();
  auto c = chunks(path);
  const std::vector<Vec3> first = features()[0]->graphics_data->vertices;

  // The reset record alone: the world file's ground and no features.
  ASSERT_EQ(load(c["qDEClient/Dummy"], "Dummy"), 0);
  EXPECT_TRUE(features().empty());
  EXPECT_EQ(qDecFeatureCount(), 0);
  EXPECT_EQ(ground(0, 0)->graphics_data->polygons.size(), 1u);
  EXPECT_EQ(cell(0, 0)->dec_feature_count, 0);

  // The whole save: the same craters again, on the ground as it was cut.
  ASSERT_EQ(qAppLoadGame(path.c_str()), 1);
  ASSERT_EQ(features().size(), 2u);
  EXPECT_EQ(qDecFeatureCount(), 2);
  const std::vector<Vec3>& again = features()[0]->graphics_data->vertices;
  ASSERT_EQ(again.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_FLOAT_EQ(again[i].x, first[i].x);
    EXPECT_FLOAT_EQ(again[i].y, first[i].y);
    EXPECT_FLOAT_EQ(again[i].z, first[i].z);
  }
  EXPECT_EQ(cell(0, 0)->dec_feature_count, 1);
  EXPECT_EQ(cell(1, 1)->dec_feature_count, 1);
  EXPECT_EQ(polygonsOf(ground(0, 0)->graphics_data, 3), 11);

  // Loading twice gives the same scene, not craters over craters.
  const int nodes = kwNodeCountInUse(), models = kModGetModel3DCount();
  ASSERT_EQ(qAppLoadGame(path.c_str()), 1);
  EXPECT_EQ(kwNodeCountInUse(), nodes);
  EXPECT_EQ(kModGetModel3DCount(), models);
}

TEST_F(DecSaveTest, RecordsThatAreShortUnknownOrNameWhatIsNotThereArePassedOverOrDefaulted) {
  ::testing::internal::CaptureStderr();
  std::vector<uint8_t> r = record(QDEC_KIND_CRATER, 0, {});
  r.pop_back();
  EXPECT_EQ(load(r), 0);
  EXPECT_EQ(load(record(7, 0, {})), 0);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("unknown kind 7"), std::string::npos);
  EXPECT_EQ(qDecLoadChunk(nullptr, "", nullptr, 0, nullptr), 0);
  EXPECT_EQ(qDecFeatureCount(), 0);

  // Indices past the pools: no surface, no node; the crater is still cut.
  auto f = [](float v) { return std::bit_cast<uint32_t>(v); };
  const uint32_t flags = 0x100C;
  EXPECT_EQ(load(record(QDEC_KIND_CRATER, 0,
                        {flags, 7, 999999, f(0), f(4), f(20), f(50), f(kGround), f(-50), 0x7FFFFFFF, 0})),
            0);
  ASSERT_EQ(qDecFeatureCount(), 1);
  EXPECT_EQ(qdec.records[0].crater.surface, nullptr);
  EXPECT_EQ(qdec.records[0].crater.node, nullptr);
  // An outline of a billion points, a radius that is no number: refused, and nothing drawn on.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(load(record(QDEC_KIND_CRATER, 0,
                        {flags, 1000000000, 0, f(0), f(4), f(20), f(150), f(kGround), f(-50), 0, 0})),
            0);
  EXPECT_EQ(load(record(QDEC_KIND_CRATER, 0,
                        {flags, 7, 0, f(0), f(4), f(std::nanf("")), f(150), f(kGround), f(-50), 0, 0})),
            0);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(qDecFeatureCount(), 1);
}

}  // namespace
