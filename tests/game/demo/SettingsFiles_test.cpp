// The settings files through the built program: a start that finds one it
// cannot read says so on the terminal and in "kelvo.err", and the quit never
// writes over what the start could not read without keeping a copy of it; a
// write that fails leaves the file in its place. Each run starts to the main
// menu and quits, in a mirror of the run tree whose settings it holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "recorded_flight.h"
#include "test_run_mirror.h"
#include "test_temp_dir.h"

namespace settings_files_test {

namespace fs = std::filesystem;
using recorded_flight::FlightRun;
using recorded_flight::readAll;
using recorded_flight::writeAll;

const fs::path kKey = fs::path("Quellmarch") / "VantirEmberGateDemo" / "0.169";

// To the main menu and the quit.
FlightRun startAndQuit(const fs::path& mirror) {
  return recorded_flight::runProgramIn(mirror, "", {"--seed", "1"}, false, 3000);
}

// The text with its first `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class SettingsFiles : public ::testing::Test {
 protected:
  // The two files as a first start writes them, once for the suite.
  static void SetUpTestSuite() {
    TestTempDir first("settings_first");
    MirrorRunTree(first.path());
    const FlightRun run = startAndQuit(first.path());
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    first_user_ = readAll(first.path() / kKey / "HKEY_CURRENT_USER.reg");
    first_machine_ = readAll(first.path() / kKey / "HKEY_LOCAL_MACHINE.reg");
  }

  void SetUp() override {
    ASSERT_NE(first_user_.find("\"CmdMap\"=hex:"), std::string::npos) << first_user_;
    ASSERT_FALSE(first_machine_.empty());
    MirrorRunTree(mirror_.path());
    fs::create_directories(key());
  }

  fs::path key() const { return mirror_.path() / kKey; }
  fs::path user() const { return key() / "HKEY_CURRENT_USER.reg"; }
  fs::path machine() const { return key() / "HKEY_LOCAL_MACHINE.reg"; }
  // A player's own file: the enemies' skill changed from the default.
  static std::string playersUser() {
    return replaced(first_user_, "\"EnemySkill\"=dword:00000000", "\"EnemySkill\"=dword:00000002");
  }
  // The line naming the file, and that the error log holds it as well.
  static void expectSaid(const FlightRun& run, const fs::path& file, const std::string& why) {
    const std::string line = "kelvo: " + file.string() + ": " + why;
    EXPECT_NE(run.terminal.find(line), std::string::npos) << line << "\n" << run.errors;
    EXPECT_NE(run.error_log.find(line), std::string::npos) << line << "\n" << run.errors;
  }

  static inline std::string first_user_, first_machine_;
  TestTempDir mirror_;
};

// The user's file is not read without the machine's (so the game starts
// from the defaults), but the start says so and the quit keeps it whole
// before it writes the defaults over it.
TEST_F(SettingsFiles, AUserFileWithoutTheMachinesIsSaidAndKeptBeforeTheQuitWritesOverIt) {
  const std::string mine = playersUser();
  writeAll(user(), mine);
  const FlightRun run = startAndQuit(mirror_.path());
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  expectSaid(run, user(), "not read without HKEY_LOCAL_MACHINE.reg beside it: the settings start from the defaults");
  expectSaid(run, user(), "not read at the start: kept as " + user().string() + ".unread");
  EXPECT_EQ(readAll(user().string() + ".unread"), mine);
  EXPECT_EQ(readAll(user()), first_user_);
  EXPECT_TRUE(fs::exists(machine()));
}

// A file cut short inside its last value, the key map, after a whole byte:
// the key map is damage, not a shorter map; the start says so, the rest of
// the file is read, and the quit keeps the cut file before it writes the
// file whole again (the default key map in it).
TEST_F(SettingsFiles, AUserFileCutInsideItsKeyMapIsSaidAtTheStartAndKeptAtTheQuit) {
  const std::string mine = playersUser();
  ASSERT_EQ(mine.substr(mine.size() - 4), ",00\n");
  const std::string cut = mine.substr(0, mine.size() - 4);
  writeAll(user(), cut);
  writeAll(machine(), first_machine_);
  const FlightRun run = startAndQuit(mirror_.path());
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  const std::string damaged = "kelvo: " + user().string() + ": damaged (unreadable lines: 1)";
  const std::string kept = "kelvo: " + user().string() + ": damaged: kept as " + user().string() + ".damaged";
  expectSaid(run, user(), "damaged (unreadable lines: 1): its settings keep the defaults");
  expectSaid(run, user(), "damaged: kept as " + user().string() + ".damaged");
  // The start's line is in the log before the quit's.
  EXPECT_LT(run.error_log.find(damaged), run.error_log.find(kept)) << run.error_log;
  EXPECT_EQ(readAll(user().string() + ".damaged"), cut);
  EXPECT_EQ(readAll(user()), mine);
}

// A machine's file with a line that cannot be read: said at the start,
// written whole at the quit with the damaged one kept beside it, so that the
// next start finds nothing to say.
TEST_F(SettingsFiles, ADamagedMachinesFileIsKeptOnceAndTheNextStartFindsItWhole) {
  const std::string damaged = first_machine_ + "\"Half a line\n";
  writeAll(user(), first_user_);
  writeAll(machine(), damaged);
  const FlightRun first = startAndQuit(mirror_.path());
  ASSERT_EQ(first.exit_code, 0) << first.errors;
  expectSaid(first, machine(), "damaged (unreadable lines: 1): its settings keep the defaults");
  expectSaid(first, machine(), "damaged: kept as " + machine().string() + ".damaged");
  EXPECT_EQ(readAll(machine().string() + ".damaged"), damaged);
  EXPECT_EQ(readAll(machine()), first_machine_);

  const FlightRun second = startAndQuit(mirror_.path());
  ASSERT_EQ(second.exit_code, 0) << second.errors;
  EXPECT_EQ(second.terminal, "") << second.errors;
  EXPECT_EQ(second.error_log.find("kelvo: "), std::string::npos) << second.errors;
}

// A damaged user's file whose rewrite fails (its temporary name taken by a
// directory): the failure is said with the system's cause, and the damaged
// file is still the user's file, its copy beside it.
TEST_F(SettingsFiles, ADamagedFileWhoseRewriteFailsStaysInItsPlace) {
  const std::string damaged = first_user_ + "garbage\n";
  writeAll(user(), damaged);
  writeAll(machine(), first_machine_);
  fs::create_directories(user().string() + ".tmp/in the way");
  const FlightRun run = startAndQuit(mirror_.path());
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  expectSaid(run, user(), "could not be written (Is a directory): the settings are not saved");
  EXPECT_EQ(readAll(user()), damaged);
  EXPECT_EQ(readAll(user().string() + ".damaged"), damaged);
}

}  // namespace settings_files_test
