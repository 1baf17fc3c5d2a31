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
#include "qUtil/qUtlFields.h"

namespace {

// Writes the recorded terrain features into a save and builds them again on load. Every chunk is
// the same fixed record: a kind, a 44-byte parameter block and a reset word. One field list per
// kind serves the writer, the reader and the compile-time size check, so the three cannot drift
// apart. Saving walks qdec.records behind a leading reset record; loading takes one chunk per
// call, and the reset has to arrive first or it would remove features already built.
enum : uint32_t { kParamsSize = 44 };
static_assert(4 + kParamsSize + 4 == QDEC_RECORD_SIZE);

// The parameter blocks with their material and node pointers as pool
// indices (-1 for none).
struct CraterIndices {
  int32_t surface = -1, node = -1;
};
struct QuickSandIndices {
  int32_t floor_material = -1, side_material = -1, node = -1;
};

// The fields a crater and a quicksand pit share: their shape and the impact point.
constexpr void shapeFields(auto& io, auto& p) {
  // The order of these calls is the stored byte order, six floats in 24 bytes; swapping two breaks
  // existing saves while the size check still passes.
  io.f32(p.slope, "slope");
  io.f32(p.depth, "depth");
  io.f32(p.radius, "radius");
  io.f32(p.x, "x");
  io.f32(p.y, "y");
  io.f32(p.z, "z");
}

constexpr void craterFields(auto& io, auto& p, auto& ix) {
  io.u32(p.flags, "flags");
  io.i32(p.points, "points");
  io.i32(ix.surface, "surface");
  shapeFields(io, p);
  io.i32(ix.node, "node");
  // The fields so far take 4 + 4 + 4 + 24 + 4 = 40 bytes; a crater has one material index where
  // quicksand has two, so four zero bytes fill the block to 44.
  io.zeros(4);
}

constexpr void quickSandFields(auto& io, auto& p, auto& ix) {
  io.u32(p.flags, "flags");
  io.i32(p.points, "points");
  io.i32(ix.floor_material, "floor_material");
  io.i32(ix.side_material, "side_material");
  shapeFields(io, p);
  io.i32(ix.node, "node");
}

static_assert(qUtlFieldSize<QDecCraterParams>([](auto& io, auto& p) {
                CraterIndices ix;
                craterFields(io, p, ix);
              }) == kParamsSize);
static_assert(qUtlFieldSize<QDecQuickSandParams>([](auto& io, auto& p) {
                QuickSandIndices ix;
                quickSandFields(io, p, ix);
              }) == kParamsSize);

void putCrater(QUtlByteWriter& out, const QDecCraterParams& p) {
  // Filled by position, and both members are int32_t, so a swapped order would still compile.
  const CraterIndices ix{kModMatlIndex(p.surface), kwNodeToIndex(p.node)};
  QUtlFieldWriter io(out);
  craterFields(io, p, ix);
}

void putQuickSand(QUtlByteWriter& out, const QDecQuickSandParams& p) {
  const QuickSandIndices ix{kModMatlIndex(p.floor_material), kModMatlIndex(p.side_material), kwNodeToIndex(p.node)};
  QUtlFieldWriter io(out);
  quickSandFields(io, p, ix);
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
      // Each kind has its own count: crater, pit, crater become Crater0, QSand0, Crater1.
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
  // The exact size guarantees the 4 + 44 + 4 bytes that the reads below take without further
  // checks.
  if (!data || size != QDEC_RECORD_SIZE) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "qDEClient chunk %s of %d bytes is not a feature record; skipped",
               key ? key : "", size);
    return 0;
  }
  QUtlByteReader in(data, static_cast<size_t>(size));
  const int32_t kind = in.get_i32();
  // The block gets a reader of its own, so the reset word behind it can be read first and the
  // fields once the kind is known.
  QUtlByteReader params(in.rest().first(kParamsSize));
  QUtlFieldReader io(params);
  in.skip(kParamsSize);
  const int32_t reset = in.get_i32();
  // Tested before the kind, because the reset record carries kind 0 and would otherwise be
  // reported as unknown.
  if (reset == 1) {
    qDecRemoveAll();
    return 0;
  }
  if (kind == QDEC_KIND_CRATER) {
    QDecCraterParams p{};
    CraterIndices ix;
    craterFields(io, p, ix);
    // The field list fills only the indices; the pointers stay null until they are looked up here.
    p.surface = materialAt(ix.surface);
    p.node = nodeAt(ix.node);
    // The last 0 keeps a loaded crater from starting its animation.
    _qDecBuild(QDEC_KIND_CRATER, &p, nullptr, 0);
  } else if (kind == QDEC_KIND_QUICKSAND) {
    QDecQuickSandParams p{};
    QuickSandIndices ix;
    quickSandFields(io, p, ix);
    p.floor_material = materialAt(ix.floor_material);
    p.side_material = materialAt(ix.side_material);
    p.node = nodeAt(ix.node);
    // When the quicksand section was not read, a saved pit is dropped without a report; craters
    // have no such condition.
    if (qdec.enabled) _qDecBuild(QDEC_KIND_QUICKSAND, nullptr, &p, 0);
  } else {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "qDEClient chunk %s holds an unknown kind %d; skipped", key ? key : "",
               kind);
  }
  return 0;
}
