// The route record readers on arbitrary node streams: the tree read as a
// net, a net type, a node, a placement entry and a placement file. What they
// keep indexes only inside its arrays, writes back to text that reads again
// as the same record, and a net's graph names only edges it holds.
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz_files.h"
#include "game/ai/RouteGraph.h"
#include "game/ai/RouteRecords.h"
#include "platform/plat_file.h"
#include "qMath/qMath.h"
#include "qReader/qRdr.h"
#include "tools/qrd/qrd_text.h"

namespace {

const auto check = fuzzCheck;

// A graph costs destinations x vertices x the search's frontier; bigger
// nets are read and written but not searched here.
constexpr size_t kGraphWork = 1 << 16;

// Round trip shared by the record types: the record is written as text to a memory file, the text
// is compiled to a node stream, and the tree read from that is parsed into a fresh R. A failure at
// any step traps, so callers first filter out records with non-finite floats.
template <class R>
R rewritten(R& record, bool in_list = false) {
  PlatMemFile* file = platMemFileOpen(nullptr, 0, "w+b");
  check(file != nullptr);
  check(record.Write(platMemFileStream(file)) == 1);
  // Written text can still sit in the stdio buffer; without the flush the bytes taken below could
  // be short.
  std::fflush(platMemFileStream(file));
  const std::vector<uint8_t>& bytes = platMemFileBytes(file);
  std::string text(bytes.begin(), bytes.end());
  platMemFileFree(file);
  // The braces make the record an element of an outer list. Slot 0 of a list holds its count, so
  // the parse below takes slot 1.
  if (in_list) text = "{ " + text + " }";
  std::vector<uint8_t> compiled;
  std::string error;
  check(qrdCompile(text, "written.qrd", &compiled, &error));
  QRdrNode tree{};
  check(qRdrRead(compiled, &tree) > 0);
  R back;
  check(back.Parse(in_list ? &tree.value.list[1] : &tree) == 1);
  // The caller compares back after this free, so a record must not depend on the tree it was
  // parsed from.
  qRdrFreeNode(&tree);
  return back;
}

template <class Edge>
void checkEdges(const std::vector<Edge>& edges, size_t vertex_count) {
  // Testing start >= 0 and start <= end first means end cannot be negative when it is cast. With 3
  // vertices, 0 to 2 passes, while 2 to 1 and 1 to 3 trap.
  for (const Edge& e : edges) check(e.start >= 0 && e.start <= e.end && static_cast<size_t>(e.end) < vertex_count);
}

template <class R>
bool finiteVertices(const R& r) {
  for (const Vec3& v : r.vertices)
    if (!qMthVecFinite(v)) return false;
  return true;
}

void checkGraph(const CCENet& net) {
  // 256 vertices with 255 destinations give exactly 65536 and are still searched; one more
  // destination skips the net. The + 1 keeps the limit in force for nets without destinations.
  if (net.vertices.size() * (net.destinations.size() + 1) > kGraphWork) return;
  RouteGraph g;
  g.Build(net, 1);
  // An edge is listed at most twice, once for each end.
  check(g.adjacency.size() <= 2 * g.edges.size());
  for (size_t k = 0; k < g.vertices.size(); ++k) {
    const RouteVertex& v = g.vertices[k];
    check(v.table.size() == g.destinations.size());
    // Each vertex owns the slice of adjacency from first, degree long. Slots count from the start
    // of that slice, and -1 is the one negative slot allowed.
    check(v.first >= 0 && static_cast<size_t>(v.first + v.degree) <= g.adjacency.size());
    for (const RouteTableEntry& t : v.table) check(t.slot >= -1 && t.slot < v.degree);
    const int next = g.ChooseNextEdge(static_cast<int>(k), -1);
    // A negative choice is allowed only at a vertex without edges, and required there.
    check(next < v.degree && (next >= 0) == (v.degree > 0));
  }
  if (!g.edges.empty()) {
    // With edge 0 blocked and the tables recomputed, no table entry may still lead to edge 0.
    g.edges[0].blocked = true;
    g.ComputeDestinationTables();
    for (const RouteVertex& v : g.vertices)
      for (const RouteTableEntry& t : v.table)
        check(t.slot < 0 || g.adjacency[static_cast<size_t>(v.first + t.slot)] != 0);
  }
}

void net(QRdrNode* tree) {
  CCENet n;
  if (!n.Parse(tree)) {
    // A failed parse must leave nothing half-filled behind.
    check(n.vertices.empty() && n.edges.empty() && n.destinations.empty());
    return;
  }
  checkEdges(n.edges, n.vertices.size());
  for (const NetDestination& d : n.destinations) check(d.vertex >= 0 && static_cast<size_t>(d.vertex) < n.vertices.size());
  checkGraph(n);
  bool floats = finiteVertices(n) && std::isfinite(n.path_width) && std::isfinite(n.attack_radius) &&
                std::isfinite(n.attack_upper) && std::isfinite(n.attack_lower) && std::isfinite(n.return_radius) &&
                std::isfinite(n.return_upper) && std::isfinite(n.return_lower);
  if (!floats) return;
  const CCENet back = rewritten(n);
  check(back.style == n.style && back.vertices.size() == n.vertices.size() && back.edges.size() == n.edges.size());
  check(back.destinations.size() == n.destinations.size());
  // The edge counts were found equal above, so k is in range for both arrays.
  for (size_t k = 0; k < n.edges.size(); ++k) check(back.edges[k].node == n.edges[k].node);
}

void netType(QRdrNode* tree) {
  CCENetType t;
  if (!t.Parse(tree)) return;
  checkEdges(t.edges, t.vertices.size());
  if (!finiteVertices(t)) return;
  const CCENetType back = rewritten(t);
  check(back.vertices.size() == t.vertices.size() && back.edges.size() == t.edges.size());
}

void node(QRdrNode* tree) {
  CCENode n;
  // The result is dropped: the checks inside rewritten are the whole test here.
  if (n.Parse(tree) && qMthVecFinite(n.position)) rewritten(n);
}

void placement(CCEVehRecord& r) {
  if (!qMthVecFinite(r.position) || !std::isfinite(r.yaw) || !std::isfinite(r.health)) return;
  const CCEVehRecord back = rewritten(r, true);
  check(back.name == r.name && back.target_name == r.target_name && back.nets == r.nets);
  check(back.team == r.team && back.group == r.group && back.active == r.active);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QRdrNode tree{};
  if (!qRdrRead(std::span<const uint8_t>(data, size), &tree)) return 0;
  net(&tree);
  netType(&tree);
  node(&tree);
  CCEVehRecord entry;
  if (entry.Parse(&tree)) placement(entry);
  ReadVehicleRecords(&tree);
  for (const auto& e : g_vehicle_records.entries) placement(*e.record);
  // The record list is global and outlives this call, so it is emptied before the next input.
  FreeVehicleRecords();
  check(g_vehicle_records.entries.empty());
  qRdrFreeNode(&tree);
  return 0;
}
