// The reader text compiler on arbitrary text: it refuses with a located
// message or gives a stream the reader takes whole and the decompiler gives
// back unchanged.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qReader/qRdr.h"
#include "tools/qrd/qrd_text.h"

namespace {

void check(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view src(reinterpret_cast<const char*>(data), size);
  std::vector<uint8_t> bytes;
  std::string error;
  if (!qrdCompile(src, "fuzz.qrd", &bytes, &error)) {
    check(error.rfind("fuzz.qrd:", 0) == 0 && error.find(": error: ") != std::string::npos);
    return 0;
  }
  QRdrNode root;
  check(qRdrRead(bytes, &root) == static_cast<int>(bytes.size()));
  qRdrFreeNode(&root);
  std::string text;
  check(qrdDecompile(bytes, &text, &error));
  std::vector<uint8_t> again;
  check(qrdCompile(text, "again.qrd", &again, &error) && again == bytes);
  return 0;
}
