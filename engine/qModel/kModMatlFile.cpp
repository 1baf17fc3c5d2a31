// The world file's material section: the pool header, every record field by
// field (texture pointers as texture table indices), then the cycle record
// and frames of every cycled material in used-list order. The reader checks
// every count, link and index against the pool and the file and replaces the
// pool only when the whole section is sound.
#include <cstdio>
#include <vector>

#include "qError/qError.h"
#include "qImage/qImgTexture.h"
#include "qModel/kModInternal.h"
#include "qUtil/qUtlBytes.h"
#include "qUtil/qUtlFields.h"
#include "qUtil/qUtlFile.h"
#include "qUtil/qUtlMemory.h"

namespace {

KModState& S = kModState;

constexpr int kHeaderSize = 16;

constexpr void headerFields(auto& io, auto& size, auto& used, auto& free_head, auto& used_head) {
  io.u32(size, "size");
  io.u32(used, "used");
  io.i32(free_head, "free_head");
  io.i32(used_head, "used_head");
}

// The texture pointer is stored as a texture table index (textured records
// in use) or 0; the cycle pointer as a 0 word.
constexpr void recordFields(auto& io, auto& m, auto& texture) {
  io.u16(m.flags, "flags");
  io.u16(m.color16, "color16");
  io.f32(m.r, "r");
  io.f32(m.g, "g");
  io.f32(m.b, "b");
  io.i32(texture, "texture");
  io.i32(m.extra, "extra");
  io.f32(m.param_a, "param_a");
  io.f32(m.param_b, "param_b");
  io.i32(m.soil, "soil");
  io.zeros(4);
  io.i16(m.prev, "prev");
  io.i16(m.next, "next");
}

// The frame count texture indices follow the record.
constexpr void cycleFields(auto& io, auto& c) {
  io.i32(c.loop, "loop");
  io.i32(c.last_frame, "last_frame");
  io.f32(c.position, "position");
  io.f32(c.speed, "speed");
  io.i32(c.frame_count, "frame_count");
  io.i32(c.frames_added, "frames_added");
  io.zeros(4);
}

static_assert(qUtlFieldSize<Material>([](auto& io, auto& m) {
                int32_t texture = 0;
                recordFields(io, m, texture);
              }) == KMOD_MATL_RECORD_SIZE);
static_assert(qUtlFieldSize<CycleTexture>([](auto& io, auto& c) { cycleFields(io, c); }) == KMOD_CYCLE_RECORD_SIZE);

void putRecord(QUtlByteWriter& out, const Material& m, bool used) {
  const int32_t texture = used && (m.flags & KMOD_MATL_TEXTURED) ? qImgTextureIndex(m.texture) : 0;
  QUtlFieldWriter io(out);
  recordFields(io, m, texture);
}

// A cycled material without a record is written as one of no frames.
void putCycle(QUtlByteWriter& out, const CycleTexture* c) {
  const CycleTexture none = {};
  if (!c) c = &none;
  qUtlPutFields(out, *c, [](auto& io, auto& r) { cycleFields(io, r); });
  for (int k = 0; k < c->frame_count; ++k) out.put_i32(qImgTextureIndex(c->frames[k]));
}

// A texture index as read: -1 is the default entry (what a material without
// a texture of its own shows), others must name a used table entry.
bool textureAt(int32_t index, QImgTextureEntry** out) {
  if (index == -1) {
    *out = qImgDefaultTextureEntry();
    return true;
  }
  *out = qImgTextureAt(index);
  return *out != nullptr;
}

// Walks one list from its head, marking its records; false on a link out of
// range, a back link that does not match, or a record met twice.
bool walkList(const std::vector<Material>& pool, int32_t head, std::vector<uint8_t>& seen, uint8_t mark,
              int32_t* count) {
  const int32_t size = static_cast<int32_t>(pool.size());
  int32_t prev = -1;
  *count = 0;
  for (int32_t i = head; i != -1; i = pool[i].next) {
    if (i < 0 || i >= size || seen[i] || pool[i].prev != prev) return false;
    seen[i] = mark;
    ++*count;
    prev = i;
  }
  return true;
}

int readFailed(const char* text) {
  qErrReport(QERR_DATA, __FILE__, __LINE__, "%s", text);
  return -1;
}

}  // namespace

bool kModWriteAll(FILE* file, const QUtlByteWriter& out) {
  // An empty section has no buffer to hand to fwrite.
  return out.size() == 0 || std::fwrite(out.bytes().data(), 1, out.size(), file) == out.size();
}

bool kModReadExactly(FILE* file, std::vector<uint8_t>& bytes, long long n) {
  const long left = qUtlFileBytesLeft(file);
  if (n < 0 || left < 0 || n > left) return false;
  bytes.resize(static_cast<size_t>(n));
  return std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

int kModWriteMaterials(FILE* file) {
  if (!file) return 0;
  const int32_t size = static_cast<int32_t>(S.materials.size());
  QUtlByteWriter header;
  QUtlFieldWriter io(header);
  const uint32_t pool_size = static_cast<uint32_t>(size), used = static_cast<uint32_t>(S.material_used);
  headerFields(io, pool_size, used, S.material_free, S.material_head);
  if (!kModWriteAll(file, header)) qErrReport(QERR_DATA, __FILE__, __LINE__, "Error writing material buffer.");

  int result = size;
  QUtlByteWriter records;
  for (int32_t i = 0; i < size; ++i) putRecord(records, S.materials[i], S.material_in_use[i] != 0);
  if (!kModWriteAll(file, records)) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Error writing material buffer.");
    result = 0;
  }
  for (int32_t i = S.material_head; i >= 0; i = S.materials[i].next) {
    const Material& m = S.materials[i];
    if (!(m.flags & KMOD_MATL_CYCLE)) continue;
    QUtlByteWriter cycle;
    putCycle(cycle, m.cycle);
    if (!kModWriteAll(file, cycle)) {
      qErrReport(QERR_DATA, __FILE__, __LINE__, "Error writing material buffer.");
      return 0;
    }
  }
  return result;
}

