// The animation file reader on arbitrary bytes over a small scene: a load
// either fails and leaves no node it made, or binds every valid record; the
// unload leaves the scene as it was; whatever the decompiler accepts
// compiles back to the same bytes.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "fuzz_files.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qEffect/qEffAnim.h"
#include "qEffect/qEffect.h"
#include "tools/qanim/qanim_text.h"

namespace {

// The scene that the starting corpus names, made once.
int scene() {
  static int made = [] {
    kwNodeArrayInit();
    for (int i = 0; i < 2; ++i) {
      Node* crate = kwObject3DNew();
      kwNodeSetDescription(crate, "crate");
      Node* part = kwObject3DNew();
      kwNodeSetDescription(part, "part");
      kwNodeAddChild(crate, part);
    }
    for (const char* name : {"world1", "f18_00", "acarrier_01", "landing_vector1", "g372",
                             "tower_0"}) {
      Node* n = kwObject3DNew();
      kwNodeSetDescription(n, name);
    }
    return kwNodeCountInUse();
  }();
  return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzFile file("anim.qbd");
  int nodes = scene();
  qEffInit();
  file.Write(data, size);
  qEffAnimSetFile(file.path());
  if (qEffAnimLoadAll(nullptr) != 0) {
    fuzzCheck(kwNodeCountInUse() == nodes && qEffAnimCount() == 0);
  } else {
    Animation* table = qEffAnimTable();
    for (int i = 1; i < qEffAnimCount(); ++i) {
      const Animation& a = table[i];
      if (a.state == QEFF_ANIM_INVALID) continue;
      fuzzCheck(a.root != nullptr && a.action_node != nullptr);
      for (int k = 1; k < a.node_ref_count; ++k) fuzzCheck(kwNodeInUse(a.node_refs[k].node));
      fuzzCheck(qEffAnimFind(a.name) != nullptr);
    }
  }
  qEffAnimFreeAll();
  fuzzCheck(kwNodeCountInUse() == nodes);

  std::span<const uint8_t> bytes(data, size);
  std::string text, error;
  if (qanimDecompile(bytes, &text, &error)) {
    std::vector<uint8_t> again;
    fuzzCheck(qanimCompile({{text, "again", "", 0}}, {}, &again, &error));
    fuzzCheck(again.size() == size && std::memcmp(again.data(), data, size) == 0);
  }
  return 0;
}
