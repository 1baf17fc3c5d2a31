// The layout's value shapes. The reader trusts nothing: a value of another
// shape is a miss and leaves the default.
#include "game/hud/HudLayout.h"

#include <cmath>

#include "qImage/qImage.h"
#include "qReader/qRdr.h"
#include "qTwoD/CTwoDPrimitives.h"

namespace {

// An image name as the image libraries keep it.
constexpr size_t kHudImageNameLength = 63;

// The elements of a list value, 0 when it is not one (list[0] counts itself).
int listSize(const QRdrNode* n) {
  // A list of three values stores 4 in its head node, so this returns 3.
  if (!n || n->type != QRDR_LIST || !n->value.list) return 0;
  return n->value.list[0].value.i - 1;
}
// Skips the head node, so i counts from 0. Nothing is checked here: callers must first have
// compared i with listSize.
const QRdrNode* element(const QRdrNode* n, int i) { return &n->value.list[i + 1]; }

}  // namespace

QRdrNode* HudFindBlock(QRdrNode* block, const char* key) {
  QRdrNode* v = qRdrFindKey(block, key);
  // A key whose value is a single number or string counts as missing, so callers can walk the
  // result as a list.
  return v && v->type == QRDR_LIST && v->value.list ? v : nullptr;
}

const char* HudModeBlockKey(int vmode) { return vmode == 6 ? "MR" : vmode == 7 ? "HR" : nullptr; }

void HudReadWithModes(QRdrNode* block, int vmode, const std::function<void(QRdrNode*)>& read) {
  // The outer block is read first and the mode block after it, so the mode's values win. Since the
  // getters leave their outputs alone on a miss, a mode block needs only the keys it changes.
  // Without a mode key the block is read once; a null block is not read.
  const char* mode_key = HudModeBlockKey(vmode);
  // Nesting is bounded by the reader's depth limit, so this ends.
  for (QRdrNode* b = block; b; b = mode_key ? HudFindBlock(b, mode_key) : nullptr) read(b);
}

bool HudReadInts(QRdrNode* block, const char* key, int n, int* out) {
  const QRdrNode* v = qRdrFindKey(block, key);
  if (listSize(v) < n) return false;
  // All n types are checked before the first write, so a bad element cannot leave out half filled.
  // Elements beyond n are ignored.
  for (int i = 0; i < n; ++i)
    if (element(v, i)->type != QRDR_INT) return false;
  for (int i = 0; i < n; ++i) out[i] = element(v, i)->value.i;
  return true;
}

bool HudListFloats(const QRdrNode* list, int n, float* out) {
  if (listSize(list) < n) return false;
  for (int i = 0; i < n; ++i) {
    const QRdrNode* e = element(list, i);
    // A float must be finite and anything else must be an integer, so a NaN or an infinity rejects
    // the whole list.
    if (e->type == QRDR_FLOAT ? !std::isfinite(e->value.f) : e->type != QRDR_INT) return false;
  }
  for (int i = 0; i < n; ++i) {
    const QRdrNode* e = element(list, i);
    out[i] = e->type == QRDR_INT ? static_cast<float>(e->value.i) : e->value.f;
  }
  return true;
}

bool HudReadFloats(QRdrNode* block, const char* key, int n, float* out) {
  return HudListFloats(qRdrFindKey(block, key), n, out);
}

bool HudReadPair(QRdrNode* block, const char* key, int* x, int* y) {
  int v[2];
  if (!HudReadInts(block, key, 2, v)) return false;
  *x = v[0];
  *y = v[1];
  return true;
}

bool HudReadRgb(QRdrNode* block, const char* key, uint32_t* rgb) {
  int v[3];
  // HudRgb keeps the low eight bits of each part: 255 128 0 becomes 0x0080FF, while 256 wraps to
  // 0.
  if (!HudReadInts(block, key, 3, v)) return false;
  *rgb = HudRgb(v[0], v[1], v[2]);
  return true;
}

bool HudReadFont(QRdrNode* block, const char* key, size_t max_face, HudFont* out) {
  const QRdrNode* v = qRdrFindKey(block, key);
  const int n = listSize(v);
  // The length test comes first, so a short list is refused before its missing elements are looked
  // at.
  if (n < 3 || element(v, 0)->type != QRDR_STRING || element(v, 1)->type != QRDR_INT ||
      element(v, 2)->type != QRDR_INT)
    return false;
  // A fourth element of another type refuses the whole font, not just the width.
  if (n >= 4 && element(v, 3)->type != QRDR_INT) return false;
  out->face = std::string(element(v, 0)->value.text).substr(0, max_face);
  out->height = element(v, 1)->value.i;
  out->weight = element(v, 2)->value.i;
  // Written even when absent, so a three-value font in a mode block resets a width left by the
  // outer block to 0.
  out->width = n >= 4 ? element(v, 3)->value.i : 0;
  return true;
}

bool HudReadName(QRdrNode* block, const char* key, size_t max, std::string* out) {
  const QRdrNode* v = qRdrFindKey(block, key);
  // A bare string has list size 0 and stays as it is; an empty list also stays and then fails the
  // string test.
  if (listSize(v) >= 1) v = element(v, 0);
  if (!v || v->type != QRDR_STRING || !v->value.text) return false;
  *out = std::string(v->value.text).substr(0, max);
  return true;
}

bool HudReadImage(QRdrNode* block, const char* key, QImgImage** image) {
  std::string name;
  if (!HudReadName(block, key, kHudImageNameLength, &name)) return false;
  // Released only once a name has been found, so a miss keeps the old image. True means that the
  // key was read; *image is whatever the loader returned.
  qImgRelease(*image);
  *image = qTwoDLoadImage(name.c_str());
  return true;
}
