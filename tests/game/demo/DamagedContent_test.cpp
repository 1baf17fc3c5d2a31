// Content missing or damaged in the run tree, through the built program: each
// file is named on the terminal and in "kelvo.err" as "kelvo: FILE: why",
// with what the game does without it, whatever KELVO_ERRORS says, and the
// game goes on where it can. Each case is a run in a mirror of the run tree
// with the one file or folder taken away or 16 bytes of it overwritten.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "program_child.h"
#include "qImage/qImgTexture.h"
#include "qReader/CQarFile.h"
#include "recorded_flight.h"
#include "test_run_mirror.h"
#include "test_temp_dir.h"

namespace damaged_content_test {

namespace fs = std::filesystem;
using recorded_flight::FlightRun;
using recorded_flight::readAll;
using recorded_flight::writeAll;

constexpr size_t kDamageBytes = 16;

// Where the 16 bytes go in the file; -1 when the file offers no such place.
using Place = long (*)(const fs::path& file);

long atStart(const fs::path&) { return 0; }

// The block of an archive's entry, from its start, and a text inside it.
long entryStart(const fs::path& archive, const char* entry) {
  CQarFile qar;
  const QarEntry* e = qar.OpenRead(archive.c_str()) ? qar.FindEntry(entry) : nullptr;
  return e ? static_cast<long>(e->offset) : -1;
}
long textInEntry(const fs::path& archive, const char* entry, const std::string& text) {
  const long start = entryStart(archive, entry);
  const size_t at = readAll(archive).find(text, start < 0 ? 0 : static_cast<size_t>(start));
  return start < 0 || at == std::string::npos ? -1 : static_cast<long>(at);
}

struct ContentCase {
  const char* name;
  const char* file;  // from the mirror's root: a file, or a folder taken away whole
  Place place;       // null: taken away
  std::vector<std::string> options;
  const char* named;  // the file as the program names it
  const char* why;    // how what it says of the file begins
  int exit_code;
};

void PrintTo(const ContentCase& c, std::ostream* out) { *out << c.name; }

FlightRun runWithout(const fs::path& mirror, const ContentCase& c) {
  std::vector<std::string> options{"--seed", "1"};
  options.insert(options.end(), c.options.begin(), c.options.end());
  return recorded_flight::runProgramIn(mirror, "", options, false, 3000);
}

// The line naming the file on the terminal and in the error log.
void expectSaid(const FlightRun& run, const std::string& named, const std::string& why) {
  const std::string line = "kelvo: " + named + ": " + why;
  EXPECT_NE(run.terminal.find(line), std::string::npos) << line << "\n" << run.errors;
  EXPECT_NE(run.error_log.find(line), std::string::npos) << line << "\n" << run.errors;
}

// No line of the terminal leaves out whom it is about.
void expectEveryLineNamed(const FlightRun& run) {
  std::istringstream lines(run.terminal);
  for (std::string line; std::getline(lines, line);) EXPECT_NE(line.rfind(": ", 0), 0u) << run.errors;
}

class DamagedContent : public ::testing::TestWithParam<ContentCase> {};

TEST_P(DamagedContent, IsNamedWithWhatTheGameDoesWithoutIt) {
  const ContentCase& c = GetParam();
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  const fs::path at = MirrorOwnPath(mirror.path(), c.file);
  ASSERT_TRUE(fs::exists(at)) << c.file;
  if (!c.place) {
    fs::remove_all(at);
  } else {
    // The mirror's own copy, damaged where the case says.
    std::string bytes = readAll(fs::canonical(at));
    const long where = c.place(fs::canonical(at));
    ASSERT_GE(where, 0) << c.file;
    ASSERT_LE(static_cast<size_t>(where) + kDamageBytes, bytes.size()) << c.file;
    bytes.replace(static_cast<size_t>(where), kDamageBytes, kDamageBytes, '\xa5');
    fs::remove(at);
    writeAll(at, bytes);
  }
  const FlightRun run = runWithout(mirror.path(), c);
  EXPECT_EQ(run.exit_code, c.exit_code) << run.errors;
  expectSaid(run, c.named, c.why);
  expectEveryLineNamed(run);
}

std::string caseName(const ::testing::TestParamInfo<ContentCase>& info) { return info.param.name; }

const std::vector<std::string> kFlight{"--fast-start"};

INSTANTIATE_TEST_SUITE_P(
    RunTree, DamagedContent,
    ::testing::Values(
        // The splash the window shows while the game starts.
        ContentCase{"SplashGone", "game/resources/GAMEBMP.bmp", nullptr, {}, "resources\\GAMEBMP.bmp",
                    "missing: no splash shows while the game starts", 0},
        ContentCase{"SplashDamaged", "game/resources/GAMEBMP.bmp", atStart, {}, "resources\\GAMEBMP.bmp",
                    "damaged (not a whole 24-bit bitmap): no splash shows while the game starts", 0},
        // The sound archives: all gone, a wave in one damaged, a name of its
        // directory damaged.
        ContentCase{"SoundsGone", "data/sound", nullptr, {}, "..\\data\\sound\\soundsH.qbd",
                    "missing, and so are soundsM.qbd and soundsL.qbd: the sounds are silent", 0},
        ContentCase{"SoundArchiveDamaged", "data/sound/soundsH.qbd", atStart, kFlight, "..\\data\\sound\\soundsH.qbd",
                    "the sound engine.wav in it is damaged: it is silent", 0},
        ContentCase{"SoundArchiveDirectoryDamaged", "data/sound/soundsH.qbd",
                    [](const fs::path& f) {
                      // The name of the directory's last entry, before the trailer.
                      return static_cast<long>(fs::file_size(f)) - 8 - QAR_ENTRY_SIZE + 8;
                    },
                    kFlight, "..\\data\\sound\\soundsH.qbd", "holds no ", 0},
        // The movies of the introduction.
        ContentCase{"MoviesGone", "data/movies", nullptr, {}, "..\\data\\movies\\intro.avi",
                    "missing: the movie is not shown", 0},
        ContentCase{"MovieDamaged", "data/movies/intro.avi", atStart, {}, "..\\data\\movies\\intro.avi",
                    "cannot be played (the file is damaged): the movie is not shown", 0},
        // The front end's image library, its first image's place in the
        // directory overwritten; the textures the software path draws.
        ContentCase{"ImageLibraryEntryDamaged", "game/qbd/rimage.qbd",
                    [](const fs::path&) {
                      return static_cast<long>(QIMG_LIBRARY_HEADER_SIZE + QIMG_LIBRARY_NAME_SIZE);
                    },
                    {}, "qbd\\rimage.qbd", "damaged (1 of its ", 0},
        ContentCase{"TexturesGoneOnTheSoftwarePath", "game/qbd/texture.qbd", nullptr, {"--fast-start", "--software"},
                    "texture.qbd",
                    "the image library is missing from the image path: its textures are drawn as the default "
                    "checkerboard",
                    0},
        // The reader archive the start needs: the program ends, and says so in its log too.
        ContentCase{"ReaderArchiveGone", "game/qbd/qrdr.qbd", nullptr, {}, "qbd\\qrdr.qbd", "the archive is missing",
                    1},
        // The mission's objectives inside its archive: their first bytes, and
        // a key's text.
        ContentCase{"ObjectivesDamaged", "game/qbd/c1/m01/qrdr.qbd",
                    [](const fs::path& f) { return entryStart(f, "objectives.qrd"); }, kFlight,
                    "qbd\\c1\\m01\\qrdr.qbd", "the reader file objectives.qrd in it is damaged: it is taken as missing",
                    0},
        ContentCase{"ObjectivesKeyDamaged", "game/qbd/c1/m01/qrdr.qbd",
                    [](const fs::path& f) { return textInEntry(f, "objectives.qrd", "PLAYER_LIVES") + 4; }, kFlight,
                    "qbd\\c1\\m01\\qrdr.qbd", "the reader file objectives.qrd in it is damaged: it is taken as missing",
                    0}),
    caseName);

// ---- Pilot files ----

class PilotFiles : public ::testing::Test {
 protected:
  void SetUp() override { MirrorRunTree(mirror_.path()); }
  fs::path pilot(const std::string& name) const { return mirror_.path() / "game" / "SavedGames" / (name + ".000"); }
  TestTempDir mirror_;
};

// A pilot file whose first bytes are overwritten holds results the game
// never writes: it is damaged, said at the start before any pilot is chosen,
// while a whole one beside it says nothing.
TEST_F(PilotFiles, AnOverwrittenPilotFileIsSaidAtTheStart) {
  ASSERT_TRUE(MirrorPilotWon(mirror_.path(), "ace", 1));
  ASSERT_TRUE(MirrorPilotWon(mirror_.path(), "whole", 1));
  std::string bytes = readAll(pilot("ace"));
  bytes.replace(0, kDamageBytes, kDamageBytes, '\xa5');
  writeAll(pilot("ace"), bytes);
  const FlightRun run = recorded_flight::runProgramIn(mirror_.path(), "", {"--seed", "1"}, false, 3000);
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  expectSaid(run, "SavedGames/ace.000", "damaged: the pilot's results start cleared");
  EXPECT_EQ(run.terminal.find("whole"), std::string::npos) << run.errors;
  EXPECT_EQ(readAll(pilot("ace")), bytes);
}

// A pilot the tree refuses to save (its temporary name taken by a
// directory): the cause the system gave is said, not a guess.
TEST_F(PilotFiles, ARefusedSaveSaysTheSystemsCause) {
  fs::create_directories(pilot("ace").string() + ".tmp/in the way");
  const InputScript script =
      InputScript().Key(300, kSpace).Click(2500, kMenuNewGame).Type(3500, "ace").Key(4400, kEnter);
  const FlightRun run = recorded_flight::runProgramIn(mirror_.path(), script.Text(), {"--seed", "1"}, false, 8000);
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  expectSaid(run, "SavedGames/ace.000", "could not be written (Is a directory): the pilot is not saved");
  EXPECT_FALSE(fs::exists(pilot("ace")));
}

}  // namespace damaged_content_test
