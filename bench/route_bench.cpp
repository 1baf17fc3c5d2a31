// Route graphs: a generated 500-vertex net with 4 destinations, its full
// shortest-path tables, and the recompute when the bridge joining its two
// halves is destroyed.
#include <benchmark/benchmark.h>

#include <memory>

#include "game/ai/RouteGraph.h"
#include "game/ai/RouteRecords.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qUtil/qUtlList.h"
#include "qUtil/qUtlRandom.h"

namespace {

constexpr int kColumns = 25, kRows = 20;  // 500 vertices
// The crossing runs from column 12 to column 13 in row 10, so the halves are 13 and 12 columns
// wide: 260 and 240 vertices.
constexpr int kBridgeColumn = 12, kBridgeRow = 10;

// A jittered grid whose halves meet only at the bridge edge.
std::unique_ptr<CCENet> gridNet() {
  auto net = std::make_unique<CCENet>();
  net->Init();
  net->style = 3;
  // A fixed seed gives the same jitter, and so the same net, on every run.
  qUtlSRand(11);
  // Vertex numbers rely on the loop below adding row by row: the bridge joins 10 * 25 + 12 = 262
  // to 263.
  auto at = [](int c, int r) { return r * kColumns + c; };
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c)
      net->AddVertex({c * 100.0f + static_cast<float>(qUtlRand() % 40), static_cast<float>(qUtlRand() % 20),
                      r * 100.0f + static_cast<float>(qUtlRand() % 40)});
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      // Between columns 12 and 13 only row 10 gets an edge; the result is 461 edges along rows and
      // 475 along columns.
      if (c + 1 < kColumns && (c != kBridgeColumn || r == kBridgeRow)) net->AddEdge(at(c, r), at(c + 1, r));
      if (r + 1 < kRows) net->AddEdge(at(c, r), at(c, r + 1));
    }
  // The bridge is found by its end vertices, in the order AddEdge was given them, so its index
  // need not be known.
  for (size_t k = 0; k < net->edges.size(); ++k)
    if (net->edges[k].start == at(kBridgeColumn, kBridgeRow) && net->edges[k].end == at(kBridgeColumn + 1, kBridgeRow))
      net->edges[k].node = "bridge_01";
  // The corners 0, 24, 475 and 499 put two destinations in each half, so losing the bridge cuts
  // every vertex off from two of the four.
  for (int v : {at(0, 0), at(kColumns - 1, 0), at(0, kRows - 1), at(kColumns - 1, kRows - 1)}) net->AddDestination(v);
  return net;
}

struct Scene {
  Node* bridge = nullptr;
  Scene() {
    qListPoolInit(256);
    kwSetSaveEnable(0);
    kwSetNodeArraySize(64);
    kwNodeArrayInit();
    bridge = kwObject3DNew();
    // This must match the node name gridNet puts on the bridge edge.
    kwNodeSetDescription(bridge, "bridge_01");
    g_nets = {};
    // Both benchmarks look the graph up by this 1.
    g_nets.entries.push_back({1, "grid", gridNet()});
    BuildRouteGraphs();
  }
  ~Scene() {
    FreeRouteGraphs();
    FreeNets();
    kwNodeArrayShutdown();
  }
};

void BM_ComputeDestinationTables(benchmark::State& state) {
  Scene scene;
  RouteGraph* g = FindRouteGraph(1);
  if (!g || g->vertices.size() != kColumns * kRows || g->destinations.size() != 4) {
    state.SkipWithError("the generated net did not build");
    return;
  }
  for (auto _ : state) {
    g->ComputeDestinationTables();
    benchmark::DoNotOptimize(g->vertices.data());
  }
}
BENCHMARK(BM_ComputeDestinationTables)->Unit(benchmark::kMicrosecond);

// Each run blocks the bridge anew (it is opened first) and recomputes.
void BM_BridgeDestroyed(benchmark::State& state) {
  Scene scene;
  RouteGraph* g = FindRouteGraph(1);
  if (!g || g_net_edge_nodes.size() != 1) {
    state.SkipWithError("the bridge is not bound to its edge");
    return;
  }
  // The reference is held over all runs, so g->edges must not reallocate during the loop.
  RouteEdge& bridge = g->edges[static_cast<size_t>(g_net_edge_nodes[0].edge)];
  for (auto _ : state) {
    bridge.blocked = false;
    OnNetEdgeNodeDestroyed(scene.bridge);
    benchmark::DoNotOptimize(g->vertices.data());
  }
  // The flag is cleared only at the start of a run, so this sees what the last one left.
  if (!bridge.blocked) state.SkipWithError("the bridge was not blocked");
}
BENCHMARK(BM_BridgeDestroyed)->Unit(benchmark::kMicrosecond);

}  // namespace
