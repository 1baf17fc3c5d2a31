// The mission tags over a small scene: the side codes of draw words by
// mission, which tagged nodes get records, their life through their parents,
// the lookups through parents, and the frees.
#include <gtest/gtest.h>

#include "game/app/GameLinks.h"
#include "game/ai/Ai.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionTags.h"
#include "game/world/WeaponShared.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qUtil/qUtlList.h"

namespace {

struct TagCodeCase {
  const char* name;
  uint32_t word;
  int32_t mission_id;
  int code;
};

// Each case hands one draw word and one mission id to MissionTagCodeOf and compares the side code
// it returns, so no scene is needed here.
class TagCodeTest : public ::testing::TestWithParam<TagCodeCase> {};

TEST_P(TagCodeTest, TheWordGivesTheSideOfTheMission) {
  const TagCodeCase& c = GetParam();
  EXPECT_EQ(MissionTagCodeOf(c.word, c.mission_id), c.code);
}

// Mission n reads the two bits from 2*(n-1) upward, and only in a word whose top bit is set. For
// id 115 the shift is 28, and 0xB0000000 holds 11 in binary there, which gives 3. Id 399 reads
// bits 4 and 5, so 0x30 gives 3 as well. Ids whose last two digits name no mission, and negative
// ids, give 0 even with every bit set.
INSTANTIATE_TEST_SUITE_P(
    Words, TagCodeTest,
    ::testing::Values(TagCodeCase{"Bit2InMission2", 0x80000004u, 102, 1}, TagCodeCase{"Bit2NotInMission1", 0x80000004u, 101, 0},
                      TagCodeCase{"Bit2NotInMission3", 0x80000004u, 103, 0},
                      TagCodeCase{"Mission1ReadsBits0And1", 0x80000002u, 201, 2},
                      TagCodeCase{"Mission15ReadsBits28And29", 0xB0000000u, 115, 3},
                      TagCodeCase{"InstantActionReadsMission3", 0x80000030u, 399, 3},
                      TagCodeCase{"UntaggedWordHasNoCode", 0x00000004u, 102, 0},
                      TagCodeCase{"NoMissionReadsNothing", 0xFFFFFFFFu, 0, 0},
                      TagCodeCase{"HundredthMissionReadsNothing", 0xFFFFFFFFu, 100, 0},
                      TagCodeCase{"NegativeIdReadsNothing", 0xFFFFFFFFu, -5, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class MissionTagsTest : public ::testing::Test {
 protected:
  // The records, the tagged list and the weapon links are globals, so each test starts them
  // afresh. Mission id 101 makes bits 0 and 1 of a word the ones that count.
  void SetUp() override {
    qListPoolInit(256);
    kwSetSaveEnable(0);
    kwSetNodeArraySize(64);
    ASSERT_EQ(kwNodeArrayInit(), 0);
    ResetMissionTags();
    ResetTaggedNodes();
    g_weapon_calls = ProgramLinks().weapon;
    g_mission.SetMissionId(101);
  }
  // The records and the tagged list hold node pointers, so they go before the node array does.
  void TearDown() override {
    FreeMissionTags();
    FreeTaggedNodes();
    g_weapon_calls = ProgramLinks().weapon;
    kwNodeArrayShutdown();
  }
  Node* MakeNode(const char* name, uint32_t word, bool active = true, Node* parent = nullptr) {
    Node* n = kwObject3DNew();
    kwNodeSetDescription(n, name);
    n->draw_flags = word;
    kwNodeSetActive(n, active ? 1 : 0);
    if (parent) kwNodeAddChild(parent, n);
    return n;
  }
  // Collecting comes first because the records are built from the collected list. The restart test
  // runs the second half alone.
  void Build() {
    CollectTaggedNodes();
    BuildMissionTags();
  }
};

// Side 2 in mission 1, and a word with a code only in mission 2.
constexpr uint32_t kSide2InMission1 = 0x80000002u;
constexpr uint32_t kOnlyMission2 = 0x80000004u;

TEST_F(MissionTagsTest, OnlyTheNodesWithACodeInTheMissionGetRecords) {
  Node* bunker = MakeNode("bunker_01", kSide2InMission1 | kMissionTagFlagBit);
  MakeNode("depot_01", kOnlyMission2);
  MakeNode("plain", 0x2);
  Build();
  // Both words with the top bit are collected, while 0x2 is left out for lack of it. Only the
  // bunker has a code in mission 101, so one record follows.
  EXPECT_EQ(TaggedNodes().size(), 2u);
  ASSERT_EQ(MissionTags().size(), 1u);
  const MissionTag& tag = MissionTags()[0];
  EXPECT_EQ(tag.node, bunker);
  EXPECT_EQ(tag.code, 2);
  EXPECT_EQ(tag.flag, 1);
  // A new record starts as not alive, and the first UpdateMissionTags sets it.
  EXPECT_EQ(tag.alive, 0);
  ASSERT_EQ(g_ai_ground_objects.size(), 1u);
  EXPECT_EQ(g_ai_ground_objects[0], bunker);
  ASSERT_NE(MissionTagProcessNode(), nullptr);
  EXPECT_EQ(MissionTagProcessNode()->action_priority, 4);
}

TEST_F(MissionTagsTest, AnInactiveTaggedNodeHasNoRecordButKeepsItsCode) {
  Node* bunker = MakeNode("bunker_01", kSide2InMission1, false);
  Node* part = MakeNode("bunker_part", 0, true, bunker);
  Build();
  EXPECT_TRUE(MissionTags().empty());
  EXPECT_EQ(FindMissionTag(bunker), nullptr);
  // The code comes from the node's own word or a parent's, not from a record, so it is still found
  // when the build made none.
  EXPECT_EQ(GetMissionTagCode(bunker), 2);
  EXPECT_EQ(GetMissionTagCode(part), 2);
}

TEST_F(MissionTagsTest, ABuildingUnderADeactivatedParentIsNoLongerAlive) {
  Node* base = MakeNode("base", 0);
  Node* building = MakeNode("bunker_01", kSide2InMission1, true, base);
  Node* roof = MakeNode("roof", 0, true, building);
  Build();
  ASSERT_EQ(MissionTags().size(), 1u);
  UpdateMissionTags(MissionTagProcessNode());
  EXPECT_EQ(MissionTags()[0].alive, 1);
  // Only the parent is switched off. The building's own active flag stays set, so alive has to
  // come from the whole chain of parents.
  kwNodeSetActive(base, 0);
  UpdateMissionTags(MissionTagProcessNode());
  EXPECT_EQ(MissionTags()[0].alive, 0);
  EXPECT_TRUE(building->flags & KW_ACTIVE);
  EXPECT_FALSE(IsNodeChainActive(roof));
  EXPECT_FALSE(IsNodeChainActive(nullptr));
  // The lookups climb to the nearest tagged parent.
  EXPECT_EQ(FindMissionTag(roof), &MissionTags()[0]);
  EXPECT_EQ(FindMissionTag(base), nullptr);
}

TEST_F(MissionTagsTest, TheWeaponsReadTheTagOfANodeOrItsParent) {
  Node* bunker = MakeNode("bunker_01", kSide2InMission1);
  Node* part = MakeNode("healthy", 0, true, bunker);
  Build();
  ASSERT_NE(g_weapon_calls.mission_tag, nullptr);
  MissionTagInfo info = {};
  ASSERT_TRUE(g_weapon_calls.mission_tag(part, &info));
  EXPECT_TRUE(info.has_position);
  EXPECT_EQ(info.code, 2);
  // A node with no tagged parent gets false, although info still holds the values of the call
  // before.
  EXPECT_FALSE(g_weapon_calls.mission_tag(MakeNode("other", 0), &info));
}

TEST_F(MissionTagsTest, ARestartRebuildsTheRecordsFromTheKeptListAndUnloadFreesBoth) {
  MakeNode("bunker_01", kSide2InMission1);
  Build();
  Node* bunker = kwListFindNode(KW_LIST_ALL, "bunker_01");
  FreeMissionTags();
  EXPECT_TRUE(MissionTags().empty());
  EXPECT_EQ(MissionTagProcessNode(), nullptr);
  MissionTagInfo info = {};
  EXPECT_FALSE(g_weapon_calls.mission_tag(bunker, &info)) << "no tag outlives the records";
  EXPECT_TRUE(g_ai_ground_objects.empty());
  // Counted while the process node is gone. The rebuild adds exactly that one node, and the free
  // takes it away again without touching the scene's nodes.
  const int nodes = kwNodeCountInUse();
  BuildMissionTags();
  EXPECT_EQ(MissionTags().size(), 1u);
  EXPECT_EQ(kwNodeCountInUse(), nodes + 1);
  FreeMissionTags();
  FreeTaggedNodes();
  EXPECT_EQ(kwNodeCountInUse(), nodes);
  EXPECT_TRUE(TaggedNodes().empty());
}

}  // namespace
