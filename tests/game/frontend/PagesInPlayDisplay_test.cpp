// The display modes and the two renderers through the whole program, as a
// player meets them: a resolution chosen on Display & Sound and the flights
// after it, the page's labels after a change and after a restart, the
// software path's pictures beside the default path's, and the output log's
// line naming the renderer. Each run is the program in a child process in a
// mirror of the run tree (program_child.h), every frame a thirtieth of a
// second on the manual clock; the pictures are checked against goldens in
// golden/ within the tolerances stated here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "game/app/Vantir2Options.h"
#include "game/demo/program_child.h"
#include "game/drawn_on_screen.h"
#include "game/frontend/Configure.h"
#include "game/hud/CHud.h"
#include "game/hud/Hud.h"
#include "game/settings/Settings.h"
#include "qVideo/qVideo.h"
#include "test_golden_png.h"
#include "test_run_mirror.h"
#include "test_temp_dir.h"

namespace pages_in_play_display_test {

namespace fs = std::filesystem;

// The child's exit codes besides 0.
enum : int { kNoStart = 2, kNotReached = 4, kNoPicture = 5 };

struct Path {
  const char* name;
  bool software;
};
constexpr Path kDefault{"default", false}, kSoftware{"software", true};

// Button centres of the pages besides those of program_child.h, on the
// 640 x 480 pages.
constexpr ScriptPoint kOptionsDisplay{320, 428}, kConfigureBack{520, 428};
constexpr ScriptPoint kResolution{330, 108}, kDriver{330, 140}, kBare{600, 20};
constexpr ScriptPoint kPausedRestart{160, 184}, kPausedConfigure{160, 280};
constexpr int kF8 = 66;

// What a child's watch says after a pass: go on, or end the run with a code.
constexpr int kGoOn = -1;
using Watch = std::function<int(Vantir2App&)>;

// The program on the path with the options, its input the script, the watch
// after every pass. A program that ends by itself gives its own exit code.
int runProgram(const fs::path& mirror, const Path& path, std::vector<const char*> args, const InputScript& script,
               const Watch& watch) {
  alarm(300);  // a hang ends the child instead of stalling the suite
  std::ofstream(mirror / "keys.txt") << script.Text();
  ProgramChildStart(mirror);
  Vantir2App app;
  args.insert(args.begin(), "kelvo");
  if (path.software) args.push_back("--software");
  std::string error;
  if (!ParseOptions(static_cast<int>(args.size()), args.data(), &app.options, &error) || !app.InitInstance())
    return kNoStart;
  // The states it passed, for a failure's message.
  ProgramRecord record;
  const auto ended = [&](int code) {
    record.Line("exit code " + std::to_string(code));
    std::ofstream(mirror / "road.txt") << record.Text();
    return code;
  };
  for (int pass = 0; pass < 30 * 240; ++pass) {
    int result = 0;
    if (app.RunPass(&result)) return ended(result);
    app.AfterPass();
    record.State(ProgramStateName(app));
    if (const int code = watch(app); code != kGoOn) {
      app.ExitInstance();
      return ended(code);
    }
  }
  return ended(kNotReached);
}

// The child run, ending with 0.
void expectChild(const std::function<int()>& run) {
  EXPECT_EXIT(std::_Exit(run()), ::testing::ExitedWithCode(0), "");
}

std::string fileText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void appendLine(const fs::path& file, const std::string& line) { std::ofstream(file, std::ios::app) << line << '\n'; }

// The picture on the screen, written to the file.
bool writeShownPicture(const fs::path& file) {
  QImgImage* shot = qVidCaptureBuffer(QVID_BUFFER_PRIMARY);
  if (!shot) return false;
  const QimgRgba picture =
      goldenRgba(static_cast<const uint16_t*>(shot->pixels), shot->row_length, shot->width, shot->height);
  qImgRelease(shot);
  goldenWritePng(file.string(), picture);
  return true;
}

// What the flight shows: the running mode, the size of the picture, the
// HUD's view (0 for none) and whether the 2D cockpit is built.
std::string flightFacts() {
  QImgImage* shot = qVidCaptureBuffer(QVID_BUFFER_PRIMARY);
  std::ostringstream o;
  o << "mode " << GetVMode() << " picture " << (shot ? shot->width : 0) << "x" << (shot ? shot->height : 0)
    << " view " << HudGetViewId() << " 2D cockpit " << (HudInstance().cockpit_2d_built ? 1 : 0);
  if (shot) qImgRelease(shot);
  return o.str();
}

// The flight shows: no page over it.
bool flying(Vantir2App& app) {
  return app.GetCurrentState() == &app.in_game_state && app.in_game_state.flight_seconds > 0;
}

// A watch that counts the passes of each flight (a flight ends when a page
// opens over it); after `frames` passes (30 or more) of the flight numbered
// `flight` (from 1) it writes the picture and the facts as `name`, and after
// the last of them ends the run.
class FlightShots {
 public:
  struct Shot {
    int flight, frames;
    std::string name;
  };
  FlightShots(fs::path mirror, std::vector<Shot> shots) : mirror_(std::move(mirror)), shots_(std::move(shots)) {}

