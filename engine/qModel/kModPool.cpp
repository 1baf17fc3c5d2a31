// The Model3D pool: records taken from and returned to the head of a free
// list, reference counts, and the pool's creation and release.
#include "qError/qError.h"
#include "qModel/kModInternal.h"
#include "qVideo/qVideo.h"

namespace {

// Hands out model records by index-linked free list inside one array held in the shared state, so
// neither taking nor freeing a record searches the pool. The size is set first, then the pool is
// created, then records are taken. Dropping the last reference frees nothing by itself: a record
// goes back through a separate free call, which refuses while references remain.
KModState& S = kModState;

// Clearing the records frees their arrays.
void freeModelArrays() {
  S.models.clear();
  S.model_used = 0;
  S.model_free = -1;
}

}  // namespace

int kModModel3DPoolInit() {
  kModMatlPoolInit();
  kModDrawRoutine = qVidHardwareMode ? kModDrawModelHW : kModDrawModel;
  kModPaletteShading = qVidHardwareMode ? 0 : 1;
  freeModelArrays();
  // A size of 0 means none was chosen, so the default applies.
  if (S.model_size == 0) S.model_size = KMOD_DEFAULT_MODEL_POOL;
  S.models.resize(S.model_size);
  // Each record links to the next and the last holds -1: a pool of 3 gets links 1, 2, -1.
  for (int32_t i = 0; i < S.model_size; ++i) S.models[i].link = i + 1 < S.model_size ? i + 1 : -1;
  S.model_free = S.model_size > 0 ? 0 : -1;
  return 0;
}

int kModModel3DPoolFree() {
  kModMatlPoolFree();
  freeModelArrays();
  S.model_size = 0;
  return 0;
}

int kModFreeModels() {
  for (Model3D& m : S.models)
    if (m.in_use) kModModel3DFree(&m);
  return 0;
}

void kModSetModel3DArraySize(int n) {
  if (S.model_size != 0) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Error setting model3d array size; size already set to %d.",
               S.model_size);
    return;
  }
  if (n < 0) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Error setting model3d array size to %d.", n);
    return;
  }
  S.model_size = n;
}

int kModGetModel3DArraySize() { return S.model_size; }
int kModGetModel3DCount() { return S.model_used; }

Model3D* kModModel3DNew() {
  if (S.model_free < 0) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "ERROR: Creating Model3D; model buffer full.");
    return nullptr;
  }
  Model3D& m = S.models[S.model_free];
  // Read before the reset below, which would wipe the link.
  const int32_t link = m.link;
  S.model_free = link;
  m = Model3D{};
  m.link = link;
  m.flags = KMOD_LIT | KMOD_FOGGED;
  m.in_use = true;
  ++S.model_used;
  return &m;
}

int kModModel3DFree(Model3D* model) {
  const int index = kModModel3DIndex(model);
  // The index test comes first so that a pointer outside the pool is not read; the in_use test
  // stops a second free from linking the record into the list twice.
  if (index < 0 || !model->in_use) return 5;
  if (model->ref_count != 0) return 1;
  *model = Model3D{};
  // Set after the reset: freeing record 5 while the head is 2 links 5 to 2 and makes 5 the head.
  model->link = S.model_free;
  S.model_free = index;
  --S.model_used;
  return 0;
}

int kModModel3DFreeArrays(Model3D* model) {
  if (!model) return 5;
  model->polygons = {};
  model->vertices = {};
  model->normals = {};
  model->morph_offsets = {};
  model->point_lights = {};
  return 0;
}

int kModModel3DAddRef(Model3D* model) {
  if (model) ++model->ref_count;
  return 0;
}

int kModModel3DRelease(Model3D* model) {
  if (model && model->ref_count > 0) --model->ref_count;
  return 0;
}

int kModModel3DIndex(const Model3D* model) {
  if (!model || S.models.empty() || model < S.models.data() || model >= S.models.data() + S.models.size()) return -1;
  return static_cast<int>(model - S.models.data());
}

Model3D* kModModel3DAt(int index) {
  return index >= 0 && index < static_cast<int>(S.models.size()) ? &S.models[index] : nullptr;
}
