// The model library behind the scene graph's tables: a world file of nodes
// showing real models with textured, cycled and flat materials reads back
// with every model at its index and its holders counted once; deep copies
// clone or share real models; single models are read again from the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model_fixture.h"
#include "qClass/kClsFile.h"
#include "qClass/kwCopy.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwWorld.h"
#include "test_temp_dir.h"

namespace {

std::vector<uint8_t> bytesOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class SceneModels : public ModelTest {
 protected:
  TestTempDir dir;
  std::filesystem::path cwd;

  void SetUp() override {
    scene_options.node_pool = 32;
    ModelTest::SetUp();
    // Short relative paths, so that the file is remembered for reloads.
    cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
  }
  void TearDown() override {
    std::filesystem::current_path(cwd);
    ModelTest::TearDown();
  }

  // A square of the material, side s, at height y.
  static Model3D* square(Material* material, float s, float y) {
    Model3D* m = kModModel3DNew();
    const Vec3 v[] = {{0, y, 0}, {s, y, 0}, {s, y, -s}, {0, y, -s}};
    const QVidUV uv[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_EQ(kModAddPolygonNoNormals(m, 4, v, uv, 0, nullptr, nullptr, material, 0, 0, nullptr), 0);
    return m;
  }

  static Node* shows(const char* name, Model3D* model) {
    Node* n = kwObject3DNew();
    kwNodeSetDescription(n, name);
    kwNodeSetGraphics(n, model);
    return n;
  }
};

TEST_F(SceneModels, AWorldOfRealModelsReadsBackWithEachModelAtItsIndex) {
  Material rock = textured("rock");
  kModMatlSetCycle(&rock, 2);
  kModMatlAddCycleFrame(&rock, qImgAddTexture("rock_wet"));
  kModMatlAddCycleFrame(&rock, qImgAddTexture("rock_dry"));
  Material* cycled = kModMatlFind(&rock);
  kModMatlFreeCycle(&rock);
  Material red = flat(255, 0, 0);
  Material* plain = kModMatlFind(&red);
  Model3D* ground = square(cycled, 50, 0);
  Model3D* crate = square(plain, 2, 1);

  Node* world = kwWorldNew();
  kwWorldSetOrigin(world, 0, 0);
  kwWorldSetExtents(world, 200, -200);
  kwWorldSetPartition(world, 100, -100);
  Node* a = shows("ground_a", ground);
  Node* b = shows("ground_b", ground);
  kwObject3DTranslate(b, 110, 0, -110);
  Node* box = shows("crate", crate);
  for (Node* n : {a, b, box}) kwNodeAddChild(world, n);
  kwListFlushUpdates();
  ASSERT_EQ(ground->ref_count, 2);
  const int ground_index = kModModel3DIndex(ground), crate_index = kModModel3DIndex(crate);
  const int b_index = kwNodeToIndex(b);

  ASSERT_EQ(kClsWriteFile("real.qbd"), 0);
  ASSERT_EQ(kClsReadFile("real.qbd"), 0);
  Node* read_b = kwNodeFromIndex(b_index);
  ASSERT_STREQ(read_b->desc, "ground_b");
  Model3D* read_ground = read_b->graphics_data;
  ASSERT_NE(read_ground, nullptr);
  EXPECT_EQ(kModModel3DIndex(read_ground), ground_index);
  EXPECT_EQ(read_ground->ref_count, 2);
  EXPECT_EQ(kwListFindNode(KW_LIST_ALL, "crate")->graphics_data, kModModel3DAt(crate_index));
  ASSERT_EQ(read_ground->polygons.size(), 1u);
  const Material* m = read_ground->polygons[0].material;
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->texture->name, "rock");
  ASSERT_NE(m->cycle, nullptr);
  EXPECT_STREQ(m->cycle->frames[1]->name, "rock_dry");
  EXPECT_EQ(kwWorldGetCell(world = kwListFindNode(KW_LIST_WORLDS, "Default_node_name"), 1, 1)->nodes[0], read_b);

  // Read and written again, the file is a fixed point.
  ASSERT_EQ(kClsWriteFile("again.qbd"), 0);
  ASSERT_EQ(kClsReadFile("again.qbd"), 0);
  ASSERT_EQ(kClsWriteFile("third.qbd"), 0);
  EXPECT_EQ(bytesOf("third.qbd"), bytesOf("again.qbd"));

  // A node's model read again from the remembered file.
  Node* crate_node = kwListFindNode(KW_LIST_ALL, "crate");
  Model3D* before = crate_node->graphics_data;
  ASSERT_EQ(kClsReloadGraphics(crate_node, 0), 0);
  ASSERT_NE(crate_node->graphics_data, before);
  EXPECT_EQ(crate_node->graphics_data->polygons.size(), 1u);
  EXPECT_EQ(crate_node->graphics_data->ref_count, 1);
  EXPECT_FALSE(before->in_use);
}

TEST_F(SceneModels, DeepCopiesCloneOrShareRealModels) {
  Material red = flat(255, 0, 0);
  Model3D* crate = square(kModMatlFind(&red), 2, 0);
  Node* proto = shows("crate", crate);
  Node* clone = kwNodeCopyTree(proto, 1, 0);
  ASSERT_NE(clone, nullptr);
  ASSERT_NE(clone->graphics_data, crate);
  EXPECT_EQ(clone->graphics_data->polygons[0].material, crate->polygons[0].material);
  EXPECT_EQ(clone->graphics_data->ref_count, 1);
  Node* shared = kwNodeCopyTree(proto, 0, 0);
  EXPECT_EQ(shared->graphics_data, crate);
  EXPECT_EQ(crate->ref_count, 2);
  const int models = kModGetModel3DCount();
  EXPECT_EQ(kwNodeDeleteTree(clone), KW_OK);
  EXPECT_EQ(kModGetModel3DCount(), models - 1);  // the clone had no other holder

  kModModel3DSetKind(crate, KMOD_KIND_FACADE);
  EXPECT_EQ(kwNodeHasFacadeModel(proto), 1);
  crate->flags |= KMOD_OWN_AXIS;
  EXPECT_EQ(kwNodeHasFacadeModel(proto), 0);
  kwNodeSetLighting(proto, 0);
  EXPECT_FALSE(crate->flags & KMOD_LIT);
}

}  // namespace