  int operator()(Vantir2App& app) {
    if (!flying(app)) {
      frames_ = 0;
      return kGoOn;
    }
    // The deck's loadout opens within a second of a flight's start: a
    // flight counts once it has flown that long.
    if (++frames_ == 30) ++flight_;
    const Shot& next = shots_[taken_];
    if (flight_ != next.flight || frames_ != next.frames) return kGoOn;
    if (!writeShownPicture(mirror_ / (next.name + ".png"))) return kNoPicture;
    appendLine(mirror_ / "facts.txt", next.name + ": " + flightFacts());
    return ++taken_ == shots_.size() ? 0 : kGoOn;
  }

 private:
  fs::path mirror_;
  std::vector<Shot> shots_;
  size_t taken_ = 0;
  int flight_ = 0, frames_ = 0;
};

// The output log's lines naming the renderer.
std::vector<std::string> videoLines(const fs::path& mirror) {
  std::istringstream in(fileText(mirror / "game" / "kelvo.out"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("video: ", 0) == 0) lines.push_back(line);
  return lines;
}

std::string renderer(const Path& path) {
  return path.software ? "video: the software renderer, " : "video: the Direct3D renderer on ";
}

// A picture of the mirror against a golden.
void expectPicture(const fs::path& mirror, const std::string& shot, const std::string& golden,
                   GoldenTolerance tolerance) {
  const QimgRgba picture = goldenReadPng((mirror / (shot + ".png")).string());
  ASSERT_GT(picture.width, 0);
  goldenExpectPng(std::string(KELVO_GOLDEN_DIR) + "/" + golden + ".png", picture, tolerance);
}

// The flights' pictures, checked against their own goldens: a pixel may be a
// little off (a few levels of rounding), and a few of them (the rain's
// streaks) more.
constexpr GoldenTolerance kFlightTolerance{24, 0.01};

// The fast start's waits passed by Space every 0.3 s, as the mirror's own
// keys pass them.
InputScript fastStartKeys() {
  InputScript s;
  for (int ms = 0; ms < 8000; ms += 300) s.Key(ms, kSpace, 50);
  return s;
}

// A watch that, once the fast start's flight begins, drops what is left of
// the start's keys (a Space on the deck would launch the jet) and plays the
// road from then on; then the inner watch.
Watch fromTheFlight(const InputScript& road, Watch inner) {
  return [road, inner, started = false](Vantir2App& app) mutable {
    if (!started && app.in_game_state.flight_seconds > 0) {
      started = true;
      platInputScriptClear();
      platDIScriptKey(kSpace, false);
      platInputScriptAdd(road.Text(), "the road", platTimeMicros());
    }
    return inner(app);
  };
}

// ---- A resolution chosen before a flight ----

struct ModeChange {
  int mode, clicks;  // the mode chosen, by that many clicks from 640 x 480
  int width, height, page_y;  // the picture's size; the pages' origin there
  int cockpit_view;  // the HUD's view of the cockpit in the mode
  const char* described;
};
const ModeChange kModeChanges[] = {
    {3, 3, 640, 480, 0, HUD_VIEW_COCKPIT_2D, "display mode 3 (320 x 240 doubled on 640 x 480)"},
    {7, 2, 1024, 768, 144, HUD_VIEW_VIRTUAL_COCKPIT, "display mode 7 (1024 x 768)"}};

// The main menu's Configure, Display & Sound and the resolution clicked to
// the mode, Back and Back; then New Game flies the first mission, its
// loadout's Takeoff clicked where the mode shows it. Two seconds into the
// flight, in the outside view, and after F8 twice, in the cockpit (the 2D
// cockpit in mode 3), its pictures are whole at the mode's size with the
// HUD, as the mode's goldens have them; the output log names the renderer
// at the start and again with the new mode.
void expectNextFlight(const Path& path) {
  for (const ModeChange& c : kModeChanges) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    InputScript s;
    s.Key(300, kSpace).Click(2500, kMenuConfigure).Click(4000, kOptionsDisplay);
    for (int i = 0; i < c.clicks; ++i) s.Click(5500 + i * 1000, kResolution);
    s.Click(9000, kConfigureBack).Click(10500, kOptionsBack);
    s.Click(12000, kMenuNewGame).Type(13000, "ace").Key(13900, kEnter).Click(14500, kNewGameStart);
    s.Key(18500, kSpace).Key(20000, kSpace).Click(22500, {kTakeoff.x, kTakeoff.y + c.page_y});
    s.Key(25500, kF8, 300).Key(26500, kF8, 300);
    TestTempDir mirror;
    MirrorRunTree(mirror.path());
    FlightShots shots(mirror.path(), {{1, 60, "flight"}, {1, 150, "cockpit"}});
    expectChild([&] { return runProgram(mirror.path(), path, {}, s, std::ref(shots)); });
    const std::string shown = "mode " + std::to_string(c.mode) + " picture " + std::to_string(c.width) + "x" +
                              std::to_string(c.height) + " view ";
    const std::string built = c.mode == 3 ? " 2D cockpit 1\n" : " 2D cockpit 0\n";
    EXPECT_EQ(fileText(mirror.path() / "facts.txt"), "flight: " + shown + "1" + built + "cockpit: " + shown +
                                                         std::to_string(c.cockpit_view) + built)
        << fileText(mirror.path() / "road.txt");
    for (const char* shot : {"flight", "cockpit"})
      expectPicture(mirror.path(), shot, std::string(shot) + "_mode" + std::to_string(c.mode) + "_" + path.name,
                    kFlightTolerance);
    const std::vector<std::string> lines = videoLines(mirror.path());
    ASSERT_EQ(lines.size(), 2u) << fileText(mirror.path() / "game" / "kelvo.out");
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(lines[i].rfind(renderer(path), 0), 0u) << lines[i];
      const std::string mode = i == 0 ? "display mode 5 (640 x 480)" : c.described;
      EXPECT_NE(lines[i].find(mode), std::string::npos) << lines[i];
    }
  }
}

