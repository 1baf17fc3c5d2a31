// The built program run on a recorded flight: headless, in a fresh mirror
// of the run tree, its input from a script, its flight tape kept; what it
// left (exit code, tape, the output log's mission events, the pilot file).
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_run_mirror.h"
#include "test_temp_dir.h"

namespace recorded_flight {

namespace fs = std::filesystem;

inline const fs::path kFlights = fs::path(KELVO_SOURCE_DIR) / "tests" / "game" / "demo" / "flights";

inline std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeAll(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// What one run of the program left.
struct FlightRun {
  int exit_code = -1;
  std::string tape;
  std::string events;  // the output log's "mission" lines
  std::string pilot;   // the one pilot file's name and bytes
  std::string recording;
  std::string terminal;   // what it wrote on its standard error before the logs took it, and its echoes
  std::string error_log;  // "kelvo.err"
  std::string errors;     // the output log, the error log and the terminal, to show when the run went wrong
};

// The options of a recording's first line, "# kelvo OPTIONS".
inline std::vector<std::string> recordedOptions(const std::string& recording) {
  std::istringstream in(recording.substr(0, recording.find('\n')));
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  if (words.size() < 2 || words[0] != "#" || words[1] != "kelvo") return {};
  return {words.begin() + 2, words.end()};
}

// The built program, run headless in the mirror of the run tree given
// (MirrorRunTree; its settings there too) with the input script and options
// given, its tape (and its recording when `record`) kept, ended by the
// quit-after at `quit_ms` if not before.
inline FlightRun runProgramIn(const fs::path& mirror, const std::string& script,
                              const std::vector<std::string>& options, bool record, int quit_ms) {
  const fs::path input = mirror / "input.txt", tape = mirror / "tape.txt", recording = mirror / "recording.txt",
                 terminal = mirror / "terminal.txt";
  writeAll(input, script);
  const pid_t child = fork();
  if (child == 0) {
    if (chdir((mirror / "game").c_str()) != 0) _exit(120);
    if (!std::freopen(terminal.c_str(), "w", stderr)) _exit(122);
    for (const char* v : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"}) setenv(v, mirror.c_str(), 1);
    setenv("KELVO_PLATFORM", "headless", 1);
    setenv("KELVO_QUIT_AFTER_MS", std::to_string(quit_ms).c_str(), 1);
    setenv("KELVO_INPUT_SCRIPT", input.c_str(), 1);
    setenv("KELVO_TAPE", tape.c_str(), 1);
    if (record) setenv("KELVO_RECORD_INPUT", recording.c_str(), 1);
    else unsetenv("KELVO_RECORD_INPUT");
    std::vector<char*> argv{const_cast<char*>(KELVO_PROGRAM)};
    for (const std::string& o : options) argv.push_back(const_cast<char*>(o.c_str()));
    argv.push_back(nullptr);
    execv(KELVO_PROGRAM, argv.data());
    _exit(121);
  }
  FlightRun run;
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  run.tape = readAll(tape);
  const std::string out = readAll(mirror / "game" / "kelvo.out");
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("mission ", 0) == 0) run.events += line + "\n";
  const fs::path saved = mirror / "game" / "SavedGames";
  if (fs::is_directory(saved))
    for (const auto& entry : fs::directory_iterator(saved))
      if (fs::is_regular_file(entry.path()))
        run.pilot += entry.path().filename().string() + "\n" + readAll(entry.path());
  if (record) run.recording = readAll(recording);
  run.terminal = readAll(terminal);
  run.error_log = readAll(mirror / "game" / "kelvo.err");
  run.errors = out + run.error_log + "--- terminal\n" + run.terminal;
  return run;
}

// The same in a fresh mirror of the run tree, removed afterwards.
inline FlightRun runProgram(const std::string& script, const std::vector<std::string>& options, bool record,
                            int quit_ms) {
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  return runProgramIn(mirror.path(), script, options, record, quit_ms);
}

// KELVO_UPDATE_GOLDEN=1: the kept flights are written anew.
inline bool updating() {
  const char* update = std::getenv("KELVO_UPDATE_GOLDEN");
  return update && std::string(update) == "1";
}

}  // namespace recorded_flight
