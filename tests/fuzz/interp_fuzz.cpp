// The script reader on arbitrary bytes, taken three ways: as a text script,
// as a stream of compiled lines and as a compiled-script archive. Whatever
// the bytes, every run ends with the line state released and no file nested.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/plat_file.h"
#include "qInterp/CQInterp.h"

namespace {

void check(bool holds) {
  if (!holds) __builtin_trap();
}

// Fuzzed input must not reach files beyond its own: `source` could name an
// endless device and `mkdir` any directory. The words lose their built-in
// meaning when their first letter is upper case; a NUL or a line end never
// sits inside a token, so the bytes cannot spell them any other way.
void defuse(std::vector<uint8_t>& bytes) {
  for (const char* word : {"source", "mkdir"}) {
    std::string w = word;
    for (size_t i = 0; i + w.size() <= bytes.size(); ++i) {
      if (std::equal(w.begin(), w.end(), bytes.begin() + static_cast<long>(i))) bytes[i] = static_cast<uint8_t>(w[0] - 32);
    }
  }
}

void checkIdle(const CQInterp& in) {
  check(in.line_copy == nullptr && in.token_count == 0);
  check(in.compiled_mode == 0 && in.include_stack.empty() && in.skip_depth >= 0);
}

void writeFile(const char* name, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(name, "wb");
  check(f != nullptr);
  check(bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
  std::fclose(f);
}

// A private directory for the files written here; the working directory
// stays as it is, since the fuzzer's own paths may be relative.
const std::string& scratch(const char* name) {
  static const std::string dir = [] {
    std::string d = platTempDir() + "kelvo_interp_fuzz_" + std::to_string(::getpid());
    platMkdir(d.c_str());
    return d + "/";
  }();
  static std::string path;
  path = dir + name;
  return path;
}

void runStream(const std::vector<uint8_t>& bytes, int compiled) {
  const std::string& path = scratch("stream.bin");
  writeFile(path.c_str(), bytes);
  FILE* f = std::fopen(path.c_str(), compiled ? "rb" : "r");
  check(f != nullptr);
  CQInterp in("", "");
  in.SetMacro("M", "%M%%M%");
  in.Define("D");
  check(in.RunStream(f, compiled) == 1);
  std::fclose(f);
  checkIdle(in);
}

void runArchive(const std::vector<uint8_t>& bytes) {
  std::string path = scratch("interp.qbd");
  writeFile(path.c_str(), bytes);
  CQInterp in(path.c_str(), "");
  if (!in.OpenArchive(path.c_str())) {
    check(in.archive_file == nullptr);
    return;
  }
  check(in.archive_entries.size() == in.archive_count);
  size_t runs = 0;
  for (const QInterpArchiveEntry& entry : in.archive_entries) {
    check(entry.path.size() < QINTERP_ARCHIVE_PATH_SIZE);
    // Straight from the archive: a text file of that name is not wanted here.
    if (FILE* f = in.OpenFromArchive(entry.path.c_str())) in.RunStream(f, 1);
    checkIdle(in);
    if (++runs == 64) break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  defuse(bytes);
  runStream(bytes, 0);
  runStream(bytes, 1);
  runArchive(bytes);
  return 0;
}
