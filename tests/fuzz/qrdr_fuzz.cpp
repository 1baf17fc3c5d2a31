// The reader's node-stream parser on arbitrary bytes: it refuses or builds a
// sound tree, lookups over that tree stay inside it, and whatever the
// decompiler accepts compiles back to the same bytes.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "qReader/qRdr.h"
#include "tools/qrd/qrd_text.h"

namespace {

void check(bool holds) {
  if (!holds) __builtin_trap();
}

// Checks the tree's shape and collects its strings as keys to look up.
void walk(const QRdrNode* n, int depth, std::vector<const char*>* texts) {
  check(depth <= QRDR_MAX_DEPTH);
  switch (n->type) {
    case QRDR_INT:
    case QRDR_FLOAT:
      return;
    case QRDR_STRING:
      check(n->value.text != nullptr);
      texts->push_back(n->value.text);
      return;
    case QRDR_LIST: {
      const QRdrNode* e = n->value.list;
      check(e != nullptr && e[0].type == QRDR_INT && e[0].value.i >= 1);
      for (int32_t k = 1; k < e[0].value.i; ++k) walk(&e[k], depth + 1, texts);
      return;
    }
    default:
      check(false);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  QRdrNode root;
  int used = qRdrRead(bytes, &root);
  if (used == 0) {
    check(root.type == 0 && root.value.list == nullptr);
  } else {
    check(used >= 8 && static_cast<size_t>(used) <= size);
    std::vector<const char*> texts;
    walk(&root, 0, &texts);
    int i = 0;
    float f = 0;
    for (const char* key : texts) {
      QRdrNode* v = qRdrFindKey(&root, key);
      if (v) check(v->type >= QRDR_INT && v->type <= QRDR_LIST);
      qRdrGetInt(&root, key, &i);
      qRdrGetFloat(&root, key, &f);
      qRdrGetString(&root, key);
    }
    check(qRdrFindKey(&root, "") == nullptr || !texts.empty());
  }
  qRdrFreeNode(&root);

  std::string text, error;
  if (qrdDecompile(bytes, &text, &error)) {
    check(used > 0 && static_cast<size_t>(used) == size);
    std::vector<uint8_t> again;
    check(qrdCompile(text, "fuzz", &again, &error));
    check(again.size() == size && std::memcmp(again.data(), data, size) == 0);
  }
  return 0;
}
