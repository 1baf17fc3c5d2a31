// The whole program run in a test's child process, in a mirror of the run
// tree (test_run_mirror.h): its logs, settings and lock land in the mirror,
// the mirror's keys are played, and every frame is 1/30 s on the platform's
// manual clock.
#pragma once
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/app/Vantir2App.h"
#include "game/app/Vantir2Calls.h"
#include "game/frontend/Briefing.h"
#include "game/frontend/Commands.h"
#include "game/frontend/Debrief.h"
#include "game/frontend/Dialogs.h"
#include "game/frontend/FrontendScreens.h"
#include "game/frontend/Loadout.h"
#include "game/frontend/Multiplayer.h"
#include "game/frontend/NewGame.h"
#include "game/frontend/Options.h"
#include "game/mission/Mission.h"
#include "game/mission/PilotFile.h"
#include "platform/plat_dinput.h"
#include "platform/plat_inputscript.h"
#include "platform/plat_time.h"
#include "platform/plat_window.h"
#include "qFMV/CQFmvPlayer.h"
#include "qReader/CQarFile.h"
#include "test_repeatable_run.h"
#include "test_run_mirror.h"

// Before the program is made: the program's own repeatable run (its frame
// timer on the manual clock, the generator from one fixed value, the
// mission loaded between the briefing's frames, as a headless run loads).
inline void ProgramChildStart(const std::filesystem::path& mirror) {
  std::filesystem::current_path(mirror / "game");
  for (const char* v : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"}) setenv(v, mirror.c_str(), 1);
  // Space again and again: it passes each loading screen's key wait.
  setenv("KELVO_INPUT_SCRIPT", (mirror / "keys.txt").c_str(), 1);
  setenv("KELVO_QUIT_AFTER_MS", "900000", 1);
  platShutdown();
  g_mission = CMission{};
  StartRepeatableRun(kRunRandomStart);
}

// A bounded number of the program's passes, each ended as its loop ends
// one (a page's pass, which takes no frame time, moves the clock a frame);
// false when the program ended.
inline bool ProgramFrames(Vantir2App& app, int frames) {
  for (int i = 0; i < frames; ++i) {
    int result = 0;
    if (app.RunPass(&result)) return false;
    app.AfterPass();
  }
  return true;
}

// Frames of the program; a loadout page that opens meanwhile (the deck
// offers it) is left by its takeoff unless take_off is false.
inline bool ProgramFramesPastLoadout(Vantir2App& app, int count, bool take_off = true) {
  for (int i = 0; i < count; ++i) {
    if (!ProgramFrames(app, 1)) return false;
    CLoadoutScreen* loadout = g_loadout_state.Page();
    if (take_off && loadout && loadout->active && !g_loadout_state.leaving) loadout->takeoff.OnClick();
  }
  return true;
}

// A key pressed on the scripted input for a few frames (given by `frames`),
// with another held around it when `with`, then let go for a few.
template <class Frames>
void ProgramPressKey(Frames frames, int dik, int with = 0) {
  if (with) platDIScriptKey(with, true);
  platDIScriptKey(dik, true);
  frames(3);
  platDIScriptKey(dik, false);
  if (with) platDIScriptKey(with, false);
  frames(3);
}

// The program started with the options it has, until the flight's clock
// runs, frames given by `frames` (a count -> false when the program ended);
// the script's keys have passed the loading wait, and the key it pressed last
// comes up, as its next line would have it. False when the flight never began.
template <class Frames>
bool ProgramFlightStart(Vantir2App& app, Frames frames) {
  if (!app.InitInstance()) return false;
  for (int i = 0; i < 100000 && app.in_game_state.flight_seconds <= 0; ++i)
    if (!frames(1)) return false;
  platInputScriptClear();
  platDIScriptKey(57, false);  // Space
  return true;
}

// The same by the fast start on the software path.
template <class Frames>
bool ProgramFastStartFlight(Vantir2App& app, Frames frames) {
  app.options.start = CMD_FAST_START;
  app.options.commands.push_back({CMD_SOFTWARE});
  return ProgramFlightStart(app, frames);
}

// The program started with its options, flown to the deck past the
// loading's key wait, the start's loadout left; false when no flight came.
inline bool ProgramFlyToDeck(Vantir2App& app) {
  return ProgramFlightStart(app, [&](int n) { return ProgramFramesPastLoadout(app, n); }) &&
         ProgramFramesPastLoadout(app, 30);
}

// The fast start by the software renderer, flown to the deck.
inline bool ProgramFastStartToDeck(Vantir2App& app) {
  app.options.start = CMD_FAST_START;
  app.options.commands.push_back({CMD_SOFTWARE});
  return ProgramFlyToDeck(app);
}

// A point on the 640 x 480 pages.
struct ScriptPoint {
  int x, y;
};

// An input script, its lines at milliseconds after the window opens.
class InputScript {
 public:
  InputScript& Key(int ms, int dik, int hold_ms = 100) {
    return Line(ms, "key " + std::to_string(dik) + " down").Line(ms + hold_ms, "key " + std::to_string(dik) + " up");
  }
  // Lower-case letters, one every 200 ms (the keyboard's usages of a to z
  // run from 4).
  InputScript& Type(int ms, const std::string& letters) {
    for (size_t i = 0; i < letters.size(); ++i)
      Key(ms + static_cast<int>(i) * 200, platDIKeyFromUsage(4 + letters[i] - 'a'));
    return *this;
  }
  // A left click on a page: the pointer to the corner, then onto the point, a
  // frame apart. The pages' pointer goes 1.3 times as far as the mouse moves.
  InputScript& Click(int ms, ScriptPoint p) { return Press(ms, {scaled(p.x), scaled(p.y)}); }
  // A click on a dialog, which follows the window's own pointer.
  InputScript& DialogClick(int ms, ScriptPoint p) { return Press(ms, p); }
  // An axis line attaches a scripted joystick, its stick at the centre,
  // when it comes before the program's input starts.
  InputScript& Stick(int ms) { return Line(ms, "axis 0 X 0"); }
  const std::string& Text() const { return text_; }

 private:
  static int scaled(int v) { return static_cast<int>(std::lround(v / 1.3)); }
  InputScript& Press(int ms, ScriptPoint move) {
    return Line(ms, "mouse move -4000 -4000")
        .Line(ms + 50, "mouse move " + std::to_string(move.x) + " " + std::to_string(move.y))
        .Line(ms + 100, "mouse button 0 down")
        .Line(ms + 170, "mouse button 0 up");
  }
  InputScript& Line(int ms, const std::string& event) {
    text_ += std::to_string(ms) + " " + event + "\n";
    return *this;
  }
  std::string text_;
};

// The names of the states on the road ("briefing" while the briefing shows
// over the mission's start).
inline const char* ProgramStateName(Vantir2App& app) {
  if (BriefingIsRunning()) return "briefing";
  const CQGameState* s = app.GetCurrentState();
  const struct {
    const CQGameState* state;
    const char* name;
  } kStates[] = {{&app.demo_intro_state, "introduction"}, {&g_main_menu_state, "main menu"},
                 {&g_new_game_state, "new game"},         {&app.fast_start_state, "mission start"},
                 {&app.in_game_state, "flight"},          {&g_loadout_state, "loadout"},
                 {&g_debrief_state, "debrief"},           {&g_multi_exit_state, "confirmation"},
                 {&g_options_state, "options"},           {&g_timed_image_state, "closing image"},
                 {&g_commands_state, "commands"},         {&app.quit_state, "quit"}};
  for (const auto& k : kStates)
    if (s == k.state) return k.name;
  return s ? "another state" : "no state";
}

// The threads of this process.
inline int ProgramThreads() {
  int n = 0;
  for ([[maybe_unused]] const auto& t : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// The mirror's file at `relative` (from the mirror's root) taken away, or
// cut to its first half when `truncate`; the run tree itself stays whole
// (MirrorOwnPath). False when the run tree has no such file.
inline bool MirrorDamageFile(const std::filesystem::path& mirror, const std::filesystem::path& relative,
                             bool truncate) {
  namespace fs = std::filesystem;
  const fs::path at = MirrorOwnPath(mirror, relative);
  if (!fs::is_symlink(at) || !fs::is_regular_file(at)) return false;
  const fs::path source = fs::canonical(at);
  fs::remove(at);
  if (!truncate) return true;
  std::ifstream in(source, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream(at, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
  return true;
}

// What a child saw, one line each: the states as it entered them (at
// milliseconds after the start), the lines its road adds, then its end.
class ProgramRecord {
 public:
  void State(const std::string& name) { StateAt(name, platTimeMicros()); }
  // A state entered earlier in the pass, at that clock.
  void StateAt(const std::string& name, uint64_t at_us) {
    if (name == last_) return;
    last_ = name;
    out_ << "state " << (at_us - start_us_) / 1000 << ' ' << name << '\n';
  }
  void Line(const std::string& line) { out_ << line << '\n'; }
  std::string Text() const { return out_.str(); }

 private:
  uint64_t start_us_ = platTimeMicros();
  std::ostringstream out_;
  std::string last_;
};

// What a recorded run records besides the states after each pass, from
// the program's own records: each movie sequence as it began (under
// `movie_state`, or its own name when that is null), and the briefing's
// end as "briefing ended".
struct RecordedRunOptions {
  bool movies = false;
  const char* movie_state = nullptr;
  bool briefing_end = false;
};

// The record a recorded run writes, and what it has taken of the
// program's records.
inline ProgramRecord* g_program_record = nullptr;
inline RecordedRunOptions g_recorded_run;
inline size_t g_movies_recorded = 0;
inline BriefingShowings g_briefing_recorded;

// A recorded run's watch, after ProgramChildStart: the About box as its
// dialog waits.
inline void ProgramRecordedRun(ProgramRecord* record, const RecordedRunOptions& options = {}) {
  g_program_record = record;
  g_recorded_run = options;
  g_movies_recorded = qFmvStartedSequences().size();
  g_briefing_recorded = BriefingShown();
  g_dialog_host.before_pump = [](CDlgCmn* dialog, int) {
    if (dialog->template_id == 103) g_program_record->State("about box");
  };
}

// One pass of the program's loop, the repeatable run's end of pass after it
// (a page's pass, which takes no frame time, moves the clock a frame); then
// the movies and the briefing the pass showed, at the clock they came (the
// briefing shows within the pass that starts the mission).
inline bool ProgramRecordedPass(Vantir2App& app, int* result) {
  const bool ended = app.RunPass(result);
  if (!ended) app.AfterPass();
  const std::vector<QFmvStarted>& movies = qFmvStartedSequences();
  for (; g_movies_recorded < movies.size(); ++g_movies_recorded) {
    const QFmvStarted& m = movies[g_movies_recorded];
    const char* as = g_recorded_run.movie_state;
    if (g_recorded_run.movies) g_program_record->StateAt(as ? as : m.sequence, m.at_us);
  }
  const BriefingShowings shown = BriefingShown();
  if (shown.count != g_briefing_recorded.count) g_program_record->StateAt("briefing", shown.shown_us);
  if (g_recorded_run.briefing_end && shown.gone_us != 0 && shown.gone_us != g_briefing_recorded.gone_us)
    g_program_record->StateAt("briefing ended", shown.gone_us);
  g_briefing_recorded = shown;
  return ended;
}

// A pilot's file in the mirror's "SavedGames", as the program writes it,
// with that mission of the first theatre won.
inline bool MirrorPilotWon(const std::filesystem::path& mirror, const std::string& name, int mission) {
  const std::filesystem::path saved = mirror / "game" / "SavedGames";
  std::filesystem::create_directories(saved);
  PilotStatus won;
  won.results[PilotResultIndex(1, mission)].completed = 1;
  uint8_t status[kPilotStatusSize];
  EncodePilotStatus(won, status);
  const uint8_t version[4] = {};
  CQarFile archive;
  return archive.Create((saved / (name + ".000")).c_str()) &&
         archive.AddEntry("VANTIR_SAVELOAD_VERSION", version, 4) &&
         archive.AddEntry("Pilot_Status", status, kPilotStatusSize) && archive.Close();
}

// ---- The road ----

// DIK codes of the keys the player uses.
inline constexpr int kEscape = 1, kEnter = 28, kSpace = 57, kNoseUp = 208, kNoseDown = 200, kAfterburner = 30,
                     kGear = 34, kStation2 = 60, kFireMissile = 29, kPause = 197, kNearest = 49;

// Button centres on the 640 x 480 pages (data/qrdr/dialog.qrd), and the About
// box's OK in the window.
inline constexpr ScriptPoint kMenuNewGame{160, 136}, kMenuConfigure{160, 232}, kMenuQuit{160, 328};
inline constexpr ScriptPoint kPausedResume{160, 136}, kPausedMainMenu{160, 232};
inline constexpr ScriptPoint kNewGameStart{440, 456}, kNewGameMainMenu{160, 456};
inline constexpr ScriptPoint kTakeoff{500, 436};
inline constexpr ScriptPoint kDebriefMainMenu{200, 408};
inline constexpr ScriptPoint kConfirmYes{320, 248};
inline constexpr ScriptPoint kOptionsSkill{320, 104}, kOptionsBack{520, 428};
inline constexpr ScriptPoint kAboutOk{420, 236};

// The front of every road: the introduction skipped, a new pilot "ace" and
// the first mission started from the new-game page; its briefing skipped and
// the key wait after the load passed; after the lines `s` holds.
inline InputScript toTheDeck(InputScript s = {}) {
  s.Key(300, kSpace).Click(2500, kMenuNewGame).Type(3500, "ace").Key(4400, kEnter).Click(5000, kNewGameStart);
  s.Key(9000, kSpace).Key(10500, kSpace);
  return s;
}

// Then on the deck the loadout's TAKEOFF, and the catapult. The jet leaves
// the catapult at about 17.3 s.
inline InputScript toTheCatapult() {
  InputScript s = toTheDeck();
  s.Click(13000, kTakeoff).Key(14000, kSpace, 300);
  return s;
}

// The loadout page the deck offers, left by its TAKEOFF as a player clicks
// it: a click on the input script at the pass the page is open, again if it
// is still open 20 passes on. Before each pass; true while the page is open.
class ProgramTakeoff {
 public:
  bool BeforePass(bool click = true) {
    ++passes_;
    CLoadoutScreen* loadout = g_loadout_state.Page();
    if (!loadout || !loadout->active || g_loadout_state.leaving) return false;
    if (click && passes_ > clicked_ + 20) {
      clicked_ = passes_;
      platInputScriptAdd(InputScript().Click(0, kTakeoff).Text(), "the loadout", platTimeMicros());
    }
    return true;
  }
  bool Clicked() const { return clicked_ >= 0; }

 private:
  int clicked_ = -100, passes_ = 0;
};

// Afterburner, the nose up off the deck and the gear up.
inline void climbOut(InputScript& s) { s.Key(17300, kAfterburner, 12000).Key(20000, kNoseUp, 1500).Key(20500, kGear); }
