// The loadout page over the demo world with the demo jet on the deck and the
// first theatre's weapons: the choices and what guns only leaves, the fade of
// each station change and its store nodes, the presets, the refills, the
// takeoff and the page's opening and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/shell/CQGameApp.h"
#include "game/demo/demo_player.h"
#include "game/frontend/Loadout.h"
#include "game/hud/Hud.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionTimer.h"
#include "game/mission/VehicleDriver.h"
#include "game/weapons/Weapons.h"
#include "game/world/WeaponShared.h"
#include "game/world/World.h"
#include "platform/plat_time.h"
#include "qClass/kwList.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwWindow.h"
#include "qInput/qInput.h"
#include "qImage/qImage.h"
#include "qVideo/qVideo.h"
#include "qWeapon/qWeapon.h"
#include "test_golden_png.h"

namespace {

constexpr float kFrame = 1.0f / 30;

class LoadoutApp : public CQGameApp {
 public:
  CQGameFrame* CreateMainFrame() override { return nullptr; }
};

class LoadoutTest : public DemoPlayerTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DemoPlayerTest::SetUp());
    qImgAddPath(KELVO_DATA_DIR "/common/images/dialog/shared");
    qImgAddImageLibrary("image", 0, 1);
    qWepInit();
    LoadWeapons(demo_.world, "weapons.qrd", 0);
    g_player_loadout = kDefaultPlayerLoadout;
    g_mission = CMission{};
    g_mission_timer.Clear();
    HudResetFlightReadout();
    jet_ = SetUpJetOnDeck();
    ASSERT_NE(jet_, nullptr);
    ApplyLoadout(jet_);
    g_frontend = FrontendLinks();
    g_loadout_open = false;
    g_loadout_state.Create();
    page_ = g_loadout_state.Page();
    ASSERT_NE(page_, nullptr);
  }
  void TearDown() override {
    g_loadout_state.Destroy();
    g_frontend = FrontendLinks();
    g_loadout_open = false;
    g_mission = CMission{};
    FreeVehicles();
    qWepUnload();
    DemoPlayerTest::TearDown();
  }

  // Every pylon weapon of the table on a slot of the jet (the demo jet
  // carries only its own four), each the definition of "wep_04".
  void carryEveryPylonWeapon() {
    WeaponDef* def = jet_->weapon_slots[4].weapon;
    ASSERT_NE(def, nullptr);
    for (int p = 0; p < LOADOUT_POSITIONS; ++p)
      for (int i = 1; i <= LoadoutPositionItemCount(p); ++i) {
        LoadoutChoice c{};
        ASSERT_TRUE(LoadoutPositionChoice(p, i, &c));
        if (!jet_->weapon_slots[c.weapon].weapon) jet_->weapon_slots[c.weapon].weapon = def;
      }
  }
  // The page as it opens, active.
  void open() {
    page_->SetActive(1);
    page_->Setup();
  }
  // t seconds of the page's frames.
  void run(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += kFrame) page_->Update(kFrame);
  }
  void click(int position, int item) { page_->positions[position].items[item]->OnClick(); }
  // The opacity of the station's first store node, or -1 without one.
  float firstStoreOpacity(int position) {
    Node* n = jet_->pylons[position].store_nodes[0];
    float o = -1;
    if (n) kwObject3DGetOpacity(n, &o);
    return o;
  }

  CVehicle* jet_ = nullptr;
  CLoadoutScreen* page_ = nullptr;
};

TEST(LoadoutTimer, TheRemainingTimeIsShownRoundedToTheSecond) {
  const struct {
    float seconds;
    const char* text;
  } cases[] = {{3724.6f, "01:02:05"}, {3724.4f, "01:02:04"}, {59.5f, "00:01:00"},
               {0.0f, "00:00:00"}, {-12.0f, "00:00:00"}, {36000.0f, "10:00:00"}};
  for (const auto& c : cases) EXPECT_EQ(LoadoutTimerText(c.seconds), c.text) << c.seconds;
}

