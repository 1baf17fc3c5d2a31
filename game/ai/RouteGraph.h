// The run-time form of the route nets: per net its vertices with their
// adjacency, its edges with direction, length and width, and a shortest-path
// table per destination, so that a follower's choice at a vertex is a lookup.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qMath/qMath.h"

class CCENet;
struct Node;
struct RouteNetInfo;

struct RouteTableEntry {
  float distance;  // to the destination; the float's maximum when cut off
  int32_t slot;    // in the vertex's adjacency, of the next edge toward it; -1 none
};

struct RouteVertex {
  Vec3 position;
  int32_t degree, first;  // first: index of its first adjacency entry
  std::vector<RouteTableEntry> table;  // one entry per destination
  bool queued, done;
};

struct RouteEdge {
  int32_t start, end;
  std::string node;  // empty: no node
  Vec3 direction;    // x and z of unit horizontal length, y the rise
  float length, width_sq;
  bool blocked;
};

class RouteGraph {
 public:
  // The net's copy under its id; its geometry, tables and edge nodes follow.
  void Build(const CCENet& net, int32_t id);
  void Free();
  void ComputeEdgeGeometry(int edge);
  // Shortest paths over the unblocked edges, from every destination.
  void ComputeDestinationTables();
  // The first nearest vertex; -1 without vertices.
  int NearestVertex(const Vec3& point) const;
  // An adjacency slot of the vertex, or -1: toward a destination on a
  // style-3 net, else at random but never back along the incoming edge
  // unless it is the only one.
  int ChooseNextEdge(int vertex, int incoming) const;

  int32_t net_id = -1;
  int32_t style = 0;  // 0 patrol, 1 turn-to, 2 engage in place, 3 to destinations
  std::vector<int32_t> destinations;  // vertices, in priority order
  float path_width = 0, attack_radius = 0, attack_upper = 0, attack_lower = 0;
  float return_radius = 0, return_upper = 0, return_lower = 0;
  std::vector<RouteVertex> vertices;
  std::vector<RouteEdge> edges;
  std::vector<int32_t> adjacency;  // edge indices, per vertex in order
};

struct NetEdgeNode {
  Node* node;
  int32_t net_id;
  int32_t edge;
};

extern std::vector<RouteGraph> g_route_graphs;  // the graph of net i at index i
extern std::vector<NetEdgeNode> g_net_edge_nodes;

// One graph per loaded net (after the nets); 0.
int BuildRouteGraphs();
// Every graph, then the edge-node table; 0.
int FreeRouteGraphs();
RouteGraph* FindRouteGraph(int32_t net_id);
// The scene nodes named on the graph's edges (the last of exactly the name).
void BindNetEdgeNodes(const RouteGraph& graph);
void FreeNetEdgeNodes();
// Animation event 950: the node is destroyed; its edges are blocked and
// their graphs' tables recomputed.
void OnNetEdgeNodeDestroyed(Node* node);
// The vehicles' set-up's view of the net of the id near a point; false when
// no net has that id.
bool FindRouteNet(int32_t id, const Vec3& near, RouteNetInfo* out);
// A vehicle set down off its route takes the nearest vertex of its net and
// a new next edge from it.
struct CVehicle;
void RejoinRouteNet(CVehicle* vehicle);