int kModReadMaterials(FILE* file) {
  static const char* const kBuffer = "Error reading Kelvo Material buffer data.";
  static const char* const kCycle = "Error reading Kelvo Material cycle texture data.";
  std::vector<uint8_t> bytes;
  if (!file || !kModReadExactly(file, bytes, kHeaderSize)) return readFailed(kBuffer);
  QUtlByteReader h(bytes.data(), bytes.size());
  uint32_t size = 0, used = 0;
  int32_t free_head = -1, used_head = -1;
  QUtlFieldReader header(h);
  headerFields(header, size, used, free_head, used_head);
  const auto n = static_cast<int32_t>(size);
  if (size == 0) {
    // An empty section still replaces the pool: none, nothing used, and
    // lists that can name no record.
    for (Model3D& model : S.models)
      for (Model3DPolygon& p : model.polygons) p.material = &S.default_material;
    kModMatlEmptyPool();
    return 0;
  }
  if (size > KMOD_MATL_MAX_POOL || used > size || free_head < -1 || free_head >= n || used_head < -1 ||
      used_head >= n || !kModReadExactly(file, bytes, static_cast<long long>(size) * KMOD_MATL_RECORD_SIZE))
    return readFailed(kBuffer);

  std::vector<Material> pool(n, Material{});
  std::vector<int32_t> textures(n);
  QUtlByteReader r(bytes.data(), bytes.size());
  QUtlFieldReader records(r);
  for (int32_t i = 0; i < n; ++i) recordFields(records, pool[i], textures[i]);
  // Both lists must hold every record once, linked both ways.
  std::vector<uint8_t> in_use(n, 0);
  int32_t used_count = 0, free_count = 0;
  if (!walkList(pool, used_head, in_use, 1, &used_count) || static_cast<uint32_t>(used_count) != used)
    return readFailed(kBuffer);
  std::vector<uint8_t> seen(in_use);
  if (!walkList(pool, free_head, seen, 2, &free_count) || used_count + free_count != n) return readFailed(kBuffer);

  for (int32_t i = 0; i < n; ++i) {
    Material& m = pool[i];
    if (!in_use[i]) {
      // Free records keep only their links.
      const int16_t prev = m.prev, next = m.next;
      m = Material{};
      m.prev = prev;
      m.next = next;
      continue;
    }
    if (m.soil < 0 || m.soil >= KMOD_MAX_SOILS) return readFailed(kBuffer);
    if (m.flags & KMOD_MATL_TEXTURED) {
      if (!textureAt(textures[i], &m.texture)) return readFailed(kBuffer);
    } else {
      m.color16 = kModPackColor(m.r, m.g, m.b);
    }
  }

  // Cycle records follow in used-list order. Nothing is kept of them until
  // the whole section has been read.
  std::vector<CycleTexture*> cycles;
  auto freeCycles = [&cycles] {
    for (CycleTexture* c : cycles) kModFreeCycleRecord(c);
  };
  for (int32_t i = used_head; i >= 0; i = pool[i].next) {
    Material& m = pool[i];
    if (!(m.flags & KMOD_MATL_CYCLE)) continue;
    if (!kModReadExactly(file, bytes, KMOD_CYCLE_RECORD_SIZE)) {
      freeCycles();
      return readFailed(kCycle);
    }
    QUtlByteReader c(bytes.data(), bytes.size());
    CycleTexture cycle = {};
    qUtlGetFields(c, cycle, [](auto& io, auto& r) { cycleFields(io, r); });
    if (cycle.frame_count < 0 || cycle.frames_added < 0 || cycle.frames_added > cycle.frame_count ||
        !kModReadExactly(file, bytes, static_cast<long long>(cycle.frame_count) * 4)) {
      freeCycles();
      return readFailed(kCycle);
    }
    if (cycle.frame_count == 0) continue;  // cycled, but without a record
    auto* record = static_cast<CycleTexture*>(qUtlCalloc(1, sizeof(CycleTexture)));
    *record = cycle;
    record->frames = static_cast<QImgTextureEntry**>(qUtlCalloc(cycle.frame_count, sizeof(QImgTextureEntry*)));
    cycles.push_back(record);
    m.cycle = record;
    QUtlByteReader f(bytes.data(), bytes.size());
    for (int k = 0; k < cycle.frame_count; ++k)
      if (!textureAt(f.get_i32(), &record->frames[k])) {
        freeCycles();
        return readFailed(kCycle);
      }
  }

  kModFreeMaterials();
  // Models still in their pool keep drawable materials: the record of the
  // same index in the new pool (the model section read next replaces them).
  const Material* old_base = S.materials.data();
  const size_t old_size = S.materials.size();
  for (Model3D& model : S.models)
    for (Model3DPolygon& p : model.polygons)
      if (p.material >= old_base && p.material < old_base + old_size) {
        const auto index = static_cast<size_t>(p.material - old_base);
        p.material = index < pool.size() ? &pool[index] : &S.default_material;
      }
  S.materials = std::move(pool);
  S.material_in_use = std::move(in_use);
  S.material_size = n;
  S.material_used = used_count;
  S.material_free = free_head;
  S.material_head = used_head;
  S.last_found = nullptr;
  return n;
}
