// The weather file: the cloud layer the view reads, the snow or rain in the
// effect layer, the theatre defaults behind the weather flag, and a reload
// that leaves one effect in the layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/mission/Mission.h"
#include "game/mission/MissionContent.h"
#include "game/vehicles/CameraViews.h"
#include "qError/qError.h"
#include "qReader/CQarFile.h"
#include "qReader/qRdr.h"
#include "qTwoD/CTwoDEffectLayer.h"
#include "qTwoD/CTwoDSnowFX.h"
#include "test_temp_dir.h"
#include "tools/qrd/qrd_text.h"

namespace {

// Checks what CWeather::Load makes of a weather file and of the mission's weather flag. A test's
// text is compiled, packed into an archive and opened in the reader; Load then fills
// CWeather::effect, the effect layer and g_view_weather, which the tests inspect. All of these are
// globals, as are the mission id and the flag that choose the defaults, so set-up restarts the
// reader and tear-down frees the weather before shutting it.
class WeatherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Closes whatever an earlier test in the process left open, so that no other weather.qrd is
    // found.
    qRdrShutdown();
    qRdrInit("");
    g_mission.game_setup.weather = 0;
    g_mission.SetMissionId(101);
  }
  void TearDown() override {
    CWeather::Free();
    g_mission.game_setup.weather = 0;
    qRdrShutdown();
  }
  // The text as "weather.qrd", in the one archive the reader searches.
  void weatherFile(const std::string& text) {
    // An ASSERT that fails in here ends only this helper; the calling test carries on.
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(qrdCompile(text, "weather.qrd", &bytes, &error)) << error;
    // Numbered names, w0.qbd, then w1.qbd, keep a second call from rewriting the archive the
    // reader still has open.
    const std::string archive = (dir_.path() / ("w" + std::to_string(archives_++) + ".qbd")).string();
    CQarFile qar;
    ASSERT_EQ(qar.Create(archive.c_str()), 1);
    ASSERT_EQ(qar.AddEntry("weather.qrd", bytes.data(), static_cast<int>(bytes.size())), 1);
    ASSERT_EQ(qar.Close(), 1);
    // The earlier archive is closed first, so its weather.qrd cannot be found in place of the new
    // one.
    qRdrCloseArchives(1);
    ASSERT_EQ(qRdrOpenArchive(archive.c_str(), 0), 1);
  }
  static int effectsInLayer() {
    int n = 0;
    // Hidden effects count too, since the walk looks only at the type; the cast accepts both snow
    // and rain and skips other elements.
    for (CTwoDElement* e = qTwoDGetEffectLayer()->first; e; e = e->next)
      if (dynamic_cast<CTwoDSnowFX*>(e)) ++n;
    return n;
  }

  // Members are destroyed after TearDown, so the reader has let go of the archives before the
  // directory object goes.
  TestTempDir dir_;
  int archives_ = 0;
};

TEST_F(WeatherTest, TheTheatreDefaultsComeOnlyWithTheWeatherFlag) {
  // No file is written here, so a result of 1 can come only from the defaults: snow for mission
  // 101, rain for 305, nothing for 201 or 9999.
  const struct {
    int mission_id;
    int flag;
    int result;
    bool snow, rain;
  } cases[] = {
      {101, 0, 0, false, false}, {101, 1, 1, true, false}, {201, 1, 0, false, false},
      {305, 1, 1, false, true},  {9999, 1, 0, false, false},
  };
  for (const auto& c : cases) {
    // Mission and flag in one number: 305 with flag 1 shows as 3051 in a failure.
    SCOPED_TRACE(c.mission_id * 10 + c.flag);
    g_mission.SetMissionId(c.mission_id);
    g_mission.game_setup.weather = static_cast<uint8_t>(c.flag);
    // Nothing is freed between cases, so the null effect expected for 201 also shows that Load
    // dropped the snow made for 101.
    EXPECT_EQ(CWeather::Load("weather.qrd"), c.result);
    EXPECT_EQ(dynamic_cast<CTwoDSnow*>(CWeather::effect) != nullptr, c.snow);
    EXPECT_EQ(dynamic_cast<CTwoDRain*>(CWeather::effect) != nullptr, c.rain);
    if (CWeather::effect) {
      // Shown at once, in the theatre's colour, with the default's motion.
      EXPECT_EQ(CWeather::IsEnabled(), 1);
      EXPECT_EQ(CWeather::effect->count, 100);
      EXPECT_EQ(CWeather::effect->colour, qVidPackColor(128, 128, 172));
      EXPECT_FLOAT_EQ(CWeather::effect->wind_speed, 0.2f);
      EXPECT_FLOAT_EQ(CWeather::effect->fall_speed, 0.5f);
      EXPECT_EQ(g_view_weather.particles, CWeather::effect);
    } else {
      EXPECT_EQ(g_view_weather.particles, nullptr);
    }
    EXPECT_FALSE(g_view_weather.clouds_on);
  }
}

