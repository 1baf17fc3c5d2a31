// The new-game page on the demo's screen file, in a scratch working
// directory: pilots listed from "SavedGames", the missions a pilot's results
// open, the name field's follow-up and character set, the start road; and
// the pilot-log page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/qAppSettings.h"
#include "app/shell/CQGameApp.h"
#include "engine/qTwoD/screen_fixture.h"
#include "game/frontend/Frontend.h"
#include "game/frontend/FrontendScreens.h"
#include "game/frontend/NewGame.h"
#include "game/frontend/PilotLog.h"
#include "game/mission/Mission.h"
#include "game/mission/PilotFile.h"
#include "game/settings/Settings.h"
#include "platform/plat_file.h"
#include "qUtil/qLoc.h"
#include "test_golden.h"

namespace {

namespace fs = std::filesystem;

// Creates no main frame. The tests read the transitions this application collects to see which
// state a click asked for.
class NewGameApp : public CQGameApp {
 public:
  CQGameFrame* CreateMainFrame() override { return nullptr; }
};

// Shared ground for the page tests: each one gets the demo's screens, an empty directory as
// working directory, fresh globals and a mission-start state of its own. A test usually saves
// pilots, calls enter, works the controls through OnClick and OnChar, runs tick where the
// per-frame follow-up matters, and then reads the page, g_mission and taken.
class NewGameTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    ASSERT_TRUE(openDemoScreens());
    ASSERT_EQ(QLocLoadLibrary(KELVO_RUN_DIR "/Messages.dll"), 1);
    // Read before the move into the scratch directory, because TearDown needs the old path to go
    // back.
    saved_dir_ = platWorkingDir();
    ASSERT_EQ(platSetWorkingDir(work_.path().c_str()), 0);
    // Registered for each test, since TearDown frees all settings again.
    qAppAddSetting("PlayerName", QSETTING_TEXT, PLAYER_NAME_SIZE, 0);
    SetVideoMode(5);
    g_mission = CMission{};
    // No row has index -1, so a 0 or 1 read later must have been written by the start of a
    // mission.
    g_mission_list_position = -1;
    g_frontend = FrontendLinks();
    g_frontend.app = &app;
    // A start asks for this state; the tests compare the address of flight with the target of the
    // transition.
    g_frontend.mission_start = &flight;
  }
  void TearDown() override {
    // Tests that never call enter, such as the pilot-log one, must not exit a state they did not
    // enter. The page states are globals, so they are destroyed here rather than carried into the
    // next test.
    if (entered_) g_new_game_state.Exit();
    g_new_game_state.Destroy();
    g_pilot_log_state.Destroy();
    g_frontend = FrontendLinks();
    g_mission = CMission{};
    qAppFreeSettings();
    QLocFreeLibrary();
    platSetWorkingDir(saved_dir_.c_str());
    ScreenFixture::TearDown();
  }
  // A pilot file with these missions of the first theatre won.
  static void savePilot(const char* name, std::initializer_list<int> won) {
    // A mission of its own keeps these results out of g_mission, so the page can only learn them
    // from the file.
    CMission m;
    for (int mission : won) m.pilot_status.results[PilotResultIndex(1, mission)] = {1, 500, 100.0f};
    // SavePilot takes no name and writes under the current player name, so the name is set first.
    // It stays set afterwards, which is why enter sets the name it wants again.
    SetPlayerName(name);
    // A fatal failure here leaves only this helper; the calling test runs on.
    ASSERT_EQ(m.SavePilot(), 1);
  }
  static void writeFile(const std::string& name, const std::string& bytes) {
    // The directory does not exist until something is saved, and a stream does not create it.
    fs::create_directories("SavedGames");
    std::ofstream(fs::path("SavedGames") / name, std::ios::binary) << bytes;
  }
  // The page entered with this player name, and one frame drawn.
  CNewGameScreen* enter(const char* player) {
    // Set before Enter, because the page fills its name field from the player name.
    SetPlayerName(player);
    EXPECT_EQ(g_new_game_state.Enter(), 1);
    entered_ = true;
    // Dropped so that taken reports only what the test itself causes.
    app.transitions.clear();
    tick();
    return g_new_game_state.Page();
  }
  static void tick() {
    // Puts the pointer outside the screen, so that no control lies under it while the frame runs.
    qInGetMouseState()->x = qInGetMouseState()->y = -100;
    g_new_game_state.Tick();
  }
  static std::string rowText(CNewGameList& list, int i) { return list.rows.at(i)->Text(); }
  // Builds the expected row text, for example "C1-M5 " followed by the message text for mission 5.
  static std::string label(int mission, int message) {
    return "C1-M" + std::to_string(mission) + " " + QLocMessage(message);
  }
  // Returns the transitions since the last call and empties the list, so a second call checks only
  // later clicks.
  std::vector<std::pair<int, CQGameState*>> taken() {
    std::vector<std::pair<int, CQGameState*>> out;
    for (const QStateTransition& t : app.transitions) out.emplace_back(t.kind, t.target);
    app.transitions.clear();
    return out;
  }
  static bool shown(const CTwoDElement& e) { return !(e.display_flags & QTWOD_HIDDEN); }

  NewGameApp app;
  // Never entered by these tests; only its address counts.
  CQGameState flight;
  TestTempDir work_;
  std::string saved_dir_;
  bool entered_ = false;
};

