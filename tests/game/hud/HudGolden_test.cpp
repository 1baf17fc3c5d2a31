// The HUD drawn over the demo world as the program draws it: the software
// path at 640 x 480 (display mode 5), the demo world from a fixed camera, a
// layout compiled here, a fixed frame time of 1/30 s and frame count, and
// the random generator started from one value. Each scene's 16-bit frame is compared exactly with
// its PNG in golden/ (test_golden_png.h).
#include <gtest/gtest.h>

#include <functional>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/qAppSettings.h"
#include "game/app/GameLinks.h"
#include "game/demo/demo_screen.h"
#include "game/hud/CHud.h"
#include "game/hud/CHudMarkers.h"
#include "game/hud/Hud.h"
#include "game/settings/Settings.h"
#include "qClass/kwCamera.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwTransform.h"
#include "qMath/qMath.h"
#include "qReader/CQarFile.h"
#include "qReader/qRdr.h"
#include "game/world/Vehicle.h"
#include "qImage/qImage.h"
#include "qImage/qImgFont.h"
#include "qUtil/qLoc.h"
#include "qUtil/qUtlList.h"
#include "qUtil/qUtlRandom.h"
#include "test_golden_png.h"
#include "test_temp_dir.h"
#include "tools/qrd/qrd_text.h"

namespace {

// The fixture opens a software screen, builds the demo world, compiles a layout text into a
// temporary archive and starts its own CHud from it. A scene sets HUD state, and run() then
// repeats the same steps for a number of frames: the scene's pushes, the 3D world, the HUD on the
// locked render buffer. The last frame's pixels go to expectGolden. Derived fixtures pick their
// layout in the constructor, because SetUp compiles it. Time advances by this constant alone and
// the generator is seeded, so a picture depends on the frame count and on the order of random
// draws.
constexpr float kFrameTime = 1.0f / 30;

// The parts of the HUD the scenes show: colours, the alert, the messages.
constexpr const char* kLayout = R"({
  HUD_COMMON {
    LIGHT_HUD_NORM { 24 240 16 } LIGHT_HUD_BRIGHT { 160 255 150 }
    DARK_HUD_NORM { 240 96 24 } DARK_HUD_BRIGHT { 255 160 90 }
    COLOR_RED { 255 32 32 } COLOR_BLUE { 32 96 255 }
  }
  ALERT { POSITION { 320 150 } TEXT_COLOR { 255 48 32 } TEXT_FONT { "verdana" 18 700 } }
  THIRD_PERSON {
    MESSAGES { LOC { 320 40 } FONT { "verdana" 14 600 0 } COLOR { 24 240 16 } }
  }
})";

// The same with the radar scope in the third-person view.
constexpr const char* kRadarLayout = R"({
  HUD_COMMON {
    LIGHT_HUD_NORM { 24 240 16 } LIGHT_HUD_BRIGHT { 160 255 150 }
    DARK_HUD_NORM { 240 96 24 } DARK_HUD_BRIGHT { 255 160 90 }
    COLOR_RED { 255 32 32 } COLOR_BLUE { 32 96 255 }
  }
  THIRD_PERSON {
    RADAR {
      POSITION { 8 344 } BACKGROUND "radar_scope" HILITE "radar_hilite" RANGES { 5 10 20 } PIXEL_RAD 30
      ALLIED_A_COLOR { 40 120 255 } EMEMY_A_COLOR_L { 255 40 40 } ALLIED_S_COLOR { 60 200 255 }
      ENEMY_G_COLOR { 255 160 0 } ENEMY_S_COLOR { 255 100 160 } ALT_DIFF_COLOR { 24 240 16 }
      ALT_DIFF_FONT { "verdana" 9 500 } RANGE_TEXT_OFFSET { -2 -14 } RANGE_TEXT_COLOR { 24 240 16 }
      RANGE_TEXT_FONT { "verdana" 10 500 } RING_COLOR { 24 160 16 } JAMMING_TEXT "JAMMED"
      JAMMING_TEXT_FONT { "verdana" 12 700 } JAMMING_TEXT_COLOR { 255 48 32 } JAMMING_TEXT_FLASHRATE 0.5
    }
  }
})";