TEST_F(WeatherTest, TheTypeIsCaseSensitive) {
  weatherFile("{ TYPE \"rain\" PARTICLES 50 }");
  EXPECT_EQ(CWeather::Load("weather.qrd"), 1);
  // The file was read, hence the 1, but "rain" in lower case matches no type and makes no effect.
  EXPECT_EQ(CWeather::effect, nullptr);
  g_mission.game_setup.weather = 1;
  EXPECT_EQ(CWeather::Load("weather.qrd"), 1);
  ASSERT_NE(dynamic_cast<CTwoDSnow*>(CWeather::effect), nullptr);  // theatre 1's default
  // The default's 100, not the file's 50: with no type matched, the file's particle count is not
  // used either.
  EXPECT_EQ(CWeather::effect->count, 100);
}

TEST_F(WeatherTest, CloudsWithoutParticles) {
  weatherFile("{ CLOUD_COVER { TOP 900.0 BOTTOM 600.0 THICKNESS 100.0 } }");
  EXPECT_EQ(CWeather::Load("weather.qrd"), 1);
  EXPECT_EQ(CWeather::effect, nullptr);
  EXPECT_TRUE(g_view_weather.clouds_on);
  EXPECT_FLOAT_EQ(g_view_weather.cloud_top, 900);
  EXPECT_FLOAT_EQ(g_view_weather.cloud_bottom, 600);
  EXPECT_FLOAT_EQ(g_view_weather.cloud_thickness, 100);
  CWeather::Free();
  EXPECT_FALSE(g_view_weather.clouds_on);
}

TEST_F(WeatherTest, TheFilesParticlesWaitForTheFlightAndAReloadReplacesThem) {
  weatherFile(
      "{ PARTICLES 40 TYPE RAIN COLOR { 10 20 30 } WIND_DIR 1.5 WIND_VEL 2.0 GRAVITY 3.0 "
      "ALPHA_GRADIENT { 0.75 0.25 } }");
  EXPECT_EQ(CWeather::Load("weather.qrd"), 1);
  // Valid only until the reload below replaces the effect; after that the test counts the layer
  // and leaves this pointer alone.
  CTwoDSnowFX* rain = CWeather::effect;
  ASSERT_NE(dynamic_cast<CTwoDRain*>(rain), nullptr);
  EXPECT_EQ(rain->count, 40);
  EXPECT_EQ(rain->colour, qVidPackColor(10, 20, 30));
  EXPECT_FLOAT_EQ(rain->wind_angle, 1.5f);
  EXPECT_FLOAT_EQ(rain->wind_speed, 2.0f);
  EXPECT_FLOAT_EQ(rain->fall_speed, 3.0f);
  // The two ALPHA_GRADIENT numbers land in near_width and far_width, in that order.
  EXPECT_FLOAT_EQ(rain->near_width, 0.75f);
  EXPECT_FLOAT_EQ(rain->far_width, 0.25f);
  // Hidden until the flight starts.
  EXPECT_EQ(CWeather::IsEnabled(), 0);
  EXPECT_NE(rain->display_flags & QTWOD_HIDDEN, 0u);
  // Unlike the defaults, which show at once, a file's particles stay out of the view until
  // Enable(1).
  EXPECT_EQ(g_view_weather.particles, nullptr);
  CWeather::Enable(1);
  EXPECT_EQ(rain->display_flags & QTWOD_HIDDEN, 0u);
  EXPECT_EQ(g_view_weather.particles, rain);
  CWeather::Enable(0);
  EXPECT_NE(rain->display_flags & QTWOD_HIDDEN, 0u);
  // Disabling only hides the effect; it stays in the layer.
  EXPECT_EQ(effectsInLayer(), 1);

  EXPECT_EQ(CWeather::Load("weather.qrd"), 1);
  // A reload that added its effect without removing the old one would give 2 here.
  EXPECT_EQ(effectsInLayer(), 1);
  CWeather::Free();
  EXPECT_EQ(effectsInLayer(), 0);
  EXPECT_EQ(CWeather::IsEnabled(), 0);
}

TEST_F(WeatherTest, AParticleCountOutOfBoundsIsClampedWithAReport) {
  // The limits are 1 and 4000: 0 and -5 rise to 1, 90000 falls to 4000, and 4000 itself is kept.
  for (const auto& [text, count] : {std::pair{"0", 1}, {"-5", 1}, {"90000", 4000}, {"4000", 4000}}) {
    weatherFile(std::string("{ TYPE SNOW PARTICLES ") + text + " }");
    // The report count runs on through the process, so only the difference across the load is
    // compared.
    const int reports = qErrReportCount();
    EXPECT_EQ(CWeather::Load("weather.qrd"), 1);
    ASSERT_NE(CWeather::effect, nullptr);
    EXPECT_EQ(CWeather::effect->count, count) << text;
    // The text is checked as well as the count, because 90000 also ends at 4000 but must be
    // reported.
    EXPECT_EQ(qErrReportCount() - reports, count == 4000 && std::string(text) == "4000" ? 0 : 1) << text;
  }
}

}  // namespace