TEST_F(NewGameTest, ANewPilotSeesOnlyTheFirstMissionSelected) {
  CNewGameScreen* page = enter("Rookie");
  ASSERT_NE(page, nullptr);
  EXPECT_STREQ(page->name_field.GetText(), "Rookie");
  EXPECT_EQ(page->pilots.in_use, 0) << "no SavedGames directory: no pilots";
  EXPECT_EQ(page->missions.in_use, 1);
  EXPECT_EQ(page->missions.visible, 1);
  EXPECT_EQ(page->missions.selected, 0);
  // Message 36990 labels a mission that is open but not yet won; a won one has a title of its own,
  // 36943 plus its number.
  EXPECT_EQ(rowText(page->missions, 0), label(1, 36990));
  EXPECT_EQ(page->missions.rows[0]->top_color, 240u) << "the selected row keeps the highlight";
  EXPECT_EQ(CTwoDEditField::HookHolder(), &page->name_field);
}

// The second mission of the list is number 5, not 2, so row index and mission number differ. With
// mission 1 won, row 0 takes message 36943 + 1 = 36944 and row 1 the message for an unwon mission.
TEST_F(NewGameTest, AfterTheFirstOfTwoMissionsBothShowAndTheSecondIsSelected) {
  savePilot("Ace", {1});
  CNewGameScreen* page = enter("Ace");
  ASSERT_EQ(page->pilots.in_use, 1);
  EXPECT_EQ(rowText(page->pilots, 0), "Ace");
  ASSERT_EQ(page->missions.in_use, 2);
  EXPECT_EQ(rowText(page->missions, 0), label(1, 36943 + 1));
  EXPECT_EQ(rowText(page->missions, 1), label(5, 36990));
  EXPECT_EQ(page->missions.selected, 1);
  EXPECT_EQ(page->missions.rows[0]->top_color, 0x282828u);
  // Both won: both titled, and still no row past the list.
  savePilot("Ace", {1, 5});
  // Reads the rewritten file without entering the page again.
  page->ListMissions("Ace");
  ASSERT_EQ(page->missions.in_use, 2);
  EXPECT_EQ(rowText(page->missions, 1), label(5, 36943 + 5));
}