TEST(PagesInPlay, TheNextFlightAfterAResolutionChangeIsWholeWithItsHudOnTheDefaultPath) {
  expectNextFlight(kDefault);
}
TEST(PagesInPlay, TheNextFlightAfterAResolutionChangeIsWholeWithItsHudOnTheSoftwarePath) {
  expectNextFlight(kSoftware);
}

// ---- A resolution chosen in flight ----

// In the fast start's flight, off the catapult and climbing: Escape, the
// mission menu's Configure, Display & Sound, the resolution clicked to
// 320 x 240, Back, Back and Resume Mission: three seconds on the flight goes
// on whole in its own mode with its HUD. Escape and Restart Mission: the
// new flight opens 320 x 240, its 2D cockpit built and its HUD whole.
void expectResumedFlight(const Path& path) {
  InputScript s;
  s.Click(2000, kTakeoff).Key(3000, kSpace, 300);
  s.Key(6300, kAfterburner, 12000).Key(9000, kNoseUp, 1500).Key(9500, kGear);
  s.Key(12000, kEscape).Click(13500, kPausedConfigure).Click(15000, kOptionsDisplay);
  for (int i = 0; i < 3; ++i) s.Click(16500 + i * 1000, kResolution);
  s.Click(20000, kConfigureBack).Click(21500, kOptionsBack).Click(23000, kPausedResume);
  s.Key(28000, kEscape).Click(29500, kPausedRestart).Click(33000, kTakeoff);
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  FlightShots shots(mirror.path(), {{2, 90, "resumed"}, {3, 60, "restarted"}});
  expectChild([&] {
    return runProgram(mirror.path(), path, {"--fast-start"}, fastStartKeys(), fromTheFlight(s, std::ref(shots)));
  });
  EXPECT_EQ(fileText(mirror.path() / "facts.txt"),
            "resumed: mode 5 picture 640x480 view 3 2D cockpit 0\n"
            "restarted: mode 3 picture 640x480 view 1 2D cockpit 1\n")
      << fileText(mirror.path() / "road.txt");
  expectPicture(mirror.path(), "resumed", std::string("resumed_") + path.name, kFlightTolerance);
  expectPicture(mirror.path(), "restarted", std::string("restarted_") + path.name, kFlightTolerance);
}

