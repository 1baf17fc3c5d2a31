// The first mission flown from an objectives file with values of the wrong
// type: the read goes on as the reader's rules say, so the mission still has
// its objectives, lives and markers and can be won, not only timed out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/mission/Mission.h"
#include "program_child.h"
#include "qReader/CQarFile.h"
#include "test_run_mirror.h"
#include "test_temp_dir.h"
#include "tools/qrd/qrd_text.h"

namespace mission_text_test {

namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The text with `from` replaced by `to`; fails the test when it is absent.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The mirror's "qbd" made a directory of links, with the first mission's
// reader archive built anew from the shipped sources, objectives.qrd as given.
void ReplaceMissionArchive(const fs::path& mirror, const std::string& objectives) {
  const fs::path qbd = mirror / "game" / "qbd";
  const fs::path shipped = fs::read_symlink(qbd);
  fs::remove(qbd);
  fs::create_directories(qbd);
  for (const auto& e : fs::recursive_directory_iterator(shipped)) {
    const fs::path to = qbd / fs::relative(e.path(), shipped);
    if (e.is_directory())
      fs::create_directories(to);
    else
      fs::create_symlink(e.path(), to);
  }
  const fs::path archive = qbd / "c1" / "m01" / "qrdr.qbd";
  fs::remove(archive);
  std::vector<fs::path> sources;
  for (const auto& e : fs::recursive_directory_iterator(KELVO_SOURCE_DIR "/data/c1/m01/qrdr"))
    if (e.path().extension() == ".qrd") sources.push_back(e.path());
  std::sort(sources.begin(), sources.end());
  CQarFile qar;
  ASSERT_EQ(qar.Create(archive.c_str()), 1);
  for (const fs::path& source : sources) {
    const std::string name = source.filename().string();
    const std::string text = name == "objectives.qrd" ? objectives : readText(source);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(qrdCompile(text, name, &bytes, &error)) << error;
    ASSERT_EQ(qar.AddEntry(name.c_str(), bytes.data(), static_cast<int>(bytes.size())), 1);
  }
  ASSERT_EQ(qar.Close(), 1);
}

// A float where a whole number belongs counts by its whole part; a marker
// without its position is left out alone. Neither fails the whole read.
TEST(FlightInPlay, AFloatLivesCountAndAMarkerWithoutPositionLeaveTheRestOfTheMission) {
  const std::string shipped = readText(KELVO_SOURCE_DIR "/data/c1/m01/qrdr/objectives.qrd");
  std::string text = replaced(shipped, "PLAYER_LIVES 3\n", "PLAYER_LIVES 3.0\n");
  text = replaced(text, "MARKER1 { DESC \"SAM site\" POS { -1700.0 0.0 -1700.0 } }", "MARKER1 { DESC \"SAM site\" }");
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  ASSERT_NO_FATAL_FAILURE(ReplaceMissionArchive(mirror.path(), text));
  EXPECT_EXIT(
      {
        ProgramChildStart(mirror.path());
        Vantir2App app;
        if (!ProgramFastStartFlight(app, [&](int n) { return ProgramFramesPastLoadout(app, n); })) std::_Exit(2);
        ProgramFramesPastLoadout(app, 30);
        // Three lives read, the first in use from the load on.
        const bool held = g_mission.player_lives == 2 && g_mission.objective_count == 4 && !g_mission.ended &&
                          g_mission.file_values.markers.size() == 1;
        app.ExitInstance();
        std::_Exit(held ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace mission_text_test
