// The keywords of subtrees, world files and decals: finding and deleting
// below the current node, whole trees, lighting a subtree, a world written
// and read back, after which the interpreter holds none of the old nodes,
// and the decal textures.
#include <filesystem>

#include "keyword_fixture.h"
#include "qClass/kwCamera.h"
#include "qModel/kModDecal.h"

namespace {


TEST_F(KeywordTest, SubtreeKeywordsFindDeleteAndLightBelowTheCurrentNode) {
  Run("NewObject3D root\nModelNew a\nNewObject3D b\n"
      "FindNode root\nObject3DAddChild a\nObject3DAddChild b\n"
      "FindNode root\nFindSubNode a\n");
  // The search went down from root, and the node it found became the current one.
  EXPECT_EQ(in.current_node, Find("a"));
  Run("FindNode root\nNodeSetLighting off\n");
  // NodeSetLighting ran on root, which has no model itself. The flag is cleared on the model of
  // its child.
  EXPECT_EQ(Find("a")->graphics_data->flags & KMOD_LIT, 0u);
  Run("DeleteChild b\n");
  EXPECT_EQ(Find("root")->child_count, 1);
  Run("FindSubNode nothing\n");
  EXPECT_TRUE(Contains(g_printed, "FindSubNode nothing: FAILED")) << g_printed;
  // A failed search leaves no current node. Keeping root would let the following keywords change
  // the wrong node.
  EXPECT_EQ(in.current_node, nullptr);
}

TEST_F(KeywordTest, DeleteTreeForgetsTheCurrentNodeAndModelItTakes) {
  // The script ends with part current and its model being built. Neither belongs to root itself,
  // so deleting the tree has to look at each node it takes.
  Run("NewObject3D root\nModelNew part\nFindNode root\nObject3DAddChild part\nFindNode part\n");
  ASSERT_NE(in.build_state->model, nullptr);
  Run("DeleteTree root\n");
  EXPECT_EQ(Find("root"), nullptr);
  EXPECT_EQ(Find("part"), nullptr);
  EXPECT_EQ(in.current_node, nullptr);
  EXPECT_EQ(in.build_state->model, nullptr);
  g_printed.clear();
  Run("ModelPolygonBegin\nModelPolygonVertex 0 0 0\nModelPolygonEnd\n");
  EXPECT_TRUE(Contains(g_printed, "ModelPolygonEnd: no current model")) << g_printed;
}

TEST_F(KeywordTest, AWorldWrittenAndReadBackLeavesNoOldNodeCurrent) {
  Run("NewWorld world1\nNewCamera camera1\nCameraSetWorld world1\nCameraSetTranslate 1 2 3\n"
      "ModelNew box\nModelPolygonBegin\nModelPolygonVertex 0 0 0\nModelPolygonVertex 1 0 0\n"
      "ModelPolygonVertex 1 1 0\nModelPolygonEnd\nFindNode world1\nAddChild box\n"
      "KelvoWriteQBDFile out.qbd\n");
  ASSERT_EQ(g_printed, "");
  ASSERT_TRUE(std::filesystem::exists("out.qbd"));
  // An old node is made current on purpose: reading the file replaces the nodes, and that pointer
  // must not survive.
  Run("FindNode box\nKelvoReadQBDFile out.qbd\n");
  EXPECT_EQ(g_printed, "");
  EXPECT_EQ(in.current_node, nullptr);
  EXPECT_EQ(in.build_state->model, nullptr);
  Node* camera = Find("camera1");
  ASSERT_NE(camera, nullptr);
  float x = 0, y = 0, z = 0;
  kwCameraGetTranslate(camera, &x, &y, &z);
  // The translation comes back from the file, on a camera node found again by name.
  EXPECT_FLOAT_EQ(z, 3);
  ASSERT_NE(Find("box"), nullptr);
  EXPECT_NE(Find("box")->graphics_data, nullptr);
  // A file that cannot be opened, for reading or for writing, is reported with its name.
  Run("KelvoReadQBDFile missing.qbd\nKelvoWriteQBDFile no_such_dir/out.qbd\n");
  EXPECT_TRUE(Contains(g_printed, "KelvoReadQBDFile missing.qbd FAILED")) << g_printed;
  EXPECT_TRUE(Contains(g_printed, "KelvoWriteQBDFile no_such_dir/out.qbd FAILED")) << g_printed;
}

TEST_F(KeywordTest, WriteTextureKeywordsChooseTheSlotAndRegisterItsTexture) {
  Run("WriteTextureSetType 1\nWriteTextureSetMap scorch\n");
  EXPECT_EQ(kModWriteSlot, 1);
  ASSERT_NE(kModWriteTextures[1], nullptr);
  EXPECT_EQ(kModWriteTextures[1], qImgFindTexture("scorch"));
  EXPECT_EQ(kModWriteEnabled, 1);
  // The slot and its texture pointer are globals that outlive this test's texture table, so they
  // are reset by hand.
  kModWriteSlot = 0;
  kModWriteTextures[1] = nullptr;
}

}  // namespace
