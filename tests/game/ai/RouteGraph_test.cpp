// Route graphs built from nets: the shortest-path tables, the followers'
// next-edge choice, nearest vertices, edge geometry, and the edges that a
// destroyed scene node blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/ai/RouteGraph.h"
#include "game/ai/RouteRecords.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qUtil/qUtlRandom.h"
#include "route_fixture.h"

namespace {

// Six vertices, seven edges of unequal lengths, so that no two paths tie:
//   3 --e5-- 4 --e6-- 5
//   |        |        |
//   e2       e3       e4
//   |        |        |
//   0 --e0-- 1 --e1-- 2
const char* const kLadder =
    "{ 0 { 0 5 } 10.0 0.0 0.0 0.0 0.0 0.0 0.0"
    "  { {0.0 0.0 0.0} {10.0 0.0 0.0} {30.0 0.0 0.0} {0.0 0.0 12.0} {11.0 0.0 14.0} {30.0 0.0 17.0} }"
    "  { {0 1} {1 2} {0 3} {1 4} {2 5} {3 4} {4 5} } }";

// A negative style keeps the one written in the text; 0 or more replaces it before Build, so one
// net text serves several styles.
RouteGraph graphOf(const std::string& text, int style = -1, int32_t id = 1) {
  CCENet net = ParseRecord<CCENet>(text);
  if (style >= 0) net.style = style;
  RouteGraph g;
  g.Build(net, id);
  return g;
}

// The destination argument is an index into g.destinations, not a vertex number. Each result is a
// position within that vertex's own run of the adjacency array, and at() throws if a vertex has no
// entry for the destination.
std::vector<int32_t> slots(const RouteGraph& g, size_t destination) {
  std::vector<int32_t> out;
  for (const RouteVertex& v : g.vertices) out.push_back(v.table.at(destination).slot);
  return out;
}

TEST(RouteGraph, BuildsTheAdjacencyOfEveryVertexInEdgeOrder) {
  const RouteGraph g = graphOf(kLadder);
  EXPECT_EQ(g.net_id, 1);
  // Each vertex owns a run of edge indices starting at first and degree long. Vertex 1 has first 2
  // and degree 3, so its run is edges 0, 1, 3. Every edge appears twice, once per end: 14 entries
  // for 7 edges.
  EXPECT_EQ(g.adjacency, (std::vector<int32_t>{0, 2, 0, 1, 3, 1, 4, 2, 5, 3, 5, 6, 4, 6}));
  std::vector<int32_t> degrees, firsts;
  for (const RouteVertex& v : g.vertices) degrees.push_back(v.degree), firsts.push_back(v.first);
  EXPECT_EQ(degrees, (std::vector<int32_t>{2, 3, 2, 2, 3, 2}));
  EXPECT_EQ(firsts, (std::vector<int32_t>{0, 2, 5, 7, 9, 12}));
}

// Every destination gets its own search, not only the first.
TEST(RouteGraph, EachDestinationHasItsShortestPathSlots) {
  const RouteGraph g = graphOf(kLadder);
  ASSERT_EQ(g.destinations, (std::vector<int32_t>{0, 5}));
  // A slot of -1 marks the destination itself. Vertex 4 takes slot 1, edge 5, because going by
  // vertex 3 costs 12 + 11.18 = 23.18 against 10 + 14.04 = 24.04 by vertex 1.
  EXPECT_EQ(slots(g, 0), (std::vector<int32_t>{-1, 0, 0, 0, 1, 1}));
  EXPECT_EQ(slots(g, 1), (std::vector<int32_t>{1, 2, 1, 1, 2, -1}));
  EXPECT_NEAR(g.vertices[0].table[1].distance, 12 + std::sqrt(125.0f) + std::sqrt(370.0f), 1e-4f);
  EXPECT_EQ(g.vertices[5].table[1].distance, 0.0f);
  EXPECT_NEAR(g.vertices[4].table[0].distance, 12 + std::sqrt(125.0f), 1e-4f);
}

TEST(RouteGraph, RecomputingReplacesTheTables) {
  RouteGraph g = graphOf(kLadder);
  g.destinations = {2};
  g.ComputeDestinationTables();
  // One entry per vertex shows the two old tables were dropped rather than added to.
  for (const RouteVertex& v : g.vertices) EXPECT_EQ(v.table.size(), 1u);
  EXPECT_EQ(slots(g, 0), (std::vector<int32_t>{0, 1, -1, 0, 0, 0}));
}

TEST(RouteGraph, AStyleThreeFollowerAtTheFirstDestinationHeadsForTheSecond) {
  const RouteGraph g = graphOf(kLadder, 3);
  // The second argument is the edge the follower arrived by, as an edge index, with -1 for none;
  // the result is a slot at the vertex, not an edge index.
  EXPECT_EQ(g.ChooseNextEdge(0, -1), 1);  // e2, toward 5 by way of 3
  EXPECT_EQ(g.ChooseNextEdge(4, 6), 1);   // toward 0 first, back along e5
  EXPECT_EQ(g.ChooseNextEdge(5, -1), 1);  // at the second: toward the first
}

TEST(RouteGraph, AFollowerNeverTurnsBackButAtADeadEnd) {
  const RouteGraph g = graphOf(kLadder, 0);
  const RouteGraph spur = graphOf("{ 0 -1 10.0 0.0 0.0 0.0 0.0 0.0 0.0 { {0.0 0.0 0.0} {5.0 0.0 0.0} } { {0 1} } }", 0);
  std::set<int> at1_from_e0, at1_from_e3, at1_fresh;
  // The choice at vertex 1 is random, so many seeds are tried and the sets collect every slot that
  // turns up.
  for (uint32_t seed = 1; seed <= 64; ++seed) {
    qUtlSRand(seed);
    at1_from_e0.insert(g.ChooseNextEdge(1, 0));
    at1_from_e3.insert(g.ChooseNextEdge(1, 3));
    at1_fresh.insert(g.ChooseNextEdge(1, -1));
    EXPECT_EQ(g.ChooseNextEdge(0, 0), 1);  // degree 2: the other one
    EXPECT_EQ(spur.ChooseNextEdge(1, 0), 0);
  }
  EXPECT_EQ(at1_from_e0, (std::set<int>{1, 2}));
  // Edge 3 sits in slot 2 of vertex 1, so slots 0 and 1 remain.
  EXPECT_EQ(at1_from_e3, (std::set<int>{0, 1}));
  EXPECT_EQ(at1_fresh, (std::set<int>{0, 1, 2}));
  qUtlSRand(9);
  const int first = g.ChooseNextEdge(1, -1);
  qUtlSRand(9);
  EXPECT_EQ(g.ChooseNextEdge(1, -1), first);
  // A vertex number past the end gives -1, as does a vertex without edges.
  EXPECT_EQ(g.ChooseNextEdge(6, -1), -1);
  EXPECT_EQ(graphOf("{ 0 -1 10.0 0.0 0.0 0.0 0.0 0.0 0.0 { {0.0 0.0 0.0} } {} }").ChooseNextEdge(0, -1), -1);
}

TEST(RouteGraph, TheNearestVertexIsTheFirstOfTheClosest) {
  const RouteGraph g = graphOf(kLadder);
  EXPECT_EQ(g.NearestVertex({9, 50, 1}), 1);
  EXPECT_EQ(g.NearestVertex({5, 0, 0}), 0);  // as near 0 as 1
  EXPECT_EQ(RouteGraph{}.NearestVertex({0, 0, 0}), -1);
}

TEST(RouteGraph, EdgesWidenWithTheirHorizontalLength) {
  const RouteGraph g = graphOf(
      "{ 0 -1 10.0 0.0 0.0 0.0 0.0 0.0 0.0 { {0.0 0.0 0.0} {300.0 40.0 0.0} {50.0 0.0 0.0} {0.0 5.0 0.0} }"
      " { {0 1} {0 2} {0 3} } }");
  // A tenth of the horizontal length 300 is 30, squared 900. For edge 1 a tenth of 50 is only 5,
  // so the net's path width of 10 holds and gives 100.
  EXPECT_FLOAT_EQ(g.edges[0].width_sq, 900.0f);
  EXPECT_FLOAT_EQ(g.edges[0].length, std::sqrt(300.0f * 300.0f + 40.0f * 40.0f));
  EXPECT_FLOAT_EQ(g.edges[0].direction.x, 1.0f);
  // Only x and z are scaled to unit length; y keeps the whole height difference between the ends.
  EXPECT_FLOAT_EQ(g.edges[0].direction.y, 40.0f);
  EXPECT_FLOAT_EQ(g.edges[1].width_sq, 100.0f);
  // A vertical edge has no horizontal length to divide by, so x and z must come out as zero, not
  // NaN.
  EXPECT_FLOAT_EQ(g.edges[2].direction.x, 0.0f);
  EXPECT_FLOAT_EQ(g.edges[2].direction.z, 0.0f);
  EXPECT_FLOAT_EQ(g.edges[2].direction.y, 5.0f);
}

// A road 0-1-2, a bridge 2-3, then 3-4; destinations at both ends.
class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenSceneNodes(64));
    // The decoy comes first and its name begins with the bridge's, so a match on the prefix alone
    // would pick the wrong node.
    decoy_ = named("bridge_010");
    bridge_ = named("bridge_01");
    g_nets = {};
    auto net = std::make_unique<CCENet>(ParseRecord<CCENet>(
        "{ 0 { 4 0 } 10.0 0.0 0.0 0.0 0.0 0.0 0.0"
        " { {0.0 0.0 0.0} {10.0 0.0 0.0} {20.0 0.0 0.0} {30.0 0.0 0.0} {40.0 0.0 0.0} }"
        " { {0 1} {1 2} {2 3 bridge_01} {3 4} } }"));
    g_nets.entries.push_back({7, "road", std::move(net)});
    // The nodes must exist by now, since building ties each named edge to its scene node.
    ASSERT_EQ(BuildRouteGraphs(), 0);
  }
  void TearDown() override {
    // This also empties g_net_edge_nodes, whose entries point at nodes, before the node array
    // shuts down.
    FreeRouteGraphs();
    FreeNets();
    kwNodeArrayShutdown();
  }
  static Node* named(const char* name) {
    Node* n = kwObject3DNew();
    kwNodeSetDescription(n, name);
    return n;
  }
  Node* decoy_ = nullptr;
  Node* bridge_ = nullptr;
};

