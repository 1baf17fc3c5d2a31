// Route graphs: built from the nets at mission load, shortest paths from
// each destination, the followers' next-edge choice and the edges that die
// with the scene nodes named on them.
#include "game/ai/RouteGraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "game/ai/RouteRecords.h"
#include "game/vehicles/PlayerSetup.h"
#include "qClass/kwList.h"
#include "qMath/qMath.h"
#include "qUtil/qUtlRandom.h"

// Turns each loaded net into vertices, edges and an adjacency list, then runs a shortest-path
// search from every valid destination and stores, at each vertex, which edge to take next.
// Followers read those tables through the next-edge choice; nets of other styles wander at random.
// When a bound scene node is destroyed, its edges are blocked and the whole table set of that
// graph is computed again. Graphs and bound nodes are shared globals, linked by net id and edge
// index, so they are rebuilt and freed together.
std::vector<RouteGraph> g_route_graphs;
std::vector<NetEdgeNode> g_net_edge_nodes;

namespace {
constexpr float kUnreached = std::numeric_limits<float>::max();
}

void RouteGraph::Build(const CCENet& net, int32_t id) {
  Free();
  net_id = id;
  style = net.style;
  std::vector<NetDestination> sorted = net.destinations;
  // Position in this order becomes the column in every vertex's table, and the choice takes the
  // first reachable column, so a lower priority number wins. Equal priorities keep the net's
  // order.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const NetDestination& a, const NetDestination& b) { return a.priority < b.priority; });
  for (const NetDestination& d : sorted) destinations.push_back(d.vertex);
  path_width = net.path_width;
  attack_radius = net.attack_radius, attack_upper = net.attack_upper, attack_lower = net.attack_lower;
  return_radius = net.return_radius, return_upper = net.return_upper, return_lower = net.return_lower;

  for (const Vec3& p : net.vertices) vertices.push_back({p, 0, 0, {}, false, false});
  const int32_t n = static_cast<int32_t>(vertices.size());
  for (const CENET_PATH& e : net.edges) {
    // A net built by hand may hold what a file's reader refuses.
    if (e.start < 0 || e.end < 0 || e.start >= n || e.end >= n) continue;
    // Skipped edges leave no gap, so edge indices here count within the graph and can differ from
    // those in the net.
    edges.push_back({e.start, e.end, e.node, {0, 0, 0}, 0, 0, false});
  }
  adjacency.reserve(edges.size() * 2);
  // Each vertex owns a run of adjacency. Edges 0-1 and 1-2 give {0, 0, 1, 1}, with first 0, 1, 3
  // and degree 1, 2, 1.
  for (int32_t k = 0; k < n; ++k) {
    RouteVertex& v = vertices[static_cast<size_t>(k)];
    v.first = static_cast<int32_t>(adjacency.size());
    for (size_t l = 0; l < edges.size(); ++l) {
      if (edges[l].start != k && edges[l].end != k) continue;
      ++v.degree;
      adjacency.push_back(static_cast<int32_t>(l));
    }
  }
  // Lengths must exist before the tables, which use them as path costs.
  for (size_t l = 0; l < edges.size(); ++l) ComputeEdgeGeometry(static_cast<int>(l));
  ComputeDestinationTables();
  BindNetEdgeNodes(*this);
}

void RouteGraph::Free() { *this = RouteGraph{}; }

void RouteGraph::ComputeEdgeGeometry(int edge) {
  if (edge < 0 || static_cast<size_t>(edge) >= edges.size()) return;
  RouteEdge& e = edges[static_cast<size_t>(edge)];
  const Vec3& a = vertices[static_cast<size_t>(e.start)].position;
  const Vec3& b = vertices[static_cast<size_t>(e.end)].position;
  const Vec3 d = qMthVecSub(b, a);
  e.length = qMthVecLength(d);
  const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
  // The width grows with the edge: with a path width of 10, a 300 long edge gets 30 and width_sq
  // 900, while one under 100 keeps 10. Followers compare width_sq with their squared horizontal
  // distance to decide arrival.
  const float width = std::max(path_width, 0.1f * horizontal);
  e.width_sq = width * width;
  e.direction = horizontal > 0 ? Vec3{d.x / horizontal, d.y, d.z / horizontal} : Vec3{0, d.y, 0};
}

