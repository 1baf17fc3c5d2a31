// The world file's Model3D section: the pool header, every record (88
// bytes), then the body of every record that has arrays, in pool order.
// Pointers go out as pool indices (materials) or as meaningless words
// written 0. The reader checks every count, index and link against its
// array and the file, and replaces the pool only when the whole section is
// sound; a single model can be read back by its index.
#include <cstdio>
#include <vector>

#include "qError/qError.h"
#include "qModel/kModInternal.h"
#include "qUtil/qUtlBytes.h"
#include "qUtil/qUtlFile.h"

namespace {

KModState& S = kModState;

constexpr int kHeaderSize = 12;
constexpr int kRecordSize = 88;
constexpr int kVec3Size = 12;
constexpr int kPolygonSize = 28;
constexpr int kUVSize = 8;
constexpr int kMaxPolygonVertices = 57;  // what construction keeps in one polygon

// The point light as the section stores it (76 bytes):
//   0 kind i32          4 blink i32         8 period f32      12 position count i32
//  16 timer f32        20 position word u32 (low: current position, high: second colour)
//  24 priority i16     26 packed colour u16 28 r f32          32 g f32
//  36 b f32            40 positions word (0, meaningless)
//  44 flare on i32     48 flare near f32    52 flare far f32  56 20 bytes reserved (0)
constexpr int kLightSize = 76;
constexpr int kLightReserved = 20;

// Record: 0 kind; 4 flags; 8 reference count; 12 polygon, 16 vertex,
// 20 normal, 24 morph and 28 point light counts; 32 morph factor; 36 and 40
// scroll rates; 44 extra; 48-64 five array words (0); 68 centre; 80 radius;
// 84 body offset (with arrays), next free index (free), else the link.
struct Record {
  int32_t kind;
  uint32_t flags;
  int32_t ref_count;
  int32_t polygons, vertices, normals, morphs, lights;
  float morph_factor, scroll_1, scroll_2;
  uint32_t extra;
  Vec3 centre;
  float radius;
  int32_t link;
  bool hasBody() const { return polygons || vertices || normals || morphs || lights; }
};

void putRecord(QUtlByteWriter& out, const Model3D& m, int32_t link) {
  out.put_i32(m.kind);
  out.put_u32(m.flags);
  out.put_i32(m.ref_count);
  out.put_i32(static_cast<int32_t>(m.polygons.size()));
  out.put_i32(static_cast<int32_t>(m.vertices.size()));
  out.put_i32(static_cast<int32_t>(m.normals.size()));
  out.put_i32(static_cast<int32_t>(m.morph_offsets.size()));
  out.put_i32(static_cast<int32_t>(m.point_lights.size()));
  out.put_f32(m.morph_factor);
  out.put_f32(m.scroll_rate_1);
  out.put_f32(m.scroll_rate_2);
  out.put_u32(m.extra);
  out.put_zeros(20);
  out.put_vec3(m.centre);
  out.put_f32(m.radius);
  out.put_i32(link);
}

Record getRecord(QUtlByteReader& in) {
  Record r{};
  r.kind = in.get_i32();
  r.flags = in.get_u32();
  r.ref_count = in.get_i32();
  r.polygons = in.get_i32();
  r.vertices = in.get_i32();
  r.normals = in.get_i32();
  r.morphs = in.get_i32();
  r.lights = in.get_i32();
  r.morph_factor = in.get_f32();
  r.scroll_1 = in.get_f32();
  r.scroll_2 = in.get_f32();
  r.extra = in.get_u32();
  in.skip(20);
  in.get_vec3(r.centre);
  r.radius = in.get_f32();
  r.link = in.get_i32();
  return r;
}

bool hasArrays(const Model3D& m) {
  return !m.polygons.empty() || !m.vertices.empty() || !m.normals.empty() || !m.morph_offsets.empty() ||
         !m.point_lights.empty();
}

bool textured(const Material* m) { return m && (m->flags & KMOD_MATL_TEXTURED); }

void putBody(QUtlByteWriter& out, const Model3D& m) {
  for (const Vec3& v : m.vertices) out.put_vec3(v);
  for (const Vec3& v : m.normals) out.put_vec3(v);
  for (const Vec3& v : m.morph_offsets) out.put_vec3(v);
  for (const Model3DPointLight& l : m.point_lights) {
    // A blinking light shows its second colour by swapping it with the
    // packed one. The file keeps the second colour in the position word's
    // high half and the light's own colour packed, as the reader packs it
    // afresh: a light written in mid-blink keeps both.
    const uint16_t packed = kModPackColor(l.r, l.g, l.b);
    const bool swapped = l.kind == 0 && l.blink == 1 && l.color16 != packed;
    const uint32_t second = swapped ? l.color16 : l.position_word >> 16;
    out.put_i32(l.kind);
    out.put_i32(l.blink);
    out.put_f32(l.period);
    out.put_i32(static_cast<int32_t>(l.positions.size()));
    out.put_f32(l.timer);
    out.put_u32((l.position_word & 0xFFFF) | second << 16);
    out.put_i16(l.priority);
    out.put_u16(packed);
    out.put_f32(l.r);
    out.put_f32(l.g);
    out.put_f32(l.b);
    out.put_u32(0);
    out.put_i32(l.flare.flare);
    out.put_f32(l.flare.near_distance);
    out.put_f32(l.flare.far_distance);
    out.put_zeros(kLightReserved);
  }
  for (const Model3DPointLight& l : m.point_lights)
    for (const Vec3& p : l.positions) out.put_vec3(p);
  for (const Model3DPolygon& p : m.polygons) {
    out.put_u32(p.flags);
    out.put_i32(p.priority);
    out.put_zeros(12);
    out.put_i32(kModMatlIndex(p.material));
    out.put_bytes(p.region, 4);
  }
  for (const Model3DPolygon& p : m.polygons) {
    for (int32_t i : p.vertex_indices) out.put_i32(i);
    if (p.flags & KMOD_POLY_NORMALS)
      for (int32_t i : p.normal_indices) out.put_i32(i);
    if (textured(p.material))
      for (const QVidUV& t : p.uvs) {
        out.put_f32(t.u);
        out.put_f32(t.v);
      }
  }
}

bool fail(const char* text) {
  qErrReport(QERR_DATA, __FILE__, __LINE__, "%s", text);
  return false;
}

bool readVec3s(FILE* file, int32_t count, std::vector<Vec3>& out, const char* error) {
  std::vector<uint8_t> bytes;
  if (count < 0 || !kModReadExactly(file, bytes, static_cast<long long>(count) * kVec3Size)) return fail(error);
  QUtlByteReader in(bytes.data(), bytes.size());
  out.resize(count);
  for (Vec3& v : out) in.get_vec3(v);
  return true;
}

bool checkRecord(const Record& r) {
  return r.kind >= KMOD_KIND_POLYGONS && r.kind <= KMOD_KIND_POINTS && r.ref_count >= 0 && r.polygons >= 0 &&
         r.vertices >= 0 && r.normals >= 0 && r.morphs >= 0 && r.lights >= 0 && r.morphs <= r.vertices;
}

// One body after its record, every count and index checked against the
// arrays it addresses; false (reported) on a short or bad body.
bool readBody(FILE* file, const Record& r, Model3D& m) {
  if (!checkRecord(r)) return fail("Error reading Kelvo Model3D buffer data.");
  if (!readVec3s(file, r.vertices, m.vertices, "Error reading Kelvo Model3D vertex data.")) return false;
  if (!readVec3s(file, r.normals, m.normals, "Error reading Kelvo Model3D vertex normal data.")) return false;
  if (!readVec3s(file, r.morphs, m.morph_offsets, "Error reading Kelvo Model3D morph vertex data.")) return false;

  std::vector<uint8_t> bytes;
  static const char* const kLights = "Error reading Kelvo Model3D point light data.";
  if (!kModReadExactly(file, bytes, static_cast<long long>(r.lights) * kLightSize)) return fail(kLights);
  QUtlByteReader in(bytes.data(), bytes.size());
  m.point_lights.resize(r.lights);
  std::vector<int32_t> positions(r.lights);
  for (int32_t k = 0; k < r.lights; ++k) {
    Model3DPointLight& l = m.point_lights[k];
    l.kind = in.get_i32();
    l.blink = in.get_i32();
    l.period = in.get_f32();
    positions[k] = in.get_i32();
    l.timer = in.get_f32();
    l.position_word = in.get_u32();
    l.priority = in.get_i16();
    in.get_u16();  // packed again below, for this screen
    l.r = in.get_f32();
    l.g = in.get_f32();
    l.b = in.get_f32();
    in.skip(4);
    l.flare.flare = in.get_i32();
    l.flare.near_distance = in.get_f32();
    l.flare.far_distance = in.get_f32();
    in.skip(kLightReserved);
    l.color16 = kModPackColor(l.r, l.g, l.b);
    // The drawing reads the position the low word names.
    const int32_t current = static_cast<int32_t>(l.position_word & 0xFFFF);
    if (positions[k] < 0 || current > (positions[k] > 0 ? positions[k] - 1 : 0)) return fail(kLights);
  }
  for (int32_t k = 0; k < r.lights; ++k)
    if (!readVec3s(file, positions[k], m.point_lights[k].positions, kLights)) return false;

  static const char* const kPolygons = "Error reading Kelvo Model3D polygon buffer.";
  if (!kModReadExactly(file, bytes, static_cast<long long>(r.polygons) * kPolygonSize)) return fail(kPolygons);
  QUtlByteReader p(bytes.data(), bytes.size());
  m.polygons.resize(r.polygons);
  const int32_t materials = static_cast<int32_t>(S.materials.size());
  for (Model3DPolygon& poly : m.polygons) {
    poly.flags = p.get_u32();
    poly.priority = p.get_i32();
    p.skip(12);
    const int32_t material = p.get_i32();
    p.get_bytes(poly.region, 4);
    const uint32_t n = poly.flags & KMOD_POLY_COUNT_MASK;
    if (n < 3 || n > kMaxPolygonVertices || material < -1 || material >= materials) return fail(kPolygons);
    // A polygon whose material the pool cannot name (none, or a free record)
    // draws with the default.
    poly.material = material < 0 || !S.material_in_use[static_cast<size_t>(material)] ? kModMatlDefault()
                                                                                        : kModMatlAt(material);
  }
  for (Model3DPolygon& poly : m.polygons) {
    const int32_t n = static_cast<int32_t>(poly.flags & KMOD_POLY_COUNT_MASK);
    auto indices = [&](std::vector<int32_t>& out, int32_t limit, const char* error) {
      if (!kModReadExactly(file, bytes, static_cast<long long>(n) * 4)) return fail(error);
      QUtlByteReader in(bytes.data(), bytes.size());
      out.resize(n);
      for (int32_t& i : out)
        if ((i = in.get_i32()) < 0 || i >= limit) return fail(error);
      return true;
    };
    if (!indices(poly.vertex_indices, r.vertices, "Error reading Kelvo Model3D polygon vertex index.")) return false;
    if ((poly.flags & KMOD_POLY_NORMALS) &&
        !indices(poly.normal_indices, r.normals, "Error reading Kelvo Model3D polygon vertex normal index."))
      return false;
    if (textured(poly.material)) {
      if (!kModReadExactly(file, bytes, static_cast<long long>(n) * kUVSize))
        return fail("Error reading Kelvo Model3D polygon texture vertex data.");
      QUtlByteReader in(bytes.data(), bytes.size());
      poly.uvs.resize(n);
      for (QVidUV& t : poly.uvs) {
        t.u = in.get_f32();
        t.v = in.get_f32();
      }
    }
  }
  return true;
}

// The record's fields into a model, all but its link and arrays.
void fromRecord(const Record& r, Model3D& m) {
  m.kind = r.kind;
  m.flags = r.flags;
  m.ref_count = r.ref_count;
  m.morph_factor = r.morph_factor;
  m.scroll_rate_1 = r.scroll_1;
  m.scroll_rate_2 = r.scroll_2;
  m.extra = r.extra;
  m.centre = r.centre;
  m.radius = r.radius;
}

}  // namespace

