// A scene for the terrain-feature tests, read from a world file the test
// writes: a world of 2 x 2 cells of 100 units (x 0 .. 200, z 0 .. -200),
// each cell one textured ground quadrilateral at height 100 ("ground_C_R",
// can_modify). "declient.qrd" is compiled from text into a reader archive.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/CQSaveRegistry.h"
#include "engine_scene.h"
#include "qClass/kClsFile.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwWorld.h"
#include "qDEClient/qDEClient.h"
#include "qDEClient/qDecInternal.h"
#include "qImage/qImgTexture.h"
#include "qModel/kModel.h"
#include "qReader/CQarFile.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlRandom.h"
#include "qVideo/qVideo.h"
#include "test_temp_dir.h"
#include "tools/qrd/qrd_text.h"

namespace dec_test {

// The engine's diagnostics reach the test output as well as the error log.
inline const bool kReportsShown = setenv("KELVO_ERRORS", "1", 1) == 0;

inline constexpr float kGround = 100.0f;
inline constexpr char kFeature[] = "QDEC_FEATURE";

// The demo's kind of file: a crater texture per ground, quicksand of two frames.
inline const char kConfig[] = R"({
  CRATER {
    POINTS 7 DEPTH 4.0 RADIUS 20.0 SLOPE 0.0
    DEFAULT_TEXTURE crater
    DEFAULT_ANIM crater_puff
    TEXTURE_ANIM { grass { crater_grass crater_burn } rock { crater_rock } }
  }
  QUICK_SAND { DEFAULT_TEXTURE { 2.5 qsand_a qsand_b } POINTS 9 DEPTH 2.0 RADIUS 15.0 SLOPE 40.0 }
})";

class DecTest : public ::testing::Test {
 protected:
  Node* world = nullptr;
  std::string world_file;

  void SetUp() override {
    qDecShutdown();
    qDecSetSaveEnabled(1);
    scene_.emplace();
    // Short enough for the world file to remember it for kClsReloadGraphics.
    world_file = (tmp_.path() / "world.qbd").string();
    writeWorld("grass");
    ASSERT_EQ(kClsReadFile(world_file.c_str()), 0);
    world = kwListFindNode(KW_LIST_WORLDS, "world");
    ASSERT_NE(world, nullptr);
    kwListFlushUpdates();
  }
  void TearDown() override {
    qDecShutdown();
    qAppFreeSaveRegistry();
    scene_.reset();
  }

  static Material* textured(const char* name) {
    Material m{};
    kModMatlReset(&m);
    m.flags |= KMOD_MATL_TEXTURED;
    m.texture = qImgAddTexture(name);
    return kModMatlFind(&m);
  }

  // The ground: one node per cell, its quadrilateral in the node's own
  // space around the cell's centre; the world file written and the scene
  // emptied again.
  void writeWorld(const char* texture) {
    Node* w = kwWorldNew();
    kwNodeSetDescription(w, "world");
    kwWorldSetOrigin(w, 0, 0);
    kwWorldSetExtents(w, 200, -200);
    ASSERT_EQ(kwWorldSetPartition(w, 100, -100), KW_OK);
    Material* m = textured(texture);
    for (int col = 0; col < 2; ++col)
      for (int row = 0; row < 2; ++row) {
        Model3D* model = kModModel3DNew();
        const Vec3 v[4] = {{-50, kGround, 50}, {50, kGround, 50}, {50, kGround, -50}, {-50, kGround, -50}};
        const QVidUV uv[4] = {{0, 4}, {4, 4}, {4, 0}, {0, 0}};
        ASSERT_EQ(kModAddPolygonNoNormals(model, 4, v, uv, 0, nullptr, nullptr, m, 0, 0, nullptr), 0);
        Node* n = kwObject3DNew();
        kwNodeSetDescription(n, ("ground_" + std::to_string(col) + "_" + std::to_string(row)).c_str());
        kwNodeSetGraphics(n, model);
        kwObject3DTranslate(n, 50.0f + 100.0f * col, 0, -50.0f - 100.0f * row);
        kwNodeSetCanModify(n, 1);
        kwListFlushUpdates();
        ASSERT_EQ(kwNodeAddChild(w, n), KW_OK);
      }
    kwListFlushUpdates();
    ASSERT_EQ(kClsWriteFile(world_file.c_str()), 0);
  }

