// qanim: compiles animation sources (qrd text) into the animation file and
// decompiles it.
//   qanim compile OUT SRC... [--root DIR] [--nodes F] [--effects F] [--sounds F]
//   qanim decompile IN
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/plat_file.h"
#include "qanim_text.h"

namespace fs = std::filesystem;

namespace {

// Binary mode hands the parser the bytes as they are on disk, with no newline translation. An
// empty file counts as read and gives an empty string.
bool readFile(const std::string& path, std::string* data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  data->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Returns 2, so a calling script can tell a wrong command line from failed work, which ends in 1.
int usage() {
  std::fprintf(stderr,
               "usage: qanim compile OUT SRC... [--root DIR] [--nodes F] [--effects F] [--sounds F]\n"
               "       qanim decompile IN\n");
  return 2;
}

// The path as the file records it: below the data root, with the engine's separators.
std::string recorded(const std::string& src, const std::string& root) {
  // Both sides are made absolute first, so a relative source and a relative root are compared from
  // the same place: data/anim/a.qrd with the root data becomes anim\a.qrd. Without a root the path
  // stays as typed, apart from the separators.
  std::string p = root.empty() ? src : fs::relative(fs::absolute(src), fs::absolute(root)).generic_string();
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

// Reads a name list and hands it to the given parser, reporting either failure here so that main
// just returns 1.
bool names(const std::string& path, bool (*parse)(const std::string&, std::set<std::string>*, std::string*),
           std::set<std::string>* out) {
  std::string text, error;
  if (!readFile(path, &text)) {
    std::fprintf(stderr, "qanim: cannot read %s\n", path.c_str());
    return false;
  }
  if (!parse(text, out, &error)) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  std::string command = argv[1];
  if (command == "decompile" && argc == 3) {
    std::vector<uint8_t> bytes;
    if (!platReadFile(argv[2], bytes)) {
      std::fprintf(stderr, "qanim: cannot read %s\n", argv[2]);
      return 1;
    }
    std::string text, error;
    bool exact = true;
    if (!qanimDecompile(bytes, &text, &error, &exact)) {
      std::fprintf(stderr, "%s: error: %s\n", argv[2], error.c_str());
      return 1;
    }
    // Printed to stderr because stdout carries the text and is often redirected into a file.
    if (!exact)
      std::fprintf(stderr,
                   "%s: note: the file holds what the text does not keep (running state, reserved bytes, list "
                   "order); its text compiles to a file that reads the same\n",
                   argv[2]);
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Buffered output may first fail when flushed, on a full disk for instance, so the flush
    // decides the exit code.
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (command != "compile" || argc < 4) return usage();
  std::string out = argv[2], root;
  QAnimNames known;
  std::vector<std::string> inputs;
  for (int i = 3; i < argc; ++i) {
    std::string a = argv[i];
    // Options and sources may be mixed in any order. An argument starting with two dashes takes
    // the next one as its value, whatever that looks like.
    if (a.rfind("--", 0) == 0) {
      if (i + 1 >= argc) return usage();
      std::string v = argv[++i];
      if (a == "--root") {
        root = v;
      } else if (a == "--nodes") {
        // The flag is kept apart from the set, so an empty name file still turns the check on.
        known.check_nodes = true;
        if (!names(v, qanimNodeNames, &known.nodes)) return 1;
      } else if (a == "--effects") {
        known.check_effects = true;
        if (!names(v, qanimEffectNames, &known.effects)) return 1;
      } else if (a == "--sounds") {
        known.check_sounds = true;
        if (!names(v, qanimSoundNames, &known.sounds)) return 1;
      } else {
        return usage();
      }
    } else {
      inputs.push_back(a);
    }
  }
  if (inputs.empty()) return usage();
  std::vector<QAnimSourceText> sources;
  for (const std::string& path : inputs) {
    QAnimSourceText s;
    if (!readFile(path, &s.text)) {
      std::fprintf(stderr, "qanim: cannot read %s\n", path.c_str());
      return 1;
    }
    // The path as typed serves the error messages; the recorded path is the one that goes into the
    // file.
    s.name = path;
    s.recorded_path = recorded(path, root);
    int64_t seconds = 0;
    platFileModTime(path.c_str(), &seconds);
    s.mtime = static_cast<uint32_t>(seconds);
    sources.push_back(std::move(s));
  }
  std::vector<uint8_t> bytes;
  std::string error;
  // The output path is first touched after this succeeds, so a source error leaves an earlier
  // output as it was.
  if (!qanimCompile(sources, known, &bytes, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // Written beside the target and renamed over it: a failed build leaves no half file.
  if (platReplaceFile(out.c_str(), bytes.data(), bytes.size()) != 0) {
    std::fprintf(stderr, "qanim: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