TEST_F(BridgeTest, ADestroyedBridgeCutsOffTheFarSide) {
  ASSERT_EQ(g_net_edge_nodes.size(), 1u);
  EXPECT_EQ(g_net_edge_nodes[0].node, bridge_);
  RouteGraph* g = FindRouteGraph(7);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(slots(*g, 0), (std::vector<int32_t>{0, 1, 1, 1, -1}));

  OnNetEdgeNodeDestroyed(decoy_);
  EXPECT_FALSE(g->edges[2].blocked);
  OnNetEdgeNodeDestroyed(bridge_);
  EXPECT_TRUE(g->edges[2].blocked);
  // Here -1 also means unreachable. Vertex 3 keeps slot 1 for edge 3 because the blocked edge
  // stays in the adjacency and only the searches skip it.
  EXPECT_EQ(slots(*g, 0), (std::vector<int32_t>{-1, -1, -1, 1, -1}));
  EXPECT_EQ(slots(*g, 1), (std::vector<int32_t>{-1, 0, 0, -1, -1}));
  // No table names the blocked edge.
  for (const RouteVertex& v : g->vertices)
    for (const RouteTableEntry& t : v.table)
      if (t.slot >= 0) {
        EXPECT_NE(g->adjacency[static_cast<size_t>(v.first + t.slot)], 2);
      }

  FreeRouteGraphs();
  EXPECT_TRUE(g_net_edge_nodes.empty());
  OnNetEdgeNodeDestroyed(bridge_);  // nothing left to block
}

}  // namespace