// The MFD and the lamp panel as the demo layout has them.
constexpr const char* kGoldenMfdLayout = R"({
  HUD_COMMON {
    LIGHT_HUD_NORM { 24 240 16 } LIGHT_HUD_BRIGHT { 160 255 150 }
    DARK_HUD_NORM { 240 96 24 } DARK_HUD_BRIGHT { 255 160 90 }
  }
  THIRD_PERSON {
    MFD {
      POSITION { 470 340 }
      HILITE "mfd_hilite"
      DIMS { 160 130 }
      WEAPON2 {
        POSITION { 5 5 }
        BACKGROUND "mfd_stores"
        BORDER_COLOR { 24 240 16 }
        BORDER_DIM { 150 120 }
        LINES {
          { { 75 30 } { 79 40 } { 79 92 } { 71 92 } { 71 40 } { 75 30 } }
          { { 79 52 } { 135 70 } { 135 74 } { 79 68 } }
          { { 71 52 } { 15 70 } { 15 74 } { 71 68 } }
          { { 79 82 } { 94 88 } { 94 91 } { 79 91 } }
          { { 71 82 } { 56 88 } { 56 91 } { 71 91 } }
        }
        MISSILE_LG { { 0 0 } { 2 0 } { 2 13 } { 1 15 } { 0 13 } { 0 0 } { 2 0 } }
        MISSILE_SM { { 0 0 } { 2 0 } { 2 9 } { 1 11 } { 0 9 } { 0 0 } { 2 0 } }
        MISSILE_POS { { 21 74 } { 33 72 } { 45 68 } { 57 64 } { 92 64 } { 104 68 } { 116 72 } { 128 74 } }
        LINES_COLOR { 24 240 16 }
        SEL_COLOR { 255 255 64 }
        STATION_TEXT_POS { { 22 92 } { 34 102 } { 46 92 } { 58 102 } { 75 96 } { 93 102 } { 105 92 } { 117 102 } { 129 92 } }
        GUN_AMMO_POS { 122 34 }
        CHAFF_POS { 2 110 }
        FLARE_POS { 128 110 }
        ARM_FONT { "verdana" 10 700 }
        ARM_POS { 75 0 }
        ARM_COLOR { 24 240 16 }
        CUR_GUN_POS { 75 11 }
        CUR_MIS_POS { 75 20 }
      }
      DAMAGE_DISPLAY {
        POSITION { 5 5 }
        BACKGROUND "dmg_background"
        IDIOT_LEVEL 50
        NOSE { "dmg_nose" "dmg_nose_x" 71 14 }
        BODY { "dmg_body" "dmg_body_x" 69 28 }
        LEFT_WING { "dmg_lwing" "dmg_lwing_x" 37 44 }
        RIGHT_WING { "dmg_rwing" "dmg_rwing_x" 81 44 }
        LEFT_TAIL { "dmg_ltail" "dmg_ltail_x" 66 82 }
        RIGHT_TAIL { "dmg_rtail" "dmg_rtail_x" 80 82 }
        LEFT_ENGINE { "dmg_lengine" "dmg_lengine_x" 62 64 }
        RIGHT_ENGINE { "dmg_rengine" "dmg_rengine_x" 81 64 }
        LEFT_ELEVATOR { "dmg_lelevator" "dmg_lelevator_x" 50 88 }
        RIGHT_ELEVATOR { "dmg_relevator" "dmg_relevator_x" 84 88 }
        TEXT_FONT { "verdana" 9 500 }
        FONT_COLORS { 24 240 16 255 200 0 255 40 30 }
        T_STRUCTURE { 2 2 }
        T_COMPRESSOR { 2 12 }
        T_AVIONICS { 2 22 }
        T_ENGINE { 2 32 }
        T_SURFACES { 148 2 }
        T_WEAPONS { 148 12 }
        T_HYDRAULICS { 148 22 }
        T_OIL { 148 32 }
        T_OVERALL { 58 104 }
      }
      MR { POSITION { 587 425 } }
      HR { POSITION { 752 544 } }
    }
    IDIOTS {
      WEPS_MODE { POSITION { 110 440 } BITMAP_OFF "lamp_weps_off" BITMAP_ON "lamp_weps_on" FLASHRATE 0.6 }
      ILS { POSITION { 144 440 } BITMAP_OFF "lamp_ils_off" BITMAP_ON "lamp_ils_on" FLASHRATE 0.6 }
      STALL { POSITION { 178 440 } BITMAP_OFF "lamp_stall_off" BITMAP_ON "lamp_stall_on" FLASHRATE 0.6 }
      SYSDMG { POSITION { 212 440 } BITMAP_OFF "lamp_sysdmg_off" BITMAP_ON "lamp_sysdmg_on" FLASHRATE 0.6 }
      GEAR { POSITION { 246 440 } BITMAP_OFF "lamp_gear_off" BITMAP_ON "lamp_gear_on" FLASHRATE 0.6 }
      FLAPS { POSITION { 280 440 } BITMAP_OFF "lamp_flaps_off" BITMAP_ON "lamp_flaps_on" FLASHRATE 0.6 }
      BRAKE { POSITION { 314 440 } BITMAP_OFF "lamp_brake_off" BITMAP_ON "lamp_brake_on" FLASHRATE 0.6 }
      FUEL { POSITION { 348 440 } BITMAP_OFF "lamp_fuel_off" BITMAP_ON "lamp_fuel_on" FLASHRATE 0.6 }
      TIMEx2 { POSITION { 382 440 } BITMAP_OFF "lamp_time_off" BITMAP_ON "lamp_time_on" FLASHRATE 0.6 }
      ALTITUDE { POSITION { 416 440 } BITMAP_OFF "lamp_alt_off" BITMAP_ON "lamp_alt_on" FLASHRATE 0.6 }
      MR { WEPS_MODE { POSITION { 137 550 } } ILS { POSITION { 179 550 } } STALL { POSITION { 221 550 } } SYSDMG { POSITION { 263 550 } } GEAR { POSITION { 305 550 } } FLAPS { POSITION { 347 550 } } BRAKE { POSITION { 389 550 } } FUEL { POSITION { 431 550 } } TIMEx2 { POSITION { 473 550 } } ALTITUDE { POSITION { 515 550 } } }
      HR { WEPS_MODE { POSITION { 176 704 } } ILS { POSITION { 230 704 } } STALL { POSITION { 284 704 } } SYSDMG { POSITION { 338 704 } } GEAR { POSITION { 392 704 } } FLAPS { POSITION { 446 704 } } BRAKE { POSITION { 500 704 } } FUEL { POSITION { 554 704 } } TIMEx2 { POSITION { 608 704 } } ALTITUDE { POSITION { 662 704 } } }
    }
  }
})";

// The render buffer's whole frame.
QimgRgba toRgba() {
  const QVidBuffer* b = qVidGetBuffer(QVID_BUFFER_RENDER);
  PlatDDLocked m = platDDSurfaceMemory(b->surface);
  // The pitch is in bytes and a pixel takes two, so half of it is the row length in pixels: 1280
  // bytes would be 640 pixels. Using the pitch and not the width keeps rows aligned when the
  // surface pads them.
  return goldenRgba(m.pixels, m.pitch / 2, DemoScreen::kWidth, DemoScreen::kHeight);
}

void expectGolden(const std::string& name, const QimgRgba& frame) {
  goldenExpectPng(std::string(KELVO_GOLDEN_DIR) + "/" + name + ".png", frame);
}

class HudGoldenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the settings are loaded, so that a configuration in the user's own directory
    // cannot change the picture.
    setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(screen_.Open("hud golden", 0));
    qRdrShutdown();
    qRdrInit("");
    ASSERT_EQ(qRdrOpenArchive("qbd\\qrdr.qbd", 1), 1);
    qAppInitSettings("KelvoHudGolden", "Hud", "1");
    ASSERT_EQ(LoadSettings(nullptr), 1);
    SetVideoMode(5);
    SetReplicate(0);
    SetNetwork(0);
    ASSERT_EQ(DemoWorldBuild(&demo_), 0);
    qRdrCloseArchives(1);
    ASSERT_NO_FATAL_FAILURE(layout());
    // This first seed makes the draws inside Init repeatable. The second one makes the scenes
    // independent of how many draws Init took.
    qUtlSRand(1);
    hud_.Init(nullptr, nullptr, demo_.world);
    // Again after the damage page has drawn its order, so the scenes'
    // draws start from the same value.
    qUtlSRand(1);
  }
  void TearDown() override {
    // The head is read anew on each turn because removing a vehicle changes it. Vehicles made by
    // spawn() are owned by this list, so a test must not delete them itself.
    while (CVehicle* v = g_vehicle_list.first) {
      VehicleListRemove(v);
      delete v;
    }
    // The result is stored back so that the global does not keep the freed list; spawn() tests it
    // to decide whether to make a new one.
    g_vehicle_refs = FreeTargetRefs(g_vehicle_refs);
    hud_.Shutdown();
    qRdrShutdown();
    qAppFreeSettings();
    kwNodeArrayShutdown();
    screen_.Close();
  }

  void layout() {
    // The text takes the way a shipped layout takes: compiled to bytes, stored as an entry in an
    // archive, found by the reader. The archive is closed before it is opened for reading, and
    // this must happen before hud_.Init.
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(qrdCompile(layout_text_, "hud_v2.qrd", &bytes, &error)) << error;
    const std::string archive = (dir_.path() / "hud.qbd").string();
    CQarFile qar;
    ASSERT_EQ(qar.Create(archive.c_str()), 1);
    ASSERT_EQ(qar.AddEntry("hud_v2.qrd", bytes.data(), static_cast<int>(bytes.size())), 1);
    ASSERT_EQ(qar.Close(), 1);
    ASSERT_EQ(qRdrOpenArchive(archive.c_str(), 0), 1);
  }

  // frames frames of the fixed view with the HUD over it; the last one's
  // pixels.
  QimgRgba run(int frames) {
    // The camera is placed anew on each call, so a scene that runs twice starts from the same
    // view. A beforeFrame() override may still turn it, as it runs later, inside the loop.
    kwCameraSetTranslate(demo_.camera, 1330, 35, 150);
    kwCameraSetRotate(demo_.camera, -0.12f, -0.85f, 0);
    for (int i = 0; i < frames; ++i) {
      // Called before the world is drawn, so a camera turned here already shows in this frame's 3D
      // view as well as in the HUD.
      beforeFrame();
      kwListRunFrame();
      DemoWorldDraw(demo_);
      // The world is drawn before the lock and the HUD inside it. If the lock fails, the loop ends
      // without the unlock, since nothing was locked; the failure is recorded and the test carries
      // on to the comparison.
      if (qVidLockRender() != 0) {
        ADD_FAILURE() << "render buffer not locked";
        break;
      }
      QVidRect view{0, 0, qVidGetRenderWidth(), qVidGetRenderHeight()};
      // The target is set in each frame from the pointer and pitch of the current lock, because an
      // address from an earlier lock need not hold.
      qRndrSetTarget(qVidGetRenderPixels(), &view, 16, qVidGetRenderPitch());
      hud_.FrameTick(kFrameTime);
      qVidUnlockRender();
    }
    return toRgba();
  }

  // What a scene gives the HUD at the start of each frame.
  virtual void beforeFrame() {
    // Calling an empty std::function would throw, and scenes without pushes leave it empty. The
    // ladder fixture overrides this method without calling it, so before_hud_ has no effect there.
    if (before_hud_) before_hud_();
  }
  // Each frame after the 3D view, before the HUD: the pushes of the frame.
  std::function<void()> before_hud_;

  // A vehicle heading along +z, in the lists the radar reads.
  static CVehicle* spawn(Vec3 at, int domain, int team, float turn) {
    // The list is made by the first spawn of a test, as TearDown frees it.
    if (!g_vehicle_refs) g_vehicle_refs = qListNew();
    auto* v = new CVehicle;
    v->position = v->target_point = at;
    v->domain = domain;
    v->team = team;
    v->state = VEHICLE_AI;
    v->hidden_from_sensors = false;
    // Row 2 points opposite to the nose. With turn 0 it is (0, 0, -1), so the nose is +z; with 0.4
    // the nose is about (0.39, 0, 0.92). The matrix is cleared first, and the five terms set below
    // make it a turn about the vertical axis.
    v->matrix = {};
    v->matrix.r[1][1] = 1;
    v->matrix.r[2][0] = -std::sin(turn);
    v->matrix.r[2][2] = -std::cos(turn);
    v->matrix.r[0][0] = std::cos(turn);
    v->matrix.r[0][2] = -std::sin(turn);
    // The vehicle goes into two lists, itself into one and a new TargetRef with a bare pointer to
    // it into the other. TearDown empties both.
    VehicleListAppend(v);
    qListAppend(g_vehicle_refs, new TargetRef{TARGET_VEHICLE, v});
    return v;
  }
  // The own aircraft and a fixed contact set: jets above and below, a
  // friendly jet, tanks, a ship.
  void contacts() {
    // The positions below are written as offsets from this aircraft, which also stands where run()
    // puts the camera.
    CVehicle* own = spawn({1330, 35, 150}, DOMAIN_AIR, TEAM_ALLIED, 0.4f);
    hud_.radar_table.own_vehicle = own;
    spawn({1330 + 300, 35 + 600, 150 + 500}, DOMAIN_AIR, TEAM_ENEMY, 2.0f);
    spawn({1330 - 400, 35 - 300, 150 + 200}, DOMAIN_AIR, TEAM_ENEMY, -1.0f);
    spawn({1330 + 100, 35, 150 - 600}, DOMAIN_AIR, TEAM_ALLIED, 0.4f);
    // The two tanks stand about 54 units apart, from offsets of 50 and 20, so the picture includes
    // a pair of close contacts.
    spawn({1330 - 200, 0, 150 - 300}, DOMAIN_GROUND, TEAM_ENEMY, 0);
    spawn({1330 - 250, 0, 150 - 280}, DOMAIN_GROUND, TEAM_ENEMY, 0);
    spawn({1330 + 650, 0, 150 + 100}, DOMAIN_SEA, TEAM_ENEMY, 1.2f);
    spawn({1330 + 5000, 35, 150}, DOMAIN_AIR, TEAM_ENEMY, 0);  // out of range
  }

  // A derived fixture changes this in its constructor; a change made after SetUp would come too
  // late, as the text is already compiled.
  const char* layout_text_ = kLayout;
  TestTempDir config_{"hud_golden_config"};
  TestTempDir dir_;
  DemoScreen screen_;
  DemoWorld demo_;
  // Declared last and so destroyed first, while the screen, the world and the temporary
  // directories still exist.
  CHud hud_;
};

