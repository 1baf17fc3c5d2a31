// The first mission in the program on the software renderer, through the
// fast start and the loadout, its first second of flight in the virtual
// cockpit: the window camera's picture, drawn into the frame for the
// cockpit's display to copy, leaves nothing behind it in the sky.
#include <gtest/gtest.h>

#include "game/mission/VehicleDriver.h"
#include "platform/plat_ddraw.h"
#include "program_child.h"
#include "qVideo/qVideo.h"
#include "test_golden_png.h"
#include "test_run_mirror.h"
#include "test_temp_dir.h"

namespace software_cockpit_test {

enum : int { kShown = 0, kNoStart = 2, kEnded = 3, kNoFlight = 4, kNotSky = 5 };

// The share of sky pixels, bright and bluest, in the top-left of the frame
// above the HUD's texts, where the window camera's picture is drawn before
// it is copied.
int skyPercent(const QimgRgba& image) {
  int sky = 0, all = 0;
  for (int y = 4; y < 44; y += 2)
    for (int x = 30; x < 145; x += 2, ++all) {
      const size_t i = (static_cast<size_t>(y) * image.width + x) * 4;
      const int r = image.rgba[i], g = image.rgba[i + 1], b = image.rgba[i + 2];
      sky += r + g + b > 450 && b > r && b > g;
    }
  return all ? sky * 100 / all : 0;
}

int fly(const std::filesystem::path& mirror) {
  const std::filesystem::path here = std::filesystem::current_path();
  ProgramChildStart(mirror);
  Vantir2App app;
  const char* argv[] = {"kelvo", "--fast-start", "--software"};
  std::string error;
  if (!ParseOptions(3, argv, &app.options, &error) || !app.InitInstance()) return kNoStart;
  int flight = 0;
  for (int pass = 0; pass < 3000; ++pass) {
    int result = 0;
    if (app.RunPass(&result)) return kEnded;
    if (g_loadout_open && g_loadout_state.Page()) g_loadout_state.Page()->Takeoff(true);
    if (!g_mission.loaded || app.GetCurrentState() != &app.in_game_state || ++flight < 30) continue;
    const QVidBuffer* b = qVidGetBuffer(QVID_BUFFER_PRIMARY);
    const PlatDDLocked m = platDDSurfaceMemory(b->surface);
    if (!m.pixels) return kNoFlight;
    const QimgRgba shot = goldenRgba(m.pixels, m.pitch / 2, 640, 480);
    // Rain streaks and the sky's darker top rows take a share; the box took
    // all of it.
    if (skyPercent(shot) >= 60) return kShown;
    goldenWritePng((here / "software_cockpit.actual.png").string(), shot);
    return kNotSky;
  }
  return kNoFlight;
}

TEST(SoftwareCockpit, TheWindowCamerasPictureLeavesNoBoxInTheSky) {
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  EXPECT_EXIT(std::_Exit(fly(mirror.path())), ::testing::ExitedWithCode(kShown), "")
      << "exit 5: see software_cockpit.actual.png";
}

}  // namespace software_cockpit_test