// The page's groups hold exactly the table's items.
TEST_F(LoadoutTest, TheScreenFileGivesEveryGroupItsItems) {
  for (int p = 0; p < LOADOUT_POSITIONS; ++p) EXPECT_EQ(page_->positions[p].count, LoadoutPositionItemCount(p) + 1) << p;
  for (const CLoadoutRadioGroup& g : page_->cannons) EXPECT_EQ(g.count, 2);
  LoadoutChoice c{};
  EXPECT_FALSE(LoadoutPositionChoice(0, 3, &c)) << "POSITION_1 has two items";
  EXPECT_FALSE(LoadoutPositionChoice(5, 1, &c));
  EXPECT_FALSE(LoadoutCannonChoice(1, 2, &c));
}

// A selection past the table (a screen file giving a group one item more)
// queues nothing and loads no cannon.
TEST_F(LoadoutTest, AnItemPastTheTableChangesNothing) {
  open();
  page_->positions[0].selected_index = page_->positions[0].count;
  SelectLoadoutPosition(0);
  EXPECT_TRUE(page_->changes.List().empty());
  const int cannon = jet_->loadout[0];
  page_->cannons[0].selected_index = 2;
  ApplyLoadoutCannons();
  EXPECT_EQ(jet_->loadout[0], cannon);
}

class LoadoutGunsOnly : public LoadoutTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LoadoutGunsOnly, OnlyTheFuelTanksAndTheEmptyItemsCanBeChosen) {
  const bool guns_only = GetParam();
  carryEveryPylonWeapon();
  g_mission.game_setup.guns_only = guns_only ? 1 : 0;
  open();
  for (int p = 0; p < LOADOUT_POSITIONS; ++p)
    for (int i = 0; i < page_->positions[p].count; ++i) {
      LoadoutChoice c{};
      ASSERT_TRUE(LoadoutPositionChoice(p, i, &c));
      const bool allowed = !guns_only || c.weapon == LOADOUT_EMPTY_WEAPON || c.weapon == 18;
      CTwoDRadioItem* item = page_->positions[p].items[i].get();
      EXPECT_EQ(item->enabled != 0, allowed) << p << " " << i;
      EXPECT_EQ(item->GetHitRect() != nullptr, allowed) << "a disabled item takes no click";
    }
  // The presets skip what is disabled: only the tanks can come of them.
  page_->PresetAirToGround();
  for (const StationChange& c : page_->changes.List()) {
    if (guns_only) {
      EXPECT_TRUE(c.weapon == -1 || c.weapon == 18) << c.station << " " << c.weapon;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Option, LoadoutGunsOnly, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "GunsOnly" : "AllWeapons"; });

// A weapon the jet does not carry, or a gun that is not a cannon, cannot be
// chosen; the page opens on the choice the stations hold.
TEST_F(LoadoutTest, ItemsFollowWhatTheJetCarriesAndTheStationsHold) {
  LoadStation(jet_, 2, 4, nullptr);
  open();
  // Weapon 4 is the demo jet's; 25 it lacks.
  EXPECT_EQ(page_->positions[0].selected_index, 1);
  EXPECT_TRUE(page_->positions[0].items[1]->enabled);
  EXPECT_FALSE(page_->positions[0].items[2]->enabled);
  // Its gun is weapon 1: CANNON_1's item 1; its weapons 2 and 3 are missiles.
  EXPECT_TRUE(page_->cannons[0].items[1]->enabled);
  EXPECT_EQ(page_->cannons[0].selected_index, 1);
  EXPECT_FALSE(page_->cannons[1].items[0]->enabled);
  EXPECT_FALSE(page_->cannons[1].items[1]->enabled);
  // The cannons load as chosen, and a cannon that cannot be chosen keeps
  // its station.
  const int before = jet_->loadout[1];
  jet_->weapon_slots[1].rounds = 3;
  ApplyLoadoutCannons();
  EXPECT_EQ(jet_->loadout[0], 1);
  EXPECT_EQ(jet_->weapon_slots[1].rounds, 600);
  EXPECT_EQ(jet_->loadout[1], before);
}

TEST_F(LoadoutTest, TwoClicksWithinHalfASecondShowOnlyTheLastWeaponOneSecondAfterTheSecond) {
  carryEveryPylonWeapon();
  open();
  const int old_weapon = jet_->loadout[3];
  ASSERT_NE(old_weapon, 7);
  ASSERT_NE(old_weapon, 14);
  click(1, 3);  // weapon 7
  run(0.3f);
  click(1, 4);  // weapon 14
  ASSERT_EQ(page_->changes.List().size(), 1u);
  std::set<int> seen;
  float shown_at = -1;
  for (int frame = 1; frame <= 90; ++frame) {
    page_->Update(kFrame);
    seen.insert(jet_->loadout[3]);
    if (shown_at < 0 && jet_->loadout[3] == 14) shown_at = frame * kFrame;
  }
  EXPECT_EQ(seen, (std::set<int>{old_weapon, 14})) << "weapon 7 was never hung";
  EXPECT_NEAR(shown_at, 1.0f, kFrame + 1e-4f);
  EXPECT_NEAR(g_view.orbit_target, LoadoutPreviewAngle(1), 1e-6f);
  EXPECT_NEAR(LoadoutPreviewAngle(1), 3 * 0.3926991f, 1e-6f);
  EXPECT_NEAR(LoadoutPreviewAngle(4), -0.7853982f, 1e-6f);
}

// Out, in red, the red going: the stores' opacity and tint at each step,
// then nothing left switched on.
TEST_F(LoadoutTest, AChangeFadesTheOldStoresOutAndTheNewInRed) {
  open();
  click(0, 1);  // weapon 4, one a side on station 2
  ASSERT_NE(jet_->pylons[0].store_nodes[0], nullptr);
  Node* old_store = jet_->pylons[0].store_nodes[0];
  run(0.25f);
  EXPECT_NEAR(firstStoreOpacity(0), 0.5f, 0.05f);
  EXPECT_EQ(jet_->pylons[0].store_nodes[0], old_store);
  run(0.5f);  // 0.75 s: the new stores half in
  ASSERT_NE(jet_->pylons[0].store_nodes[0], nullptr);
  EXPECT_NE(jet_->pylons[0].store_nodes[0], old_store);
  EXPECT_NEAR(firstStoreOpacity(0), 0.5f, 0.05f);
  run(1.5f);
  EXPECT_TRUE(page_->changes.List().empty());
  for (int side : {0, 5}) {
    Node* n = jet_->pylons[side].store_nodes[0];
    ASSERT_NE(n, nullptr);
    Object3D* o = static_cast<Object3D*>(n->class_data);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->object_flags & (KW_OBJ_OPACITY_ON | KW_OBJ_TINT_ON), 0u) << side;
    EXPECT_NEAR(o->tint_colour.y, 0.2f, 1e-6f);
  }
}

