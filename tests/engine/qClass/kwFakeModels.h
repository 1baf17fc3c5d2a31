// A stand-in model library for the scene's file tests, the dump tool's test
// and the world-file fuzz harness: a pool of sixteen models that are only a
// box and a reference count, with the pool hooks, the library hooks and a
// model section of their own (the pool size, then per record whether it is
// in use, its count and its box).
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/qClass/kwModelCalls.h"
#include "qClass/kwClass.h"
#include "qUtil/qUtlBytes.h"

namespace kwfake {

struct Model {
  int32_t in_use = 0;
  int32_t refs = 0;
  float box[6] = {};
  int freed = 0;
};

enum { kPoolSize = 16, kRecordBytes = 32, kMaterialWord = 0x4D41544C };

struct Library {
  Model pool[kPoolSize];
  int materials_read = 0;
};
inline Library g_library;

inline Model* fake(Model3D* m) { return reinterpret_cast<Model*>(m); }
inline Model3D* asModel(Model* m) { return reinterpret_cast<Model3D*>(m); }

inline int indexOf(const Model3D* m) {
  auto* p = reinterpret_cast<const Model*>(m);
  return p >= g_library.pool && p < g_library.pool + kPoolSize ? static_cast<int>(p - g_library.pool) : -1;
}

// A new model of that box, or null when the pool is full.
inline Model3D* make(const float box[6]) {
  for (Model& m : g_library.pool) {
    if (m.in_use) continue;
    m = Model{};
    m.in_use = 1;
    std::memcpy(m.box, box, sizeof m.box);
    return asModel(&m);
  }
  return nullptr;
}

inline bool writeAll(FILE* file, const QUtlByteWriter& out) {
  return std::fwrite(out.bytes().data(), 1, out.size(), file) == out.size();
}

inline bool readRecords(FILE* file, std::vector<Model>* out) {
  uint8_t head[4];
  if (std::fread(head, 1, 4, file) != 4) return false;
  QUtlByteReader h(head, 4);
  if (h.get_u32() != kPoolSize) return false;
  std::vector<uint8_t> bytes(kPoolSize * kRecordBytes);
  if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) return false;
  QUtlByteReader in(bytes.data(), bytes.size());
  out->resize(kPoolSize);
  for (Model& m : *out) {
    m.in_use = in.get_i32();
    m.refs = in.get_i32();
    for (float& f : m.box) f = in.get_f32();
    if (m.in_use != 0 && m.in_use != 1) return false;
  }
  return in.ok();
}

inline const KWModelLibrary kPoolOps = [] {
  KWModelLibrary ops{};
  ops.add_ref = [](Model3D* m) { ++fake(m)->refs; };
  ops.release = [](Model3D* m) {
    if (fake(m)->refs > 0) --fake(m)->refs;
  };
  ops.ref_count = [](Model3D* m) { return fake(m)->refs; };
  ops.bounds = [](Model3D* m, float box[6]) { std::memcpy(box, fake(m)->box, sizeof fake(m)->box); };
  ops.free_model = [](Model3D* m) {
    if (fake(m)->refs) return 1;
    fake(m)->in_use = 0;
    ++fake(m)->freed;
    return 0;
  };
  return ops;
}();

inline const KWModelLibrary kLibraryOps = [] {
  KWModelLibrary ops{};
  ops.index = indexOf;
  ops.at = [](int index) -> Model3D* {
    return index >= 0 && index < kPoolSize && g_library.pool[index].in_use ? asModel(&g_library.pool[index]) : nullptr;
  };
  ops.write_materials = [](FILE* file) {
    QUtlByteWriter out;
    out.put_u32(kMaterialWord);
    return writeAll(file, out) ? 1 : 0;
  };
  ops.read_materials = [](FILE* file) {
    uint8_t word[4];
    if (std::fread(word, 1, 4, file) != 4 || QUtlByteReader(word, 4).get_u32() != kMaterialWord) return -1;
    ++g_library.materials_read;
    return 1;
  };
  ops.write_models = [](FILE* file) {
    QUtlByteWriter out;
    out.put_u32(kPoolSize);
    for (const Model& m : g_library.pool) {
      out.put_i32(m.in_use);
      out.put_i32(m.refs);
      for (float f : m.box) out.put_f32(f);
    }
    return writeAll(file, out) ? static_cast<int>(kPoolSize) : 0;
  };
  ops.read_models = [](FILE* file) {
    std::vector<Model> read;
    if (!readRecords(file, &read)) return -1;
    for (int i = 0; i < kPoolSize; ++i) g_library.pool[i] = read[static_cast<size_t>(i)];
    return static_cast<int>(kPoolSize);
  };
  ops.read_model = [](FILE* file, int index) -> Model3D* {
    std::vector<Model> read;
    if (index < 0 || index >= kPoolSize || !readRecords(file, &read) || !read[static_cast<size_t>(index)].in_use)
      return nullptr;
    return make(read[static_cast<size_t>(index)].box);
  };
  return ops;
}();

// Empties the pool and installs its calls.
inline void install() {
  g_library = Library{};
  kwSetModelLibrary(&kPoolOps);
  kwtest::installModelCalls(kLibraryOps);
}

inline void uninstall() {
  kwSetModelLibrary(nullptr);
}

}  // namespace kwfake
