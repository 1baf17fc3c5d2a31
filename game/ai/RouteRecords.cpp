// Route records: their readers over reader trees, the editor's text writers,
// the edit operations and the index-driven loaders.
#include "game/ai/RouteRecords.h"

#include <algorithm>
#include <span>

#include "game/vehicles/VehicleRead.h"
#include "platform/plat_file.h"
#include "qError/qError.h"
#include "qReader/qRdr.h"

RecordList<CCENet> g_nets;
RecordList<CCENetType> g_net_types;
RecordList<CCENode> g_nodes;
RecordList<CCEVehRecord> g_vehicle_records;

namespace {

// The campaign digits last put into the nets' and nodes' paths, which the
// editor's Save writes back to.
int g_net_campaign = 1;
int g_node_campaign = 1;

std::string format(const char* pattern, int a, int b = 0) {
  char text[128];
  std::snprintf(text, sizeof text, pattern, a, b);
  return text;
}

bool isInt(const QRdrNode& n) { return n.type == QRDR_INT; }

// A list of exactly the leading numbers wanted (more elements are ignored).
bool readVec3(QRdrNode* node, Vec3* out) {
  std::span<QRdrNode> items = RdrItems(node);
  if (items.size() < 3 || !RdrIsNumber(&items[0]) || !RdrIsNumber(&items[1]) || !RdrIsNumber(&items[2]))
    return false;
  *out = {RdrNumber(&items[0]), RdrNumber(&items[1]), RdrNumber(&items[2])};
  return true;
}

bool readVertices(QRdrNode* node, std::vector<Vec3>* out) {
  if (!node || node->type != QRDR_LIST) return false;
  for (QRdrNode& item : RdrItems(node)) {
    Vec3 p;
    if (!readVec3(&item, &p)) return false;
    out->push_back(p);
  }
  return true;
}

// (start end [name]) with both ends among the vertices; start <= end.
template <class Edge>
bool readEdges(QRdrNode* node, size_t vertex_count, std::vector<Edge>* out) {
  if (!node || node->type != QRDR_LIST) return false;
  for (QRdrNode& item : RdrItems(node)) {
    std::span<QRdrNode> e = RdrItems(&item);
    if (e.size() < 2 || !isInt(e[0]) || !isInt(e[1])) return false;
    int32_t a = e[0].value.i, b = e[1].value.i;
    if (a < 0 || b < 0 || static_cast<size_t>(a) >= vertex_count || static_cast<size_t>(b) >= vertex_count)
      return false;
    if (b < a) std::swap(a, b);
    Edge edge{};
    edge.start = a;
    edge.end = b;
    if constexpr (requires { edge.node; }) {
      if (e.size() >= 3) {
        if (e[2].type != QRDR_STRING) return false;
        edge.node = e[2].value.text;
      }
    }
    out->push_back(std::move(edge));
  }
  return true;
}

// A text as qrd quotes it: the escapes for what cannot stand for itself.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

void writeVertices(FILE* f, const std::vector<Vec3>& vertices) {
  for (const Vec3& v : vertices) std::fprintf(f, "  {%f %f %f}\n", v.x, v.y, v.z);
}

// The net's zone parameters in file order, for reader and writer alike.
struct NetFloat {
  float CCENet::*field;
  const char* comment;
};
constexpr NetFloat kNetFloats[] = {
    {&CCENet::path_width, "path width"},
    {&CCENet::attack_radius, "attack radius"},
    {&CCENet::return_radius, "return radius"},
    {&CCENet::attack_upper, "attack upper altitude offset"},
    {&CCENet::attack_lower, "attack lower altitude offset"},
    {&CCENet::return_upper, "return upper altitude offset"},
    {&CCENet::return_lower, "return lower altitude offset"},
};
constexpr size_t kNetFloatCount = sizeof kNetFloats / sizeof kNetFloats[0];
// style, destinations, the floats, vertices, edges
constexpr size_t kNetElements = 2 + kNetFloatCount + 2;

// The index's pairs (id, "name") after its counter; a pair of another shape
// is reported and passed over.
struct IndexPair {
  int32_t id;
  std::string name;
};
bool readIndex(QRdrNode* index, const char* path, int32_t* counter, std::vector<IndexPair>* pairs) {
  std::span<QRdrNode> items = RdrItems(index);
  if (items.empty() || !isInt(items[0])) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "%s: not an index (a counter, then id and name pairs).", path);
    return false;
  }
  *counter = items[0].value.i;
  const size_t count = (items.size() - 1) / 2;
  for (size_t k = 0; k < count; ++k) {
    QRdrNode& id = items[1 + 2 * k];
    QRdrNode& name = items[2 + 2 * k];
    if (!isInt(id) || name.type != QRDR_STRING) {
      qErrReport(QERR_DATA, __FILE__, __LINE__, "%s: index pair %zu is not (id \"name\"); passed over.", path, k + 1);
      continue;
    }
    pairs->push_back({id.value.i, name.value.text});
  }
  return true;
}