TEST(PagesInPlay, AFlightResumedAfterAResolutionChangeKeepsItsModeAndTheRestartFliesTheNewOneOnTheDefaultPath) {
  expectResumedFlight(kDefault);
}
TEST(PagesInPlay, AFlightResumedAfterAResolutionChangeKeepsItsModeAndTheRestartFliesTheNewOneOnTheSoftwarePath) {
  expectResumedFlight(kSoftware);
}

// ---- Display & Sound's labels ----

// The label of the cycle that the picture shown has: the item whose text,
// drawn again where the page draws it, is on the screen.
std::string shownLabel(CPageCycleButton& cycle) {
  std::string shown;
  for (int i = 0; i < cycle.count; ++i) {
    CTwoDFlashText* item = cycle.item_texts[i].get();
    if (item && DrawnOnScreen([&] { item->Render(); }) >= 0.98)
      shown += (shown.empty() ? "" : " and ") + std::string(item->GetText());
  }
  return shown.empty() ? "nothing" : shown;
}

// A watch of the configure page: each time its labels change, a line of
// what the screen shows, with the mode that runs.
class LabelRecord {
 public:
  explicit LabelRecord(fs::path file) : file_(std::move(file)) {}
  int operator()(Vantir2App&) {
    CConfigureScreen* page = g_configure_state.Page();
    if (!page || !page->active) {
      frames_ = 0;
      return kGoOn;
    }
    const std::string line = "resolution " + shownLabel(page->resolution) + ", driver " + shownLabel(page->driver) +
                             ", mode " + std::to_string(GetVMode());
    // What the screen keeps showing, not the frame of a click.
    frames_ = line == seen_ ? frames_ + 1 : 0;
    seen_ = line;
    // A label under the pointer shows in its rollover colours, no item's.
    if (frames_ == 10 && line != last_ && line.find("nothing") == std::string::npos) {
      appendLine(file_, line);
      last_ = line;
    }
    return kGoOn;
  }

 private:
  fs::path file_;
  std::string seen_, last_;
  int frames_ = 0;
};

// Where a mode puts the main menu and the other pages.
struct PageOrigins {
  int menu_x, menu_y, page_y;
};
ScriptPoint at(ScriptPoint p, int x, int y) { return {p.x + x, p.y + y}; }

// The introduction passed, the main menu's Configure and Display & Sound,
// the clicks on the page there, Back, Back and Quit.
InputScript displayAndSoundThenQuit(const PageOrigins& o, const std::vector<ScriptPoint>& clicks) {
  InputScript s;
  s.Key(300, kSpace).Click(2500, at(kMenuConfigure, o.menu_x, o.menu_y)).Click(4000, at(kOptionsDisplay, 0, o.page_y));
  int ms = 6000;
  // Each click, then one on a bare part of the page: the pointer left on a
  // label would show it in its rollover colours.
  for (const ScriptPoint& p : clicks) {
    ms += 1500;
    s.Click(ms, at(p, 0, o.page_y)).Click(ms + 700, at(kBare, 0, o.page_y));
  }
  s.Click(ms + 1500, at(kConfigureBack, 0, o.page_y)).Click(ms + 3000, at(kOptionsBack, 0, o.page_y));
  s.Click(ms + 4500, at(kMenuQuit, o.menu_x, o.menu_y));
  return s;
}

// Display & Sound opens on what runs (640 x 480, the hardware family);
// a click on each shows the next item, which is the one in effect. Quit,
// and the next start's page shows the driver kept and the mode that start
// opened: the chosen one with --software, 640 x 480 on the default path,
// whose 3D device opens that mode.
void expectLabels(const Path& path) {
  const InputScript first = displayAndSoundThenQuit({0, 0, 0}, {kResolution, kDriver});
  // With --software the second start opens 800 x 600, its pages placed there.
  const InputScript second = displayAndSoundThenQuit(path.software ? PageOrigins{112, 60, 60} : PageOrigins{}, {});
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  const fs::path record = mirror.path() / "labels.txt";
  for (const InputScript* script : {&first, &second}) {
    appendLine(record, "start");
    LabelRecord labels(record);
    expectChild([&] { return runProgram(mirror.path(), path, {}, *script, std::ref(labels)); });
  }
  const std::string kept = path.software ? "800 x 600, driver Software, mode 6" : "640 x 480, driver Software, mode 5";
  EXPECT_EQ(fileText(record),
            "start\n"
            "resolution 640 x 480, driver Hardware, mode 5\n"
            "resolution 800 x 600, driver Hardware, mode 5\n"
            "resolution 800 x 600, driver Software, mode 5\n"
            "start\n"
            "resolution " + kept + "\n")
      << fileText(mirror.path() / "road.txt");
}