  // Compiles the text as "declient.qrd" into the one archive the reader searches.
  void config(const std::string& text) {
    qRdrCloseArchives(1);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(qrdCompile(text, "declient.qrd", &bytes, &error)) << error;
    const std::string archive = (tmp_.path() / ("cfg" + std::to_string(configs_++) + ".qbd")).string();
    CQarFile qar;
    ASSERT_EQ(qar.Create(archive.c_str()), 1);
    ASSERT_EQ(qar.AddEntry("declient.qrd", bytes.data(), static_cast<int>(bytes.size())), 1);
    ASSERT_EQ(qar.Close(), 1);
    ASSERT_EQ(qRdrOpenArchive(archive.c_str(), 0), 1);
  }
  void init(const std::string& text = kConfig) {
    if (!text.empty()) config(text);
    ASSERT_EQ(qDecInit(world), 0);
    qUtlSRand(51);
  }

  Node* ground(int col, int row) {
    return kwListFindNode(KW_LIST_ALL, ("ground_" + std::to_string(col) + "_" + std::to_string(row)).c_str());
  }
  KWCell* cell(int col, int row) { return kwWorldGetCell(world, col, row); }

  // A crater of the defaults at (x, z) on the ground, as an impact on it gives.
  QDecCraterParams crater(float x, float z, float radius = 20.0f) {
    QDecCraterParams p{};
    qDecGetCraterParams(&p);
    p.surface = ground(0, 0)->graphics_data->polygons[0].material;
    p.node = ground(0, 0);
    p.radius = radius;
    p.x = x, p.y = kGround, p.z = z;
    return p;
  }
  int dig(float x, float z, float radius = 20.0f) {
    QDecCraterParams p = crater(x, z, radius);
    return qDecCrater(&p);
  }

  // The feature nodes in the order the features were made.
  static std::vector<Node*> features() {
    std::vector<Node*> out;
    for (const auto& f : qdec.features) {
      EXPECT_EQ(std::string(f->node->desc), kFeature);
      EXPECT_EQ(f->node->environment_data, f.get());
      out.push_back(f->node);
    }
    int listed = 0;
    for (KWListCell* c = kwListHead(KW_LIST_ALL); c; c = c->next) listed += std::string(c->node->desc) == kFeature;
    EXPECT_EQ(listed, static_cast<int>(out.size()));
    return out;
  }
  // The floor centre: the bowl's lowest vertex.
  static Vec3 floorCentre(const Node* feature) {
    const Model3D* m = feature->graphics_data;
    Vec3 low = m->vertices[0];
    for (const Vec3& v : m->vertices)
      if (v.y < low.y) low = v;
    return low;
  }
  static int polygonsOf(const Model3D* m, size_t vertices) {
    int n = 0;
    for (const Model3DPolygon& p : m->polygons) n += p.vertex_indices.size() == vertices;
    return n;
  }

  // What a refused or failed feature must leave as it was.
  struct Pools {
    int nodes, models, materials, features;
    std::vector<Model3D*> ground;
    std::vector<int> cell_counts;
    bool operator==(const Pools&) const = default;
  };
  Pools pools() {
    Pools p{kwNodeCountInUse(), kModGetModel3DCount(), kModGetMaterialCount(), qDecFeatureCount(), {}, {}};
    for (int col = 0; col < 2; ++col)
      for (int row = 0; row < 2; ++row) {
        p.ground.push_back(ground(col, row)->graphics_data);
        p.cell_counts.push_back(cell(col, row)->dec_feature_count);
      }
    return p;
  }

  // Short: the world file keeps its path for kClsReloadGraphics.
  TestTempDir tmp_{"dec"};
  std::optional<EngineScene> scene_;
  int configs_ = 0;
};

}  // namespace dec_test
