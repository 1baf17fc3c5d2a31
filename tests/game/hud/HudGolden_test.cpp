// The HUD drawn over the demo world as the program draws it: the software
// path at 640 x 480 (display mode 5), the demo world from a fixed camera, a
// layout compiled here, a fixed frame time of 1/30 s and frame count, and
// the random generator started from one value. Each scene's 16-bit frame is compared exactly with
// its PNG in golden/; KELVO_UPDATE_GOLDEN=1 writes them anew. On a mismatch
// the frame and a difference image (differing pixels red, the rest dimmed)
// are written beside the test program.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/qAppSettings.h"
#include "game/demo/demo_screen.h"
#include "game/hud/CHud.h"
#include "game/settings/Settings.h"
#include "qClass/kwCamera.h"
#include "qClass/kwList.h"
#include "qReader/CQarFile.h"
#include "qReader/qRdr.h"
#include "game/world/Vehicle.h"
#include "qUtil/qUtlList.h"
#include "qUtil/qUtlRandom.h"
#include "qimg_png.h"
#include "test_temp_dir.h"
#include "tools/qrd/qrd_text.h"

namespace {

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

QimgRgba toRgba() {
  const QVidBuffer* b = qVidGetBuffer(QVID_BUFFER_RENDER);
  PlatDDLocked m = platDDSurfaceMemory(b->surface);
  uint32_t masks[3];
  qVidGetPixelMasks(&masks[0], &masks[1], &masks[2]);
  QimgRgba out;
  out.width = DemoScreen::kWidth;
  out.height = DemoScreen::kHeight;
  out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const uint32_t p = m.pixels[y * (m.pitch / 2) + x];
      uint8_t* o = &out.rgba[(static_cast<size_t>(y) * out.width + x) * 4];
      for (int c = 0; c < 3; ++c) {
        const uint32_t mask = masks[c];
        const int low = mask ? __builtin_ctz(mask) : 0;
        const uint32_t top = mask >> low;
        o[c] = static_cast<uint8_t>(top ? ((p & mask) >> low) * 255 / top : 0);
      }
      o[3] = 255;
    }
  return out;
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

void writePng(const std::string& path, const QimgRgba& image) {
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(qimgWritePng(image, bytes, error)) << error;
  ASSERT_TRUE(writeBytes(path, bytes)) << path;
}

void expectGolden(const std::string& name, const QimgRgba& frame) {
  const std::string golden = std::string(KELVO_GOLDEN_DIR) + "/" + name + ".png";
  const char* update = std::getenv("KELVO_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    ASSERT_NO_FATAL_FAILURE(writePng(golden, frame));
    GTEST_SKIP() << "wrote " << golden;
  }
  std::ifstream in(golden, std::ios::binary);
  ASSERT_TRUE(in) << "no golden image " << golden << " (KELVO_UPDATE_GOLDEN=1 writes it)";
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  QimgRgba expected;
  std::string error;
  ASSERT_TRUE(qimgReadPng(bytes, expected, error)) << error;
  ASSERT_EQ(expected.width, frame.width);
  ASSERT_EQ(expected.height, frame.height);
  size_t differing = 0;
  QimgRgba diff = frame;
  for (size_t i = 0; i < frame.rgba.size(); i += 4) {
    const bool same = std::equal(&frame.rgba[i], &frame.rgba[i] + 3, &expected.rgba[i]);
    differing += same ? 0 : 1;
    for (int c = 0; c < 3; ++c) diff.rgba[i + c] = same ? static_cast<uint8_t>(frame.rgba[i + c] / 4) : c == 0 ? 255 : 0;
  }
  if (differing) {
    const std::string out = std::filesystem::current_path().string() + "/" + name;
    writePng(out + ".actual.png", frame);
    writePng(out + ".diff.png", diff);
    ADD_FAILURE() << differing << " pixels differ from " << golden << "; see " << out << ".actual.png and .diff.png";
  }
}

class HudGoldenTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
    qUtlSRand(1);
    hud_.Init(nullptr, nullptr, demo_.world);
  }
  void TearDown() override {
    while (CVehicle* v = g_vehicle_list.first) {
      VehicleListRemove(v);
      delete v;
    }
    g_vehicle_refs = FreeTargetRefs(g_vehicle_refs);
    hud_.Shutdown();
    qRdrShutdown();
    qAppFreeSettings();
    kwNodeArrayShutdown();
    screen_.Close();
  }

  void layout() {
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
    kwCameraSetTranslate(demo_.camera, 1330, 35, 150);
    kwCameraSetRotate(demo_.camera, -0.12f, -0.85f, 0);
    for (int i = 0; i < frames; ++i) {
      kwListRunFrame();
      DemoWorldDraw(demo_);
      if (qVidLockRender() != 0) {
        ADD_FAILURE() << "render buffer not locked";
        break;
      }
      QVidRect view{0, 0, qVidGetRenderWidth(), qVidGetRenderHeight()};
      qRndrSetTarget(qVidGetRenderPixels(), &view, 16, qVidGetRenderPitch());
      if (before_hud_) before_hud_();
      hud_.FrameTick(kFrameTime);
      qVidUnlockRender();
    }
    return toRgba();
  }

  // A vehicle heading along +z, in the lists the radar reads.
  static CVehicle* spawn(Vec3 at, int domain, int team, float turn) {
    if (!g_vehicle_refs) g_vehicle_refs = qListNew();
    auto* v = new CVehicle;
    v->position = v->target_point = at;
    v->domain = domain;
    v->team = team;
    v->state = VEHICLE_AI;
    v->hidden_from_sensors = false;
    v->matrix = {};
    v->matrix.r[1][1] = 1;
    v->matrix.r[2][0] = -std::sin(turn);
    v->matrix.r[2][2] = -std::cos(turn);
    v->matrix.r[0][0] = std::cos(turn);
    v->matrix.r[0][2] = -std::sin(turn);
    VehicleListAppend(v);
    qListAppend(g_vehicle_refs, new TargetRef{TARGET_VEHICLE, v});
    return v;
  }
  // The own aircraft and a fixed contact set: jets above and below, a
  // friendly jet, tanks, a ship.
  void contacts() {
    CVehicle* own = spawn({1330, 35, 150}, DOMAIN_AIR, TEAM_ALLIED, 0.4f);
    hud_.radar_table.own_vehicle = own;
    spawn({1330 + 300, 35 + 600, 150 + 500}, DOMAIN_AIR, TEAM_ENEMY, 2.0f);
    spawn({1330 - 400, 35 - 300, 150 + 200}, DOMAIN_AIR, TEAM_ENEMY, -1.0f);
    spawn({1330 + 100, 35, 150 - 600}, DOMAIN_AIR, TEAM_ALLIED, 0.4f);
    spawn({1330 - 200, 0, 150 - 300}, DOMAIN_GROUND, TEAM_ENEMY, 0);
    spawn({1330 - 250, 0, 150 - 280}, DOMAIN_GROUND, TEAM_ENEMY, 0);
    spawn({1330 + 650, 0, 150 + 100}, DOMAIN_SEA, TEAM_ENEMY, 1.2f);
    spawn({1330 + 5000, 35, 150}, DOMAIN_AIR, TEAM_ENEMY, 0);  // out of range
  }

  const char* layout_text_ = kLayout;
  // Each frame after the 3D view, before the HUD: the pushes of the frame.
  std::function<void()> before_hud_;
  TestTempDir config_{"hud_golden_config"};
  TestTempDir dir_;
  DemoScreen screen_;
  DemoWorld demo_;
  CHud hud_;
};

