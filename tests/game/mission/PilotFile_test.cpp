// The pilot file and the campaign: results kept only when better, the
// archive's bytes, unreadable and unwritable files, names that must never
// reach a path, and the mission list's ends.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/qAppSettings.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionCalls.h"
#include "game/mission/MissionTimer.h"
#include "game/mission/PilotFile.h"
#include "game/settings/Settings.h"
#include "game/world/Vehicle.h"
#include "platform/plat_file.h"
#include "qError/qError.h"
#include "qReader/CQarFile.h"
#include "test_files.h"
#include "test_temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The fixture's GetScore replacement reads this, so a test sets the score by assigning here. SetUp
// does not reset it: a test that depends on the score sets it itself, directly or through win().
int g_pilot_score = 0;

// A mission object in a scratch working directory, with the score and the
// player's vehicle under the test's control.
class PilotFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qErrClearFileFaults();
    saved_dir_ = platWorkingDir();
    // A fatal failure here makes gtest skip the test body, so no test writes a SavedGames
    // directory where the run was started.
    ASSERT_EQ(platSetWorkingDir(dir_.path().c_str()), 0);
    // The whole table is copied before one entry is replaced, so that TearDown can put back the
    // functions other tests use.
    saved_calls_ = mission_calls;
    mission_calls.GetScore = [] { return g_pilot_score; };
    // The one setting the pilot file reads.
    qAppAddSetting("PlayerName", QSETTING_TEXT, PLAYER_NAME_SIZE, 0);
    // The player name becomes the file name: Ace gives SavedGames/Ace.000, the path pilotFile()
    // builds.
    SetPlayerName("Ace");
    mission_ = std::make_unique<CMission>();
    // Theatre 1, mission 1 is the place whose result lands in results[0], the slot the tests look
    // at after a win.
    mission_->SetMission(1, 1);
    g_mission_timer.Clear();
    g_player_vehicle = nullptr;
  }
  void TearDown() override {
    mission_calls = saved_calls_;
    qAppFreeSettings();
    g_player_vehicle = nullptr;
    // The fixture's members are destroyed after TearDown, so the process has left the scratch
    // directory before dir_ goes away.
    platSetWorkingDir(saved_dir_.c_str());
  }
  // A won mission ended with this score after this many seconds.
  void win(int score, float seconds) {
    // Clearing the timer first makes seconds the whole mission time, not an addition to what an
    // earlier call ticked. Nothing is stored here; the test calls RecordResult itself.
    g_pilot_score = score;
    g_mission_timer.Clear();
    g_mission_timer.Tick(seconds);
    mission_->SetWon(1);
  }
  // Fixed to the name Ace: after a test changes the player name this still points at Ace's file.
  fs::path pilotFile() const { return dir_.path() / "SavedGames" / "Ace.000"; }
  // Binary mode keeps the bytes free of line-end translation. A missing file reads as an empty
  // string.
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }

  TestTempDir dir_;
  std::string saved_dir_;
  MissionCalls saved_calls_;
  std::unique_ptr<CMission> mission_;
};

// One win against one earlier result. The braces of a MissionResult read completed, score,
// seconds.
struct ResultCase {
  const char* what;
  MissionResult stored;
  int score;
  float seconds;
  MissionResult expected;
};

class RecordResultTable : public PilotFileTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(RecordResultTable, KeepsTheBetterResult) {
  const ResultCase& c = GetParam();
  mission_->pilot_status.results[0] = c.stored;
  win(c.score, c.seconds);
  // The return value is 1 even when the new result is thrown away, as with 400 against a stored
  // 500, so only the slot itself shows what was kept.
  EXPECT_EQ(mission_->RecordResult(), 1);
  const MissionResult& r = mission_->pilot_status.results[0];
  EXPECT_EQ(r.completed, c.expected.completed) << c.what;
  EXPECT_EQ(r.score, c.expected.score) << c.what;
  EXPECT_FLOAT_EQ(r.seconds, c.expected.seconds) << c.what;
}