TEST_F(NewGameTest, FourteenPilotsShowTenAndTheSliderScrollsToTheOtherFour) {
  for (int i = 0; i < 14; ++i) savePilot(("Pilot " + std::to_string(i)).c_str(), {});
  // None of these is a pilot: another kind of file, a name the field could
  // never take, a directory.
  writeFile("notes.txt", "x");
  writeFile("Pilot 1.101", "x");
  // This name and the next two have the pilot ending .000, so only the part before it rules them
  // out: an inner dot, an exclamation mark and a leading blank.
  writeFile("a.b.000", "x");
  writeFile("bad!.000", "x");
  writeFile(" lead.000", "x");
  fs::create_directories("SavedGames/Dir.000");
  CNewGameScreen* page = enter("Pilot 0");
  CNewGameList& list = page->pilots;
  ASSERT_EQ(list.in_use, 14);
  EXPECT_EQ(list.visible, 10);
  EXPECT_EQ(list.first_visible, 0);
  for (int i = 0; i < 14; ++i) {
    // Tests the prefix only, so the order in which the pilots are listed is left open.
    EXPECT_EQ(rowText(list, i).rfind("Pilot ", 0), 0u) << rowText(list, i);
    EXPECT_EQ(shown(*list.rows[i]), i < 10) << i;
  }
  EXPECT_EQ(list.rows[3]->y - list.rows[2]->y, list.RowPitch());
  // The slider counts hidden rows: 14 in use less 10 visible leaves 4 positions to move.
  EXPECT_EQ(page->pilot_slider.maximum, 4);
  EXPECT_FLOAT_EQ(page->pilot_slider.step, 1.0f);
  // With a step of 1.0 a single click covers the whole range, from first row 0 to first row 4.
  page->pilot_slider.increment.OnClick();
  EXPECT_EQ(list.first_visible, 4);
  for (int i = 0; i < 14; ++i) EXPECT_EQ(shown(*list.rows[i]), i >= 4) << i;
  // Scrolling lays the rows out again, so whichever row is first visible sits at the list's base.
  EXPECT_EQ(list.rows[4]->y, list.base_y);
  page->pilot_slider.decrement.OnClick();
  EXPECT_EQ(list.first_visible, 0);
  EXPECT_EQ(list.rows[0]->y, list.base_y);
}

// The page as the demo builds it: the name in its field, one pilot, two
// mission rows one below the other, the second highlighted.
TEST_F(NewGameTest, ThePageAsTheDemoBuildsIt) {
  savePilot("Ace", {1});
  enter("Ace");
  tick();
  // Samples every fourth pixel across and every second down, so 140 by 150 samples run from (40,
  // 100) to (40 + 4 * 139, 100 + 2 * 149) = (596, 398).
  goldenExpect(std::string(KELVO_GOLDEN_DIR) + "/new_game.txt",
               goldenDump(140, 150, [](int x, int y) { return back(40 + 4 * x, 100 + 2 * y); }));
}

TEST_F(NewGameTest, TheSliderStepFollowsTheRowsInUse) {
  CNewGameScreen* page = enter("Rookie");
  // The step is a share of the range, and the maximum is the rows in use less those visible. For
  // 25 rows a third of 15 is 5 rows, for 30 a quarter of 20 is again 5, and for 14 the full range
  // is only 4. When all rows fit, both are 0.
  const struct {
    int in_use, visible;
    float step;
    int maximum;
  } cases[] = {{3, 3, 0.0f, 0}, {14, 10, 1.0f, 4}, {25, 10, 1.0f / 3.0f, 15}, {30, 10, 0.25f, 20}};
  CNewGameList& list = page->pilots;
  for (const auto& c : cases) {
    for (int i = 0; i < c.in_use; ++i) list.SetRow(i, "row");
    // The counts go in before SetUpSlider, which works out its maximum and step from them.
    list.SetCounts(c.in_use, c.visible);
    list.SetUpSlider();
    EXPECT_FLOAT_EQ(page->pilot_slider.step, c.step) << c.in_use;
    EXPECT_EQ(page->pilot_slider.maximum, c.maximum) << c.in_use;
  }
}

TEST_F(NewGameTest, StartAlwaysFliesTheFirstListedMission) {
  savePilot("Ace", {1});
  CNewGameScreen* page = enter("Ace");
  ASSERT_EQ(page->missions.selected, 1);
  // A mission from another theatre, so that theatre 1 and mission 1 below can only come from the
  // click, although row 1 is the selected one.
  g_mission.SetMission(2, 3);
  page->start.OnClick();
  EXPECT_EQ(g_mission.theatre, 1);
  EXPECT_EQ(g_mission.mission, 1);
  EXPECT_EQ(g_mission_list_position, 0);
  EXPECT_EQ(taken(), (std::vector<std::pair<int, CQGameState*>>{{QSTATE_REPLACE, &flight}}));
  EXPECT_STREQ(GetPlayerName(), "Ace");
}