TEST_F(HudGoldenTest, TheAlertTextBlinksOverTheView) {
  hud_.Show();
  hud_.alert.ShowText("INCOMING MISSILE", nullptr, nullptr, 5.0f);
  expectGolden("hud_alert", run(3));
}

TEST_F(HudGoldenTest, TheFrameRateLineShowsTheRateOfTheLastSecond) {
  hud_.debug.DrawFpsLine(1, 0);
  expectGolden("hud_fps", run(40));
}

TEST_F(HudGoldenTest, MessagesTakeTheLightAndTheDarkColourSets) {
  hud_.Show();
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
  hud_.radar_table.jamming = 0.7f;
  expectGolden("hud_radar_jammed", run(2));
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
  hurt->health = 40;
  locked->title = "BANDIT";
  hurt->title = "MIG";
  friendly->title = "WINGMAN";
  std::vector<TargetRef> refs;
  for (CVehicle* v : {locked, hurt, friendly, behind}) refs.push_back({TARGET_VEHICLE, v});
  CHudTargets& targets = hud_.third_person_view.targets;
  before_hud_ = [&] {
    for (TargetRef& r : refs) targets.AddTarget(&r);
    targets.SetLocked(&refs[0]);
    hud_.third_person_view.speed.SetSpeed(720, 101);
    hud_.third_person_view.speed.SetG(1.5f);
  };
  hud_.messages.Add("LAUNCHED", 5.0f)->SetColors(hud_.current.rgb, hud_.current.rgb);
  hud_.messages.Add("MIG destroyed", 5.0f)->SetColors(hud_.current.rgb, hud_.current.rgb);
  expectGolden("hud_instruments", run(2));
  g_current_vehicle = nullptr;
}

}  // namespace
