// Program entry: the command line is read, then the application starts,
// runs its loop and ends with its exit code.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "game/app/FlightTape.h"
#include "game/app/GameLinks.h"
#include "game/app/RepeatableRun.h"
#include "game/app/Vantir2App.h"
#include "platform/plat_file.h"
#include "platform/plat_inputrecord.h"
#include "platform/plat_inputscript.h"
#include "platform/plat_window.h"
#include "qUtil/qUtlLog.h"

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

const char* envFile(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

// The repeatable run, its recording and its tape. A recording is always
// repeatable; its seed comes from --seed, else from the script it replays,
// else from the wall clock. After the rooms are joined (the mode's hooks
// replace entries of their tables); the paths given are from where the
// program started.
void startRecordAndReplay(int argc, char** argv, const Vantir2Options& options, const std::string& record_path,
                          const std::string& tape_path) {
  const char* script = envFile("KELVO_INPUT_SCRIPT");
  const char* record = record_path.empty() ? nullptr : record_path.c_str();
  uint32_t seed = 0;
  bool repeatable = options.seed >= 0;
  if (repeatable) seed = static_cast<uint32_t>(options.seed);
  else if (script && platInputScriptSeed(script, &seed)) repeatable = true;
  else if (record) repeatable = true, seed = static_cast<uint32_t>(std::time(nullptr));
  if (repeatable) StartRepeatableRun(seed);
  std::error_code same_error;
  if (record && script && std::filesystem::equivalent(script, record, same_error)) {
    std::fprintf(stderr, "kelvo: KELVO_RECORD_INPUT names the script KELVO_INPUT_SCRIPT plays (%s); not recorded\n",
                 record);
    record = nullptr;
  }
  if (record) {
    std::string line;
    for (int i = 1; i < argc; ++i) line += std::string(i > 1 ? " " : "") + argv[i];
    platInputRecordOpen(record, line, seed);
  }
  if (!tape_path.empty()) FlightTapeOpen(tape_path.c_str());
}

std::string absoluteEnvFile(const char* name) {
  const char* v = envFile(name);
  return v ? std::filesystem::absolute(v).string() : std::string();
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
  const std::string record = absoluteEnvFile("KELVO_RECORD_INPUT"), tape = absoluteEnvFile("KELVO_TAPE");
  if (!enterRunTree()) return 1;
  // The rooms joined: every link table filled and checked, or the end.
  StartGameLinks(ProgramLinks());
  startRecordAndReplay(argc, argv, options, record, tape);
  int code;
  {
    Vantir2App app;
    app.options = options;
    if (app.InitInstance()) {
      code = app.Run();
    } else {
      app.ExitInstance();
      // Ended before the window opened the logs: the error log still holds
      // the files the start said it lacked.
      qUtlLogUnloggedFaults("kelvo");
      code = 1;  // a start that failed, whatever the quit code reads
    }
  }
  platShutdown();
  FlightTapeClose();
  return code;
}