// Stores the layer replaced meanwhile are never touched again (the
// sanitizer build reads freed nodes), and a change replaced after its
// weapon was hung hides that weapon at once.
TEST_F(LoadoutTest, StoresReplacedBehindTheChangeAreNotTouched) {
  open();
  click(0, 1);
  run(0.2f);
  LoadStation(jet_, 2, 2, nullptr);  // the old nodes deleted under the change
  run(2.5f);
  EXPECT_TRUE(page_->changes.List().empty());
  EXPECT_EQ(jet_->loadout[2], 4);

  click(0, 0);
  run(0.6f);  // the empty station loaded
  click(0, 1);
  run(1.2f);  // it replaced the first: weapon 4 hung again 1 s after the click
  Node* hung = jet_->pylons[0].store_nodes[0];
  ASSERT_NE(hung, nullptr);
  click(0, 0);
  EXPECT_FALSE(hung->flags & KW_ACTIVE) << "the replaced change's stores are hidden";
  page_->Takeoff(false);
  EXPECT_TRUE(page_->changes.List().empty());
  EXPECT_EQ(jet_->loadout[2], -1);
  EXPECT_EQ(jet_->pylons[0].store_nodes[0], nullptr);
}

TEST_F(LoadoutTest, ThePresetsChooseTheirItemsAndQueueEveryStation) {
  carryEveryPylonWeapon();
  open();
  const struct {
    bool air_to_ground;
    int weapons[LOADOUT_POSITIONS];
    int cannon_item;
  } cases[] = {{false, {4, 15, 8, 4, 6}, 0}, {true, {4, 14, 15, 5, 20}, 1}};
  for (const auto& c : cases) {
    // Both cannon items enabled, as on a jet that carries all four guns.
    for (CLoadoutRadioGroup& g : page_->cannons) g.EnableItem(0, 1), g.EnableItem(1, 1);
    (c.air_to_ground ? page_->air_to_ground : page_->air_to_air).OnClick();
    ASSERT_EQ(page_->changes.List().size(), 5u);
    for (const StationChange& s : page_->changes.List()) EXPECT_EQ(s.weapon, c.weapons[s.station]) << s.station;
    for (const CLoadoutRadioGroup& g : page_->cannons) EXPECT_EQ(g.selected_index, c.cannon_item);
    EXPECT_EQ(page_->air_to_ground.state, c.air_to_ground ? 1 : 0);
    EXPECT_EQ(page_->air_to_air.state, c.air_to_ground ? 0 : 1);
    EXPECT_EQ(g_view.orbit_target, 0.0f);
    // A station's own click clears the presets.
    click(2, 0);
    EXPECT_EQ(page_->air_to_ground.state + page_->air_to_air.state, 0);
    run(2.5f);
  }
}