int kModWriteModels(FILE* file) {
  if (!file) return 0;
  const int32_t size = static_cast<int32_t>(S.models.size());
  QUtlByteWriter header;
  header.put_u32(static_cast<uint32_t>(size));
  header.put_u32(static_cast<uint32_t>(S.model_used));
  header.put_i32(S.model_free);
  if (!kModWriteAll(file, header)) qErrReport(QERR_DATA, __FILE__, __LINE__, "Error writing model3d buffer.");
  if (size == 0) return 0;

  // Bodies follow the records in pool order: their offsets are known before
  // anything is written.
  const long start = std::ftell(file);
  std::vector<int32_t> links(size);
  QUtlByteWriter bodies;
  long offset = start + static_cast<long>(size) * kRecordSize;
  for (int32_t i = 0; i < size; ++i) {
    const Model3D& m = S.models[i];
    links[i] = m.link;
    if (!m.in_use || !hasArrays(m)) continue;
    links[i] = static_cast<int32_t>(offset + static_cast<long>(bodies.size()));
    putBody(bodies, m);
  }
  QUtlByteWriter records;
  for (int32_t i = 0; i < size; ++i) putRecord(records, S.models[i], links[i]);
  if (!kModWriteAll(file, records) || !kModWriteAll(file, bodies)) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Error writing model3d buffer.");
    return 0;
  }
  return size;
}

