// The front end's pages as a player meets them, in the whole program run in
// a child process in a mirror of the run tree (program_child.h), every frame
// 1/30 s on the manual clock: a key bound on the command-binding page by a
// click on its cell, flown after a restart; the after-action page of a
// network game with both players and their kills on the screen; the pages'
// pointer put where a script or, in a window, the system pointer goes; the
// option boxes of instant action closed by Escape; a deleted pilot's name
// gone from the new-game page; the closing image's words; the command page's
// help line clear of its rows; the step arrows beside a list pointing along
// it. Each child tells on its own error stream which step failed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/app/AppStates.h"
#include "game/demo/program_child.h"
#include "game/frontend/InstantAction.h"
#include "game/hud/CHud.h"
#include "game/mission/MissionTimer.h"
#include "game/netgame/net_two_copies.h"
#include "game/vehicles/PlayerControls.h"
#include "platform/testing/plat_x11_pointer.h"
#include "qImage/qImage.h"
#include "qInput/qInput.h"
#include "test_golden_png.h"
#include "test_run_mirror.h"
#include "test_temp_dir.h"

namespace pages_in_play_test {

namespace fs = std::filesystem;

// ---- The child's road ----

// The test's own error stream: the program sends the process's to its log.
int g_said = 2;

// The step that failed, told; the child's exit code.
[[gnu::format(printf, 1, 2)]] int failed(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vdprintf(g_said, format, args);
  va_end(args);
  dprintf(g_said, "\n");
  return 1;
}

// Before the program is made: the mirror's keys, the program's repeatable run.
struct ChildStart {
  ChildStart(const fs::path& mirror, const std::string& keys) {
    alarm(300);
    std::ofstream(mirror / "keys.txt") << keys;
    ProgramChildStart(mirror);
    g_said = dup(2);
  }
};

// The program in the child, and what a player does to it between passes.
class Child : ChildStart {
 public:
  // Space every half second until `until_ms`: 3 s pass the introduction's
  // movies, 8 s the loading screen's wait too.
  static std::string IntroKeys(int until_ms = 3000) {
    InputScript s;
    for (int ms = 300; ms < until_ms; ms += 500) s.Key(ms, kSpace);
    return s.Text();
  }
  explicit Child(const fs::path& mirror, const std::string& keys = IntroKeys()) : ChildStart(mirror, keys) {}

  // Passes; false once the program has ended.
  bool Passes(int n) { return ProgramFrames(app, n); }
  // Passes until `done`, at most `most` of them.
  template <class Done>
  bool Until(Done done, int most = 30 * 30) {
    for (int i = 0; i < most; ++i) {
      if (done()) return true;
      if (!Passes(1)) return false;
    }
    return done();
  }
  bool On(const CQGameState& s) { return app.GetCurrentState() == &s; }
  // Passes until the program ends by itself, at most `most`.
  bool Ends(int most = 30 * 60) {
    for (int i = 0; i < most; ++i)
      if (!Passes(1)) return true;
    return false;
  }
  // The main menu up and settled, from the start.
  bool ToMainMenu() {
    return app.InitInstance() && Until([&] { return On(g_main_menu_state) && g_main_menu_state.Current(); }) &&
           Passes(15);
  }
  // A left click of the scripted mouse on a point of the page, then passes.
  bool Click(ScriptPoint p) {
    platInputScriptAdd(InputScript().Click(0, p).Text(), "the test", platTimeMicros());
    return Passes(12);
  }
  void Press(int dik) {
    ProgramPressKey([&](int n) { return Passes(n); }, dik);
  }

