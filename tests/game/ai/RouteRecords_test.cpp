// Route records read from their lists, edited, written as text and read
// back, and loaded through their indexes with files missing or malformed.
#include <gtest/gtest.h>

#include "game/ai/Ai.h"
#include "game/ai/RouteGraph.h"
#include "game/ai/RouteRecords.h"
#include "qError/qError.h"
#include "route_fixture.h"

namespace {

// A net of five vertices on a line; its destinations and edges as given.
std::string netText(const std::string& destinations, const std::string& edges = "{ {0 1} {1 2} }") {
  return "{ 3 " + destinations +
         " 10.0 1.0 2.0 3.0 4.0 5.0 6.0"
         " { {0.0 0.0 0.0} {1.0 0.0 0.0} {2.0 0.0 0.0} {3.0 0.0 0.0} {4.0 0.0 0.0} } " +
         edges + " }";
}

std::vector<int32_t> destinationVertices(const CCENet& net) {
  std::vector<int32_t> out;
  for (const NetDestination& d : net.destinations) out.push_back(d.vertex);
  return out;
}

struct DestinationCase {
  const char* text;
  std::vector<int32_t> vertices;
};
class NetDestinations : public ::testing::TestWithParam<DestinationCase> {};

TEST_P(NetDestinations, AreNoneOneOrAListInPriorityOrder) {
  const CCENet net = ParseRecord<CCENet>(netText(GetParam().text));
  EXPECT_EQ(destinationVertices(net), GetParam().vertices);
  for (size_t k = 0; k < net.destinations.size(); ++k) EXPECT_EQ(net.destinations[k].priority, static_cast<int>(k));
}
INSTANTIATE_TEST_SUITE_P(Forms, NetDestinations,
                         ::testing::Values(DestinationCase{"-1", {}}, DestinationCase{"4", {4}},
                                           DestinationCase{"0", {0}}, DestinationCase{"{ 3 1 }", {3, 1}},
                                           DestinationCase{"{}", {}}));

// Numbers that would index past the net's arrays, and elements of the
// wrong kind: the whole net is refused.
class RefusedNets : public ::testing::TestWithParam<std::string> {};
TEST_P(RefusedNets, AreRefusedAndLeftEmpty) {
  const CCENet net = ParseRecord<CCENet>(GetParam(), 0);
  EXPECT_TRUE(net.vertices.empty());
  EXPECT_TRUE(net.edges.empty());
  EXPECT_TRUE(net.destinations.empty());
}
INSTANTIATE_TEST_SUITE_P(Bad, RefusedNets,
                         ::testing::Values(netText("5"), netText("{ 1 -2 }"), netText("-3"), netText("{ 1 7 }"),
                                           netText("-1", "{ {0 5} }"), netText("-1", "{ {-1 2} }"),
                                           netText("-1", "{ {0} }"), netText("-1", "{ {0 1 7} }"),
                                           netText("-1", "{ {0.0 1} }"), netText("1.5"),
                                           "{ 3 -1 10.0 1.0 2.0 3.0 4.0 5.0 6.0 { {0.0 0.0} } {} }",
                                           "{ 3 -1 10.0 1.0 2.0 3.0 4.0 5.0 { {0.0 0.0 0.0} } {} }",
                                           "{ 3.0 -1 10.0 1.0 2.0 3.0 4.0 5.0 6.0 {} {} }", "{}", "7"));

TEST(RouteRecords, AnEdgeIsStoredSmallerEndFirstAndNotAddedTwice) {
  CCENet net = ParseRecord<CCENet>(netText("-1", "{ {4 3 gate} }"));
  ASSERT_EQ(net.edges.size(), 1u);
  EXPECT_EQ(net.edges[0].start, 3);
  EXPECT_EQ(net.edges[0].end, 4);
  EXPECT_EQ(net.edges[0].node, "gate");
  EXPECT_FALSE(net.modified);

  CCENetType type;
  for (int k = 0; k < 8; ++k) type.AddVertex({static_cast<float>(k), 0, 0});
  EXPECT_TRUE(type.AddEdge(7, 3));
  EXPECT_FALSE(type.AddEdge(3, 7));
  EXPECT_FALSE(type.AddEdge(7, 3));
  EXPECT_FALSE(type.AddEdge(7, 8));
  int32_t a = 0, b = 0;
  ASSERT_TRUE(type.GetEdge(0, &a, &b));
  EXPECT_EQ(std::make_pair(a, b), std::make_pair(3, 7));
  EXPECT_FALSE(type.GetEdge(1, &a, &b));
  EXPECT_TRUE(type.modified);
}

TEST(RouteRecords, DeletingAVertexMovesTheLastIntoItsPlaceWithItsEdgesAndDestinations) {
  CCENet net = ParseRecord<CCENet>(netText("{ 4 2 1 }", "{ {0 1} {1 2} {2 3} {3 4} {0 4} {2 4} }"));
  net.DeleteVertex(2);
  ASSERT_EQ(net.vertices.size(), 4u);
  EXPECT_EQ(net.vertices[2].x, 4.0f);  // vertex 4 moved into index 2
  std::vector<std::pair<int32_t, int32_t>> edges;
  for (const CENET_PATH& e : net.edges) edges.emplace_back(e.start, e.end);
  // (1 2), (2 3), (2 4) touched the deleted vertex; (3 4) becomes (2 3).
  std::sort(edges.begin(), edges.end());
  EXPECT_EQ(edges, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {0, 2}, {2, 3}}));
  EXPECT_EQ(destinationVertices(net), (std::vector<int32_t>{2, 1}));
  EXPECT_TRUE(net.modified);

  net.DeleteVertex(3);  // the last: nothing moves
  EXPECT_EQ(net.vertices.size(), 3u);
  EXPECT_EQ(destinationVertices(net), (std::vector<int32_t>{2, 1}));
  net.DeleteVertex(7);
  EXPECT_EQ(net.vertices.size(), 3u);
}

