// The archive reader on arbitrary bytes: a file it accepts must have every
// block inside the file and every entry readable both ways.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fuzz_files.h"
#include "qReader/CQarFile.h"

namespace {

const auto check = fuzzCheck;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Lives until exit, which removes it.
  static FuzzFile input("qar_fuzz.qbd");
  input.Write(data, size);

  CQarFile qar;
  if (!qar.OpenRead(input.path())) {
    check(qar.count == 0);
    return 0;
  }
  check(size >= 8 && qar.count >= 0 && static_cast<size_t>(qar.count) * 148 + 8 <= size);
  std::vector<uint8_t> block;
  for (int i = 0; i < qar.count; ++i) {
    const QarEntry& e = qar.entries[i];
    check(std::memchr(e.name, 0, sizeof e.name) != nullptr);
    check(static_cast<uint64_t>(e.offset) + e.size <= size - 8 - static_cast<size_t>(qar.count) * 148);
    // Lookup finds this entry or an earlier one of the same name.
    const QarEntry* found = qar.FindEntry(e.name);
    check(found != nullptr && found <= &e);
    int needed = 0;
    int rc = qar.ReadEntry(e.name, nullptr, &needed);
    check(needed == static_cast<int>(found->size) && (rc == 0 || rc == QAR_BUFFER_TOO_SMALL));
    block.assign(static_cast<size_t>(needed) + 1, 0);
    int room = needed;
    check(qar.ReadEntry(e.name, block.data(), &room) == 0 && room == needed);
    check(std::memcmp(block.data(), data + found->offset, found->size) == 0);
    int seek_size = -1;
    FILE* h = qar.SeekEntry(e.name, &seek_size);
    check(h != nullptr && seek_size == needed);
    if (needed > 0) check(std::fgetc(h) == data[found->offset]);
  }
  check(qar.Close() == 1);
  return 0;
}