TEST_F(LoadoutTest, ArmourAndFuelRefillUpToTheirMaximumAndTheDecoysOnceAtFiveSeconds) {
  open();
  jet_->health = jet_->health_max * 0.5f;
  jet_->fuel = jet_->fuel_max * 0.1f;
  jet_->chaff = jet_->flares = 0;
  ASSERT_GT(jet_->chaff_max, 0);
  page_->Update(1.0f);
  EXPECT_NEAR(jet_->health, jet_->health_max * 0.55f, jet_->health_max * 1e-4f);
  EXPECT_NEAR(jet_->fuel, jet_->fuel_max * 0.13f, jet_->fuel_max * 1e-4f);
  EXPECT_EQ(jet_->chaff, 0);
  page_->Update(3.9f);
  EXPECT_EQ(jet_->chaff, 0) << "4.9 s";
  page_->Update(0.1f);
  EXPECT_EQ(jet_->chaff, jet_->chaff_max);
  EXPECT_EQ(jet_->flares, jet_->flares_max);
  jet_->chaff = jet_->flares = 1;
  for (int i = 0; i < 40; ++i) page_->Update(1.0f);
  EXPECT_EQ(jet_->chaff, 1) << "refilled once only";
  EXPECT_EQ(jet_->health, jet_->health_max);
  EXPECT_EQ(jet_->fuel, jet_->fuel_max) << "never above the maximum";
  EXPECT_EQ(page_->fuel.label.GetText(), std::string("Fuel 100%"));
}

// The flaps message only when the flaps were repaired on this visit and are
// whole at takeoff.
TEST_F(LoadoutTest, TheFlapsMessageComesOnlyAfterARepairHere) {
  const struct {
    float condition;
    float seconds;
    bool message;
  } cases[] = {{0.5f, 6.0f, true}, {0.5f, 2.0f, false}, {1.0f, 6.0f, false}};
  for (const auto& c : cases) {
    HudResetFlightReadout();
    g_loadout_state.leaving = false;
    open();
    jet_->airframe_condition = c.condition;
    for (int i = 0; i < static_cast<int>(c.seconds * 10); ++i) page_->Update(0.1f);
    page_->Takeoff(true);
    EXPECT_EQ(HudGetFlightReadout().message_count, c.message ? 1 : 0) << c.condition << " " << c.seconds;
    EXPECT_LE(jet_->airframe_condition, 1.0f);
  }
}

TEST_F(LoadoutTest, ThePageOpensOnceAndNotOnADestroyedCarrier) {
  LoadoutApp app;
  g_frontend.app = &app;
  ASSERT_NE(g_setup.carrier_healthy, nullptr);
  jet_->surface_class = SURFACE_DECK;
  kwNodeSetActive(g_setup.carrier_healthy, 0);
  PushLoadoutState();
  EXPECT_TRUE(app.transitions.empty());
  EXPECT_FALSE(g_loadout_open);
  kwNodeSetActive(g_setup.carrier_healthy, 1);
  PushLoadoutState();
  PushLoadoutState();
  ASSERT_EQ(app.transitions.size(), 1u);
  EXPECT_EQ(app.transitions.front().target, &g_loadout_state);
  EXPECT_TRUE(g_loadout_open);
  app.transitions.clear();
  // The page's frames: the aircraft's death closes it, the queue freed.
  ASSERT_EQ(g_loadout_state.Enter(), 1);
  EXPECT_TRUE(g_loadout_state.Page()->active);
  click(0, 0);
  // Two frames past the page's fade-in from black, on the manual clock: on
  // the real one a fast machine drew them still dark.
  struct ManualClock {
    ManualClock() { platClockSetManual(true); }
    ~ManualClock() { platClockSetManual(false); }
  } clock;
  for (int i = 0; i < 2; ++i) {
    platClockAdvance(static_cast<uint64_t>(kLoadoutFadeSeconds * 600000));
    g_loadout_state.Tick();
  }
  // The preview: the world drawn in its window beside the page.
  int drawn = 0;
  const uint16_t* back = qVidGetBackPixels();
  for (int y = 5; y < 245; y += 4)
    for (int x = 6; x < 326; x += 4) drawn += back[y * (qVidGetBackPitch() / 2) + x] != 0;
  EXPECT_GT(drawn, 80 * 60 / 2) << "the preview window is mostly empty";
  jet_->state = VEHICLE_DEAD;
  g_loadout_state.Tick();
  EXPECT_FALSE(g_loadout_open);
  EXPECT_TRUE(page_->changes.List().empty());
  ASSERT_EQ(app.transitions.size(), 1u);
  EXPECT_EQ(app.transitions.front().kind, QSTATE_POP);
  g_loadout_state.Exit();
  EXPECT_FALSE(page_->active);
}