TEST(PagesInPlay, DisplayAndSoundShowsWhatIsInEffectAfterAChangeAndAfterARestartOnTheDefaultPath) {
  expectLabels(kDefault);
}
TEST(PagesInPlay, DisplayAndSoundShowsWhatIsInEffectAfterAChangeAndAfterARestartOnTheSoftwarePath) {
  expectLabels(kSoftware);
}

// ---- The software path's pictures beside the default path's ----

// A part of a picture that both renderers draw alike.
struct Part {
  const char* name;
  int x, y, w, h;
};

// The fast start's pictures: the loadout page (its preview's sky and the
// jet's shadow on the deck), the flight on the catapult in the cockpit (the
// cloud layer over the carrier's island, the marker view's box on the
// middle display) and in the outside view (the jet's shadow, the marker
// view's box on the screen).
const Part kParts[] = {
    {"loadout_sky", 8, 7, 316, 60},       {"loadout_shadow", 110, 150, 110, 70},
    {"cockpit_cloud", 0, 0, 240, 12},     {"cockpit_marker", 256, 304, 120, 80},
    {"outside_shadow", 180, 325, 290, 65}, {"outside_marker", 476, 26, 154, 112},
};

// Each part of the pictures matches the default path's golden within the
// tolerance: a pixel within 40 levels in each channel (the renderers filter,
// light and fog apart), and at most a fifth of the part's pixels further off
// (the middle display's text, drawn through the cockpit's texture, lands a
// pixel apart: a tenth of its part). A black sky, a missing shadow or a
// black cloud layer takes two fifths of its part or more.
constexpr GoldenTolerance kRendererTolerance{40, 0.2};

void expectPicturesLikeTheDefaultPaths(const Path& path) {
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  int step = 0, frames = 0;
  const Watch watch = [&](Vantir2App& app) -> int {
    CLoadoutScreen* loadout = g_loadout_state.Page();
    ++frames;
    if (step == 0 && loadout && loadout->active && frames > 90) {
      if (!writeShownPicture(mirror.path() / "loadout.png")) return kNoPicture;
      platInputScriptAdd(InputScript().Click(0, kTakeoff).Text(), "the loadout", platTimeMicros());
      step = 1;
    } else if (step == 1 && flying(app)) {
      step = 2;
      frames = 0;
    } else if (step == 2 && frames == 45) {
      if (!writeShownPicture(mirror.path() / "cockpit.png")) return kNoPicture;
      platDIScriptKey(kF8, true);
      step = 3;
    } else if (step == 3 && frames == 48) {
      platDIScriptKey(kF8, false);
    } else if (step == 3 && frames == 75) {
      if (!writeShownPicture(mirror.path() / "outside.png")) return kNoPicture;
      appendLine(mirror.path() / "facts.txt", "outside view " + std::to_string(HudGetViewId()));
      return 0;
    }
    return kGoOn;
  };
  expectChild(
      [&] { return runProgram(mirror.path(), path, {"--fast-start"}, fastStartKeys(), fromTheFlight({}, watch)); });
  EXPECT_EQ(fileText(mirror.path() / "facts.txt"), "outside view 1\n") << fileText(mirror.path() / "road.txt");
  for (const Part& part : kParts) {
    const std::string name(part.name), picture = name.substr(0, name.find('_'));
    const QimgRgba whole = goldenReadPng((mirror.path() / (picture + ".png")).string());
    ASSERT_EQ(whole.width, 640) << picture;
    goldenExpectPng(std::string(KELVO_GOLDEN_DIR) + "/renderers_" + name + ".png",
                    goldenCrop(whole, part.x, part.y, part.w, part.h), kRendererTolerance, !path.software,
                    name + "_" + path.name);
  }
}

// The default path first: its pictures are the goldens.
TEST(PagesInPlay, TheSoftwarePathsPicturesMatchTheDefaultPaths) {
  for (const Path& path : {kDefault, kSoftware}) {
    SCOPED_TRACE(path.name);
    expectPicturesLikeTheDefaultPaths(path);
  }
}

}  // namespace pages_in_play_display_test
