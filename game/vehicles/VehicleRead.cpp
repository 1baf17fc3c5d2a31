// Reading numbers, texts and lists out of a reader tree's values.
#include "game/vehicles/VehicleRead.h"

// Reads loosely shaped values without failing: a wrong type or a null node gives an empty span, 0
// or null. RdrItems is the base of the list readers; element 0 of a list holds the count, itself
// included, so a count of 4 gives three items.
std::span<QRdrNode> RdrItems(QRdrNode* node) {
  if (!node || node->type != QRDR_LIST || !node->value.list) return {};
  const int count = node->value.list[0].value.i;
  if (count < 2) return {};
  return {node->value.list + 1, static_cast<size_t>(count - 1)};
}

bool RdrIsNumber(const QRdrNode* node) { return node && (node->type == QRDR_INT || node->type == QRDR_FLOAT); }

float RdrNumber(const QRdrNode* node) {
  if (!node) return 0;
  if (node->type == QRDR_INT) return static_cast<float>(node->value.i);
  return node->type == QRDR_FLOAT ? node->value.f : 0;
}

const char* RdrText(QRdrNode* node) {
  if (node && node->type == QRDR_STRING) return node->value.text;
  std::span<QRdrNode> items = RdrItems(node);
  return !items.empty() && items[0].type == QRDR_STRING ? items[0].value.text : nullptr;
}

int RdrNumbers(QRdrNode* value, float* out, int max) {
  if (RdrIsNumber(value)) {
    if (max < 1) return 0;
    out[0] = RdrNumber(value);
    return 1;
  }
  int n = 0;
  // The first item that is not a number ends the run: {1 2 "x" 3} gives 2.
  for (QRdrNode& item : RdrItems(value)) {
    if (n == max || !RdrIsNumber(&item)) break;
    out[n++] = RdrNumber(&item);
  }
  return n;
}

int RdrKeyNumbers(QRdrNode* section, const char* key, float* out, int max) {
  return RdrNumbers(qRdrFindKey(section, key), out, max);
}