// Closed by anything else (a restart's pop), the queue goes without a look
// at the aircraft, which may be freed next.
TEST_F(LoadoutTest, AnyCloseFreesTheQueue) {
  ASSERT_EQ(g_loadout_state.Enter(), 1);
  click(0, 1);
  click(3, 1);
  ASSERT_EQ(page_->changes.List().size(), 2u);
  g_loadout_state.Exit();
  EXPECT_TRUE(page_->changes.List().empty());
  FreeVehicles();
  jet_ = nullptr;
}

// The preview on both paths: the aircraft drawn into the back buffer beside
// the page (on the Direct3D path from the render buffer, under the page the
// present lays over it), the cursor over it, a fade-in from black over the
// first second, and on the Direct3D path the whole screen back at the close.
class LoadoutPreview : public LoadoutTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    driver_ = GetParam();
    ASSERT_NO_FATAL_FAILURE(LoadoutTest::SetUp());
    platClockSetManual(true);
  }
  void TearDown() override {
    platClockSetManual(false);
    LoadoutTest::TearDown();
  }
  void tick() {
    platClockAdvance(33333);
    g_loadout_state.Tick();
  }
  // The page opened over the jet on the deck, the mouse away from it.
  void openAlone(LoadoutApp* app) {
    g_frontend.app = app;
    jet_->surface_class = SURFACE_DECK;
    PushLoadoutState();
    ASSERT_EQ(g_loadout_state.Enter(), 1);
    qInGetMouseState()->x = qInGetMouseState()->y = -100;
  }
  // The green of every second pixel of the preview outside the cursor.
  static int64_t previewGreen(const QVidRect& preview, const QVidRect& cursor) {
    uint32_t masks[3];
    qVidGetPixelMasks(&masks[0], &masks[1], &masks[2]);
    const uint16_t* back = qVidGetBackPixels();
    const int pitch = qVidGetBackPitch() / 2;
    int64_t sum = 0;
    for (int y = preview.top; y < preview.bottom; y += 2)
      for (int x = preview.left; x < preview.right; x += 2) {
        if (x >= cursor.left && x < cursor.right && y >= cursor.top && y < cursor.bottom) continue;
        sum += (back[y * pitch + x] & masks[1]) >> __builtin_ctz(masks[1]);
      }
    return sum;
  }
};

