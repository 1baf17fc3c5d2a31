// The "qDEClient" save chunk: a reset record, then one record per feature.
// Materials and nodes are stored as pool indices in the parameter block's
// pointer slots and looked up again on load.
#include <cstdio>

#include "app/CQSaveRegistry.h"
#include "qClass/kwNode.h"
#include "qDEClient/qDecInternal.h"
#include "qError/qError.h"
#include "qModel/kModel.h"
#include "qUtil/qUtlBytes.h"

namespace {

enum : uint32_t { kParamsSize = 44 };
static_assert(4 + kParamsSize + 4 == QDEC_RECORD_SIZE);

void putCrater(QUtlByteWriter& out, const QDecCraterParams& p) {
  out.put_u32(p.flags);
  out.put_i32(p.points);
  out.put_i32(kModMatlIndex(p.surface));
  out.put_f32(p.slope);
  out.put_f32(p.depth);
  out.put_f32(p.radius);
  out.put_f32(p.x);
  out.put_f32(p.y);
  out.put_f32(p.z);
  out.put_i32(kwNodeToIndex(p.node));
  out.put_zeros(4);
}

void putQuickSand(QUtlByteWriter& out, const QDecQuickSandParams& p) {
  out.put_u32(p.flags);
  out.put_i32(p.points);
  out.put_i32(kModMatlIndex(p.floor_material));
  out.put_i32(kModMatlIndex(p.side_material));
  out.put_f32(p.slope);
  out.put_f32(p.depth);
  out.put_f32(p.radius);
  out.put_f32(p.x);
  out.put_f32(p.y);
  out.put_f32(p.z);
  out.put_i32(kwNodeToIndex(p.node));
}

// A stored index as a record of the pool; -1, or one that is not there, is null.
Material* materialAt(int32_t index) { return index < 0 ? nullptr : kModMatlAt(index); }
Node* nodeAt(int32_t index) {
  Node* node = index < 0 ? nullptr : kwNodeFromIndex(index);
  return node && kwNodeInUse(node) ? node : nullptr;
}

}  // namespace

int qDecSaveChunk(QSaveContext* context, void*) {
  QUtlByteWriter dummy;
  dummy.put_i32(0);
  dummy.put_zeros(kParamsSize);
  dummy.put_i32(1);
  qAppWriteSaveChunk(context, "Dummy", dummy.bytes().data(), static_cast<int>(dummy.size()));
  int craters = 0, sands = 0;
  char key[32];
  for (const QDecRecord& r : qdec.records) {
    QUtlByteWriter out;
    out.put_i32(r.kind);
    if (r.kind == QDEC_KIND_CRATER) {
      putCrater(out, r.crater);
      std::snprintf(key, sizeof key, "Crater%d", craters++);
    } else if (r.kind == QDEC_KIND_QUICKSAND) {
      putQuickSand(out, r.quicksand);
      std::snprintf(key, sizeof key, "QSand%d", sands++);
    } else {
      continue;
    }
    out.put_i32(0);
    qAppWriteSaveChunk(context, key, out.bytes().data(), static_cast<int>(out.size()));
  }
  return 0;
}

int qDecLoadChunk(QSaveContext*, const char* key, const void* data, int size, void*) {
  if (size == 0 && (!key || !*key)) return 0;  // a save without terrain features
  if (!data || size != QDEC_RECORD_SIZE) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "qDEClient chunk %s of %d bytes is not a feature record; skipped",
               key ? key : "", size);
    return 0;
  }
  QUtlByteReader in(data, static_cast<size_t>(size));
  const int32_t kind = in.get_i32();
  QUtlByteReader params(in.rest().first(kParamsSize));
  in.skip(kParamsSize);
  const int32_t reset = in.get_i32();
  if (reset == 1) {
    qDecRemoveAll();
    return 0;
  }
  if (kind == QDEC_KIND_CRATER) {
    QDecCraterParams p{};
    p.flags = params.get_u32();
    p.points = params.get_i32();
    p.surface = materialAt(params.get_i32());
    p.slope = params.get_f32();
    p.depth = params.get_f32();
    p.radius = params.get_f32();
    p.x = params.get_f32();
    p.y = params.get_f32();
    p.z = params.get_f32();
    p.node = nodeAt(params.get_i32());
    _qDecBuild(QDEC_KIND_CRATER, &p, nullptr, 0);
  } else if (kind == QDEC_KIND_QUICKSAND) {
    QDecQuickSandParams p{};
    p.flags = params.get_u32();
    p.points = params.get_i32();
    p.floor_material = materialAt(params.get_i32());
    p.side_material = materialAt(params.get_i32());
    p.slope = params.get_f32();
    p.depth = params.get_f32();
    p.radius = params.get_f32();
    p.x = params.get_f32();
    p.y = params.get_f32();
    p.z = params.get_f32();
    p.node = nodeAt(params.get_i32());
    if (qdec.enabled) _qDecBuild(QDEC_KIND_QUICKSAND, nullptr, &p, 0);
  } else {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "qDEClient chunk %s holds an unknown kind %d; skipped", key ? key : "",
               kind);
  }
  return 0;
}
