// Reader tree memory and the node-stream parser.
#include <climits>
#include <cstring>

#include "qError/qError.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlBytes.h"
#include "qUtil/qUtlMemory.h"

QRdrNode* qRdrNodeNew(int type, int count) {
  if (count < 1) count = 1;
  auto* nodes = static_cast<QRdrNode*>(qUtlCalloc(count, static_cast<int>(sizeof(QRdrNode))));
  nodes[0].type = type;
  return nodes;
}

void qRdrFreeNode(QRdrNode* node) {
  if (!node) return;
  if (node->type == QRDR_STRING) {
    qUtlFree(node->value.text);
  } else if (node->type == QRDR_LIST && node->value.list) {
    QRdrNode* list = node->value.list;
    for (int32_t k = 1; k < list[0].value.i; ++k) qRdrFreeNode(&list[k]);
    qUtlFree(list);
  }
  std::memset(&node->value, 0, sizeof node->value);
}

QRdrNode* qRdrFree(QRdrNode* root) {
  if (root) {
    qRdrFreeNode(root);
    qUtlFree(root);
  }
  return nullptr;
}

namespace {

// The smallest node in the stream: a type word and one more word.
constexpr size_t kMinNodeBytes = 8;

void clearNode(QRdrNode* node) {
  qRdrFreeNode(node);
  node->type = 0;
}

// owed: the bytes that the unread elements of the enclosing lists need at
// least. A count is checked against what is left after them, so that nested
// lists cannot each claim the same bytes and allocate many times the entry.
bool readNode(QUtlByteReader& in, QRdrNode* node, int depth, uint64_t owed) {
  node->type = in.get_i32();
  if (!in.ok()) return false;
  switch (node->type) {
    case QRDR_INT:
      node->value.i = in.get_i32();
      return in.ok();
    case QRDR_FLOAT:
      node->value.f = in.get_f32();
      return in.ok();
    case QRDR_STRING: {
      int32_t n = in.get_i32();
      if (!in.ok() || n < 0 || static_cast<size_t>(n) > in.remaining()) {
        qErrReport(QERR_DATA, __FILE__, __LINE__, "Reader text of %d bytes with %zu left", n, in.remaining());
        node->type = 0;
        return false;
      }
      char* text = static_cast<char*>(qUtlCalloc(n + 1, 1));
      in.get_bytes(text, static_cast<size_t>(n));
      node->value.text = text;
      return true;
    }
    case QRDR_LIST: {
      int32_t n = in.get_i32();
      // Each data element needs at least 8 bytes, so the count is checked
      // before anything is allocated for it.
      if (!in.ok() || n < 1 || static_cast<uint64_t>(n - 1) * kMinNodeBytes + owed > in.remaining()) {
        qErrReport(QERR_DATA, __FILE__, __LINE__, "Reader list of %d elements with %zu bytes left", n,
                   in.remaining());
        node->type = 0;
        return false;
      }
      if (depth >= QRDR_MAX_DEPTH) {
        qErrReport(QERR_DATA, __FILE__, __LINE__, "Reader lists nested deeper than %d", QRDR_MAX_DEPTH);
        node->type = 0;
        return false;
      }
      QRdrNode* list = qRdrNodeNew(QRDR_INT, n);
      list[0].value.i = n;
      node->value.list = list;
      for (int32_t k = 1; k < n; ++k) {
        uint64_t after = static_cast<uint64_t>(n - 1 - k) * kMinNodeBytes + owed;
        if (!readNode(in, &list[k], depth + 1, after)) return false;
      }
      return true;
    }
    default:
      qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Invalid reader node type in qRdrRead()");
      node->type = 0;
      return false;
  }
}

}  // namespace

int qRdrRead(std::span<const uint8_t> bytes, QRdrNode* node) {
  if (!node) return 0;
  std::memset(node, 0, sizeof *node);
  // Results are ints; an entry beyond that cannot come from an archive.
  if (bytes.size() > static_cast<size_t>(INT_MAX)) bytes = bytes.first(static_cast<size_t>(INT_MAX));
  QUtlByteReader in(bytes);
  if (!readNode(in, node, 0, 0)) {
    clearNode(node);
    return 0;
  }
  return static_cast<int>(in.pos());
}