TEST(RouteRecords, DestinationsAreAddedOnceWithinTheVerticesAndRemovedEveryEntry) {
  CCENet net = ParseRecord<CCENet>(netText("-1"));
  EXPECT_TRUE(net.AddDestination(3));
  EXPECT_FALSE(net.AddDestination(3));
  EXPECT_FALSE(net.AddDestination(5));
  EXPECT_FALSE(net.AddDestination(-1));
  EXPECT_TRUE(net.AddDestination(0));
  EXPECT_EQ(net.FindDestination(0), 1);
  EXPECT_EQ(net.destinations[1].priority, 1);
  net.destinations[0].priority = 4;
  net.SortDestinations();
  EXPECT_EQ(destinationVertices(net), (std::vector<int32_t>{0, 3}));
  EXPECT_TRUE(net.RemoveDestination(3));
  EXPECT_FALSE(net.RemoveDestination(3));
  EXPECT_EQ(net.FindDestination(3), -1);
}

struct PlacementCase {
  const char* nets;
  std::vector<int32_t> expected;
};
class PlacementNets : public ::testing::TestWithParam<PlacementCase> {};
TEST_P(PlacementNets, AreOneIntegerOrAList) {
  const CCEVehRecord r = ParseRecord<CCEVehRecord>(std::string("{ \"fighter_a_01\" { ") + GetParam().nets +
                                                   " { 1.0 2.0 3.0 } 90.0 2 4 0 \"\" 75.0 } }");
  EXPECT_EQ(r.nets, GetParam().expected);
  EXPECT_EQ(r.name, "fighter_a_01");
  EXPECT_EQ(r.position.z, 3.0f);
  EXPECT_EQ(r.yaw, 90.0f);
  EXPECT_EQ(r.team, 2);
  EXPECT_EQ(r.group, 4);
  EXPECT_FALSE(r.active);
  EXPECT_TRUE(r.target_name.empty());
  EXPECT_EQ(r.health, 75.0f);
}
INSTANTIATE_TEST_SUITE_P(Forms, PlacementNets,
                         ::testing::Values(PlacementCase{"1", {1}}, PlacementCase{"{ 1 3 }", {1, 3}},
                                           PlacementCase{"{}", {}}, PlacementCase{"-1", {-1}}));

