// Key lookups and typed getters over reader trees.
#include <cstring>

#include "qReader/qRdr.h"

// Looks a key up depth first and returns the element right after it, a pointer into the tree
// rather than a copy. The typed getters below all go through this search, unwrap a list value to
// its first element and then check the type. A nested list is searched before the elements that
// follow it, so an inner match wins over a later outer one.
QRdrNode* qRdrFindKeyFrom(QRdrNode* list, const char* key, int start) {
  if (!list || !key || list->type != QRDR_LIST || !list->value.list) return nullptr;
  QRdrNode* elements = list->value.list;
  int32_t count = elements[0].value.i;
  for (int32_t k = start < 1 ? 1 : start; k < count; ++k) {
    QRdrNode* e = &elements[k];
    if (e->type == QRDR_LIST) {
      // start applies to the outermost list only.
      if (QRdrNode* found = qRdrFindKeyFrom(e, key, 1)) return found;
    } else if (e->type == QRDR_STRING && k + 1 < count && std::strcmp(e->value.text, key) == 0) {
      return &elements[k + 1];
    }
  }
  return nullptr;
}

QRdrNode* qRdrFindKey(QRdrNode* list, const char* key) { return qRdrFindKeyFrom(list, key, 1); }

namespace {

// The value after the key, or element 1 of it when it is a list.
QRdrNode* findScalar(QRdrNode* list, const char* key) {
  QRdrNode* value = qRdrFindKey(list, key);
  if (value && value->type == QRDR_LIST) {
    QRdrNode* elements = value->value.list;
    // The count includes element 0, so an empty list has 1 and gives null; for size (4 5) the
    // count is 3 and the value is 4.
    value = elements && elements[0].value.i >= 2 ? &elements[1] : nullptr;
  }
  return value;
}

}  // namespace

// The text stays owned by the tree and is gone once qRdrFreeNode runs on it.
char* qRdrGetString(QRdrNode* list, const char* key) {
  QRdrNode* value = findScalar(list, key);
  return value && value->type == QRDR_STRING ? value->value.text : nullptr;
}

// Integers are converted; on a 0 return, out is left as it was, so a preset default survives.
int qRdrGetFloat(QRdrNode* list, const char* key, float* out) {
  QRdrNode* value = findScalar(list, key);
  if (!value || !out) return 0;
  if (value->type == QRDR_FLOAT) {
    *out = value->value.f;
  } else if (value->type == QRDR_INT) {
    *out = static_cast<float>(value->value.i);
  } else {
    return 0;
  }
  return 1;
}

int qRdrGetInt(QRdrNode* list, const char* key, int* out) {
  QRdrNode* value = findScalar(list, key);
  // A float is refused, not truncated.
  if (!value || !out || value->type != QRDR_INT) return 0;
  *out = value->value.i;
  return 1;
}