TEST_F(NewGameTest, AMissionRowStartsThatMissionAndOnlyOpenRowsAnswer) {
  savePilot("Ace", {1});
  CNewGameScreen* page = enter("Ace");
  page->missions.rows[1]->OnClick();
  EXPECT_EQ(g_mission.mission, 5);
  EXPECT_EQ(g_mission_list_position, 1);
  EXPECT_EQ(taken(), (std::vector<std::pair<int, CQGameState*>>{{QSTATE_REPLACE, &flight}}));
  // A new pilot's second row is not in use: its click starts nothing.
  page->ListMissions("Rookie");
  // A mark that the click must leave alone. The row object still exists after the list shrinks to
  // one row, so the click does reach it.
  g_mission.SetMission(2, 3);
  page->missions.rows[1]->OnClick();
  EXPECT_EQ(g_mission.theatre, 2);
  EXPECT_TRUE(taken().empty());
}

// Over a loaded world: the orders the page gives the mission, as text.
std::vector<std::string> g_ng_loads;

// Replaces the three load calls of the page with ones that write their order to g_ng_loads, so no
// world is really loaded. The lambdas capture nothing, which is why the log is a global.
class NewGameOverAWorld : public NewGameTest {
 protected:
  void SetUp() override {
    NewGameTest::SetUp();
    // g_new_game_loads outlives the test, so TearDown has to put the old calls back.
    saved_loads_ = g_new_game_loads;
    g_new_game_loads = {[] { g_ng_loads.push_back("end"); },
                        [] {
                          // Logs the mission found in g_mission at the moment of the call, so
                          // "start 5" also shows that the page set the mission before starting it.
                          g_ng_loads.push_back("start " + std::to_string(g_mission.mission));
                          return 1;
                        },
                        [](int m) {
                          g_ng_loads.push_back("continue " + std::to_string(m));
                          return 1;
                        }};
    g_ng_loads.clear();
    savePilot("Ace", {1});
  }
  void TearDown() override {
    g_new_game_loads = saved_loads_;
    NewGameTest::TearDown();
  }
  // A mission of that theatre loaded on its world.
  static void loaded(int theatre, int mission) {
    g_mission.SetMission(theatre, mission);
    // Only the flags are set; they are what tells the page that a world is up.
    g_mission.loaded = g_mission.world_loaded = 1;
  }
  NewGameLoads saved_loads_{};
};

TEST_F(NewGameOverAWorld, AMissionOfTheLoadedTheatreContinuesOnItsWorld) {
  CNewGameScreen* page = enter("Ace");
  loaded(1, 1);
  page->missions.rows[1]->OnClick();
  EXPECT_EQ(g_ng_loads, (std::vector<std::string>{"continue 5"}));
  EXPECT_EQ(g_mission_list_position, 1);
  EXPECT_EQ(g_new_game_state.skip_present, 1);
  EXPECT_TRUE(taken().empty()) << "the in-game state below stays; no new one";
}

TEST_F(NewGameOverAWorld, AnotherTheatreOrTheStartButtonEndsTheMissionAndStartsAnew) {
  CNewGameScreen* page = enter("Ace");
  loaded(2, 3);  // an instant mission's world
  page->missions.rows[1]->OnClick();
  EXPECT_EQ(g_ng_loads, (std::vector<std::string>{"end", "start 5"}));
  g_ng_loads.clear();
  // The same theatre as the first listed mission, so a row click could continue here; the start
  // button ends the mission all the same.
  loaded(1, 5);
  page->start.OnClick();
  EXPECT_EQ(g_ng_loads, (std::vector<std::string>{"end", "start 1"}));
  EXPECT_EQ(g_mission_list_position, 0);
}