// The end of every writer: the record is as its file now says.
int written(CCERecord* record, FILE* f) {
  record->modified = false;
  return std::ferror(f) ? 0 : 1;
}

template <class R>
void copyRecord(R* to, const CCERecord& from) {
  if (const auto* same = dynamic_cast<const R*>(&from)) *to = *same;
  to->modified = true;
}

template <class R>
void freeList(RecordList<R>* list) {
  for (auto& e : list->entries) e.record->Clear();
  *list = {};
}

template <class R>
void loadList(RecordList<R>* list, const std::string& index_path) {
  freeList(list);
  QRdrNode* index = qRdrOpen(index_path.c_str(), 0);
  if (!index) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "%s: not found; no records of its kind.", index_path.c_str());
    return;
  }
  std::vector<IndexPair> pairs;
  if (readIndex(index, index_path.c_str(), &list->counter, &pairs)) {
    for (IndexPair& pair : pairs) {
      auto record = std::make_unique<R>();
      record->Init();
      if (!record->Load(pair.id)) continue;
      list->entries.push_back({pair.id, std::move(pair.name), std::move(record)});
    }
  }
  qRdrFree(index);
}

}  // namespace

// ---- CCERecord ----

int CCERecord::Load(int id) {
  const std::string path = Path(id);
  QRdrNode* tree = qRdrOpen(path.c_str(), 0);
  if (!tree) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "%s: not found; the record is dropped.", path.c_str());
    return 0;
  }
  const int ok = Parse(tree);
  qRdrFree(tree);
  if (!ok)
    qErrReport(QERR_DATA, __FILE__, __LINE__,
               "%s: not a record of its kind (an element missing or mistyped, or a vertex number past the "
               "vertices); the record is dropped.",
               path.c_str());
  modified = false;
  return ok;
}

int CCERecord::Save(int id) {
  if (!modified) return 1;
  const std::string path = Path(id);
  PlatReplacement* replacement = platReplaceBegin(path.c_str(), "w");
  if (!replacement) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "%s: cannot be created; the record is not saved.", path.c_str());
    return 0;
  }
  const int written = Write(platReplaceStream(replacement));
  if (platReplaceEnd(replacement, written != 0) != 0) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "%s: cannot be written; the old file stays.", path.c_str());
    modified = true;
    return 0;
  }
  return 1;
}

// ---- Vertices and edges ----

int CCENVtxBase::AddVertex(const Vec3& point) {
  vertices.push_back(point);
  modified = true;
  return static_cast<int>(vertices.size()) - 1;
}

void CCENVtxBase::DeleteVertex(int index) {
  if (index < 0 || static_cast<size_t>(index) >= vertices.size()) return;
  vertices[static_cast<size_t>(index)] = vertices.back();
  vertices.pop_back();
  if (vertices.empty()) vertices = {};
  modified = true;
}

template <class Edge>
bool CCENBase<Edge>::GetEdge(int index, int32_t* start, int32_t* end) const {
  if (index < 0 || static_cast<size_t>(index) >= edges.size()) return false;
  *start = edges[static_cast<size_t>(index)].start;
  *end = edges[static_cast<size_t>(index)].end;
  return true;
}

