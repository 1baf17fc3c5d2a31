// The route records of a mission: nets, net types, nodes and vehicle
// placements, read from the reader files their indexes list, with the net
// editor's text writers and edit operations.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/world/Placement.h"
#include "qMath/qMath.h"

struct QRdrNode;

class CCERecord {
 public:
  virtual ~CCERecord() = default;
  virtual void Init() {}
  virtual void Clear() {}
  // Reads the record from its list; 0 (the record cleared) when the list
  // is not one of this kind.
  virtual int Parse(QRdrNode* list) = 0;
  // Parse of the record file of the id, found by name in the open archives.
  virtual int Load(int id);
  // The record as qrd text; clears the modified flag. 0 when a write failed.
  virtual int Write(FILE* file) = 0;
  // Write of a modified record over its text file, replaced whole. 1 when
  // written or not modified, 0 when the file could not be written.
  virtual int Save(int id);
  virtual void CopyFrom(const CCERecord& other) = 0;

  // The record file of the id (the reader takes only its name).
  virtual std::string Path(int id) const = 0;
  bool modified = false;
};

class CCEEditRecord : public CCERecord {
 public:
  // False for an index outside the edges.
  virtual bool GetEdge(int index, int32_t* start, int32_t* end) const = 0;
  virtual int AddVertex(const Vec3& point) = 0;
  virtual void DeleteVertex(int index) = 0;
  virtual bool AddEdge(int a, int b) = 0;
  virtual void DeleteEdge(int index) = 0;
};

class CCENVtxBase : public CCEEditRecord {
 public:
  void Init() override { vertices.clear(); }
  void Clear() override { vertices = {}; }
  int AddVertex(const Vec3& point) override;
  // The last vertex moves into the freed index.
  void DeleteVertex(int index) override;

  std::vector<Vec3> vertices;
};

struct CENET_PATH {
  int32_t start, end;
  std::string node;  // empty: no node
};
struct CENETTYPE_PATH {
  int32_t start, end;
};

template <class Edge>
class CCENBase : public CCENVtxBase {
 public:
  void Init() override {
    CCENVtxBase::Init();
    edges.clear();
  }
  void Clear() override {
    CCENVtxBase::Clear();
    edges = {};
  }
  bool GetEdge(int index, int32_t* start, int32_t* end) const override;
  // Stored smaller index first; refused for a duplicate or an index outside
  // the vertices.
  bool AddEdge(int a, int b) override;
  // The last edge moves into the freed index.
  void DeleteEdge(int index) override;
  // Also deletes the vertex's edges and renumbers those of the moved last
  // vertex.
  void DeleteVertex(int index) override;

  std::vector<Edge> edges;
};

struct NetDestination {
  int32_t vertex, priority;
};

class CCENet : public CCENBase<CENET_PATH> {
 public:
  void Init() override;
  void Clear() override;
  int Parse(QRdrNode* list) override;
  int Write(FILE* file) override;
  void CopyFrom(const CCERecord& other) override;
  std::string Path(int id) const override;
  void DeleteVertex(int index) override;

  // Ascending priority; equal priorities keep their order.
  void SortDestinations();
  int FindDestination(int vertex) const;
  bool AddDestination(int vertex);
  bool RemoveDestination(int vertex);
  void RemoveVertexFromDestinations(int vertex);

  int32_t style = 0;
  std::vector<NetDestination> destinations;
  float path_width = 10.0f;
  float attack_radius = 0, attack_upper = 0, attack_lower = 0;
  float return_radius = 0, return_upper = 0, return_lower = 0;
};

class CCENetType : public CCENBase<CENETTYPE_PATH> {
 public:
  int Parse(QRdrNode* list) override;
  int Write(FILE* file) override;
  void CopyFrom(const CCERecord& other) override;
  std::string Path(int id) const override;
};

class CCENode : public CCERecord {
 public:
  void Init() override { position = {0, 0, 0}; }
  int Parse(QRdrNode* list) override;
  int Write(FILE* file) override;
  void CopyFrom(const CCERecord& other) override;
  std::string Path(int id) const override;

  Vec3 position = {0, 0, 0};
};

// A vehicle placement: the fields the vehicles' set-up reads, as a record.
// Its entries live inside "aiv2.qrd", so it has no file of its own.
class CCEVehRecord : public CCERecord, public CCEVeh {
 public:
  void Init() override { static_cast<CCEVeh&>(*this) = CCEVeh{}; }
  int Parse(QRdrNode* list) override;
  int Load(int) override { return 1; }
  int Write(FILE* file) override;
  int Save(int) override { return 1; }
  void CopyFrom(const CCERecord& other) override;
  std::string Path(int) const override { return {}; }
};

template <class R>
struct RecordEntry {
  int32_t id;
  std::string name;
  std::unique_ptr<R> record;
};
template <class R>
struct RecordList {
  int32_t counter = 0;  // the index's first integer
  std::vector<RecordEntry<R>> entries;
};

extern RecordList<CCENet> g_nets;
extern RecordList<CCENetType> g_net_types;
extern RecordList<CCENode> g_nodes;
extern RecordList<CCEVehRecord> g_vehicle_records;

// A missing index leaves its list empty; a record file that is missing or
// not of its kind is dropped. Each is reported once and the load goes on.
void LoadNets(int campaign);
void FreeNets();
void LoadNetTypes();
void FreeNetTypes();
void LoadNodes(int campaign);
void FreeNodes();
void LoadVehicleRecords(int campaign, int mission);
void FreeVehicleRecords();
// The placements of the file's tree (element 1 the index, then the entries
// in index order) into g_vehicle_records.
void ReadVehicleRecords(QRdrNode* file);