// A blank before the name is refused; one between words stays while the
// next is typed; one after the name is taken off when Enter saves the
// pilot, so the pilot's file is found again.
TEST_F(NewGameTest, BlanksAtTheNamesEndsAreRefusedOrTakenOff) {
  CNewGameScreen* page = enter("");
  // The first blank meets an empty field and is refused, leaving "Top " in the field. The
  // follow-up in tick hands on "Top" without the end blank but leaves the field alone, so typing
  // "Gun" next gives "Top Gun" and not "TopGun".
  for (char c : std::string(" Top ")) page->name_field.OnChar(c);
  tick();
  EXPECT_STREQ(page->name_field.GetText(), "Top ");
  EXPECT_STREQ(GetPlayerName(), "Top");
  for (char c : std::string("Gun  ")) page->name_field.OnChar(c);
  tick();
  EXPECT_STREQ(GetPlayerName(), "Top Gun");
  // Character 13 is Enter: it trims the field itself, saves the pilot and lists it at once, with
  // no frame in between.
  page->name_field.OnChar(13);
  EXPECT_STREQ(page->name_field.GetText(), "Top Gun");
  EXPECT_TRUE(fs::exists("SavedGames/Top Gun.000"));
  ASSERT_EQ(page->pilots.in_use, 1);
  EXPECT_EQ(rowText(page->pilots, 0), "Top Gun");
}

TEST_F(NewGameTest, EnterCreatesThePilotAndDeleteTakesItsNameWithIt) {
  CNewGameScreen* page = enter("");
  for (char c : std::string("Maverick")) page->name_field.OnChar(c);
  tick();  // the follow-up takes the typed name
  EXPECT_STREQ(GetPlayerName(), "Maverick");
  page->name_field.OnChar(13);
  EXPECT_TRUE(fs::exists("SavedGames/Maverick.000"));
  ASSERT_EQ(page->pilots.in_use, 1);
  EXPECT_EQ(rowText(page->pilots, 0), "Maverick");
  EXPECT_EQ(page->missions.in_use, 1);
  // Removing the pilot deletes the file and also empties the field and the player name.
  page->remove.OnClick();
  EXPECT_FALSE(fs::exists("SavedGames/Maverick.000"));
  EXPECT_EQ(page->pilots.in_use, 0);
  EXPECT_STREQ(page->name_field.GetText(), "");
  EXPECT_STREQ(GetPlayerName(), "");
  EXPECT_EQ(page->missions.in_use, 1) << "the first mission, as for a page with no name";
}

TEST_F(NewGameTest, TypingFollowsThePilotOfEachName) {
  savePilot("Ace", {1});
  CNewGameScreen* page = enter("");
  EXPECT_EQ(page->missions.in_use, 1);
  page->name_field.OnChar('A');
  tick();
  EXPECT_EQ(page->missions.in_use, 1) << "no pilot A";
  // Two characters before one frame: the follow-up looks at the whole text once per frame, not at
  // each key.
  page->name_field.OnChar('c');
  page->name_field.OnChar('e');
  tick();
  EXPECT_STREQ(GetPlayerName(), "Ace");
  EXPECT_EQ(page->missions.in_use, 2);
  page->name_field.OnChar(8);  // backspace: "Ac" has no file, its results are cleared
  tick();
  EXPECT_EQ(page->missions.in_use, 1);
  EXPECT_EQ(g_mission.pilot_status.results[0].completed, 0);
  // Typed in the middle: the follow-up leaves the cursor where it was.
  page->name_field.OnChar(2);  // cursor left
  page->name_field.OnChar('x');
  tick();
  EXPECT_STREQ(GetPlayerName(), "Axc");
  // The cursor stood at 2 after "Ac", went left to 1, and the inserted x moved it to 2 again.
  EXPECT_EQ(page->name_field.editor.GetCursor(), 2);
}

TEST_F(NewGameTest, TheNameFieldTakesOnlyAPilotNamesCharactersAndEighteenOfThem) {
  CNewGameScreen* page = enter("");
  // Refused characters are dropped one by one and the rest kept, so "../x" leaves "x". The literal
  // with \x07 is split because the b after it would otherwise count as a further hex digit.
  const struct {
    std::string typed;
    const char* kept;
  } cases[] = {
      {"../x", "x"},           {"a/b", "ab"},  {"..", ""},   {"C:x", "Cx"},
      {"a\\b*?\"<>|.,'", "ab"}, {"Top-Gun_2 x", "Top-Gun_2 x"},
      {"a\x07" "b\x01", "ab"}, {std::string(40, 'n'), "nnnnnnnnnnnnnnnnnn"},
  };
  for (const auto& c : cases) {
    page->name_field.SetText("");
    // The cast keeps the character code from being negative where char is signed.
    for (char ch : c.typed) page->name_field.OnChar(static_cast<unsigned char>(ch));
    EXPECT_STREQ(page->name_field.GetText(), c.kept) << c.typed;
  }
}