void RouteGraph::ComputeDestinationTables() {
  const size_t count = destinations.size();
  // Resetting every column lets this run again after an edge is blocked. An invalid destination
  // keeps its unreached column, so columns still match destinations.
  for (RouteVertex& v : vertices) v.table.assign(count, {kUnreached, -1});
  std::vector<int32_t> queue;
  queue.reserve(vertices.size());
  for (size_t j = 0; j < count; ++j) {
    const int32_t dest = destinations[j];
    if (dest < 0 || static_cast<size_t>(dest) >= vertices.size()) continue;
    // The flags start clear for every destination, not only the first.
    for (RouteVertex& v : vertices) v.queued = v.done = false;
    RouteVertex& d = vertices[static_cast<size_t>(dest)];
    d.table[j].distance = 0;
    d.queued = true;
    queue.assign(1, dest);
    while (!queue.empty()) {
      size_t best = 0;
      for (size_t q = 1; q < queue.size(); ++q)
        if (vertices[static_cast<size_t>(queue[q])].table[j].distance <
            vertices[static_cast<size_t>(queue[best])].table[j].distance)
          best = q;
      const int32_t current = queue[best];
      // The last entry fills the gap; queue order is irrelevant because each round scans for the
      // smallest distance.
      queue[best] = queue.back();
      queue.pop_back();
      RouteVertex& c = vertices[static_cast<size_t>(current)];
      c.done = true;
      for (int32_t s = 0; s < c.degree; ++s) {
        const RouteEdge& e = edges[static_cast<size_t>(adjacency[static_cast<size_t>(c.first + s)])];
        if (e.blocked) continue;
        const int32_t other = e.start == current ? e.end : e.start;
        RouteVertex& n = vertices[static_cast<size_t>(other)];
        if (n.done) continue;
        const float g = c.table[j].distance + e.length;
        // A queued vertex changes only for a strictly shorter path, so ties keep the slot found
        // first.
        if (n.queued && !(g < n.table[j].distance)) continue;
        n.table[j].distance = g;
        // The first unblocked edge of n's that joins it to the current vertex.
        for (int32_t t = 0; t < n.degree; ++t) {
          const RouteEdge& back = edges[static_cast<size_t>(adjacency[static_cast<size_t>(n.first + t)])];
          if (!back.blocked && (back.start == current || back.end == current) &&
              (back.start == other || back.end == other)) {
            // The search runs outward from the destination but followers travel inward, so the
            // slot is one of n's own. The destination itself keeps -1.
            n.table[j].slot = t;
            break;
          }
        }
        if (!n.queued) {
          n.queued = true;
          queue.push_back(other);
        }
      }
    }
  }
}

int RouteGraph::NearestVertex(const Vec3& point) const {
  int best = -1;
  float best_sq = 0;
  for (size_t k = 0; k < vertices.size(); ++k) {
    const Vec3& p = vertices[k].position;
    const float dx = p.x - point.x, dy = p.y - point.y, dz = p.z - point.z;
    const float sq = dx * dx + dy * dy + dz * dz;
    if (best < 0 || sq < best_sq) {
      best = static_cast<int>(k);
      best_sq = sq;
    }
  }
  return best;
}