TEST_F(HudGoldenTest, TheAlertTextBlinksOverTheView) {
  hud_.Show();
  // Three frames take 0.1 s, far less than the text's five seconds, so the alert is still running
  // when the picture is taken.
  hud_.alert.ShowText("INCOMING MISSILE", nullptr, nullptr, 5.0f);
  expectGolden("hud_alert", run(3));
}

TEST_F(HudGoldenTest, TheFrameRateLineShowsTheRateOfTheLastSecond) {
  hud_.debug.DrawFpsLine(1, 0);
  // Forty frames of 1/30 s make 1.33 s, so a full second has gone by and there is a rate to show.
  // A run of less than 30 frames would end before that.
  expectGolden("hud_fps", run(40));
}

TEST_F(HudGoldenTest, MessagesTakeTheLightAndTheDarkColourSets) {
  hud_.Show();
  // The order of these calls is the test: the current colours are read once in the mode Init left,
  // then again after mode 0 is chosen. Setting the mode before the first line would give both
  // lines the same set.
  hud_.messages.Add("LIGHT SET", 5.0f)->SetColors(hud_.current.rgb, hud_.current.rgb);
  hud_.SetColorMode(0);
  hud_.messages.Add("DARK SET", 5.0f)->SetColors(hud_.current.rgb, hud_.current.rgb);
  expectGolden("hud_colour_sets", run(2));
}

class HudRadarGoldenTest : public HudGoldenTest {
 protected:
  HudRadarGoldenTest() { layout_text_ = kRadarLayout; }
};

TEST_F(HudRadarGoldenTest, TheRadarShowsAFixedContactSetHeadingUp) {
  hud_.Show();
  contacts();
  expectGolden("hud_radar", run(2));
}

TEST_F(HudRadarGoldenTest, AJammedRadarWobblesAndScattersNoise) {
  hud_.Show();
  contacts();
  // The noise comes from the seeded generator, so one more random draw before or during these two
  // frames would change the picture.
  hud_.radar_table.jamming = 0.7f;
  expectGolden("hud_radar_jammed", run(2));
}

class HudMfdGoldenTest : public HudGoldenTest {
 protected:
  // The damage page's labels come from the message table, read at Init.
  HudMfdGoldenTest() {
    layout_text_ = kGoldenMfdLayout;
    // Loaded in the constructor because Init, called from SetUp, already reads the labels. The
    // destructor frees the library after TearDown has shut the HUD down.
    QLocLoadLibrary(KELVO_RUN_DIR "/Messages.dll");
  }
  ~HudMfdGoldenTest() override { QLocFreeLibrary(); }
  // The stores page's labels draw in the bitmap fonts.
  void SetUp() override {
    // The wrapper is needed because a fatal failure in the base SetUp returns from that method
    // only; without it this one would go on with a half-built fixture.
    ASSERT_NO_FATAL_FAILURE(HudGoldenTest::SetUp());
    ASSERT_EQ(qRdrOpenArchive("qbd\\qrdr.qbd", 0), 1);
    qImgInit(nullptr, 1);  // the image library, which holds the fonts
    ASSERT_EQ(qImgLoadFonts("fonts.qrd"), 0);
    // Two different pointers show that number 8 has a font of its own and does not share the one
    // that number 0 gives.
    ASSERT_NE(qImgGetFont(8), qImgGetFont(0));
  }
  void TearDown() override {
    // The fonts are freed before the base class shuts the reader and the screen down, the reverse
    // of the order in SetUp.
    qImgFreeFonts();
    HudGoldenTest::TearDown();
  }
  CHudMfd& mfd() { return hud_.third_person_view.mfd; }
};

TEST_F(HudMfdGoldenTest, TheLampsShowOffOnAndFlashing) {
  hud_.Show();
  CHudIdiots& idiots = hud_.third_person_view.idiots;
  // Of the ten lamps in the layout three get state 2, the two below get state 1 and the other five
  // keep what Init gave them, so one picture holds three states. The run of 12 frames ends at 0.4
  // s, past the 0.3 s that is half of FLASHRATE 0.6.
  for (int lamp : {HUD_LAMP_GEAR, HUD_LAMP_FLAPS, HUD_LAMP_BRAKE}) idiots.SetLamp(lamp, 2);
  idiots.SetLamp(HUD_LAMP_STALL, 1);
  idiots.SetLamp(HUD_LAMP_FUEL, 1);
  // 0.4 s: the flashing lamps are in their second half period.
  expectGolden("hud_lamps", run(12));
}