TEST(PilotName, OnlyNamesThePageCouldTypeAreAllowed) {
  // The length limit lies between the last two names: 18 letters pass and 19 do not. "Ace " fails
  // although the field may hold it while typing, as the end blank is taken off before saving.
  const struct {
    const char* name;
    bool allowed;
  } cases[] = {{"Ace", true},  {"Top-Gun_2 x", true}, {"", false},     {" ", false},
               {"..", false},  {"../x", false},       {"a/b", false},  {"C:x", false},
               {" Ace", false}, {"Ace ", false},      {"a\tb", false}, {"nnnnnnnnnnnnnnnnnn", true},
               {"nnnnnnnnnnnnnnnnnnn", false}};
  for (const auto& c : cases) EXPECT_EQ(PilotNameAllowed(c.name), c.allowed) << '"' << c.name << '"';
}

TEST_F(NewGameTest, APilotWhoseFileFailsShowsOnlyTheFirstMission) {
  savePilot("Ace", {1});
  // Has a pilot's file name but unreadable contents. Listing goes by the name, so it still gets a
  // row, and the failure only shows when the row is chosen.
  writeFile("Broken.000", "not an archive");
  CNewGameScreen* page = enter("Ace");
  ASSERT_EQ(page->pilots.in_use, 2);
  ASSERT_EQ(page->missions.in_use, 2);
  // The order of the two rows is not assumed; with just two, 1 - broken is Ace's.
  const int broken = rowText(page->pilots, 0) == "Broken" ? 0 : 1;
  page->pilots.rows[broken]->OnClick();
  EXPECT_STREQ(GetPlayerName(), "Broken");
  EXPECT_STREQ(page->name_field.GetText(), "Broken");
  EXPECT_EQ(page->pilots.selected, broken);
  EXPECT_EQ(page->missions.in_use, 1) << "never the previous pilot's missions";
  page->pilots.rows[1 - broken]->OnClick();
  EXPECT_EQ(page->missions.in_use, 2);
}

TEST_F(NewGameTest, MainMenuKeepsTheTypedNameAndPops) {
  CNewGameScreen* page = enter("Rookie");
  // No frame runs before the click, so the button itself must take the name from the field.
  page->name_field.SetText("Iceman");
  page->main_menu.OnClick();
  EXPECT_STREQ(GetPlayerName(), "Iceman");
  EXPECT_EQ(taken(), (std::vector<std::pair<int, CQGameState*>>{{QSTATE_POP, nullptr}}));
}

TEST_F(NewGameTest, ThePilotLogIsPushedAndItsDoneButtonGoesBack) {
  PushPilotLogState();
  EXPECT_EQ(taken(), (std::vector<std::pair<int, CQGameState*>>{{QSTATE_PUSH, &g_pilot_log_state}}));
  // The application only records the push, so the test enters the state by hand.
  ASSERT_EQ(g_pilot_log_state.Enter(), 1);
  auto* page = static_cast<CPilotLogScreen*>(g_pilot_log_state.screen);
  ASSERT_NE(page, nullptr);
  for (CTwoDButton* b : {&page->save_log, &page->print_log, &page->done}) EXPECT_NE(b->image, nullptr);
  g_pilot_log_state.Tick();
  // Neither button leaves the page: no transition may follow these two clicks.
  page->save_log.OnClick();
  page->print_log.OnClick();
  EXPECT_TRUE(taken().empty());
  page->done.OnClick();
  EXPECT_EQ(taken(), (std::vector<std::pair<int, CQGameState*>>{{QSTATE_POP, nullptr}}));
  // Done by hand as well, because TearDown exits only the new-game state.
  g_pilot_log_state.Exit();
}

}  // namespace