// Score decides first and time only breaks a tie: 500 in 300 seconds replaces 400 in 100, 400 in
// 50 does not replace 500 in 100, and of two 500s the one in 250 seconds stays.
INSTANTIATE_TEST_SUITE_P(
    PilotFile, RecordResultTable,
    ::testing::Values(ResultCase{"first win", {0, 0, 0}, 100, 50, {1, 100, 50}},
                      ResultCase{"higher score", {1, 400, 100}, 500, 300, {1, 500, 300}},
                      ResultCase{"lower score kept out", {1, 500, 100}, 400, 50, {1, 500, 100}},
                      ResultCase{"same score, faster", {1, 500, 300}, 500, 250, {1, 500, 250}},
                      ResultCase{"same score, slower", {1, 500, 250}, 500, 300, {1, 500, 250}}),
    [](const auto& info) {
      std::string name = info.param.what;
      // gtest accepts only letters, digits and underscores in these names, so "same score, faster"
      // becomes same_score__faster. The cast matters because isalnum is undefined for negative
      // char values.
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST_F(PilotFileTest, NothingIsRecordedForALossADeadPilotOrOutsideTheCampaign) {
  g_pilot_score = 900;
  EXPECT_EQ(mission_->RecordResult(), 1);  // not won
  EXPECT_EQ(mission_->pilot_status.results[0].completed, 0);

  CVehicle dead{};
  dead.state = VEHICLE_DEAD;
  g_player_vehicle = &dead;
  // The mission counts as won this time, so the dead vehicle alone keeps the result out.
  win(900, 10);
  EXPECT_EQ(mission_->RecordResult(), 1);
  EXPECT_EQ(mission_->pilot_status.results[0].completed, 0);
  // With the vehicle gone and the mission still won, the refusals below can only come from the
  // theatre and mission numbers.
  g_player_vehicle = nullptr;

  // Numbers on both sides of the campaign's range: theatre 4 and mission 11 lie above it, theatres
  // 0 and -1 below. These return 0, unlike the loss and the dead pilot, which return 1 with
  // nothing recorded.
  for (const auto& [theatre, number] : {std::pair{-1, -1}, {4, 1}, {1, 11}, {0, 3}}) {
    mission_->theatre = theatre;
    mission_->mission = number;
    EXPECT_EQ(mission_->RecordResult(), 0) << theatre << " " << number;
  }
  EXPECT_FALSE(fs::exists(pilotFile()));
}

TEST_F(PilotFileTest, SaveAndLoadKeepEveryByte) {
  // Four different bytes, so a swapped byte order would show.
  mission_->pilot_status.unused = 0x11223344;
  mission_->pilot_status.results[0] = {1, 500, 250.5f};
  mission_->pilot_status.results[4] = {1, 0x7FFFFFF9, 1.0f};
  // The last slot: 364 bytes less the leading word leave 360, which is thirty records of 12. It
  // also shows that a score without a completed flag survives the trip.
  mission_->pilot_status.results[29] = {0, 3, 0};
  ASSERT_EQ(mission_->SavePilot(), 1);

  CQarFile archive;
  ASSERT_TRUE(archive.OpenRead(pilotFile().c_str()));
  uint8_t version[8];
  int size = sizeof version;
  ASSERT_EQ(archive.ReadEntry("VANTIR_SAVELOAD_VERSION", version, &size), 0);
  EXPECT_EQ(size, 4);
  EXPECT_EQ(std::vector<uint8_t>(version, version + 4), std::vector<uint8_t>(4, 0));
  uint8_t status[400];
  // The size goes in as the buffer's room and comes back as the entry's length, so it must be set
  // again after the first read left 4 in it.
  size = sizeof status;
  ASSERT_EQ(archive.ReadEntry("Pilot_Status", status, &size), 0);
  ASSERT_EQ(size, 364);
  // Little-endian, field by field: the leading word, then 12-byte records.
  const uint8_t head[] = {0x44, 0x33, 0x22, 0x11, 1, 0, 0, 0, 0xF4, 0x01, 0, 0, 0x00, 0x80, 0x7A, 0x43};
  // After the leading word come completed 1, then 500 as F4 01 00 00, then 250.5 as the float
  // 0x437A8000.
  EXPECT_EQ(0, std::memcmp(status, head, sizeof head));
  const uint8_t fifth[] = {1, 0, 0, 0, 0xF9, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80, 0x3F};
  // Record 4 starts at 4 + 12 * 4 = 52.
  EXPECT_EQ(0, std::memcmp(status + 4 + 12 * 4, fifth, sizeof fifth));

  // A separate object starts without the values set above, so what it encodes must have come from
  // the file.
  CMission other;
  ASSERT_EQ(other.LoadPilot(), 1);
  uint8_t again[364];
  EncodePilotStatus(other.pilot_status, again);
  EXPECT_EQ(0, std::memcmp(status, again, 364));
}

TEST_F(PilotFileTest, AnUnreadableFileClearsTheResults) {
  const auto writeArchive = [&](int status_size) {
    CQarFile archive;
    ASSERT_TRUE(archive.Create(pilotFile().c_str()));
    const std::vector<uint8_t> bytes(status_size, 1);
    ASSERT_TRUE(archive.AddEntry("Pilot_Status", bytes.data(), status_size));
    ASSERT_TRUE(archive.Close());
  };
  fs::create_directories(dir_.path() / "SavedGames");
  // One byte short of and one byte past the 364 a status takes.
  for (const int size : {363, 365}) {
    writeArchive(size);
    // A planted result, so that clearing it is visible; it is planted again before the later
    // checks that need it.
    mission_->pilot_status.results[3] = {1, 10, 10};
    EXPECT_EQ(mission_->LoadPilot(), 0) << size;
    EXPECT_EQ(mission_->pilot_status.results[3].completed, 0) << size;
  }
  // A truncated archive.
  ASSERT_EQ(mission_->SavePilot(), 1);
  fs::resize_file(pilotFile(), fs::file_size(pilotFile()) - 5);
  mission_->pilot_status.results[3] = {1, 10, 10};
  EXPECT_EQ(mission_->LoadPilot(), 0);
  EXPECT_EQ(mission_->pilot_status.results[3].completed, 0);
  // No file at all.
  SetPlayerName("Nobody");
  EXPECT_EQ(mission_->LoadPilot(), 0);
  // No name: nothing to read, nothing cleared.
  SetPlayerName("");
  mission_->pilot_status.results[3] = {1, 10, 10};
  // An empty name counts as success, unlike a missing file, which returns 0.
  EXPECT_EQ(mission_->LoadPilot(), 1);
  EXPECT_EQ(mission_->pilot_status.results[3].completed, 1);
}

// Results the game never writes are damage, whatever the file's layout:
// the whole status reads as no file (the pilot's results start cleared).
struct NonsenseCase {
  const char* what;
  MissionResult result;
};

// gtest finds this by argument type and prints the case's name on failure; without it the raw
// bytes of the struct would be shown.
void PrintTo(const NonsenseCase& c, std::ostream* out) { *out << c.what; }

class NonsenseResult : public ::testing::TestWithParam<NonsenseCase> {};

TEST_P(NonsenseResult, MakesTheStatusUnreadable) {
  PilotStatus status;
  status.results[0] = {1, 500, 100};
  // Slot 0 holds a good result, so the test shows that one bad record spoils the whole status. The
  // encoder writes the bad values as they are; the check is in decoding.
  status.results[7] = GetParam().result;
  uint8_t bytes[kPilotStatusSize];
  EncodePilotStatus(status, bytes);
  PilotStatus read;
  EXPECT_FALSE(DecodePilotStatus(bytes, sizeof bytes, &read));
  // The same slot with a plausible result decodes, which pins the refusal on the value. A
  // completed mission with zero score and zero time is accepted.
  status.results[7] = {1, 0, 0};
  EncodePilotStatus(status, bytes);
  EXPECT_TRUE(DecodePilotStatus(bytes, sizeof bytes, &read));
}

// 2 and -1 sit on either side of the allowed flags 0 and 1. The last case has no completed flag,
// so times are checked for unfinished missions too; a NaN compares false with everything, so a
// plain test for a negative time would let it through.
INSTANTIATE_TEST_SUITE_P(
    PilotFile, NonsenseResult,
    ::testing::Values(NonsenseCase{"CompletedTwice", {2, 0, 0}}, NonsenseCase{"CompletedNegative", {-1, 0, 0}},
                      NonsenseCase{"NegativeScore", {1, -1515870811, 0}},
                      NonsenseCase{"NegativeTime", {1, 10, -1}},
                      NonsenseCase{"InfiniteTime", {1, 10, std::numeric_limits<float>::infinity()}},
                      NonsenseCase{"NoNumberForATime", {0, 0, std::numeric_limits<float>::quiet_NaN()}}),
    [](const ::testing::TestParamInfo<NonsenseCase>& info) { return std::string(info.param.what); });

// A damaged file is named when it is read, and the save that replaces it
// keeps it aside as it was (or writes nothing); a good file is replaced
// without a copy.
TEST_F(PilotFileTest, ADamagedFileIsReportedAndKeptAsideByTheSaveThatReplacesIt) {
  const fs::path kept = pilotFile().string() + ".damaged";
  ASSERT_EQ(mission_->SavePilot(), 1);
  // The second save replaces a good file, the case that must leave no copy behind.
  ASSERT_EQ(mission_->SavePilot(), 1);
  EXPECT_FALSE(fs::exists(kept));
  const std::string garbage(100, '\x5a');
  // The temporary stream closes at the end of the statement, so the bytes are on disk before
  // LoadPilot reads them.
  std::ofstream(pilotFile(), std::ios::binary) << garbage;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(mission_->LoadPilot(), 0);
  const std::string load = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(load.find("kelvo: SavedGames/Ace.000: damaged: the pilot's results start cleared"), std::string::npos)
      << load;
  mission_->pilot_status.results[0] = {1, 400, 10};
  // With no room for the copy nothing is written over the damaged file.
  fs::create_directories(kept / "x");
  EXPECT_EQ(mission_->SavePilot(), 0);
  fs::remove_all(kept);
  std::ifstream whole(pilotFile(), std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(whole)), {}), garbage);
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(mission_->SavePilot(), 1);
  const std::string save = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(save.find("kelvo: SavedGames/Ace.000: damaged: kept as SavedGames/Ace.000.damaged"), std::string::npos)
      << save;
  std::ifstream in(kept, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), garbage);
  // Emptied in memory, so the 400 checked below can only come from the new file.
  mission_->pilot_status = PilotStatus{};
  EXPECT_EQ(mission_->LoadPilot(), 1);
  EXPECT_EQ(mission_->pilot_status.results[0].score, 400);
}