TEST(RouteRecords, MalformedPlacementsAreRefused) {
  for (const char* text : {"{ \"a_1\" { 1 { 1.0 2.0 } 0.0 0 0 1 \"\" 1.0 } }",
                           "{ \"a_1\" { { 1.5 } { 1.0 2.0 3.0 } 0.0 0 0 1 \"\" 1.0 } }",
                           "{ \"a_1\" { 1 { 1.0 2.0 3.0 } 0.0 0 0 1 7 1.0 } }",
                           "{ a_1 { 1 { 1.0 2.0 3.0 } 0.0 0 0 1 \"\" } }", "{ 5 }", "{ \"a_1\" }"}) {
    const CCEVehRecord r = ParseRecord<CCEVehRecord>(text, 0);
    EXPECT_TRUE(r.name.empty()) << text;
  }
}

// Write, compile with the project's compiler, read: the same records.
TEST(RouteRecords, WrittenRecordsReadBackTheSame) {
  CCENet net = ParseRecord<CCENet>(netText("{ 4 1 }", "{ {0 1 bridge_01} {1 2} {2 3 \"say \\\"hi\\\"\\\\\"} }"));
  net.destinations[0].priority = 3;  // written in priority order: 1, then 4
  const CCENet back = ParseRecord<CCENet>(WrittenText(net));
  EXPECT_FALSE(net.modified);
  EXPECT_EQ(back.style, 3);
  EXPECT_EQ(destinationVertices(back), (std::vector<int32_t>{1, 4}));
  EXPECT_EQ(back.path_width, 10.0f);
  EXPECT_EQ(back.return_lower, 6.0f);
  EXPECT_EQ(back.attack_upper, 3.0f);
  ASSERT_EQ(back.vertices.size(), 5u);
  EXPECT_EQ(back.vertices[4].x, 4.0f);
  ASSERT_EQ(back.edges.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(back.edges[k].start, net.edges[k].start);
    EXPECT_EQ(back.edges[k].end, net.edges[k].end);
    EXPECT_EQ(back.edges[k].node, net.edges[k].node);
  }
  EXPECT_EQ(back.edges[2].node, "say \"hi\"\\");

  CCENetType type = ParseRecord<CCENetType>("{ { {0.0 0.0 0.0} {100.0 0.0 0.5} } { {0 1} } }");
  const CCENetType type_back = ParseRecord<CCENetType>(WrittenText(type));
  ASSERT_EQ(type_back.vertices.size(), 2u);
  EXPECT_EQ(type_back.vertices[1].z, 0.5f);
  ASSERT_EQ(type_back.edges.size(), 1u);
  EXPECT_EQ(type_back.edges[0].end, 1);

  CCENode node = ParseRecord<CCENode>("{ { -12.5 3.0 7.25 } }");
  EXPECT_EQ(ParseRecord<CCENode>(WrittenText(node)).position.x, -12.5f);

  for (const char* nets : {"1", "{ 1 2 }", "{}"}) {
    CCEVehRecord veh = ParseRecord<CCEVehRecord>(std::string("{ \"heli_a_01\" { ") + nets +
                                                 " { -600.0 150.0 -1500.5 } 90.5 2 1 1 \"pilotjet_00\" 40.0 } }");
    const std::string text = "{ " + WrittenText(veh) + " }";
    RdrTree tree = CompileTree(text);
    CCEVehRecord veh_back;
    ASSERT_EQ(veh_back.Parse(&tree->value.list[1]), 1) << text;
    EXPECT_EQ(veh_back.nets, veh.nets);
    EXPECT_EQ(veh_back.name, "heli_a_01");
    EXPECT_EQ(veh_back.position.z, -1500.5f);
    EXPECT_EQ(veh_back.yaw, 90.5f);
    EXPECT_EQ(veh_back.target_name, "pilotjet_00");
    EXPECT_EQ(veh_back.health, 40.0f);
  }
}

TEST(RouteRecords, CopyFromCopiesEveryFieldOfItsOwnKind) {
  CCENet net = ParseRecord<CCENet>(netText("{ 2 }", "{ {0 1 gate} }"));
  CCENet copy;
  copy.CopyFrom(net);
  EXPECT_EQ(copy.edges[0].node, "gate");
  EXPECT_EQ(destinationVertices(copy), (std::vector<int32_t>{2}));
  EXPECT_EQ(copy.attack_radius, 1.0f);
  EXPECT_TRUE(copy.modified);
  CCENode node;
  node.CopyFrom(net);  // another kind: nothing
  EXPECT_EQ(node.position.x, 0.0f);
}

