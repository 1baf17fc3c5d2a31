// The terrain features' save-chunk loader on arbitrary records: each record
// is handed to the loader as a load would hand it; whatever it holds, the
// features built are no more than the records, every one stands on a
// "QDEC_FEATURE" node of its own, the pools stay within their sizes, and
// removing them all leaves no feature node.
#include <cstdint>
#include <cstring>

#include "fuzz_declient.h"

namespace {

const auto check = fuzzCheck;

int featureNodes() {
  int n = 0;
  for (KWListCell* c = kwListHead(KW_LIST_ALL); c; c = c->next) n += std::strcmp(c->node->desc, "QDEC_FEATURE") == 0;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check(fuzzDecConfig());
  check(fuzzDecScene() != nullptr);
  int records = 0;
  for (size_t pos = 0; pos < size;) {
    const size_t n = data[pos++];
    const size_t take = n < size - pos ? n : size - pos;
    // A copy of exactly the chunk's bytes, so that a read past them is seen.
    std::vector<uint8_t> chunk(data + pos, data + pos + take);
    qDecLoadChunk(nullptr, fuzzDecKey(chunk.data(), take), chunk.empty() ? nullptr : chunk.data(),
                  static_cast<int>(take), nullptr);
    pos += take;
    ++records;
    check(qDecFeatureCount() <= records);
    check(featureNodes() == qDecFeatureCount());
    check(kModGetModel3DCount() <= kModGetModel3DArraySize());
  }
  qDecRemoveAll();
  check(featureNodes() == 0 && qDecFeatureCount() == 0);
  // The scene goes before the input ends: what one input leaves for the
  // next to free makes libFuzzer run every input again to look for leaks.
  fuzzDecEmpty();
  return 0;
}