TEST_F(PilotFileTest, AFailedSaveKeepsTheOldFile) {
  mission_->pilot_status.results[0] = {1, 400, 10};
  ASSERT_EQ(mission_->SavePilot(), 1);
  const auto old_size = fs::file_size(pilotFile());
  std::ifstream before(pilotFile(), std::ios::binary);
  const std::vector<char> old_bytes((std::istreambuf_iterator<char>(before)), {});
  // The new archive is written beside the old one: a directory in its way
  // makes the write fail.
  fs::create_directories(pilotFile().string() + ".tmp/x");
  // A different score, so old and new archives would differ in their bytes.
  mission_->pilot_status.results[0] = {1, 999, 10};
  EXPECT_EQ(mission_->SavePilot(), 0);
  ASSERT_EQ(fs::file_size(pilotFile()), old_size);
  std::ifstream after(pilotFile(), std::ios::binary);
  EXPECT_EQ(std::vector<char>((std::istreambuf_iterator<char>(after)), {}), old_bytes);
}

// A full disk, made with the file-size limit: a won mission's result that
// cannot be saved is a failure the caller sees and the terminal and error
// log name; the old file stays, and a damaged one stays the pilot's file.
TEST_F(PilotFileTest, ASaveOnAFullDiskIsSaidAndKeepsWhatWasThere) {
  ASSERT_EQ(mission_->SavePilot(), 1);
  const std::string good = slurp(pilotFile());
  const std::string garbage(100, '\x5a');
  for (const std::string& old : {good, garbage}) {
    SCOPED_TRACE(old == good ? "a good file" : "a damaged file");
    // Forgets the fault of the previous pass, since the first one recorded is what gets checked
    // below.
    qErrClearFileFaults();
    std::ofstream(pilotFile(), std::ios::binary | std::ios::trunc) << old;
    // Makes 700 a first win on both passes; a 700 left over from the first would make the second
    // no improvement.
    mission_->pilot_status = PilotStatus{};
    win(700, 30);
    int recorded = 0;
    {
      // The inner block ends the limit before the checks run, so they read files and report under
      // normal conditions.
      TestFullDisk full(16);
      ASSERT_TRUE(full.set());
      recorded = mission_->RecordResult();
    }
    // -1 sets a failed save apart from 0, a place outside the campaign, and 1, which covers
    // recorded and nothing to record.
    EXPECT_EQ(recorded, -1);
    // What the terminal and the error log were told.
    const std::string said = qErrFirstFileFault();
    // rfind with position 0 matches only at the start of the string, so this tests the prefix.
    EXPECT_EQ(said.rfind("SavedGames/Ace.000: could not be written", 0), 0u) << said;
    EXPECT_EQ(slurp(pilotFile()), old);
  }
}