int kModReadModels(FILE* file) {
  std::vector<uint8_t> bytes;
  if (!file || !kModReadExactly(file, bytes, kHeaderSize)) {
    fail("Error reading Kelvo Model3D buffer header data.");
    return -1;
  }
  QUtlByteReader h(bytes.data(), bytes.size());
  const uint32_t size = h.get_u32();
  const uint32_t used = h.get_u32();
  const int32_t free_head = h.get_i32();
  static const char* const kRecords = "Error reading Kelvo Model3D buffer data.";
  if (size == 0) {
    // An empty section still replaces the pool: none, nothing used, and a
    // free list that can name no record.
    for (Model3D& m : S.models) kModModel3DFreeArrays(&m);
    S.models.clear();
    S.model_size = 0;
    S.model_used = 0;
    S.model_free = -1;
    return 0;
  }
  if (size > INT32_MAX / kRecordSize || used > size || free_head < -1 || free_head >= static_cast<int64_t>(size) ||
      !kModReadExactly(file, bytes, static_cast<long long>(size) * kRecordSize)) {
    fail(kRecords);
    return -1;
  }
  const auto n = static_cast<int32_t>(size);
  std::vector<Record> records(n);
  QUtlByteReader in(bytes.data(), bytes.size());
  for (Record& r : records) r = getRecord(in);

  // The free list: every link inside the pool, no record twice; what is not
  // on it is in use.
  std::vector<uint8_t> in_use(n, 1);
  int32_t free_count = 0;
  for (int32_t i = free_head; i != -1; i = records[i].link) {
    if (i < 0 || i >= n || !in_use[i] || records[i].hasBody()) {
      fail(kRecords);
      return -1;
    }
    in_use[i] = 0;
    ++free_count;
  }
  if (static_cast<uint32_t>(n - free_count) != used) {
    fail(kRecords);
    return -1;
  }

  std::vector<Model3D> pool(n);
  for (int32_t i = 0; i < n; ++i) {
    Model3D& m = pool[i];
    m.link = records[i].link;
    if (!in_use[i]) continue;
    m.in_use = true;
    if (!checkRecord(records[i])) {
      fail(kRecords);
      return -1;
    }
    fromRecord(records[i], m);
    if (records[i].hasBody() && !readBody(file, records[i], m)) return -1;
  }
  S.models = std::move(pool);
  S.model_size = n;
  S.model_used = static_cast<int32_t>(used);
  S.model_free = free_head;
  return n;
}