template <class Edge>
bool CCENBase<Edge>::AddEdge(int a, int b) {
  const int n = static_cast<int>(vertices.size());
  if (a < 0 || b < 0 || a >= n || b >= n) return false;
  if (b < a) std::swap(a, b);
  for (const Edge& e : edges)
    if (e.start == a && e.end == b) return false;
  Edge edge{};
  edge.start = a;
  edge.end = b;
  edges.push_back(std::move(edge));
  modified = true;
  return true;
}

template <class Edge>
void CCENBase<Edge>::DeleteEdge(int index) {
  if (index < 0 || static_cast<size_t>(index) >= edges.size()) return;
  edges[static_cast<size_t>(index)] = std::move(edges.back());
  edges.pop_back();
  modified = true;
}

template <class Edge>
void CCENBase<Edge>::DeleteVertex(int index) {
  const int n = static_cast<int>(vertices.size());
  if (index < 0 || index >= n) return;
  // A deleted edge's place takes the last one, which is looked at next.
  for (size_t k = 0; k < edges.size();) {
    if (edges[k].start == index || edges[k].end == index) DeleteEdge(static_cast<int>(k));
    else ++k;
  }
  CCENVtxBase::DeleteVertex(index);
  const int moved = n - 1;
  if (moved == index) return;
  for (Edge& e : edges) {
    if (e.start == moved) e.start = index;
    if (e.end == moved) e.end = index;
    if (e.end < e.start) std::swap(e.start, e.end);
  }
}

template class CCENBase<CENET_PATH>;
template class CCENBase<CENETTYPE_PATH>;

// ---- CCENet ----

void CCENet::Init() {
  CCENBase::Init();
  style = 0;
  destinations.clear();
  path_width = 10.0f;
  attack_radius = attack_upper = attack_lower = 0;
  return_radius = return_upper = return_lower = 0;
}

void CCENet::Clear() {
  CCENBase::Clear();
  destinations = {};
}

std::string CCENet::Path(int id) const { return format("..\\data\\c%d\\qrdr\\nets\\ne%06d.qrd", g_net_campaign, id); }

int CCENet::Parse(QRdrNode* list) {
  Init();
  std::span<QRdrNode> items = RdrItems(list);
  bool ok = items.size() >= kNetElements && isInt(items[0]);
  if (ok) {
    style = items[0].value.i;
    for (size_t k = 0; k < kNetFloatCount && ok; ++k) {
      ok = RdrIsNumber(&items[2 + k]);
      this->*kNetFloats[k].field = RdrNumber(&items[2 + k]);
    }
  }
  ok = ok && readVertices(&items[2 + kNetFloatCount], &vertices) &&
       readEdges(&items[3 + kNetFloatCount], vertices.size(), &edges);
  if (ok) {
    // One integer, -1 for none, or a list whose order gives the priorities.
    QRdrNode& d = items[1];
    std::vector<int32_t> listed;
    if (isInt(d)) {
      if (d.value.i != -1) listed.push_back(d.value.i);
    } else if (d.type == QRDR_LIST) {
      for (QRdrNode& item : RdrItems(&d)) {
        ok = ok && isInt(item);
        if (ok) listed.push_back(item.value.i);
      }
    } else {
      ok = false;
    }
    for (int32_t v : listed) {
      ok = ok && v >= 0 && static_cast<size_t>(v) < vertices.size();
      if (ok) destinations.push_back({v, static_cast<int32_t>(destinations.size())});
    }
  }
  if (!ok) Init();
  modified = false;
  return ok ? 1 : 0;
}

int CCENet::Write(FILE* f) {
  std::fprintf(f, "#Do not edit by hand - use net editor instead.\n{\n %d #style\n\n", style);
  std::fputs(" {", f);
  std::vector<NetDestination> sorted = destinations;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const NetDestination& a, const NetDestination& b) { return a.priority < b.priority; });
  for (const NetDestination& d : sorted) std::fprintf(f, " %d ", d.vertex);
  std::fputs("} #destination nodes\n\n", f);
  for (const NetFloat& k : kNetFloats) std::fprintf(f, " %f #%s\n", this->*k.field, k.comment);
  std::fputs("\n { #vertices (x y z)\n", f);
  writeVertices(f, vertices);
  std::fputs(" }\n\n { #edges (start end [node])\n", f);
  for (const CENET_PATH& e : edges) {
    std::fprintf(f, " {%d %d", e.start, e.end);
    if (!e.node.empty()) std::fprintf(f, " %s", quoted(e.node).c_str());
    std::fputs("}\n", f);
  }
  std::fputs(" }\n}\n", f);
  return written(this, f);
}

