// qmap: "qmap compile outline.txt out.qmap" writes the theatre map file of a
// text outline; "qmap dump in.qmap [outline.txt]" prints a map file as the
// outline (to standard output without a second name).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/qmap/qmap_format.h"

namespace {

// Converts a theatre map between its text outline and its binary form, with QMapFile as the common
// middle: compile parses and encodes, dump decodes and prints. The whole input is read into memory
// first. The output is opened only after the conversion has succeeded, so bad input leaves an
// existing output file alone.
bool readAll(const char* path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// A failed open needs no test of its own: the stream stays in its failed state through the write
// and the flush. The flush pushes out buffered bytes, so that a late write error still shows in
// the result.
bool writeAll(const char* path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out.flush());
}

int usage() {
  std::fprintf(stderr, "usage: qmap compile <outline.txt> <out.qmap>\n       qmap dump <in.qmap> [<outline.txt>]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string op = argv[1];
  std::string input, error;
  // The input is read before the operation is looked at, so an unreadable file gives status 1 even
  // when the operation is unknown.
  if (!readAll(argv[2], &input)) {
    std::fprintf(stderr, "qmap: cannot read %s\n", argv[2]);
    return 1;
  }
  QMapFile file;
  if (op == "compile" && argc == 4) {
    if (!QMapParse(input, &file, &error)) {
      std::fprintf(stderr, "qmap: %s: %s\n", argv[2], error.c_str());
      return 1;
    }
    const std::vector<uint8_t> bytes = QMapEncode(file);
    if (!writeAll(argv[3], bytes.data(), bytes.size())) {
      std::fprintf(stderr, "qmap: cannot write %s\n", argv[3]);
      return 1;
    }
    return 0;
  }
  if (op == "dump" && (argc == 3 || argc == 4)) {
    if (!QMapDecode(std::vector<uint8_t>(input.begin(), input.end()), &file, &error)) {
      std::fprintf(stderr, "qmap: %s: %s\n", argv[2], error.c_str());
      return 1;
    }
    const std::string text = QMapDump(file);
    if (argc == 3) return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
    if (!writeAll(argv[3], text.data(), text.size())) {
      std::fprintf(stderr, "qmap: cannot write %s\n", argv[3]);
      return 1;
    }
    return 0;
  }
  // Reached by an unknown operation or a wrong number of arguments, such as compile without an
  // output name.
  return usage();
}