int RouteGraph::ChooseNextEdge(int vertex, int incoming) const {
  if (vertex < 0 || static_cast<size_t>(vertex) >= vertices.size()) return -1;
  const RouteVertex& v = vertices[static_cast<size_t>(vertex)];
  if (style == 3)
    for (const RouteTableEntry& t : v.table)
      if (t.slot >= 0) return t.slot;
  if (v.degree == 0) return -1;
  int in_slot = -1;
  for (int32_t s = 0; s < v.degree && in_slot < 0; ++s)
    if (adjacency[static_cast<size_t>(v.first + s)] == incoming) in_slot = s;
  // An incoming edge of -1 matches nothing, so every slot is possible, blocked ones included;
  // followedEdge replaces such a pick.
  if (in_slot < 0) return qUtlRand() % v.degree;
  if (v.degree == 1) return 0;  // a dead end: back along the incoming edge
  const int r = qUtlRand() % (v.degree - 1);
  // Drawing from one slot fewer and moving a hit on the incoming slot to the last keeps the odds
  // even: with degree 4 and in_slot 1, draws 0, 1, 2 give slots 0, 3, 2.
  return r == in_slot ? v.degree - 1 : r;
}

int BuildRouteGraphs() {
  FreeRouteGraphs();
  g_route_graphs.resize(g_nets.entries.size());
  for (size_t k = 0; k < g_nets.entries.size(); ++k) g_route_graphs[k].Build(*g_nets.entries[k].record, g_nets.entries[k].id);
  return 0;
}

int FreeRouteGraphs() {
  g_route_graphs = {};
  FreeNetEdgeNodes();
  return 0;
}

// The pointer lasts only until the graphs are next built or freed.
RouteGraph* FindRouteGraph(int32_t net_id) {
  for (RouteGraph& g : g_route_graphs)
    if (g.net_id == net_id) return &g;
  return nullptr;
}

void BindNetEdgeNodes(const RouteGraph& graph) {
  for (size_t l = 0; l < graph.edges.size(); ++l) {
    const std::string& name = graph.edges[l].node;
    if (name.empty()) continue;
    Node* found = nullptr;
    kwListFindPrefix(name.c_str(), KW_LIST_ALL);
    // A prefix search also returns longer names, so equal length is what makes the match exact.
    while (Node* n = kwListFindPrefix(nullptr, KW_LIST_ALL))
      if (std::strlen(n->desc) == name.size()) found = n;
    if (found) g_net_edge_nodes.push_back({found, graph.net_id, static_cast<int32_t>(l)});
  }
}

void FreeNetEdgeNodes() { g_net_edge_nodes = {}; }

// One node may be bound to several edges, even in different nets, so the loop goes on after a
// match.
void OnNetEdgeNodeDestroyed(Node* node) {
  for (const NetEdgeNode& entry : g_net_edge_nodes) {
    if (entry.node != node) continue;
    RouteGraph* graph = FindRouteGraph(entry.net_id);
    if (!graph || entry.edge < 0 || static_cast<size_t>(entry.edge) >= graph->edges.size()) continue;
    graph->edges[static_cast<size_t>(entry.edge)].blocked = true;
    graph->ComputeDestinationTables();
  }
}

bool FindRouteNet(int32_t id, const Vec3& near, RouteNetInfo* out) {
  const RouteGraph* g = FindRouteGraph(id);
  if (!g) return false;
  out->type = g->style;
  out->nearest_vertex = g->NearestVertex(near);
  // A net without vertices gives -1 for the nearest vertex, which the choice passes on as -1.
  out->next_edge = g->ChooseNextEdge(out->nearest_vertex, -1);
  out->attack_zone = {g->attack_radius * g->attack_radius, g->attack_upper, g->attack_lower};
  out->return_zone = {g->return_radius * g->return_radius, g->return_upper, g->return_lower};
  return true;
}

void RejoinRouteNet(CVehicle* v) {
  const RouteGraph* g = FindRouteGraph(v->route_net);
  if (!g) return;
  // The vertex must be set first, since route_next is a slot within that vertex's adjacency.
  v->route_node = g->NearestVertex(v->position);
  v->route_next = g->ChooseNextEdge(v->route_node, -1);
}
