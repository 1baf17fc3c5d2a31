// kwrun: runs .kw scripts headless on a fresh scene, for content that is
// built at build time (a world script ends with KelvoWriteQBDFile).
//   kwrun ROOT SCRIPT [NAME=VALUE]...
// Runs in ROOT, so the scripts' own paths (source, textures) are relative to
// it; each NAME=VALUE sets a macro first (the output path, say). Fails when
// the script is missing, or when a line reports an error or is known to no
// handler. Reports of the engine below the keywords are counted on standard
// error, as some are part of ordinary work (the update of a window linked
// under its display).
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "qClass/kwNode.h"
#include "qError/qError.h"
#include "qImage/qImgTexture.h"
#include "qInterp/CQInterp.h"
#include "qModel/kModel.h"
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
  int OnError(const char* keyword) override {
    std::fprintf(stderr, "kwrun: %s(line %d): %s failed\n", CurrentPath(), static_cast<int>(CurrentLine()), keyword);
    ++g_bad_lines;
    return 0;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: kwrun ROOT SCRIPT [NAME=VALUE]...\n");
    return 2;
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

  RunnerInterp interp;
  for (int i = 3; i < argc; ++i) {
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

  kwNodeArrayShutdown();
  kModShutdown();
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
  return 0;
}