TEST_F(HudMfdGoldenTest, TheDamagePageMarksTheHitsInTheMissionsOrder) {
  hud_.Show();
  HudSetMfdPage(HUD_MFD_DAMAGE);
  // Which parts the page marks follows from the order drawn during Init. Without the seed set
  // before Init, the same health could mark other parts.
  mfd().damage_page.SetHealth(0.45f);
  expectGolden("hud_damage_page", run(2));
}

TEST_F(HudMfdGoldenTest, TheStoresPageShowsTheShippedLoadoutWithTheNextPylonLit) {
  hud_.Show();
  // A reference to the global state, so the reset on the next line clears what was left there
  // before this test, and the writes further down reach the page.
  HudStoresState& st = g_hud_stores;
  st = {};
  // The demo jet's weapons as the first theatre ships them, named as the
  // weapon layer names them: the description, the tag and the short name.
  ASSERT_EQ(qRdrOpenArchive("qbd\\c1\\qrdr.qbd", 0), 1);
  QRdrNode* weapons = qRdrOpen("weapons.qrd", 0);
  ASSERT_NE(weapons, nullptr);
  // Station, key in weapons.qrd, the flag handed to HudSetStationNames and the count. Station 1 is
  // left out and keeps the zeroed count.
  const struct {
    int station;
    const char* weapon;
    int flag, count;
  } loadout[] = {{0, "wep_01", 0, 480}, {2, "wep_04", 1, 2}, {3, "wep_06", 1, 3}, {4, "wep_05", 0, 4}};
  for (const auto& l : loadout) {
    QRdrNode* w = qRdrFindKey(weapons, l.weapon);
    ASSERT_NE(w, nullptr) << l.weapon;
    const char* tag = qRdrGetString(w, "NAME");
    ASSERT_NE(tag, nullptr) << l.weapon;
    // Neighbouring pylons' tags lie 24 pixels apart.
    int width = 0, height = 0;
    // Measured in font 7. Tags on the same row of STATION_TEXT_POS start 24 pixels apart, for
    // example at x 22 and 46, so a width of at most 20 leaves a gap of 4.
    qImgTextSize(tag, 7, &width, &height);
    EXPECT_LE(width, 20) << tag;
    HudSetStationNames(l.station, qRdrGetString(w, "DESC"), tag, qRdrGetString(w, "MILITARY_NAME"), l.flag);
    st.counts[l.station] = l.count;
  }
  // Freed only after the loop, because the tag and the other strings are looked up in this tree.
  qRdrFree(weapons);
  st.counts[HUD_STATION_CHAFF] = 24;
  st.counts[HUD_STATION_FLARES] = 16;
  // Station 3 carries wep_06 with three left, so the highlighted pylon is one that is loaded.
  st.selected_station = 3;
  HudSetMfdPage(HUD_MFD_STORES);
  // Refresh comes after the names, counts and selection are stored, so the page is brought up to
  // date from the finished state.
  mfd().stores_page.Refresh();
  expectGolden("hud_stores_page", run(2));
}

// The attitude symbols with the camera as the aircraft: the ladder at a
// pitch, the velocity circle a little below the nose, the aim lines.
constexpr const char* kLadderLayout = R"({
  HUD_COMMON {
    LIGHT_HUD_NORM { 24 240 16 } LIGHT_HUD_BRIGHT { 160 255 150 }
    DARK_HUD_NORM { 240 96 24 } DARK_HUD_BRIGHT { 255 160 90 }
  }
  THIRD_PERSON {
    AIMPOINT {
      CLIP_RECT { 140 80 500 400 }
      LINES { { -14 0 -6 0 } { 6 0 14 0 } { 0 6 0 14 } }
      PITCH_LINE_COUNT 8
      PITCH_LINE { 40 0 110 0 }
      HORIZON_WIDTH 0.6
      TICK_LENGTH 0.12
      LABEL_OFFSET 0.25
      LABEL_FONT { "verdana" 10 500 }
      VELOCITY_CIRCLE 4
      VELOCITY_LINES { -12 0 -5 0 5 0 12 0 0 -5 0 -11 }
    }
  }
})";

class HudLadderGoldenTest : public HudGoldenTest {
 protected:
  HudLadderGoldenTest() { layout_text_ = kLadderLayout; }
  void TearDown() override {
    // The global points at a member of this fixture, so it must be cleared before the fixture is
    // destroyed.
    g_player_vehicle = nullptr;
    HudGoldenTest::TearDown();
  }
  // The camera and the aircraft pitched by degrees, heading as the other scenes.
  void fly(float pitch_degrees) {
    // Degrees become radians here, for example 12.4 to about 0.216. The value is kept because
    // beforeFrame() turns the camera by the same angle.
    pitch_ = pitch_degrees * kQMthPi / 180;
    qMthMatrixFromAngles(&aircraft_.matrix, pitch_, kHeading, 0);
    aircraft_.position = kEye;
    // Along the nose and a little down and to the right of it.
    const float* r = aircraft_.matrix.r[2];
    // The nose is the negated row 2. In level flight this gives 100 forward, 6 down and 4
    // sideways, which puts the velocity about 3.4 degrees below the nose and 2.3 degrees to the
    // side.
    aircraft_.velocity = {-r[0] * 100 + aircraft_.matrix.r[0][0] * 4, -r[1] * 100 - 6, -r[2] * 100 + aircraft_.matrix.r[0][2] * 4};
    g_player_vehicle = &aircraft_;
    hud_.Show();
  }
  void beforeFrame() override {
    // This replaces the rotation that run() has just set, in each frame. The position stays the
    // one from run(), which is why kEye repeats its numbers.
    kwCameraSetRotate(demo_.camera, pitch_, kHeading, 0);
    Matrix34 m = aircraft_.matrix;
    m.t = kEye;
    const float* r = m.r[2];
    // A point 600 units straight ahead along the nose, so the aim lines mark the nose while the
    // velocity circle lies off it. Both are handed to the view before the HUD draws this frame.
    const Vec3 aim = {kEye.x - r[0] * 600, kEye.y - r[1] * 600, kEye.z - r[2] * 600};
    hud_.current_view->GetAimpoint()->StoreFrame(0, m, aim, kEye);
  }
  static constexpr float kHeading = -0.85f;
  static constexpr Vec3 kEye = {1330, 35, 150};
  float pitch_ = 0;
  // Held by value and never put into the vehicle list, since TearDown deletes what it finds there.
  CVehicle aircraft_{};
};

