// "declient.qrd" into the defaults and tables: what it names, what it leaves
// out, values of the wrong type, and a missing file.
#include <gtest/gtest.h>

#include <cstdlib>

#include "declient_fixture.h"

namespace {

using namespace dec_test;

TEST_F(DecTest, TheFileSetsTheDefaultsTheCraterTableAndTheQuicksandSection) {
  init();
  QDecCraterParams c{};
  qDecGetCraterParams(&c);
  EXPECT_EQ(c.flags, 0x100Cu);
  EXPECT_EQ(c.points, 7);
  EXPECT_FLOAT_EQ(c.depth, 4.0f);
  EXPECT_FLOAT_EQ(c.radius, 20.0f);
  // Entry 0 has a null surface and acts as the default, and each later entry belongs to one ground
  // material, so two surface pairs give three entries.
  ASSERT_EQ(qdec.textures.size(), 3u);
  EXPECT_EQ(qdec.textures[0].surface, nullptr);
  EXPECT_STREQ(qdec.textures[0].material->texture->name, "crater");
  EXPECT_EQ(qdec.textures[0].anim, "crater_puff");
  // The pair's ground is the world's own grass material.
  EXPECT_EQ(qdec.textures[1].surface, ground(0, 0)->graphics_data->polygons[0].material);
  EXPECT_EQ(qdec.textures[1].anim, "crater_burn");
  // Without an animation of its own, entry 0's.
  EXPECT_STREQ(qdec.textures[2].material->texture->name, "crater_rock");
  EXPECT_EQ(qdec.textures[2].anim, "crater_puff");
  EXPECT_EQ(qdec.enabled, 1);
  // The textures it names are registered and loaded.
  for (const char* name : {"crater", "crater_grass", "crater_rock", "qsand_a", "qsand_b"}) {
    // The ASSERT matters because the entry is dereferenced next: a texture that was named but not
    // registered ends the test here with its name.
    const QImgTextureEntry* e = qImgFindTexture(name);
    ASSERT_NE(e, nullptr) << name;
    EXPECT_EQ(e->state, QIMG_TEX_LOADED) << name;
  }
}

TEST_F(DecTest, AMissingFileKeepsTheNumericDefaultsAndNoQuicksand) {
  ::testing::internal::CaptureStderr();
  init("");
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Failed to read (declient.qrd), using defaults"),
            std::string::npos);
  QDecCraterParams c{};
  qDecGetCraterParams(&c);
  EXPECT_EQ(c.points, 7);
  EXPECT_FLOAT_EQ(c.radius, 20.0f);
  // The quicksand numbers keep usable defaults even though the module reports quicksand as
  // disabled below.
  QDecQuickSandParams q{};
  qDecGetQuickSandParams(&q);
  EXPECT_EQ(q.flags, 0x1008u);
  EXPECT_FLOAT_EQ(q.slope, 40.0f);
  EXPECT_EQ(qdec.enabled, 0);
  // Entry 0 exists even without a file, so indexing it is valid, but its material can be null.
  ASSERT_EQ(qdec.textures.size(), 1u);
  EXPECT_EQ(qdec.textures[0].material, nullptr);
}

TEST_F(DecTest, ValuesOfTheWrongTypeOrOutOfRangeKeepTheirDefaults) {
  ::testing::internal::CaptureStderr();
  // POINTS 7.5 is no integer and RADIUS big is no number, so 7 and 20 stay. In QUICK_SAND, 2
  // points and a negative radius are out of range, while a one-element list such as { 1.5 } is
  // read as its number.
  init("{ CRATER { POINTS 7.5 RADIUS big DEPTH 6 } QUICK_SAND { POINTS 2 RADIUS -3.0 DEPTH { 1.5 } "
       "DEFAULT_TEXTURE { slow 7 qsand_a } } }");
  ::testing::internal::GetCapturedStderr();
  QDecCraterParams c{};
  qDecGetCraterParams(&c);
  EXPECT_EQ(c.points, 7);
  EXPECT_FLOAT_EQ(c.radius, 20.0f);
  EXPECT_FLOAT_EQ(c.depth, 6.0f);  // an integer is a float
  QDecQuickSandParams q{};
  qDecGetQuickSandParams(&q);
  EXPECT_EQ(q.points, 7);
  EXPECT_FLOAT_EQ(q.radius, 20.0f);
  EXPECT_FLOAT_EQ(q.depth, 1.5f);
  // One name that is text: a plain floor of it.
  ASSERT_NE(qdec.floor_material, nullptr);
  EXPECT_FALSE(qdec.floor_material->flags & KMOD_MATL_CYCLE);
  EXPECT_STREQ(qdec.floor_material->texture->name, "qsand_a");
}

TEST_F(DecTest, AMalformedTexturePairIsPassedOver) {
  ::testing::internal::CaptureStderr();
  // The list is read in pairs: grass has a number where a list belongs, 4 is no surface name, and
  // only rock with { crater_rock } is well formed. It becomes entry 1 behind the default, hence
  // two entries.
  init("{ CRATER { DEFAULT_TEXTURE crater TEXTURE_ANIM { grass 3 rock { crater_rock } 4 { x } } } }");
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("TEXTURE_ANIM entry"), std::string::npos);
  ASSERT_EQ(qdec.textures.size(), 2u);
  EXPECT_STREQ(qdec.textures[1].material->texture->name, "crater_rock");
}

TEST_F(DecTest, InitRefusesANullWorldAndRegistersTheSaveHandlerOnceSavingIsOn) {
  // The registry has to exist before init, which adds its save handler to it.
  qAppCreateSaveRegistry();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(qDecInit(nullptr), -1);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Failed to DEClient: world node is NULL."),
            std::string::npos);
  qDecSetSaveEnabled(0);
  init();
  for (const QSaveHandler* h : qAppGetSaveRegistry()->handlers) EXPECT_STRNE(h->name, "qDEClient");
  qDecSetSaveEnabled(1);
  // Saving is on for this second init, so exactly one handler with this name must now be present.
  init("");
  int found = 0;
  for (const QSaveHandler* h : qAppGetSaveRegistry()->handlers)
    if (std::string(h->name) == "qDEClient") {
      ++found;
      EXPECT_EQ(h->order, 1000);
    }
  EXPECT_EQ(found, 1);
}

}  // namespace