TEST_F(PilotFileTest, ARefusedNameSavesNothingAndDeletesNothing) {
  fs::create_directories(dir_.path() / "SavedGames");
  // The file that "../x" would reach from inside SavedGames, put there to prove it is neither
  // overwritten nor deleted.
  std::ofstream(dir_.path() / "x.000") << "keep";
  SetPlayerName("../x");
  EXPECT_EQ(mission_->SaveDirectory(), "");
  // A refused name is not a save failure: it returns 1 and writes nothing.
  EXPECT_EQ(mission_->SavePilot(), 1);
  EXPECT_EQ(mission_->DeletePilot(), 0);
  EXPECT_TRUE(fs::exists(dir_.path() / "x.000"));
  // A default-constructed iterator is the end, so equality means the directory is empty.
  EXPECT_EQ(fs::directory_iterator(dir_.path() / "SavedGames"), fs::directory_iterator());
}

TEST_F(PilotFileTest, DeleteRemovesThePilotsFilesOnly) {
  ASSERT_EQ(mission_->SavePilot(), 1);
  const fs::path saved = dir_.path() / "SavedGames";
  // Besides Ace.000, the pilot's files here are the name with other three-digit endings and the
  // .tmp and .damaged leftovers. Ace.txt and another pilot's file must stay.
  for (const char* name : {"Ace.105", "Ace.399", "Ace.189", "Ace.txt", "Other.000", "Ace.000.tmp", "Ace.000.damaged"})
    std::ofstream(saved / name) << 1;
  EXPECT_EQ(mission_->DeletePilot(), 1);
  for (const char* gone : {"Ace.000", "Ace.105", "Ace.399", "Ace.189", "Ace.000.tmp", "Ace.000.damaged"})
    EXPECT_FALSE(fs::exists(saved / gone)) << gone;
  for (const char* kept : {"Ace.txt", "Other.000"}) EXPECT_TRUE(fs::exists(saved / kept)) << kept;
  SetPlayerName("");
  EXPECT_EQ(mission_->DeletePilot(), 0);
}