  Vantir2App app;
};

// The children run one after the other in a fresh mirror of the run tree,
// each to end with 0.
void inOneMirror(std::initializer_list<int (*)(const fs::path&)> children) {
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  for (auto child : children) EXPECT_EXIT(std::_Exit(child(mirror.path())), ::testing::ExitedWithCode(0), "");
}

// The rectangle a text draws in (its anchor is its left, right or middle).
QVidRect textRect(const CTwoDText& t) {
  const int w = t.rendered_width;
  const int left = t.alignment == QTWOD_ALIGN_RIGHT ? t.x - w : t.alignment == QTWOD_ALIGN_CENTRE ? t.x - w / 2 : t.x;
  return {left, t.y, left + w, t.y + t.rendered_height};
}

ScriptPoint middle(const QVidRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
ScriptPoint onText(const CTwoDText& t) { return middle(textRect(t)); }
ScriptPoint middleOf(CTwoDElement& e) {
  const QVidRect* r = e.GetHitRect();
  return r ? middle(*r) : ScriptPoint{-1, -1};
}

bool overlap(const QVidRect& a, const QVidRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool hidden(const CTwoDElement& e) { return (e.display_flags & QTWOD_HIDDEN) != 0; }

// ---- The screen ----

// The picture shown (the primary surface), its pixels as drawn and as colours.
class Screen {
 public:
  Screen() {
    QImgImage* shot = qVidCaptureBuffer(QVID_BUFFER_PRIMARY);
    if (!shot) return;
    w_ = shot->width;
    h_ = shot->height;
    const auto* p = static_cast<const uint16_t*>(shot->pixels);
    for (int y = 0; y < h_; ++y) {
      const uint16_t* row = p + static_cast<size_t>(y) * shot->row_length;
      pixels_.insert(pixels_.end(), row, row + w_);
    }
    rgba_ = goldenRgba(pixels_.data(), w_, w_, h_);
    qImgRelease(shot);
  }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
  uint16_t At(int x, int y) const { return pixels_[static_cast<size_t>(y) * w_ + x]; }
  const uint8_t* Rgb(int x, int y) const { return &rgba_.rgba[(static_cast<size_t>(y) * w_ + x) * 4]; }
  // The pixels of the rectangle for which `is(rgb)` holds.
  template <class Is>
  int Count(const QVidRect& r, Is is) const {
    int n = 0;
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, h_); ++y)
      for (int x = std::max(r.left, 0); x < std::min(r.right, w_); ++x) n += is(Rgb(x, y)) ? 1 : 0;
    return n;
  }
  // The share of a text's drawn pixels that the screen shows where the text
  // draws them; 0 for a text that draws none.
  double TextShown(CTwoDText& t) const {
    if (!t.image || !t.current_text[0]) return 0;
    const QVidRect at = textRect(t);
    const auto* p = static_cast<const uint16_t*>(t.image->pixels);
    const int stride = t.image->row_length > 0 ? t.image->row_length : t.image->width;
    int drawn = 0, shown = 0;
    for (int y = t.text_rect.top; y < t.text_rect.bottom && y < t.image->height; ++y)
      for (int x = t.text_rect.left; x < t.text_rect.right && x < t.image->width; ++x) {
        const uint16_t v = p[static_cast<size_t>(y) * stride + x];
        if (!v) continue;
        ++drawn;
        const int sx = at.left + x - t.text_rect.left, sy = at.top + y - t.text_rect.top;
        shown += Inside(sx, sy) && At(sx, sy) == v;
      }
    return drawn ? static_cast<double>(shown) / drawn : 0;
  }

 private:
  int w_ = 0, h_ = 0;
  std::vector<uint16_t> pixels_;
  QimgRgba rgba_;
};

bool gold(const uint8_t* c) { return c[0] >= 200 && c[1] >= 150 && c[2] <= 170; }
bool white(const uint8_t* c) { return c[0] >= 240 && c[1] >= 240 && c[2] >= 240; }

// Which way the gold arrow drawn in a rectangle of the screen points: 'u',
// 'd', 'l' or 'r' (its point is the narrow end of its ink), '?' without one.
char arrowOn(const Screen& s, const QVidRect& r) {
  int left = r.right, right = r.left, top = r.bottom, bottom = r.top;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (s.Inside(x, y) && gold(s.Rgb(x, y))) {
        left = std::min(left, x), right = std::max(right, x + 1);
        top = std::min(top, y), bottom = std::max(bottom, y + 1);
      }
  if (right - left < 3 || bottom - top < 3) return '?';
  // The ink's first and last lines across the arrow's length.
  const bool lies = right - left > bottom - top;
  const QVidRect first = lies ? QVidRect{left, top, right, top + 1} : QVidRect{left, top, left + 1, bottom};
  const QVidRect last = lies ? QVidRect{left, bottom - 1, right, bottom} : QVidRect{right - 1, top, right, bottom};
  const int a = s.Count(first, gold), b = s.Count(last, gold);
  if (a == b) return '?';
  return lies ? (a < b ? 'u' : 'd') : (a < b ? 'l' : 'r');
}

// ---- The command-binding page ----

constexpr ScriptPoint kMenuCommands{440, 232};
constexpr int kKeyJ = 36;

// The page's row of a command; -1 when it has none.
int rowOf(const CCommandsScreen& page, int command) {
  for (size_t i = 0; i < page.rows.size(); ++i)
    if (page.rows[i].command == command) return static_cast<int>(i);
  return -1;
}

// The line of a list that shows the row, or null.
CTwoDListRow* lineOf(CCommandList& list, int row) {
  if (list.selected_row.item_index == row && !hidden(list.selected_row)) return &list.selected_row;
  for (auto& line : list.rows)
    if (line->item_index == row && !hidden(*line)) return line.get();
  return nullptr;
}

bool toCommands(Child& c) {
  return c.Click(kMenuCommands) && c.Until([&] { return c.On(g_commands_state) && g_commands_state.page; }) &&
         c.Passes(10);
}

// First run: on the page, a click on the key of "nose up" (below the selected
// line), then J; back to the main menu and the quit. Second run, in the same
// mirror: off the catapult, J lifts the nose and the key it had does not.
int bindOnThePage(const fs::path& mirror) {
  Child c(mirror);
  if (!c.ToMainMenu()) return failed("no main menu");
  if (!toCommands(c)) return failed("the command page did not open");
  CCommandsScreen* page = g_commands_state.page;
  const int row = rowOf(*page, CMD_NOSE_UP);
  CTwoDListRow* key = row >= 0 ? lineOf(page->lists[COMMAND_LIST_KEY1], row) : nullptr;
  if (!key || !key->current_text[0]) return failed("the page shows no key of nose up");
  const std::string old_key = key->current_text;
  if (!c.Click(onText(*key))) return failed("the program ended");
  if (page->capture != COMMAND_LIST_KEY1 || page->row != row)
    return failed("a click on the key %s of nose up captured list %d on row %d (nose up is row %d)", old_key.c_str(),
                  page->capture, page->row, row);
  if (hidden(page->press_a_key) || !page->press_a_key.Text()[0]) return failed("no prompt for the key");
  c.Press(kKeyJ);
  c.Passes(5);
  const std::string shown = page->rows[static_cast<size_t>(row)].texts[COMMAND_LIST_KEY1];
  if (page->capture != 0 || shown != "J") return failed("after J the key of nose up is \"%s\"", shown.c_str());
  if (!c.Click(middleOf(page->resume)) || !c.Until([&] { return c.On(g_main_menu_state); }))
    return failed("the page's resume did not go back to the main menu");
  c.Passes(15);
  c.Click(kMenuQuit);
  if (!c.Ends()) return failed("the program did not end after its quit");
  return 0;
}

// Frames with a key held; the most the jet's pitch control reached.
float heldPitch(Child& c, int dik, int frames) {
  float most = -1;
  platDIScriptKey(dik, true);
  for (int i = 0; i < frames; ++i) {
    c.Passes(1);
    most = std::max(most, g_player_vehicle ? g_player_vehicle->pitch_control : -1.0f);
  }
  platDIScriptKey(dik, false);
  c.Passes(5);
  return most;
}

float noseHeight() {
  const CVehicle* v = g_player_vehicle;
  return v ? -v->matrix.r[2][1] : 0;
}

int flyTheBoundKey(const fs::path& mirror) {
  Child c(mirror, Child::IntroKeys(8000));
  auto frames = [&](int n) { return ProgramFramesPastLoadout(c.app, n); };
  if (!ProgramFastStartFlight(c.app, frames)) return failed("no flight");
  if (!frames(30) || !g_player_vehicle) return failed("no flight after its start");
  // The catapult, the afterburner held; the jet climbs away from the deck.
  platDIScriptKey(kAfterburner, true);
  platDIScriptKey(kSpace, true);
  frames(10);
  platDIScriptKey(kSpace, false);
  frames(30 * 6);
  if (!g_player_vehicle->catapult_launched) return failed("the jet never left the catapult");
  const float old_key = heldPitch(c, kNoseUp, 10);
  const float before = noseHeight();
  const float bound = heldPitch(c, kKeyJ, 10);
  const float rise = noseHeight() - before;
  if (old_key > 0) return failed("the key nose up had still lifts the nose (pitch %.2f)", old_key);
  if (bound < 0.3f || rise < 0.02f) return failed("J held: pitch %.2f, the nose rose %.3f", bound, rise);
  return 0;
}

TEST(PagesInPlay, AKeyBoundOnTheCommandsPageFliesAndSurvivesARestart) {
  inOneMirror({bindOnThePage, flyTheBoundKey});
}

// The description, the prompt and the step buttons below the lists: none
// draws over a line of a list or over another of them.
int commandPageLayout(const fs::path& mirror) {
  Child c(mirror);
  if (!c.ToMainMenu() || !toCommands(c)) return failed("the command page did not open");
  CCommandsScreen* page = g_commands_state.page;
  // The prompt as a capture shows it, on the key list's selected line.
  if (!c.Click(onText(page->lists[COMMAND_LIST_KEY1].selected_row)) || hidden(page->press_a_key))
    return failed("no capture started");
  struct Part {
    const char* name;
    QVidRect rect;
  };
  std::vector<Part> parts = {{"the description", textRect(page->description)},
                             {"the prompt", textRect(page->press_a_key)}};
  for (CTwoDActionButton* b : {&page->prev_command, &page->next_command})
    if (const QVidRect* r = b->GetHitRect())
      parts.push_back({b == &page->prev_command ? "the previous arrow" : "the next arrow", *r});
  if (!page->description.Text()[0]) return failed("no description shows");
  for (size_t i = 0; i < parts.size(); ++i) {
    for (size_t j = i + 1; j < parts.size(); ++j)
      if (overlap(parts[i].rect, parts[j].rect)) return failed("%s and %s overlap", parts[i].name, parts[j].name);
    for (CCommandList& list : page->lists) {
      std::vector<CTwoDListRow*> lines = {&list.selected_row};
      for (auto& line : list.rows) lines.push_back(line.get());
      for (CTwoDListRow* line : lines)
        if (!hidden(*line) && line->current_text[0] && overlap(parts[i].rect, textRect(*line)))
          return failed("%s is over the line \"%s\" of list %d", parts[i].name, line->current_text, list.kind);
    }
  }
  return 0;
}

TEST(PagesInPlay, TheCommandsPageHelpLineAndStepButtonsKeepClearOfItsRows) {
  inOneMirror({commandPageLayout});
}

// The step buttons of the lists that stand (the command page's, the new-game
// page's two sliders): the one before points up, the one after down.
int stepArrows(const fs::path& mirror) {
  Child c(mirror);
  if (!c.ToMainMenu() || !toCommands(c)) return failed("the command page did not open");
  struct Step {
    const char* name;
    CTwoDButton* button;
    char points;
  };
  auto check = [](const std::vector<Step>& steps) {
    const Screen s;
    for (const Step& step : steps) {
      const QVidRect* r = step.button->GetHitRect();
      const char seen = r ? arrowOn(s, *r) : '?';
      if (seen != step.points) return failed("%s points '%c', not '%c'", step.name, seen, step.points);
    }
    return 0;
  };
  CCommandsScreen* page = g_commands_state.page;
  if (const int r = check({{"the previous command", &page->prev_command, 'u'},
                           {"the next command", &page->next_command, 'd'}}))
    return r;
  if (!c.Click(middleOf(page->resume)) || !c.Until([&] { return c.On(g_main_menu_state); }) || !c.Passes(15) ||
      !c.Click(kMenuNewGame) || !c.Until([&] { return c.On(g_new_game_state) && g_new_game_state.Page(); }) ||
      !c.Passes(10))
    return failed("the new-game page did not open");
  CNewGameScreen* ng = g_new_game_state.Page();
  return check({{"the pilots' step up", &ng->pilot_slider.decrement, 'u'},
                {"the pilots' step down", &ng->pilot_slider.increment, 'd'},
                {"the missions' step up", &ng->mission_slider.decrement, 'u'},
                {"the missions' step down", &ng->mission_slider.increment, 'd'}});
}

TEST(PagesInPlay, TheStepButtonsBesideAListPointUpAndDown) {
  inOneMirror({stepArrows});
}

// ---- The pointer ----

// Lines of the input script, due from now.
void scriptNow(const std::string& lines) { platInputScriptAdd(lines, "the test", platTimeMicros()); }

// The page pointer where the program's input has it.
ScriptPoint pagePointer() {
  const QInMouseState* m = qInGetMouseState();
  return m ? ScriptPoint{m->x, m->y} : ScriptPoint{-1, -1};
}

// Put on the main menu's command button (after a move of the mouse elsewhere)
// and clicked, the page opens; put on its resume and clicked, the menu is back.
// `put` places the pointer, then passes the frames it needs.
template <class Put>
int followThePointer(Child& c, Put put) {
  scriptNow("0 mouse move 37 -11\n");
  c.Passes(3);
  if (!put(kMenuCommands)) return failed("the pointer could not be put");
  const ScriptPoint at = pagePointer();
  if (at.x != kMenuCommands.x || at.y != kMenuCommands.y)
    return failed("the page pointer is at %d,%d, not %d,%d", at.x, at.y, kMenuCommands.x, kMenuCommands.y);
  auto click = [&] {
    scriptNow("0 mouse button 0 down\n70 mouse button 0 up\n");
    return c.Passes(10);
  };
  if (!click() || !c.Until([&] { return c.On(g_commands_state) && g_commands_state.page; }) || !c.Passes(10))
    return failed("the command page did not open");
  if (!put(middleOf(g_commands_state.page->resume)) || !click() ||
      !c.Until([&] { return c.On(g_main_menu_state); }))
    return failed("the page's resume was not clicked");
  return 0;
}

int scriptPutsThePointer(const fs::path& mirror) {
  Child c(mirror);
  if (!c.ToMainMenu()) return failed("no main menu");
  return followThePointer(c, [&](ScriptPoint p) {
    scriptNow("0 mouse to " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n");
    return c.Passes(3);
  });
}

TEST(PagesInPlay, ThePagePointerGoesWhereAScriptPutsIt) {
  inOneMirror({scriptPutsThePointer});
}

// An X server of the child's own (Xvfb on a free display), which ends with
// the object or with the child.
class OwnXServer {
 public:
  OwnXServer() {
#ifdef KELVO_XVFB
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      close(ready[0]);
      const std::string fd = std::to_string(ready[1]);
      execl(KELVO_XVFB, "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
            static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    close(ready[1]);
    // The display's number, once the server takes connections.
    std::string number;
    pollfd p{ready[0], POLLIN, 0};
    char ch = 0;
    while (pid_ > 0 && poll(&p, 1, 20000) == 1 && read(ready[0], &ch, 1) == 1 && ch != '\n') number += ch;
    close(ready[0]);
    if (!number.empty()) display_ = ":" + number;
#endif
  }
  ~OwnXServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// The program in a window on its own X server; the system pointer put at
// once, as a tablet or a remote desktop puts it, by another client.
int windowPointer(const fs::path& mirror) {
  OwnXServer x;
  if (x.Display().empty()) return failed("no X server");
  setenv("DISPLAY", x.Display().c_str(), 1);
  setenv("KELVO_PLATFORM", "sdl", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("WAYLAND_DISPLAY");
  int code = 0;
  {
    Child c(mirror);
    if (!c.ToMainMenu()) return failed("no main menu in the window");
    code = followThePointer(c, [&](ScriptPoint p) { return platTestingPutSystemPointer(p.x, p.y) && c.Passes(3); });
    c.app.ExitInstance();
  }
  return code;
}

TEST(PagesInPlay, InAWindowThePagePointerFollowsTheSystemPointer) {
#ifndef KELVO_XVFB
  GTEST_SKIP() << "no Xvfb";
#endif
  inOneMirror({windowPointer});
}

// ---- Instant action's option boxes ----

// From the instant-action page each option box opens on its button and
// closes on Escape, back to the page.
int optionBoxesEscape(const fs::path& mirror) {
  Child c(mirror);
  if (!c.ToMainMenu()) return failed("no main menu");
  CMainMenuScreen* menu = g_main_menu_state.Current();
  if (!c.Click(middleOf(menu->instant_action)) ||
      !c.Until([&] { return c.On(InstantActionState()) && InstantActionScreen(); }) || !c.Passes(10))
    return failed("the instant-action page did not open");
  CInstantActionScreen* page = InstantActionScreen();
  const struct {
    const char* name;
    CTwoDActionButton* button;
    CScreenState* box;
  } boxes[] = {{"the player's options", &page->player_options, &InstantActionPlayerState()},
               {"the enemies' options", &page->enemy_options, &InstantActionEnemyState()}};
  for (const auto& b : boxes) {
    if (!c.Click(middleOf(*b.button)) || !c.Until([&] { return c.On(*b.box); }) || !c.Passes(10))
      return failed("%s did not open", b.name);
    c.Press(kEscape);
    if (!c.Until([&] { return c.On(InstantActionState()); }, 30)) return failed("Escape left %s open", b.name);
    c.Passes(10);
  }
  return 0;
}

TEST(PagesInPlay, EscapeClosesTheInstantActionOptionBoxes) {
  inOneMirror({optionBoxesEscape});
}

// ---- The new-game page ----

// A pilot who has won the first mission, picked from the list and deleted:
// the field, the pilot's name and its results go with its file.
int deletePilot(const fs::path& mirror) {
  if (!MirrorPilotWon(mirror, "ace", 1)) return failed("no pilot file");
  Child c(mirror);
  if (!c.ToMainMenu() || !c.Click(kMenuNewGame) ||
      !c.Until([&] { return c.On(g_new_game_state) && g_new_game_state.Page(); }) || !c.Passes(10))
    return failed("the new-game page did not open");
  CNewGameScreen* page = g_new_game_state.Page();
  if (page->pilots.in_use != 1) return failed("the list has %d pilots", page->pilots.in_use);
  if (!c.Click(onText(*page->pilots.rows[0])) || page->name_field.Name() != "ace" || page->missions.in_use != 2)
    return failed("picking the pilot shows \"%s\" and %d missions", page->name_field.GetText(), page->missions.in_use);
  if (!c.Click(middleOf(page->remove))) return failed("the program ended");
  const fs::path file = mirror / "game" / "SavedGames" / "ace.000";
  if (fs::exists(file)) return failed("the pilot's file is still there");
  if (page->pilots.in_use != 0) return failed("the list still has %d pilots", page->pilots.in_use);
  if (page->name_field.GetText()[0] || (GetPlayerName() && GetPlayerName()[0]))
    return failed("the field shows \"%s\", the pilot is \"%s\"", page->name_field.GetText(),
                  GetPlayerName() ? GetPlayerName() : "");
  if (page->missions.in_use != 1) return failed("the missions list has %d rows", page->missions.in_use);
  return 0;
}

TEST(PagesInPlay, ADeletedPilotLeavesNeitherItsNameNorItsResults) {
  inOneMirror({deletePilot});
}

// ---- The closing image ----

// The quit from the main menu: the closing image's panel holds words (white
// and gold letters), then the program ends.
int closingImage(const fs::path& mirror) {
  Child c(mirror);
  if (!c.ToMainMenu() || !c.Click(kMenuQuit) || !c.Until([&] { return c.On(g_timed_image_state); }) || !c.Passes(10))
    return failed("no closing image");
  const Screen s;
  const QVidRect panel{124, 144, 516, 336};
  const int letters = s.Count(panel, white), title = s.Count(panel, gold);
  if (letters < 300 || title < 300) return failed("the panel has %d white and %d gold pixels", letters, title);
  if (!c.Ends()) return failed("the program did not end");
  return 0;
}

TEST(PagesInPlay, TheClosingImageShowsItsWords) {
  inOneMirror({closingImage});
}

// ---- The after-action page ----

using namespace net_two_copies;

// The sanitizers' build, whose frames cost many times more, may take longer.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kNetDeadlineSeconds = 480;
#else
constexpr int kNetDeadlineSeconds = 240;
#endif

// The scoreboard's lines as the after-action page shows them: each player's
// name and kills drawn, the host's one kill first, and no ink of a line left
// where the lines slid in from.
int scoreboardShown() {
  CHudNetplay& board = HudInstance().scoreboard;
  const Screen s;
  std::vector<QVidRect> drawn = {textRect(board.player_header), textRect(board.kills_header)};
  for (CTwoDText* header : {&board.player_header, &board.kills_header})
    if (s.TextShown(*header) < 0.98) return failed("the header \"%s\" is not on the screen", header->Text());
  const char* kills[] = {"1", "0"};
  for (int i = 0; i < 2; ++i) {
    CHudNetplay::Row& row = board.rows[i];
    if (!row.name_text.Text()[0] || std::strcmp(row.kills_text.Text(), kills[i]) != 0)
      return failed("line %d reads \"%s\" \"%s\"", i, row.name_text.Text(), row.kills_text.Text());
    for (CTwoDText* t : {&row.name_text, &row.kills_text}) {
      if (s.TextShown(*t) < 0.98) return failed("line %d's \"%s\" is not on the screen", i, t->Text());
      drawn.push_back(textRect(*t));
    }
  }
  // The lines' own colour, anywhere but where they are drawn now.
  for (int i = 0; i < 2; ++i) {
    CHudNetplay::Row& row = board.rows[i];
    const uint16_t ink = static_cast<uint16_t>(qVidPackColor(row.name_text.top_color & 0xFF,
                                                             row.name_text.top_color >> 8 & 0xFF,
                                                             row.name_text.top_color >> 16 & 0xFF));
    int left = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const bool in_line = std::any_of(drawn.begin(), drawn.end(), [&](const QVidRect& r) {
          return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        });
        left += !in_line && s.Inside(x, y) && s.At(x, y) == ink;
      }
    if (left > 20) return failed("%d pixels of line %d's colour lie outside the lines", left, i);
  }
  return 0;
}

// Each copy through the lobby into the flight; the client shot down by the
// host's gun once it has seen the host's jet a while; once both scoreboards
// have the kill, the time runs out; on the after-action page, once both are
// there and the lines have slid in, the scoreboard; then the exit.
int flyToTheAfterAction(bool host, const fs::path& mirror, const uint16_t ports[2], int to_other, int from_other) {
  ChildSetUp(mirror);
  g_said = dup(2);
  Vantir2App app;
  if (!app.InitInstance()) return failed("no start");
  SetNetSessionPort(ports[0]);
  SetNetDiscoveryPort(ports[1]);
  const auto deadline = Clock::now() + std::chrono::seconds(kNetDeadlineSeconds);
  if (const int r = ThroughTheLobby(app, host, deadline); r != kOk) return failed("the lobby: step %d", r);
  if (!PassUntil(app, deadline, [&] { return app.in_game_state.flight_seconds > 0; })) return failed("no flight");
  int seen = 0;
  bool shot = false, told = false, heard = false;
  auto message = [&](char want) {
    char b = 0;
    return read(from_other, &b, 1) == 1 && b == want;
  };
  while (!told || !heard) {
    if (Clock::now() > deadline) return failed("no kill on the scoreboards: the host has %d", HostKills());
    if (!Pass(app)) return failed("the flight ended");
    NetPeer* other = OtherPeer();
    if (other && ++seen == 150 && !host && !shot) {
      ShotDownBy(*other);
      shot = true;
    }
    if (!told && HostKills() >= 1) {
      const char k = 'k';
      told = write(to_other, &k, 1) == 1;
    }
    heard = heard || message('k');
  }
  g_mission_timer.SetCountdown(0.5f);
  if (!PassUntil(app, deadline, [&] { return app.GetCurrentState() == &app.after_action_state; }))
    return failed("no after-action page");
  CAfterActionScreen* page = app.after_action_state.screen;
  const char here = 'a';
  if (!page || write(to_other, &here, 1) != 1) return failed("no after-action page");
  bool other_here = false;
  if (!PassUntil(app, deadline, [&] {
        other_here = other_here || message('a');
        return other_here && page->clock > 1.5;
      }))
    return failed("the other never came to its after-action page");
  if (const int r = scoreboardShown()) return r;
  page->exit_button.OnClick();
  int result = 0;
  bool ended = false;
  for (int i = 0; i < 100 && !ended; ++i) ended = app.RunPass(&result) != 0;
  app.ExitInstance();
  if (!ended) return failed("the page's exit did not end the program");
  return 0;
}

TEST(PagesInPlay, TheAfterActionPageShowsThePlayersAndTheirKills) {
  const TwoCopiesEnd end = RunTwoCopies(flyToTheAfterAction);
  ASSERT_TRUE(end.exited);
  EXPECT_EQ(end.host, 0) << "the host";
  EXPECT_EQ(end.client, 0) << "the client";
}

}  // namespace pages_in_play_test