// Save goes through a file beside the old one: a failure is reported as one
// and keeps the record modified; an unmodified record writes nothing.
TEST(RouteRecords, SaveReplacesTheFileWholeAndReportsAFailure) {
  const std::filesystem::path before = std::filesystem::current_path();
  const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                     ("kelvo_route_save_" + std::to_string(platProcessId()));
  std::filesystem::create_directories(root / "run");
  std::filesystem::current_path(root / "run");
  CCENode node = ParseRecord<CCENode>("{ { 1.0 2.0 3.0 } }");
  EXPECT_EQ(node.Save(5), 1);  // not modified
  node.modified = true;
  EXPECT_EQ(node.Save(5), 0);  // no such directory
  EXPECT_TRUE(node.modified);
  std::filesystem::create_directories(root / "data" / "c1" / "qrdr" / "nodes");
  EXPECT_EQ(node.Save(5), 1);
  EXPECT_FALSE(node.modified);
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(platReadFile("..\\data\\c1\\qrdr\\nodes\\nd000005.qrd", bytes));
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(ParseRecord<CCENode>(text).position.y, 2.0f);
  EXPECT_EQ(text.rfind("#Do not edit by hand - use node editor instead.\n", 0), 0u);
  std::filesystem::current_path(before);
  std::filesystem::remove_all(root);
}

// An index naming a missing and a malformed file, and a missing index: the
// records that can be read load, the others are dropped and reported once.
TEST(RouteRecords, LoadersDropWhatIsMissingOrMalformedAndGoOn) {
  ScratchArchive archive({{"neindex.qrd", "{ 9  1 \"one\"  2 \"gone\"  3 \"bad\"  x \"odd\" }"},
                          {"ne000001.qrd", netText("{ 1 }")},
                          {"ne000003.qrd", netText("9")},
                          {"aiv2.qrd", "{ { 2 0 \"pilotjet_00\" 1 \"broken_01\" 2 \"missing_01\" }"
                                       "  { \"pilotjet_00\" { {} { 1.0 2.0 3.0 } 10.0 1 0 1 \"\" -1.0 } }"
                                       "  { \"broken_01\" { 1 } } }"}});
  const int reports = qErrReportCount();
  LoadMissionRecords(1, 101);
  // No node or net type index, ne000002 missing, ne000003's destination
  // past its vertices, the pair (x "odd"), two of the placements.
  EXPECT_EQ(qErrReportCount() - reports, 7);
  EXPECT_TRUE(g_nodes.entries.empty());
  EXPECT_TRUE(g_net_types.entries.empty());
  EXPECT_EQ(g_nets.counter, 9);
  ASSERT_EQ(g_nets.entries.size(), 1u);
  EXPECT_EQ(g_nets.entries[0].id, 1);
  EXPECT_EQ(g_nets.entries[0].name, "one");
  ASSERT_EQ(g_route_graphs.size(), 1u);
  EXPECT_EQ(FindRouteGraph(1), &g_route_graphs[0]);
  EXPECT_EQ(FindRouteGraph(3), nullptr);
  ASSERT_EQ(MissionPlacements().size(), 1u);
  EXPECT_EQ(MissionPlacements()[0].name, "pilotjet_00");
  FreeMissionRecords(1);
  EXPECT_TRUE(g_nets.entries.empty());
  EXPECT_TRUE(g_route_graphs.empty());
  EXPECT_TRUE(MissionPlacements().empty());
}

TEST(RouteRecords, NothingToLoadLeavesEveryListEmpty) {
  ScratchArchive archive({});
  LoadMissionRecords(1, 101);
  EXPECT_TRUE(g_nets.entries.empty());
  EXPECT_TRUE(g_vehicle_records.entries.empty());
  EXPECT_TRUE(g_route_graphs.empty());
  FreeMissionRecords(1);
}

}  // namespace
