// qrd: compiles reader text sources to node streams and decompiles them.
//   qrd compile [SCREEN OPTIONS] SRC OUT   text to stream; errors as SRC:LINE:COLUMN
//   qrd decompile IN                       stream to text on standard output
//   qrd lint-hud SRC                       the HUD layout's lookups (qrd_hudlint.h)
// Screen options: --screen checks SRC as a screen file against the images of
// each --images LIBRARY.qbd, the sounds of --sounds SOUNDS.qrd (text) and the
// files of each --video NAME.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/plat_file.h"
#include "qReader/qRdr.h"
#include "qrd_hudlint.h"
#include "qrd_screen.h"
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
  std::fprintf(stderr,
               "usage: qrd compile [--screen] [--images LIB.qbd]... [--sounds SOUNDS.qrd] [--video NAME]... SRC OUT\n"
               "       qrd decompile IN\n"
               "       qrd lint-hud SRC\n");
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

struct ScreenOptions {
  bool check = false;
  QrdScreenNames names;
  std::string sounds;
};

// 0 when the screen file is sound, 1 with its faults on standard error.
int checkScreen(const char* src, const std::vector<uint8_t>& bytes, ScreenOptions& options) {
  if (!options.sounds.empty()) {
    std::string text, error;
    QRdrNode* sounds = nullptr;
    if (!readFile(options.sounds.c_str(), &text) || !(sounds = qrdCompileTree(text, options.sounds, &error))) {
      std::fprintf(stderr, "qrd: cannot read the sounds of %s %s\n", options.sounds.c_str(), error.c_str());
      return 1;
    }
    qrdSoundNames(sounds, &options.names.sounds);
    qRdrFree(sounds);
  }
  QRdrNode* root = qRdrNodeNew(QRDR_LIST, 1);
  if (qRdrRead(bytes, root) == 0) root = qRdrFree(root);
  const std::vector<std::string> faults = qrdCheckScreen(root, options.names);
  qRdrFree(root);
  for (const std::string& f : faults) std::fprintf(stderr, "%s: error: %s\n", src, f.c_str());
  return faults.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  std::string command = argv[1];
  if (command == "compile") {
    ScreenOptions screen;
    int i = 2;
    for (; i < argc && std::string(argv[i]).starts_with("--"); ++i) {
      const std::string option = argv[i];
      const bool has_value = i + 1 < argc;
      if (option == "--screen") {
        screen.check = true;
      } else if (option == "--images" && has_value) {
        std::string data;
        const char* library = argv[++i];
        std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(data.data()), 0);
        if (readFile(library, &data))
          bytes = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size());
        if (!qrdLibraryNames(bytes, &screen.names.images)) {
          std::fprintf(stderr, "qrd: %s is no image library\n", library);
          return 1;
        }
      } else if (option == "--sounds" && has_value) {
        screen.sounds = argv[++i];
      } else if (option == "--video" && has_value) {
        screen.names.videos.insert(argv[++i]);
      } else {
        return usage();
      }
    }
    if (argc - i != 2) return usage();
    const char* src = argv[i];
    const char* out = argv[i + 1];
    std::string text;
    if (!readFile(src, &text)) {
      std::fprintf(stderr, "qrd: cannot read %s\n", src);
      return 1;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!qrdCompile(text, src, &bytes, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    if (screen.check && checkScreen(src, bytes, screen) != 0) return 1;
    if (!writeFile(out, bytes)) {
      std::fprintf(stderr, "qrd: cannot write %s\n", out);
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
