// The whole program in a child process in a mirror of the run tree, on the
// manual clock, drawn by the software renderer: the jet waits on the
// carrier's deck, a page over the flight closes (Escape's menu by its resume,
// the loadout by its takeoff) and the trigger goes down as it closes. Held
// on, it fires the catapult. The loadout shows the jet live beside it.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/frontend/FrontendScreens.h"
#include "game/frontend/Loadout.h"
#include "game/world/World.h"
#include "platform/plat_dinput.h"
#include "platform/plat_inputscript.h"
#include "platform/plat_time.h"
#include "qVideo/qVideo.h"
#include "program_child.h"
#include "test_run_mirror.h"
#include "test_temp_dir.h"

namespace deck_resume_test {

constexpr int kSpace = 57, kEscape = 1;
constexpr int kHeldFrames = 10;

// The child's exit codes, each the step that failed.
enum : int {
  kLaunched = 0,
  kNoFlight = 2,
  kNoMenu = 3,
  kNotAfterTheMenu = 4,
  kNoRestart = 5,
  kNoLoadout = 6,
  kNotAfterTheTakeoff = 7,
  kNoPreview = 8,
};

bool frames(Vantir2App& app, int count, bool take_off = true) { return ProgramFramesPastLoadout(app, count, take_off); }

// Space down in the pass that closes the page, held a third of a second:
// within 15 s the jet is thrown 100 units off the deck.
bool holdTriggerThrowsTheJet(Vantir2App& app) {
  const Vec3 deck = g_player_vehicle->position;
  platDIScriptKey(kSpace, true);
  frames(app, kHeldFrames);
  platDIScriptKey(kSpace, false);
  for (int i = 0; i < 15 * 30; ++i) {
    const CVehicle* v = g_player_vehicle;
    const float dx = v->position.x - deck.x, dz = v->position.z - deck.z;
    if (dx * dx + dz * dz > 100.0f * 100.0f) return true;
    if (!frames(app, 1)) return false;
  }
  return false;
}

bool escapeToTheMenu(Vantir2App& app) {
  platDIScriptKey(kEscape, true);
  frames(app, 2);
  platDIScriptKey(kEscape, false);
  frames(app, 10);
  return app.GetCurrentState() == &g_main_menu_state && g_main_menu_state.Current();
}

// Most of every fourth pixel of every fourth row of the preview is drawn.
bool previewDrawn(const QVidRect& r) {
  const uint16_t* back = qVidGetBackPixels();
  const int pitch = qVidGetBackPitch() / 2;
  int drawn = 0, all = 0;
  for (int y = r.top; y < r.bottom; y += 4)
    for (int x = r.left; x < r.right; x += 4, ++all) drawn += back[y * pitch + x] != 0;
  return drawn > all * 3 / 4;
}

bool onTheDeck() {
  const CVehicle* v = g_player_vehicle;
  return v && v->state == VEHICLE_LIVE && v->surface_class == SURFACE_DECK && !v->catapult_launched;
}

int run(const std::filesystem::path& mirror) {
  ProgramChildStart(mirror);
  Vantir2App app;
  // The trigger's way is the same on both paths; the software one is the quicker.
  if (!ProgramFastStartToDeck(app) || !onTheDeck()) return kNoFlight;

  if (!escapeToTheMenu(app)) return kNoMenu;
  g_main_menu_state.Current()->resume_mission.OnClick();
  if (!holdTriggerThrowsTheJet(app)) return kNotAfterTheMenu;

  // Again on the deck: the restart offers the loadout, whose takeoff is
  // clicked with the trigger held.
  if (!escapeToTheMenu(app)) return kNoMenu;
  g_main_menu_state.Current()->restart_mission.OnClick();
  CLoadoutScreen* loadout = nullptr;
  for (int i = 0; i < 90 && !loadout; ++i) {
    if (!frames(app, 1, false)) return kNoRestart;
    if (CLoadoutScreen* l = g_loadout_state.Page(); l && l->active) loadout = l;
  }
  if (!loadout || !onTheDeck()) return kNoLoadout;
  // Past its fade-in the preview's window shows the deck and the jet.
  if (!frames(app, 40, false) || !previewDrawn(g_loadout_state.PreviewRect())) return kNoPreview;
  loadout->takeoff.OnClick();
  if (!holdTriggerThrowsTheJet(app)) return kNotAfterTheTakeoff;
  app.ExitInstance();
  return kLaunched;
}

TEST(DeckResume, TheTriggerHeldAsAPageOverTheDeckClosesFiresTheCatapult) {
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  EXPECT_EXIT(std::_Exit(run(mirror.path())), ::testing::ExitedWithCode(kLaunched), "");
}

}  // namespace deck_resume_test