TEST_P(LoadoutPreview, TheAircraftShowsUnderTheCursorFadingInFromBlack) {
  LoadoutApp app;
  g_frontend.app = &app;
  jet_->surface_class = SURFACE_DECK;
  PushLoadoutState();
  ASSERT_TRUE(g_loadout_open);
  ASSERT_EQ(g_loadout_state.Enter(), 1);
  const QVidRect preview = g_loadout_state.PreviewRect();
  EXPECT_EQ(preview.left, 6);
  EXPECT_EQ(preview.bottom, 245);
  // The cursor inside the preview.
  qInGetMouseState()->x = 100;
  qInGetMouseState()->y = 100;
  const CTwoDScreenCursor& cursor = page_->screen_cursor;
  tick();
  ASSERT_NE(cursor.image, nullptr);
  const QVidRect under = {cursor.x, cursor.y, cursor.x + cursor.image->width, cursor.y + cursor.image->height};
  ASSERT_GT(under.left, preview.left);
  ASSERT_LT(under.bottom, preview.bottom);
  EXPECT_EQ(previewGreen(preview, under), 0) << "the first frame is black";
  while (g_loadout_state.fade_left > kLoadoutFadeSeconds / 2) tick();
  const int64_t half = previewGreen(preview, under);
  while (g_loadout_state.fade_left > 0) tick();
  tick();
  const int64_t full = previewGreen(preview, under);
  EXPECT_GT(full, 0);
  EXPECT_GT(half, full / 4);
  EXPECT_LT(half, full * 3 / 4);
  // Every pixel the cursor's image shows is on the screen over the picture.
  const uint16_t* back = qVidGetBackPixels();
  const int pitch = qVidGetBackPitch() / 2;
  const auto* image = static_cast<const uint16_t*>(cursor.image->pixels);
  int shown = 0, drawn = 0;
  for (int y = 0; y < cursor.image->height; ++y)
    for (int x = 0; x < cursor.image->width; ++x) {
      const uint16_t c = image[y * cursor.image->row_length + x];
      if (!c) continue;
      ++shown;
      drawn += back[(under.top + y) * pitch + under.left + x] == c;
    }
  EXPECT_GT(shown, 0);
  EXPECT_EQ(drawn, shown);
  g_loadout_state.Exit();
  Node* window = kwListFindNode(KW_LIST_WINDOWS, "window1");
  ASSERT_NE(window, nullptr);
  int x = -1, y = -1, width = 0, height = 0;
  kwWindowGetOrigin(window, &x, &y);
  kwWindowGetResolution(window, &width, &height);
  if (GetParam() == 1) {
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
  }
}

// Left alone, the preview turns round the aircraft: two pictures 1.5 s
// apart differ.
TEST_P(LoadoutPreview, LeftAloneThePreviewTurnsRoundTheAircraft) {
  LoadoutApp app;
  ASSERT_NO_FATAL_FAILURE(openAlone(&app));
  const QVidRect preview = g_loadout_state.PreviewRect();
  const auto picture = [&preview] {
    std::vector<uint16_t> pixels;
    const uint16_t* back = qVidGetBackPixels();
    for (int y = preview.top; y < preview.bottom; ++y)
      for (int x = preview.left; x < preview.right; ++x) pixels.push_back(back[y * (qVidGetBackPitch() / 2) + x]);
    return pixels;
  };
  for (int i = 0; i < 45; ++i) tick();
  const float angle = g_view.orbit_angle;
  const std::vector<uint16_t> before = picture();
  for (int i = 0; i < 45; ++i) tick();
  const std::vector<uint16_t> after = picture();
  g_loadout_state.Exit();
  EXPECT_GT(g_view.orbit_angle, angle + 0.3f);
  size_t changed = 0;
  for (size_t i = 0; i < before.size(); ++i) changed += before[i] != after[i];
  EXPECT_GT(changed, before.size() / 10);
}

// The page as the demo draws it, the mouse away: a station changed a second
// ago, its new stores red on the model, the fade-in over.
TEST_P(LoadoutPreview, AsTheDemoDrawsIt) {
  LoadoutApp app;
  ASSERT_NO_FATAL_FAILURE(openAlone(&app));
  tick();
  click(3, 1);
  for (int i = 0; i < 36; ++i) tick();
  ASSERT_EQ(page_->changes.List().size(), 1u);
  EXPECT_EQ(page_->changes.List().front().step, 2) << "the red fading";
  QimgRgba frame = goldenRgba(qVidGetBackPixels(), qVidGetBackPitch() / 2, 640, 480);
  // The turning preview's texels shift from run to run; the preview's own
  // tests above cover what it shows, this one the page around it.
  const QVidRect preview = g_loadout_state.PreviewRect();
  for (int y = preview.top; y < preview.bottom; ++y)
    for (int x = preview.left; x < preview.right; ++x)
      std::fill_n(&frame.rgba[(static_cast<size_t>(y) * 640 + x) * 4], 3, uint8_t{0});
  g_loadout_state.Exit();
  goldenExpectPng(std::string(KELVO_GOLDEN_DIR) + (GetParam() ? "/loadout_direct3d.png" : "/loadout_software.png"),
                  frame);
}

INSTANTIATE_TEST_SUITE_P(Path, LoadoutPreview, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "Direct3D" : "Software"; });

}  // namespace