TEST_F(HudLadderGoldenTest, LevelTheHorizonLiesOnTheWorldsHorizon) {
  fly(0);
  expectGolden("hud_ladder_level", run(2));
}

TEST_F(HudLadderGoldenTest, ClimbingTheFivesAreShortenedWithTheirLabelsFartherOut) {
  // 12.4 is not a multiple of five: 10 lies 2.4 degrees below the nose and 15 lies 2.6 above it,
  // so neither coincides with the centre of the view.
  fly(12.4f);
  expectGolden("hud_ladder_climb", run(2));
}

TEST_F(HudLadderGoldenTest, DivingTheRungsAreDashedInLightColoursAndSolidInDark) {
  fly(-30);
  expectGolden("hud_ladder_dive_light", run(2));
  // The same HUD goes on with the same pitch, so one more frame is enough to draw the ladder again
  // in the other colours.
  hud_.SetColorMode(0);
  expectGolden("hud_ladder_dive_dark", run(1));
}

// The readouts over the demo sea: the altitude with its frame and "R", the
// fuel percent, the weapons.
constexpr const char* kReadoutLayout = R"({
  HUD_COMMON {
    LIGHT_HUD_NORM { 24 240 16 } LIGHT_HUD_BRIGHT { 160 255 150 }
    DARK_HUD_NORM { 240 96 24 } DARK_HUD_BRIGHT { 255 160 90 }
  }
  THIRD_PERSON {
    ALTITUDE {
      ALT1 { 560 200 } ALT2 { 590 200 } RPOS { 596 200 } BORDER { { 520 196 } { 610 218 } }
      ALT_FONT_L { "verdana" 14 700 } ALT_FONT_S { "verdana" 11 500 } LOW_WARN { 0 0 0 }
    }
    ARMOR_FUEL { POSITION { 20 250 } FUEL_T_OFF { 0 0 } FUEL_V_OFF { 60 0 } TEXT_FONT { "verdana" 10 500 } }
    CURRENT_WEAPONS { POSITION { 20 300 } COLUMNS { 30 36 } GUN_Y 0 MIS_Y 14 TEXT_FONT { "verdana" 10 500 } }
  }
})";

class HudReadoutGoldenTest : public HudGoldenTest {
 protected:
  HudReadoutGoldenTest() { layout_text_ = kReadoutLayout; }
};

TEST_F(HudReadoutGoldenTest, TheReadoutsShowRadarFeetFuelAndWeapons) {
  CVehicle* own = spawn({1330, 35, 150}, DOMAIN_AIR, TEAM_ALLIED, 0.4f);
  hud_.radar_table.own_vehicle = own;
  hud_.Show();
  CHudView* view = hud_.current_view;
  view->GetArmorFuel()->SetFuel(0.62f);
  CHudCurrentWeapons* weapons = view->GetCurrentWeapons();
  weapons->SetGunCount(480);
  weapons->SetGunName("CANNON");
  weapons->SetMissileCount(4);
  weapons->SetMissileName("SRM");
  expectGolden("hud_readouts", run(2));
  // Read after the run, when the frames have worked the height out. The aircraft is at 35 units
  // over a surface at 0, so the height in feet is 35 times the conversion factor.
  EXPECT_NEAR(GetRadarAltitude(), 35 * kHudFeetPerUnit, 1.0f) << "over the sea at height 0";
}

TEST_F(HudReadoutGoldenTest, HighAboveTheGroundTheHeightShowsWithoutTheR) {
  // Only the aircraft is at 300; run() still puts the camera at 35, so the world behind the
  // readouts is the same as in the other scene.
  CVehicle* own = spawn({1330, 300, 150}, DOMAIN_AIR, TEAM_ALLIED, 0.4f);
  hud_.radar_table.own_vehicle = own;
  hud_.Show();
  hud_.SetColorMode(0);
  // 99.6 percent tells rounding from cutting off: the one gives 100, the other 99.
  hud_.current_view->GetArmorFuel()->SetFuel(0.996f);
  expectGolden("hud_readouts_high_dark", run(2));
}


