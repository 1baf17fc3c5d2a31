// qrd: compiles reader text sources to node streams and decompiles them.
//   qrd compile SRC OUT    text to stream; errors as SRC:LINE:COLUMN
//   qrd decompile IN       stream to text on standard output
//   qrd lint-hud SRC       the HUD layout's lookups (qrd_hudlint.h)
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/plat_file.h"
#include "qReader/qRdr.h"
#include "qrd_hudlint.h"
#include "qrd_text.h"

namespace {

bool readFile(const char* path, std::string* data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  data->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Written beside the target and renamed over it, so a failed build never
// leaves a half-written stream for the packer to pick up.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  return platReplaceFile(path.c_str(), bytes.data(), bytes.size()) == 0;
}

int usage() {
  std::fprintf(stderr, "usage: qrd compile SRC OUT\n       qrd decompile IN\n       qrd lint-hud SRC\n");
  return 2;
}

int lintHud(const char* path) {
  std::string text, error;
  std::vector<uint8_t> bytes;
  if (!readFile(path, &text)) {
    std::fprintf(stderr, "qrd: cannot read %s\n", path);
    return 1;
  }
  if (!qrdCompile(text, path, &bytes, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  QRdrNode root{};
  if (qRdrRead(bytes, &root) == 0) return 1;
  std::vector<std::string> problems;
  const bool clean = qrdLintHudLayout(&root, &problems);
  qRdrFreeNode(&root);
  for (const std::string& p : problems) std::fprintf(stderr, "%s: %s\n", path, p.c_str());
  return clean ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  std::string command = argv[1];
  if (command == "compile" && argc == 4) {
    std::string text;
    if (!readFile(argv[2], &text)) {
      std::fprintf(stderr, "qrd: cannot read %s\n", argv[2]);
      return 1;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!qrdCompile(text, argv[2], &bytes, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    if (!writeFile(argv[3], bytes)) {
      std::fprintf(stderr, "qrd: cannot write %s\n", argv[3]);
      return 1;
    }
    return 0;
  }
  if (command == "decompile" && argc == 3) {
    std::string data;
    if (!readFile(argv[2], &data)) {
      std::fprintf(stderr, "qrd: cannot read %s\n", argv[2]);
      return 1;
    }
    std::string text, error;
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    if (!qrdDecompile(bytes, &text, &error)) {
      std::fprintf(stderr, "%s: error: %s\n", argv[2], error.c_str());
      return 1;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (command == "lint-hud" && argc == 3) return lintHud(argv[2]);
  return usage();
}
