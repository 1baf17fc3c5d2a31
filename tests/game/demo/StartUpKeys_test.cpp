// The keys that cut the waits between the program's start and the flight, in
// the program on the virtual clock: the introduction and its stand-by clip
// before the main menu, and the briefing's end before the first flying
// frame. Each case is one run in a child process in a mirror of the run tree
// (program_child.h); times are the virtual clock's, a frame 1/30 s.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "program_child.h"
#include "test_run_mirror.h"
#include "test_temp_dir.h"

namespace start_up_keys_test {

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The milliseconds of the record's first line that starts with `what`; -1
// when there is none.
int timeOf(const std::string& record, const std::string& what) {
  std::istringstream in(record);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(' ', 6);
    if (line.rfind("state ", 0) == 0 && at != std::string::npos && line.compare(at + 1, std::string::npos, what) == 0)
      return std::stoi(line.substr(6, at - 6));
  }
  return -1;
}

// The program run with the script (by the fast start when `fast_start`)
// until the flight's first frame or for `passes`, each sequence of the
// introduction and the briefing's end recorded as the states are.
int runProgram(const std::filesystem::path& mirror, const InputScript& script, bool fast_start, int passes) {
  alarm(300);
  std::ofstream(mirror / "keys.txt") << script.Text();
  ProgramChildStart(mirror);
  ProgramRecord record;
  // Each sequence as it began, and the briefing screen going when its
  // script has run to its end.
  ProgramRecordedRun(&record, {.movies = true, .briefing_end = true});
  int result = 0;
  {
    Vantir2App app;
    if (fast_start) {
      app.options.start = CMD_FAST_START;
      app.options.commands.push_back({CMD_SOFTWARE});
    }
    if (!app.InitInstance()) return 1;
    for (int pass = 0; pass < passes; ++pass) {
      if (ProgramRecordedPass(app, &result)) break;
      record.State(ProgramStateName(app));
      if (app.in_game_state.flight_frames > 0) {
        record.State("first flying frame");
        break;
      }
    }
    // The child ends here: what the run did is in the record.
    std::ofstream(mirror / "start.txt") << record.Text();
  }
  return 0;
}

std::string runInChild(const InputScript& script, bool fast_start, int passes) {
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  EXPECT_EXIT(std::_Exit(runProgram(mirror.path(), script, fast_start, passes)), ::testing::ExitedWithCode(0), "");
  return fileText(mirror.path() / "start.txt");
}

// ---- The introduction ----

struct IntroCase {
  const char* name;
  InputScript script;
  // The main menu's first frame after the stand-by sequence began, at least
  // and at most (virtual milliseconds).
  int menu_after_min, menu_after_max;
};

class Introduction : public ::testing::TestWithParam<IntroCase> {};

// The introduction ends at the first key; the stand-by clip after it stops
// only for Escape, and a key pressed while it played ends its sequence when
// it has. The clip runs a second, then the sequence waits half a second.
TEST_P(Introduction, AKeyEndsItsSequenceAndOnlyEscapeStopsTheClip) {
  const IntroCase& c = GetParam();
  const std::string record = runInChild(c.script, false, 400);
  const int intro = timeOf(record, "DEMO_INTRO"), standby = timeOf(record, "DEMO_STANDBY"),
            menu = timeOf(record, "main menu");
  ASSERT_GE(intro, 0) << record;
  ASSERT_GE(standby, 0) << record;
  ASSERT_GE(menu, 0) << record;
  // The Space at 300 ms ends the introduction within a few frames.
  EXPECT_LT(standby, 450) << record;
  EXPECT_GE(menu - standby, c.menu_after_min) << record;
  EXPECT_LE(menu - standby, c.menu_after_max) << record;
}

InputScript spaceAt(std::initializer_list<int> times) {
  InputScript s;
  for (int ms : times) s.Key(ms, kSpace);
  return s;
}
InputScript escapeInTheClip() {
  InputScript s = spaceAt({300});
  s.Key(700, kEscape);
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Introduction,
    ::testing::Values(IntroCase{"SpaceInTheIntroductionOnly", spaceAt({300}), 1450, 1650},
                      IntroCase{"SpaceAlsoInTheClip", spaceAt({300, 700}), 950, 1150},
                      IntroCase{"EscapeInTheClip", escapeInTheClip(), 300, 650}),
    [](const ::testing::TestParamInfo<IntroCase>& info) { return std::string(info.param.name); });

// ---- The briefing ----

// Space every 300 ms from the start: the briefing's script plays to its end
// whatever the keys (its text types itself in, a letter a frame, before its
// key prompt), the loader's key wait after it passes at the next key, and the
// flight's first frame follows within a few frames.
TEST(Briefing, KeysPassItsEndAndTheFlightBeginsWithinFrames) {
  InputScript s;
  for (int ms = 0; ms < 12000; ms += 300) s.Key(ms, kSpace);
  const std::string record = runInChild(s, true, 3000);
  const int briefing = timeOf(record, "briefing"), ended = timeOf(record, "briefing ended"),
            flight = timeOf(record, "first flying frame");
  ASSERT_GE(briefing, 0) << record;
  ASSERT_GE(ended, 0) << record;
  ASSERT_GE(flight, 0) << record;
  // The typed text alone is about seventy frames.
  EXPECT_GE(ended - briefing, 2400) << record;
  // The loader's wait for a fresh key (a key every 300 ms, tried every
  // 100 ms), then a frame.
  EXPECT_LE(flight - ended, 500) << record;
}

}  // namespace start_up_keys_test
