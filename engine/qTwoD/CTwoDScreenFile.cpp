// Screen-file values, read without trusting the tree's shape.
#include "qTwoD/CTwoDScreenFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "qReader/qRdr.h"

// Reads values out of a reader tree whose nodes may be null or of the wrong type. The list calls
// find a node by position or by key, and the value calls turn that node into a number, name or
// colour. Calls nest freely: a missing key yields null, which the next call answers as missing
// too. Element 0 of a list holds the count including itself, so a stored 4 means three elements.
int qTwoDListCount(const QRdrNode* node) {
  if (!node || node->type != QRDR_LIST || !node->value.list) return -1;
  return std::max(node->value.list[0].value.i - 1, 0);
}

QRdrNode* qTwoDListAt(const QRdrNode* node, int i) {
  return i >= 1 && i <= qTwoDListCount(node) ? &node->value.list[i] : nullptr;
}

QRdrNode* qTwoDOwnKey(const QRdrNode* list, const char* key) {
  if (!key) return nullptr;
  const int n = qTwoDListCount(list);
  // Stops one short of the end, as a key in last place has no value after it.
  for (int i = 1; i < n; ++i) {
    const QRdrNode& e = list->value.list[i];
    if (e.type == QRDR_STRING && e.value.text && std::strcmp(e.value.text, key) == 0) return &list->value.list[i + 1];
  }
  return nullptr;
}

bool qTwoDInt(const QRdrNode* node, int* out) {
  if (!node) return false;
  if (node->type == QRDR_INT) {
    *out = node->value.i;
    return true;
  }
  // NaN is refused because the clamp would let it through to the cast.
  if (node->type != QRDR_FLOAT || std::isnan(node->value.f)) return false;
  *out = static_cast<int>(std::clamp(node->value.f, -1e9f, 1e9f));
  return true;
}

bool qTwoDFloat(const QRdrNode* node, float* out) {
  if (!node) return false;
  if (node->type == QRDR_INT) *out = static_cast<float>(node->value.i);
  else if (node->type == QRDR_FLOAT) *out = node->value.f;
  else return false;
  return true;
}

const char* qTwoDName(const QRdrNode* node) {
  if (node && node->type == QRDR_LIST) node = qTwoDListAt(node, 1);
  return node && node->type == QRDR_STRING ? node->value.text : nullptr;
}

bool qTwoDColor(const QRdrNode* node, uint32_t* colorref) {
  int c[3];
  for (int i = 0; i < 3; ++i)
    if (!qTwoDInt(qTwoDListAt(node, i + 1), &c[i])) return false;
  *colorref = static_cast<uint32_t>(std::clamp(c[0], 0, 255)) | static_cast<uint32_t>(std::clamp(c[1], 0, 255)) << 8 |
              static_cast<uint32_t>(std::clamp(c[2], 0, 255)) << 16;
  return true;
}

bool qTwoDPair(const QRdrNode* list, int i, int* a, int* b) {
  // Both go to locals first, so a failed read leaves a and b as they were.
  int x = 0, y = 0;
  if (!qTwoDInt(qTwoDListAt(list, i), &x) || !qTwoDInt(qTwoDListAt(list, i + 1), &y)) return false;
  *a = x;
  *b = y;
  return true;
}