void CCENet::CopyFrom(const CCERecord& other) { copyRecord(this, other); }

void CCENet::DeleteVertex(int index) {
  if (index < 0 || static_cast<size_t>(index) >= vertices.size()) return;
  CCENBase::DeleteVertex(index);
  RemoveVertexFromDestinations(index);
}

void CCENet::SortDestinations() {
  std::stable_sort(destinations.begin(), destinations.end(),
                   [](const NetDestination& a, const NetDestination& b) { return a.priority < b.priority; });
}

int CCENet::FindDestination(int vertex) const {
  for (size_t k = 0; k < destinations.size(); ++k)
    if (destinations[k].vertex == vertex) return static_cast<int>(k);
  return -1;
}

bool CCENet::AddDestination(int vertex) {
  if (vertex < 0 || static_cast<size_t>(vertex) >= vertices.size() || FindDestination(vertex) >= 0) return false;
  destinations.push_back({vertex, static_cast<int32_t>(destinations.size())});
  modified = true;
  return true;
}

bool CCENet::RemoveDestination(int vertex) {
  const size_t before = destinations.size();
  std::erase_if(destinations, [vertex](const NetDestination& d) { return d.vertex == vertex; });
  if (destinations.size() == before) return false;
  modified = true;
  return true;
}

// After DeleteVertex: the vertex's entries go, and the last vertex, now
// moved into its index, takes its entries along.
void CCENet::RemoveVertexFromDestinations(int vertex) {
  RemoveDestination(vertex);
  const int moved = static_cast<int>(vertices.size());
  for (NetDestination& d : destinations)
    if (d.vertex == moved) d.vertex = vertex;
  modified = true;
}

// ---- CCENetType ----

std::string CCENetType::Path(int id) const { return format("..\\data\\common\\qrdr\\nettypes\\nt%06d.qrd", id); }

int CCENetType::Parse(QRdrNode* list) {
  Init();
  std::span<QRdrNode> items = RdrItems(list);
  const bool ok =
      items.size() >= 2 && readVertices(&items[0], &vertices) && readEdges(&items[1], vertices.size(), &edges);
  if (!ok) Init();
  modified = false;
  return ok ? 1 : 0;
}

int CCENetType::Write(FILE* f) {
  std::fputs("#Do not edit by hand - use net type editor instead.\n{\n { #vertices\n", f);
  writeVertices(f, vertices);
  std::fputs(" }\n\n { #edges\n", f);
  for (const CENETTYPE_PATH& e : edges) std::fprintf(f, " {%d %d}\n", e.start, e.end);
  std::fputs(" }\n}\n", f);
  return written(this, f);
}

void CCENetType::CopyFrom(const CCERecord& other) { copyRecord(this, other); }

// ---- CCENode ----

std::string CCENode::Path(int id) const { return format("..\\data\\c%d\\qrdr\\nodes\\nd%06d.qrd", g_node_campaign, id); }

int CCENode::Parse(QRdrNode* list) {
  Init();
  std::span<QRdrNode> items = RdrItems(list);
  const bool ok = !items.empty() && readVec3(&items[0], &position);
  if (!ok) Init();
  modified = false;
  return ok ? 1 : 0;
}

int CCENode::Write(FILE* f) {
  std::fprintf(f, "#Do not edit by hand - use node editor instead.\n{\n {%f %f %f} #position\n}\n", position.x,
               position.y, position.z);
  return written(this, f);
}

void CCENode::CopyFrom(const CCERecord& other) { copyRecord(this, other); }

// ---- CCEVehRecord ----