TEST_F(PilotFileTest, TheMissionListStopsAtItsLastEntry) {
  // The position is a global that SetUp leaves alone, so the test sets it to match the mission
  // chosen there.
  g_mission_list_position = 0;
  EXPECT_FALSE(mission_->IsLastListedMission());
  EXPECT_FALSE(mission_->AtLastListEntry());
  EXPECT_EQ(mission_->SelectNextMission(), 1);
  EXPECT_EQ(mission_->theatre, 1);
  EXPECT_EQ(mission_->mission, 5);
  EXPECT_EQ(mission_->GetMissionId(), 105);
  EXPECT_TRUE(mission_->IsLastListedMission());
  EXPECT_TRUE(mission_->AtLastListEntry());
  // At the end the call is refused and nothing moves: the position stays 1 and the mission 5,
  // which the checks after the jump confirm.
  EXPECT_EQ(mission_->SelectNextMission(), 0);
  EXPECT_EQ(mission_->JumpToMission(3), 0);
  EXPECT_EQ(g_mission_list_position, 1);
  EXPECT_EQ(mission_->mission, 5);
  // The debrief's next mission: refused after a loss and after the last one.
  mission_->SetWon(1);
  // The mission is won, so this refusal comes from being at the last entry; the one below is at
  // the first entry and comes from the loss.
  EXPECT_EQ(mission_->Continue(1, 0), 0);
  mission_->SetMission(1, 1);
  g_mission_list_position = 0;
  mission_->SetWon(0);
  EXPECT_EQ(mission_->Continue(1, 0), 0);
  EXPECT_EQ(mission_->mission, 1);
  EXPECT_EQ(g_mission_list_position, 0);
}

}  // namespace
