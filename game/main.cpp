// Program entry: the command line is read, then the application starts,
// runs its loop and ends with its exit code.
#include <cstdio>
#include <filesystem>
#include <string>

#include "game/app/GameLinks.h"
#include "game/app/Vantir2App.h"
#include "platform/plat_file.h"
#include "platform/plat_window.h"

namespace {

// The engine's paths are relative to the run tree ("Messages.dll",
// "qbd\...", "..\data\..."). Started anywhere else, the program takes the
// run tree that the build put beside it (KELVO_RUN_TREE, relative to the
// program's directory). False, with one line naming both places, when
// neither holds the program's files.
bool enterRunTree() {
  constexpr const char* kMarker = "Messages.dll";
  if (platPathExists(kMarker)) return true;
  std::string tree = (std::filesystem::path(platProgramDir()) / KELVO_RUN_TREE).lexically_normal().string();
  if (platPathExists((tree + "/" + kMarker).c_str()) && platSetWorkingDir(tree.c_str()) == 0) return true;
  std::fprintf(stderr, "kelvo: %s is neither in %s nor in the run tree %s; build it with ./play\n", kMarker,
               platWorkingDir().c_str(), tree.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  Vantir2Options options;
  std::string error;
  if (!ParseOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "kelvo: %s\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(OptionsHelpText(), stdout);
    return 0;
  }
  if (!enterRunTree()) return 1;
  // The rooms joined: every link table filled and checked, or the end.
  StartGameLinks(ProgramLinks());
  int code;
  {
    Vantir2App app;
    app.options = options;
    if (app.InitInstance()) {
      code = app.Run();
    } else {
      app.ExitInstance();
      code = 1;  // a start that failed, whatever the quit code reads
    }
  }
  platShutdown();
  return code;
}
