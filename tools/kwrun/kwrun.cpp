// kwrun: runs .kw scripts headless on a fresh scene, for content that is
// built at build time (a world script ends with KelvoWriteQBDFile).
//   kwrun ROOT SCRIPT [--nodes OUT] [--archive QBD]... [NAME=VALUE]...
// Runs in ROOT, so the scripts' own paths (source, textures) are relative to
// it; each NAME=VALUE sets a macro first (the output path, say). Each
// --archive opens a reader archive for the scripts' reader files (the soils
// a world's materials name, say). --nodes
// writes the names of the nodes the script left in the scene to OUT, as the
// qrd text list that qanim checks animations' node names against. Fails when
// the script is missing, or when a line reports an error or is known to no
// handler. Besides the engine's keywords it knows NodeSetDrawFlags (below).
// Reports of the engine below the keywords are counted on standard
// error, as some are part of ordinary work (the update of a window linked
// under its display).
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/plat_file.h"
#include "qClass/kwNode.h"
#include "qError/qError.h"
#include "qImage/qImgTexture.h"
#include "qInterp/CQInterp.h"
#include "qModel/kModel.h"
#include "qReader/qRdr.h"
#include "qVideo/qVideo.h"

namespace {

int g_bad_lines = 0;

void printToStderr(const char* format, va_list args) {
  std::vfprintf(stderr, format, args);
  if (std::strncmp(format, "BadCommand", 10) == 0) {
    ++g_bad_lines;
    std::fputc('\n', stderr);
  }
}

class RunnerInterp : public CQInterp {
 public:
  RunnerInterp() : CQInterp("", "") { print_callback = printToStderr; }
  // The world file keeps each node's draw word, which the game reads (the
  // mission tags' sides) and no engine keyword sets: "NodeSetDrawFlags WORD"
  // gives the current node's, in any base strtoul reads (0x80000002).
  int HandleCommand(const char* keyword) override {
    if (std::strcmp(keyword, "NodeSetDrawFlags") != 0) return CQInterp::HandleCommand(keyword);
    const char* word = NextArg();
    char* end = nullptr;
    const unsigned long value = word ? std::strtoul(word, &end, 0) : 0;
    if (!current_node || !word || end == word || *end != '\0' || value > 0xFFFFFFFFul) {
      std::fprintf(stderr, "kwrun: %s(line %d): NodeSetDrawFlags needs a node and one 32-bit word\n", CurrentPath(),
                   static_cast<int>(CurrentLine()));
      ++g_bad_lines;
      return 0;
    }
    current_node->draw_flags = static_cast<uint32_t>(value);
    return 0;
  }
  int OnError(const char* keyword) override {
    std::fprintf(stderr, "kwrun: %s(line %d): %s failed\n", CurrentPath(), static_cast<int>(CurrentLine()), keyword);
    ++g_bad_lines;
    return 0;
  }
};

// The scene's node names, sorted, one quoted text each, after a header
// saying where they come from.
bool writeNodeNames(const std::string& out, const char* script) {
  std::set<std::string> names;
  for (int i = 0; i < kwNodeArraySize(); ++i) {
    const Node* n = &kwNodeArray()[i];
    if (kwNodeInUse(n) && n->desc[0]) names.insert(n->desc);
  }
  std::string text = "# Written by kwrun: the nodes of the scene that " + std::string(script) +
                     " builds, which animations may name.\n{\n";
  for (const std::string& name : names) {
    text += "  \"";
    for (char c : name) {
      if (c == '"' || c == '\\') text += '\\';
      text += c;
    }
    text += "\"\n";
  }
  text += "}\n";
  if (platWriteFile(out.c_str(), std::vector<uint8_t>(text.begin(), text.end()))) return true;
  std::fprintf(stderr, "kwrun: cannot write %s\n", out.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: kwrun ROOT SCRIPT [--nodes OUT] [NAME=VALUE]...\n");
    return 2;
  }
  // Paths are taken from where kwrun started: they may be relative.
  std::string here;
  {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) {
      std::fprintf(stderr, "kwrun: cannot tell the working directory\n");
      return 1;
    }
    here = cwd;
  }
  auto absolute = [&](const char* path) { return path[0] == '/' ? std::string(path) : here + "/" + path; };
  std::string nodes_out;
  std::vector<std::string> archives;
  int first_macro = 3;
  while (first_macro + 1 < argc && (std::strcmp(argv[first_macro], "--nodes") == 0 ||
                                    std::strcmp(argv[first_macro], "--archive") == 0)) {
    if (argv[first_macro][2] == 'n') nodes_out = absolute(argv[first_macro + 1]);
    else archives.push_back(absolute(argv[first_macro + 1]));
    first_macro += 2;
  }
  if (chdir(argv[1]) != 0) {
    std::fprintf(stderr, "kwrun: cannot enter %s\n", argv[1]);
    return 1;
  }
  // The screen format of the software path; no video mode is opened.
  qVidSetPixelFormat(5, 6, 5, 0xF800, 0x07E0, 0x001F);
  kwNodeArrayInit();
  kModInit();
  kModModel3DPoolInit();

  qRdrInit("");
  for (const std::string& archive : archives)
    if (!qRdrOpenArchive(archive.c_str(), 0)) {
      std::fprintf(stderr, "kwrun: cannot open the archive %s\n", archive.c_str());
      return 1;
    }

  RunnerInterp interp;
  for (int i = first_macro; i < argc; ++i) {
    const char* eq = std::strchr(argv[i], '=');
    if (!eq) {
      std::fprintf(stderr, "kwrun: %s is not NAME=VALUE\n", argv[i]);
      return 2;
    }
    interp.SetMacro(std::string(argv[i], static_cast<size_t>(eq - argv[i])).c_str(), eq + 1);
  }
  int faults = qErrReportCount();
  int ran = interp.RunFile(argv[2]);
  faults = qErrReportCount() - faults;
  const bool names_written = !ran || nodes_out.empty() || writeNodeNames(nodes_out, argv[2]);

  kwNodeArrayShutdown();
  kModShutdown();
  qRdrShutdown();
  qImgFreeAll();
  if (!ran) {
    std::fprintf(stderr, "kwrun: cannot open %s in %s\n", argv[2], argv[1]);
    return 1;
  }
  if (faults) std::fprintf(stderr, "kwrun: %s: %d engine reports (KELVO_ERRORS=1 shows them)\n", argv[2], faults);
  if (g_bad_lines) {
    std::fprintf(stderr, "kwrun: %s: %d failed lines\n", argv[2], g_bad_lines);
    return 1;
  }
  return names_written ? 0 : 1;
}