Model3D* kModReadModel(FILE* file, int index) {
  std::vector<uint8_t> bytes;
  const long start = file ? std::ftell(file) : -1;
  if (start < 0 || !kModReadExactly(file, bytes, kHeaderSize)) return nullptr;
  QUtlByteReader h(bytes.data(), bytes.size());
  const uint32_t size = h.get_u32();
  if (size == 0 || index < 0 || static_cast<uint32_t>(index) >= size) return nullptr;
  if (std::fseek(file, start + kHeaderSize + static_cast<long>(index) * kRecordSize, SEEK_SET) != 0 ||
      !kModReadExactly(file, bytes, kRecordSize))
    return nullptr;
  QUtlByteReader in(bytes.data(), bytes.size());
  const Record r = getRecord(in);
  if (!checkRecord(r)) return nullptr;
  Model3D* m = kModModel3DNew();
  if (!m) return nullptr;
  fromRecord(r, *m);
  // A new model: the holders the record counted hold another one.
  m->ref_count = 0;
  if (r.hasBody() && (r.link < 0 || std::fseek(file, r.link, SEEK_SET) != 0 || !readBody(file, r, *m))) {
    kModModel3DFreeArrays(m);
    m->ref_count = 0;
    kModModel3DFree(m);
    return nullptr;
  }
  return m;
}