// The target boxes, the speed box, the heading tape and two message lines.
constexpr const char* kInstrumentsLayout = R"({
  HUD_COMMON {
    LIGHT_HUD_NORM { 24 240 16 } LIGHT_HUD_BRIGHT { 160 255 150 }
    DARK_HUD_NORM { 240 96 24 } DARK_HUD_BRIGHT { 255 160 90 }
  }
  BACKGROUND_GRAPHICS { { POLYLINE { { 172 90 } { 160 90 } { 160 102 } { 24 160 16 } } } }
  THIRD_PERSON {
    TARGET {
      FOV_THREAT "tgt_threat" FOV_THREAT2 "tgt_threat2" FOV_FRIEND "tgt_friend"
      L_THREAT "tgt_l_threat" R_THREAT "tgt_r_threat" U_THREAT "tgt_u_threat" D_THREAT "tgt_d_threat"
      GOODBAR "tgt_goodbar" WARNBAR "tgt_warnbar" DANGERBAR "tgt_dangerbar" LOCKON_BITMAP "tgt_lockon"
      L_LOCKON "tgt_l_lockon" R_LOCKON "tgt_r_lockon" U_LOCKON "tgt_u_lockon" D_LOCKON "tgt_d_lockon"
      THRESHOLDS { 60 30 } DESC_FONT { "verdana" 9 500 }
      SHOOT_COLOR { 255 48 32 } SHOOT_FONT { "verdana" 14 700 } SHOOT_POS { 320 300 }
      CLIP_RECT { { 0 0 } { 639 479 } } FLASH_RATE 0.5
    }
    SPEED {
      POSITION { 40 200 } SPEED_OFFSET { 50 0 } THROTTLE_OFFSET { 50 20 } G_OFFSET { 4 36 }
      SPEED_FONT { "verdana" 14 700 } THROTTLE_FONT { "verdana" 10 500 }
    }
    HEADING_TAPE {
      POSITION { 320 100 } WIDTH 60 PIX_PER_DEG 4 MAJOR_TICK 10 MINOR_TICK 5 MAJOR_HEIGHT 8 MINOR_HEIGHT 4
      TICK_TEXT_YOFF -24 TICK_TEXT_FONT { "verdana" 10 500 } OBJECTIVE_CARET { { -5 14 } { 0 8 } { 5 14 } }
    }
    MESSAGES { LOC { 320 30 } FONT { "verdana" 12 600 0 } COLOR { 24 240 16 } }
  }
})";

class HudInstrumentsGoldenTest : public HudGoldenTest {
 protected:
  HudInstrumentsGoldenTest() { layout_text_ = kInstrumentsLayout; }
};

TEST_F(HudInstrumentsGoldenTest, BoxesTheTapeTheSpeedAndTheMessagesOverTheView) {
  hud_.Show();
  CVehicle* own = spawn({1330, 35, 150}, DOMAIN_AIR, TEAM_ALLIED, 0.85f);
  hud_.radar_table.own_vehicle = own;
  g_current_vehicle = own;
  CVehicle* locked = spawn({1330 + 240, 45, 150 - 190}, DOMAIN_AIR, TEAM_ENEMY, 2.0f);
  CVehicle* hurt = spawn({1330 + 170, 38, 150 - 250}, DOMAIN_AIR, TEAM_ENEMY, 1.0f);
  CVehicle* friendly = spawn({1330 + 280, 52, 150 - 150}, DOMAIN_AIR, TEAM_ALLIED, 0.4f);
  CVehicle* behind = spawn({1330 + 300, 35, 150 + 300}, DOMAIN_AIR, TEAM_ENEMY, 0.0f);
  for (CVehicle* v : {locked, hurt, friendly, behind}) {
    v->health_max = 100;
    v->health = 100;
  }
  // 40 of 100 lies between the layout's THRESHOLDS of 60 and 30, while the other vehicles at 100
  // lie above both, so the picture covers more than one health band.
  hurt->health = 40;
  locked->title = "BANDIT";
  hurt->title = "MIG";
  friendly->title = "WINGMAN";
  std::vector<TargetRef> refs;
  // The vector is filled completely before the hook below takes addresses of its elements; growing
  // it afterwards could move them.
  for (CVehicle* v : {locked, hurt, friendly, behind}) refs.push_back({TARGET_VEHICLE, v});
  CHudTargets& targets = hud_.third_person_view.targets;
  // The hook captures the local refs and targets by reference, so it may run only while this
  // test's body is active. It repeats the pushes in each frame, with the locked target given by
  // the same address that AddTarget received.
  before_hud_ = [&] {
    for (TargetRef& r : refs) targets.AddTarget(&r);
    targets.SetLocked(&refs[0]);
    hud_.third_person_view.speed.SetSpeed(720, 101);
    hud_.third_person_view.speed.SetG(1.5f);
  };
  hud_.messages.Add("LAUNCHED", 5.0f)->SetColors(hud_.current.rgb, hud_.current.rgb);
  hud_.messages.Add("MIG destroyed", 5.0f)->SetColors(hud_.current.rgb, hud_.current.rgb);
  expectGolden("hud_instruments", run(2));
  // The aircraft belongs to the vehicle list and is deleted in TearDown, so the global must not go
  // on pointing at it.
  g_current_vehicle = nullptr;
}

// The markers over the view and the MFD's objective list: the TARGET images
// the markers take, the OBJECTIVES labels and the list page.
constexpr const char* kMarkersLayout = R"({
  HUD_COMMON {
    LIGHT_HUD_NORM { 24 240 16 } LIGHT_HUD_BRIGHT { 160 255 150 }
    DARK_HUD_NORM { 240 96 24 } DARK_HUD_BRIGHT { 255 160 90 }
  }
  THIRD_PERSON {
    TARGET {
      FOV_THREAT "tgt_threat" FOV_THREAT2 "tgt_threat2" L_THREAT "tgt_l_threat" R_THREAT "tgt_r_threat"
      U_THREAT "tgt_u_threat" D_THREAT "tgt_d_threat" L_THREAT2 "tgt_l_threat2" R_THREAT2 "tgt_r_threat2"
      U_THREAT2 "tgt_u_threat2" D_THREAT2 "tgt_d_threat2" FOV_FRIEND "tgt_friend" ARMOR_FRAME "tgt_armor_frame"
      GOODBAR "tgt_goodbar" WARNBAR "tgt_warnbar" DANGERBAR "tgt_dangerbar" LOCKON_BITMAP "tgt_lockon"
      L_LOCKON "tgt_l_lockon" R_LOCKON "tgt_r_lockon" U_LOCKON "tgt_u_lockon" D_LOCKON "tgt_d_lockon"
      THRESHOLDS { 60 30 } DESC_FONT { "verdana" 9 500 } CLIP_RECT { { 0 0 } { 639 479 } }
    }
    OBJECTIVES {
      CLIP_RECT { 10 10 629 469 }
      PRIMARY_TEXT_FONT { "verdana" 10 500 }
      PRIMARY_TEXT_COLOR { 255 255 0 }
    }
    MFD {
      POSITION { 470 340 }
      DIMS { 160 130 }
      OBJ_LIST { POSITION { 5 5 } BACKGROUND "mfd_objlist" TEXT_FONT { "verdana" 9 500 } }
    }
  }
})";