// ("name" (nets (x y z) yaw team group active "target" health)), nets one
// integer or a list of them.
int CCEVehRecord::Parse(QRdrNode* list) {
  Init();
  std::span<QRdrNode> entry = RdrItems(list);
  std::span<QRdrNode> p = entry.size() >= 2 ? RdrItems(&entry[1]) : std::span<QRdrNode>{};
  bool ok = entry.size() >= 2 && entry[0].type == QRDR_STRING && p.size() >= 8 && readVec3(&p[1], &position) &&
            RdrIsNumber(&p[2]) && isInt(p[3]) && isInt(p[4]) && isInt(p[5]) && p[6].type == QRDR_STRING &&
            RdrIsNumber(&p[7]);
  if (ok) {
    if (isInt(p[0])) {
      nets.push_back(p[0].value.i);
    } else if (p[0].type == QRDR_LIST) {
      for (QRdrNode& n : RdrItems(&p[0])) {
        ok = ok && isInt(n);
        if (ok) nets.push_back(n.value.i);
      }
    } else {
      ok = false;
    }
  }
  if (ok) {
    name = entry[0].value.text;
    yaw = RdrNumber(&p[2]);
    team = p[3].value.i;
    group = p[4].value.i;
    active = p[5].value.i != 0;
    target_name = p[6].value.text;
    health = RdrNumber(&p[7]);
  } else {
    Init();
  }
  modified = false;
  return ok ? 1 : 0;
}

int CCEVehRecord::Write(FILE* f) {
  std::fprintf(f, "{ %17s {", quoted(name).c_str());
  if (nets.size() == 1) {
    std::fprintf(f, "%3d", nets[0]);
  } else {
    std::fputs("{", f);
    for (int32_t n : nets) std::fprintf(f, " %3d", n);
    std::fputs(" }", f);
  }
  std::fprintf(f, " { %10.3f %10.3f %10.3f } %5.1f %d %3d %d ", position.x, position.y, position.z, yaw, team,
               group, active ? 1 : 0);
  std::fprintf(f, "%s %6.1f }}\n", quoted(target_name).c_str(), health);
  return written(this, f);
}

void CCEVehRecord::CopyFrom(const CCERecord& other) { copyRecord(this, other); }

// ---- Loaders ----

void LoadNets(int campaign) {
  g_net_campaign = campaign;
  loadList(&g_nets, format("..\\data\\c%d\\qrdr\\nets\\neindex.qrd", campaign));
}
void FreeNets() { freeList(&g_nets); }

void LoadNetTypes() { loadList(&g_net_types, "..\\data\\common\\qrdr\\nettypes\\ntindex.qrd"); }
void FreeNetTypes() { freeList(&g_net_types); }

void LoadNodes(int campaign) {
  g_node_campaign = campaign;
  loadList(&g_nodes, format("..\\data\\c%d\\qrdr\\nodes\\ndindex.qrd", campaign));
}
void FreeNodes() { freeList(&g_nodes); }

void ReadVehicleRecords(QRdrNode* file) {
  FreeVehicleRecords();
  std::span<QRdrNode> items = RdrItems(file);
  std::vector<IndexPair> pairs;
  if (items.empty() || !readIndex(&items[0], "aiv2.qrd", &g_vehicle_records.counter, &pairs)) return;
  for (size_t k = 0; k < pairs.size(); ++k) {
    auto record = std::make_unique<CCEVehRecord>();
    if (k + 1 >= items.size() || !record->Parse(&items[k + 1])) {
      qErrReport(QERR_DATA, __FILE__, __LINE__, "aiv2.qrd: placement %zu (%s) is missing or malformed; dropped.",
                 k + 1, pairs[k].name.c_str());
      continue;
    }
    g_vehicle_records.entries.push_back({pairs[k].id, std::move(pairs[k].name), std::move(record)});
  }
}

void LoadVehicleRecords(int campaign, int mission) {
  FreeVehicleRecords();
  const std::string path = format("..\\data\\c%d\\m%02d\\qrdr\\aiv2.qrd", campaign, mission);
  QRdrNode* file = qRdrOpen(path.c_str(), 0);
  if (!file) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "%s: not found; the mission places no vehicle.", path.c_str());
    return;
  }
  ReadVehicleRecords(file);
  qRdrFree(file);
}
void FreeVehicleRecords() { freeList(&g_vehicle_records); }