struct GoldenObjective {
  HudObjectiveFacts facts;
};
// The two numbers are written even for a null node; the result alone says whether they count. 45
// of 100 falls between the layout's THRESHOLDS of 60 and 30.
bool goldenNodeHealth(Node* node, float* health, float* maximum) {
  *health = 45;
  *maximum = 100;
  return node != nullptr;
}

class HudMarkersGoldenTest : public HudGoldenTest {
 protected:
  HudMarkersGoldenTest() { layout_text_ = kMarkersLayout; }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(HudGoldenTest::SetUp());
    // The marker list is global, so it is emptied before this scene adds its own five markers.
    HudClearMarkers();
    own_ = spawn({1330, 35, 150}, DOMAIN_AIR, TEAM_ALLIED, 0.85f);
    g_player_vehicle = own_;
    // A damaged primary ahead, a secondary beside it, a waypoint beyond the
    // right edge and one behind, and the carrier's landing zone.
    for (GoldenObjective* o : {&target_, &depot_}) o->facts.awake = o->facts.has_view = true;
    target_.facts.primary = true;
    target_.facts.lines[0] = "Bunker";
    target_.facts.view_node = kwListFindNode(KW_LIST_ALL, "acarrier_01");
    target_.facts.view_position = {1330 + 240, 40, 150 - 200};
    depot_.facts.lines[0] = "Depot 50%";
    depot_.facts.view_position = {1330 + 200, 30, 150 - 300};
    // What the second argument points to depends on the kind: an objective's facts, a waypoint's
    // position or the landing zone's node. The facts and positions are members of this fixture, so
    // they must stay in place while the markers exist.
    HudAddMarker(MARKER_PRIMARY, &target_.facts, 1, nullptr);
    HudAddMarker(MARKER_SECONDARY, &depot_.facts, 1, nullptr);
    HudAddMarker(MARKER_WAYPOINT, &right_, 1, "East");
    HudAddMarker(MARKER_WAYPOINT, &behind_, 1, "Home");
    HudAddMarker(MARKER_LANDING, kwListFindNode(KW_LIST_ALL, "acarrier_01"), 1, "Carrier");
    HudSortMarkers();
    HudSelectMarker(100);
    before_hud_ = [] {
      HudUpdateMarkers(-1);
      // Each marker's health as the frame tells it.
      for (int i = 0; i < HudMarkerCount(); ++i) {
        // Health is filled in after the update and before the HUD draws, for whatever markers the
        // list holds. A marker without a health node ends up as not known.
        CHudMarker& m = *HudGetMarker(i);
        m.health_known = goldenNodeHealth(m.HealthNode(), &m.health, &m.health_maximum);
      }
    };
    hud_.Show();
  }
  void TearDown() override {
    // Cleared while the objectives, the waypoints and the carrier's node still exist. The player
    // pointer goes next, because the base TearDown deletes that vehicle.
    HudClearMarkers();
    g_player_vehicle = nullptr;
    HudGoldenTest::TearDown();
  }
  // Not owned here: spawn() put it into the vehicle list, which frees it.
  CVehicle* own_ = nullptr;
  GoldenObjective target_, depot_;
  Vec3 right_{1330 + 100, 35, 150 + 300};
  Vec3 behind_{1330 - 300, 35, 150 + 300};
};

TEST_F(HudMarkersGoldenTest, LabelsHealthBarsAndEdgeArrowsOverTheView) {
  expectGolden("hud_markers", run(2));
}

TEST_F(HudMarkersGoldenTest, TheObjectiveListShowsEachMarkerInItsKindsColourAndBoxesTheSelected) {
  HudSetMfdPage(HUD_MFD_OBJECTIVES);
  expectGolden("hud_objective_list", run(2));
}

TEST_F(HudMarkersGoldenTest, TheSightTestPutsBothNodesSurfacesBackAsTheyWere) {
  Node* jet = kwListFindNode(KW_LIST_ALL, "pilotjet_00");
  Node* tower = kwListFindNode(KW_LIST_ALL, "tower_0");
  ASSERT_TRUE(jet && tower);
  own_->node = jet;
  // The two nodes start with opposite settings, so an update that left both on or both off would
  // fail one of the checks below.
  kwNodeSetIntersectSurface(jet, 1);
  kwNodeSetIntersectSurface(tower, 0);
  target_.facts.inactive_nodes = {tower};
  // The update takes its world from the global HUD, not from hud_, so the world is lent for this
  // one call and taken away again before TearDown frees it.
  HudInstance().world = demo_.world;
  HudUpdateMarkers(-1);
  HudInstance().world = nullptr;
  own_->node = nullptr;
  EXPECT_NE(jet->flags & KW_INTERSECT_SURFACE, 0u);
  EXPECT_EQ(tower->flags & KW_INTERSECT_SURFACE, 0u);
  CHudMarker* m = HudGetMarker(0);
  // The tower is the objective's one inactive node, so the marker must choose it and take its
  // world centre in place of the view position set in SetUp.
  EXPECT_EQ(m->nearest_node, tower);
  Vec3 centre{};
  kwNodeGetWorldCenter(tower, &centre);
  EXPECT_FLOAT_EQ(m->position.x, centre.x);
  EXPECT_FLOAT_EQ(m->position.z, centre.z);
}

}  // namespace
