// The jet flight model: its curves, its guards, the warnings it raises, the
// handling limits, steady states worked out by hand from its equations, and
// that it stays finite and repeatable.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "qUtil/qLoc.h"
#include "tests/game/flight/test_jet.h"

namespace {

class FlightModelTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetFlightGlobals(); }
  void TearDown() override { ResetFlightGlobals(); }

  static void Fly(CVehicle* v, float seconds) {
    int frames = static_cast<int>(std::lround(seconds / g_vehicle_dt));
    for (int i = 0; i < frames; ++i) FlyJet(v);
  }
  // The force along the nose with and without thrust.
  static float Thrust(CVehicle* v) {
    Vec3 with, without;
    float throttle = v->throttle;
    Aerodynamics(v, false, 0, 0, 0, &with, nullptr);
    v->throttle = 0;
    Aerodynamics(v, false, 0, 0, 0, &without, nullptr);
    v->throttle = throttle;
    return (with.x - without.x) * v->forward.x + (with.y - without.y) * v->forward.y +
           (with.z - without.z) * v->forward.z;
  }
};

// ------------------------------------------------------------------ curves

TEST_F(FlightModelTest, AtmosphereAtSeaLevelAndItsThinnestAir) {
  AtmosphereRecord sea = AtmosphereAtAltitude(0);
  EXPECT_FLOAT_EQ(sea.theta, 1);
  EXPECT_FLOAT_EQ(sea.density, 0.002377f);
  EXPECT_FLOAT_EQ(sea.speed_of_sound, 1116);
  // Below ground the air is the sea level's.
  EXPECT_FLOAT_EQ(AtmosphereAtAltitude(-500).density, 0.002377f);
  // The table's density would turn negative near 53,500 ft and reverse lift
  // and thrust; it stays at a thousandth of the sea level's instead.
  for (float h : {55000.0f, 60000.0f, 70000.0f}) {
    AtmosphereRecord a = AtmosphereAtAltitude(h);
    EXPECT_FLOAT_EQ(a.density, 0.002377f * 1e-3f) << h;
    EXPECT_GT(a.speed_of_sound, 0) << h;
  }
  // The network's altitude factor thins the air sooner.
  AtmosphereRecord normal = AtmosphereAtAltitude(25000);
  g_flight_options.altitude_factor = 5000;
  EXPECT_LT(AtmosphereAtAltitude(15000).density, normal.density);
  EXPECT_FLOAT_EQ(AtmosphereAtAltitude(25000).density, 0.002377f * 1e-3f);
}

TEST_F(FlightModelTest, LiftCoefficientIsZeroWithoutDynamicPressureAndClampedOtherwise) {
  auto jet = MakeTestJet(LevelSpec(0));
  g_current_aircraft = jet.get();
  EXPECT_EQ(LiftCoefficient(0, 0, 1, 0), 0);
  EXPECT_EQ(LiftCoefficient(0, -1, 1, 0), 0);
  // 1 G at q 100: 42500 / 60800.
  EXPECT_FLOAT_EQ(LiftCoefficient(0, 100, 1, 1), 42500.0f / 60800);
  // G is held to 9, the coefficient to 1.8, and the flap factor limits it.
  EXPECT_FLOAT_EQ(LiftCoefficient(0, 100, 20, 1), 1.8f);
  EXPECT_FLOAT_EQ(LiftCoefficient(0, 100, 20, 0), 0.75f);
  EXPECT_FLOAT_EQ(LiftCoefficient(0, 1000, -20, 0), -5 * 42500.0f / 608000);
}

TEST_F(FlightModelTest, CoefficientCurvesAtTheirBreakPoints) {
  EXPECT_FLOAT_EQ(MaxLiftCoefficient(0), 1.5f);
  EXPECT_FLOAT_EQ(MaxLiftCoefficient(1.5f), 0.75f);
  EXPECT_FLOAT_EQ(MaxLiftCoefficient(2.5f), 0.25f);
  EXPECT_FLOAT_EQ(MaxLiftCoefficient(4), 0.2f);
  EXPECT_FLOAT_EQ(DragCoefficient(0.5f, 0), 0.021f);
  EXPECT_FLOAT_EQ(DragCoefficient(3.5f, 0), 0.031764f);
  // c = 0.390625, k = 1.6 / 3.464.
  float k = 1.6f / 3.464f;
  EXPECT_FLOAT_EQ(DragCoefficient(0.5f, 1), 0.021f + 0.390625f * (k * k + 0.390625f));
}

// ------------------------------------------------------------ model range

TEST_F(FlightModelTest, AnotherJetFliesTheFullModelWithin1000UnitsAndTheSpeedFollowerBeyond) {
  auto player = MakeTestJet(LevelSpec(20));
  for (float distance : {999.0f, 1001.0f}) {
    TestJetSpec shape = LevelSpec(5);
    shape.player = false;
    shape.position = {distance, 100, 0};  // flying across the line of sight
    auto jet = MakeTestJet(shape);
    g_current_aircraft = nullptr;
    Fly(jet.get(), 1);
    if (distance < 1000) {
      EXPECT_EQ(g_current_aircraft, jet.get());
      EXPECT_LT(jet->velocity.y, 0) << "too slow to hold its weight";
    } else {
      EXPECT_EQ(g_current_aircraft, nullptr);
      // Throttle 0, and still 5 units/s along the nose.
      EXPECT_FLOAT_EQ(jet->velocity.z, -5);
      EXPECT_EQ(jet->velocity.y, 0);
      EXPECT_FLOAT_EQ(jet->position.y, 100);
    }
  }
  // Under fake_dynamics the player follows its throttle's speed too, and
  // feels no G.
  player->fake_dynamics = 1;
  player->throttle = player->throttle_command = 0.5f;
  g_blackout_level = g_redout_level = 0.5f;
  Fly(player.get(), 10);
  EXPECT_NEAR(Speed(*player), 25, 0.01f);
  EXPECT_EQ(g_blackout_level, 0);
  EXPECT_EQ(g_redout_level, 0);
  EXPECT_EQ(HudGetFlightReadout().g_force, 0);
}

// A frame takes the new velocity for its step, after the dead band. The
// dead band stops a resting aircraft only: a moving one keeps its small
// components, so that a slow climb or drift builds up over the frames.
TEST_F(FlightModelTest, AFrameStepsWithTheNewVelocity) {
  auto player = MakeTestJet(LevelSpec(20));
  TestJetSpec shape;
  shape.player = false;
  shape.position = {5000, 100, 0};
  shape.velocity = {0.005f, 0, 0};
  auto jet = MakeTestJet(shape);
  FlyJet(jet.get());
  // Relaxing toward 5 units/s along the nose at rate 1 per second.
  float vz = -5 * kTestDt;
  EXPECT_FLOAT_EQ(jet->velocity.x, 0.005f * (1 - kTestDt));
  EXPECT_EQ(jet->velocity.y, 0);
  EXPECT_FLOAT_EQ(jet->velocity.z, vz);
  EXPECT_FLOAT_EQ(jet->position.z, vz * kTestDt);
  EXPECT_FLOAT_EQ(jet->matrix.t.z, jet->position.z);

  // On the deck before the launch the roll dies away and stops exactly.
  player->surface_class = SURFACE_DECK;
  player->velocity = {0.02f, 0, -0.5f};
  for (int i = 0; i < 60 * 10; ++i) FlyJet(player.get());
  EXPECT_EQ(player->velocity.x, 0);
  EXPECT_EQ(player->velocity.z, 0);
}

struct AuthorityCase {
  float knots;
  float roll_pitch, yaw, rudder_display;
};

class ControlAuthorityTest : public ::testing::TestWithParam<AuthorityCase> {
 protected:
  void SetUp() override { ResetFlightGlobals(); }
};

TEST_P(ControlAuthorityTest, ScalesBySpeed) {
  const AuthorityCase& c = GetParam();
  ControlScales s = ControlAuthority(c.knots * kKnot);
  EXPECT_NEAR(s.roll_pitch, c.roll_pitch, 1e-4f);
  EXPECT_NEAR(s.yaw, c.yaw, 1e-4f);
  EXPECT_NEAR(s.rudder_display, c.rudder_display, 1e-4f);
}

// Defaults: turns fade in from 100 to 400 knots; yaw from 0.05 at 100 knots
// to 1 at 225 and down to 0.1 at 450; the rudders show at least 0.2 of it.
INSTANTIATE_TEST_SUITE_P(Defaults, ControlAuthorityTest,
                         ::testing::Values(AuthorityCase{0, 0, 0.05f, 1}, AuthorityCase{100, 0, 0.05f, 1},
                                           AuthorityCase{162.5f, 0.208333f, 0.525f, 1},
                                           AuthorityCase{225, 0.416667f, 1, 1},
                                           AuthorityCase{337.5f, 0.791667f, 0.55f, 0.55f},
                                           AuthorityCase{400, 1, 0.3f, 0.3f}, AuthorityCase{450, 1, 0.1f, 0.2f},
                                           AuthorityCase{800, 1, 0.1f, 0.2f}));

TEST_F(FlightModelTest, LevelOffRightsABankedJetWhileTheStickIsCentred) {
  TestJetSpec shape = LevelSpec(25, 5000, 0.6f);
  shape.roll = 1.0f;
  auto jet = MakeTestJet(shape);
  jet->level_off = 1;
  Fly(jet.get(), 2);
  EXPECT_GT(jet->up.y, 0.99f);
  // Holding the stick keeps the bank.
  auto held = MakeTestJet(shape);
  held->level_off = 1;
  held->pitch_control = 1e-6f;
  Fly(held.get(), 2);
  EXPECT_LT(held->up.y, 0.9f);
}

// ------------------------------------------------------------- warnings

TEST_F(FlightModelTest, GearWarningSoundsOnceUntilTheSpeedDropsTo300Knots) {
  auto jet = MakeTestJet(LevelSpec(401 * kKnot));
  jet->gear_down = true;
  const HudFlightReadout& hud = HudGetFlightReadout();
  auto at = [&](float knots) {
    jet->velocity = {0, 0, -knots * kKnot};
    Vec3 force;
    Aerodynamics(jet.get(), false, 0, 0, 0, &force, nullptr);
  };
  at(401);
  EXPECT_EQ(hud.message_count, 1);
  EXPECT_STREQ(hud.last_text, QLocMessage(4110));
  EXPECT_EQ(hud.last_colour, 0x2020ffu);
  EXPECT_FLOAT_EQ(hud.last_seconds, 3);
  EXPECT_TRUE(jet->gear_warned);
  at(401);
  at(350);
  at(401);
  EXPECT_EQ(hud.message_count, 1);
  at(300);
  EXPECT_FALSE(jet->gear_warned);
  at(401);
  EXPECT_EQ(hud.message_count, 2);
  // Gear up: no warning at any speed.
  jet->gear_down = false;
  at(300);
  at(500);
  EXPECT_EQ(hud.message_count, 2);
}

TEST_F(FlightModelTest, FlapsTearOffBeyondTheirEquivalentBreakSpeed) {
  g_player_tuning.flaps_break_pressure = (250 * kKnot) * (250 * kKnot) * 0.002377f;
  const HudFlightReadout& hud = HudGetFlightReadout();
  struct Case {
    float knots, feet;
    bool torn;
  } cases[] = {{240, 0, false}, {260, 0, true}, {260, 20000, false}, {400, 20000, true}};
  for (const Case& c : cases) {
    HudResetFlightReadout();
    auto jet = MakeTestJet(LevelSpec(c.knots * kKnot, c.feet));
    jet->flap_position = 1;
    Vec3 force;
    Aerodynamics(jet.get(), false, 0, 0, 0, &force, nullptr);
    EXPECT_EQ(jet->airframe_condition, c.torn ? 0 : 1) << c.knots << " kt at " << c.feet << " ft";
    EXPECT_EQ(hud.message_count, c.torn ? 1 : 0);
    if (c.torn) {
      EXPECT_STREQ(hud.last_text, QLocMessage(4108));
    }
  }
  // Torn flaps lift like none; an invincible aircraft keeps them.
  auto jet = MakeTestJet(LevelSpec(12));
  jet->flap_position = 1;
  jet->airframe_condition = 0;
  Vec3 force;
  float torn_lift = Aerodynamics(jet.get(), true, 9, 0, 1, &force, nullptr);
  jet->flap_position = 0;
  EXPECT_FLOAT_EQ(torn_lift, Aerodynamics(jet.get(), true, 9, 0, 1, &force, nullptr));
  auto hero = MakeTestJet(LevelSpec(400 * kKnot));
  hero->flap_position = 1;
  hero->invincible = 1;
  Aerodynamics(hero.get(), false, 0, 0, 0, &force, nullptr);
  EXPECT_EQ(hero->airframe_condition, 1);
}

TEST_F(FlightModelTest, ThrustFallsToAFifthAboveTopMach) {
  // At 36,000 ft Mach 1.8 stays below the dynamic-pressure limit.
  const float feet = 36000;
  float a = AtmosphereAtAltitude(feet).speed_of_sound * kUnitsPerFoot;
  auto below = MakeTestJet(LevelSpec(1.799f * a, feet, 1));
  auto above = MakeTestJet(LevelSpec(1.801f * a, feet, 1));
  float ratio = Thrust(above.get()) / Thrust(below.get());
  EXPECT_NEAR(ratio, 0.2f, 0.002f);
  // A climbing nose loses a fifth of the thrust per unit of forward.y.
  auto level = MakeTestJet(LevelSpec(20, 0, 1));
  TestJetSpec up = LevelSpec(20, 0, 1);
  up.pitch = 0.5f;
  auto climbing = MakeTestJet(up);
  EXPECT_NEAR(Thrust(climbing.get()) / Thrust(level.get()), 1 - 0.2f * std::sin(0.5f), 1e-4f);
}

// ------------------------------------------------------------- handling

// The impulse of one frame of FlightDynamics with the given pitch control.
Vec3 PitchImpulse(CVehicle* v, float pitch) {
  v->pitch_control = pitch;
  Vec3 la, J;
  bool stall;
  float rudder;
  FlightDynamics(v, &la, &J, &stall, &rudder);
  return J;
}

TEST_F(FlightModelTest, PitchingFurtherBeyondMaxAoaDoesNothingAndPitchingOutAlwaysWorks) {
  // The nose 40 degrees above the flight path (beyond maxAOA's 31.8).
  TestJetSpec shape = LevelSpec(25);
  shape.pitch = 0.6981317f;
  auto jet = MakeTestJet(shape);
  Vec3 none = PitchImpulse(jet.get(), 0);
  Vec3 in = PitchImpulse(jet.get(), 1);
  Vec3 out = PitchImpulse(jet.get(), -1);
  EXPECT_FLOAT_EQ(in.x, none.x);
  EXPECT_FLOAT_EQ(in.y, none.y);
  EXPECT_FLOAT_EQ(in.z, none.z);
  // Pitching down gets the whole torque about the right axis (x here).
  EXPECT_NEAR(out.x - none.x, -2 * kTestDt, 1e-6f);
  // Within maxAOA pitching up works, scaled by how far the limit is.
  shape.pitch = 0.2f;
  auto inside = MakeTestJet(shape);
  Vec3 d = PitchImpulse(inside.get(), 1), n = PitchImpulse(inside.get(), 0);
  float c = std::cos(0.2f);
  EXPECT_NEAR(d.x - n.x, 2 * kTestDt * (c - 0.85f) / 0.15f, 1e-5f);
}

TEST_F(FlightModelTest, StallDrivesTheNoseDownAndLightsTheLamp) {
  const HudFlightReadout& hud = HudGetFlightReadout();
  float drop[2];
  float speeds[2] = {7, 4};
  for (int i = 0; i < 2; ++i) {
    auto jet = MakeTestJet(LevelSpec(speeds[i]));
    int voices = 0;
    static int* counter;
    counter = &voices;
    g_flight_calls.play_voice = [](const char* name) {
      if (std::strcmp(name, "snd_stall_warning") == 0) ++*counter;
    };
    Fly(jet.get(), 0.25f);
    EXPECT_EQ(hud.stall_lamp, 2) << speeds[i];
    EXPECT_GT(voices, 0);
    drop[i] = jet->forward.y;
    EXPECT_LT(drop[i], 0) << speeds[i];
  }
  // The larger the lift deficit, the faster the nose falls.
  EXPECT_LT(drop[1], drop[0]);
  // With lift to spare the lamp is dark.
  auto fast = MakeTestJet(LevelSpec(12));
  FlyJet(fast.get());
  EXPECT_EQ(hud.stall_lamp, 0);
}

TEST_F(FlightModelTest, LoadFactorBlacksOutAndShowsOnTheHud) {
  // 16 degrees of angle of attack at 40 units/s asks for more than 9 G.
  TestJetSpec shape = LevelSpec(40);
  shape.pitch = 0.2792527f;
  auto jet = MakeTestJet(shape);
  Vec3 la, J;
  bool stall;
  float rudder;
  FlightDynamics(jet.get(), &la, &J, &stall, &rudder);
  EXPECT_GT(HudGetFlightReadout().g_force, 7.5f);
  EXPECT_FLOAT_EQ(g_blackout_level, 0.5f * kTestDt);
  EXPECT_EQ(g_redout_level, 0);
  // Without the option the display and the levels are left alone.
  g_flight_options.brs = false;
  HudResetFlightReadout();
  FlightDynamics(jet.get(), &la, &J, &stall, &rudder);
  EXPECT_EQ(HudGetFlightReadout().g_force, 0);
  EXPECT_FLOAT_EQ(g_blackout_level, 0.5f * kTestDt);
}

TEST_F(FlightModelTest, ControlSurfacesEaseTowardTheirTargets) {
  // 337.5 knots: the rudders show 0.55 of their throw.
  auto jet = MakeTestJet(LevelSpec(337.5f * kKnot, 5000, 0.5f));
  jet->pitch_input = 1;
  jet->roll_input = 1;
  jet->yaw_input = 1;
  FlyJet(jet.get());
  float k = 1 - std::exp(-2 * kTestDt);
  const float target[6] = {-0.5f, -0.35f, -0.55f * 0.52359879f, -0.55f * 0.52359879f, -0.3f, 0.3f};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(jet->surface_angles[i], target[i] * k, 1e-5f) << i;
  Fly(jet.get(), 5);
  EXPECT_NEAR(jet->surface_angles[1], -0.35f, 1e-3f);
}

// ----------------------------------------------------------------- fuel

TEST_F(FlightModelTest, AnEmptyTankOnTheDeckBeforeLaunchOpensTheLoadout) {
  static int loadouts;
  loadouts = 0;
  g_flight_calls.push_loadout_state = [] { ++loadouts; };
  auto deck = MakeTestJet(LevelSpec(0, 0, 0.3f));
  deck->surface_class = SURFACE_DECK;
  deck->throttle_command = 1;
  deck->fuel = 0;
  FlyJet(deck.get());
  EXPECT_EQ(loadouts, 1);
  EXPECT_FLOAT_EQ(deck->throttle, 0.3f) << "the throttle holds while the screen opens";
  EXPECT_FLOAT_EQ(deck->throttle_command, 1);
  // In the air the engine stops.
  auto air = MakeTestJet(LevelSpec(20, 1000, 0.8f));
  air->fuel = 0;
  FlyJet(air.get());
  EXPECT_EQ(loadouts, 1);
  EXPECT_EQ(air->throttle, 0);
  EXPECT_EQ(air->throttle_command, 0);
  // Burning: 5 a second at full throttle, never below 0.
  auto burner = MakeTestJet(LevelSpec(20, 1000, 1));
  burner->fuel = 1;
  Fly(burner.get(), 0.1f);
  EXPECT_NEAR(burner->fuel, 0.5f, 1e-5f);
  Fly(burner.get(), 1);
  EXPECT_EQ(burner->fuel, 0);
}

// --------------------------------------------------------- steady states

// At sea level, 20 units/s, the drag of level flight worked out by hand:
// q = 0.5 x 0.002377 x 656.168^2 = 511.716, Mach 0.58796, CL = 69.901 / q
// = 0.136602, CD = 0.021 + c (0.461894^2 + c) with c = 0.390625 CL^2,
// D = 3 x CD x q x 608 = 21101.9 lb (the player's drag factor); the thrust
// coefficient at Mach 0.588 gives 47076.2 lb at full throttle, so the
// throttle of equilibrium is 0.448249.
TEST_F(FlightModelTest, StraightAndLevelFlightIsAnEquilibrium) {
  auto jet = MakeTestJet(LevelSpec(20, 0, 0.448249f));
  Fly(jet.get(), 10);
  EXPECT_NEAR(Speed(*jet), 20, 0.01f);
  EXPECT_NEAR(jet->position.y, 0, 0.05f);
  EXPECT_NEAR(jet->forward.y, 0, 1e-3f);
  EXPECT_NEAR(jet->forward.x, 0, 1e-4f);
  EXPECT_NEAR(jet->up.y, 1, 1e-5f);
  // The lift carries 1 G.
  EXPECT_NEAR(HudGetFlightReadout().g_force, 1, 1e-3f);
}

// Lmax = min(9 W / (S q), 1.8, 0.5 (1.5 - 0.3 M)) x q x S = W at sea level:
// q (0.75 - 0.15 M) = 69.901 with q = 0.0011885 v^2 and M = v / 1116 gives
// v = 287.54 ft/s, 8.7643 units/s (170.4 knots).
TEST_F(FlightModelTest, CleanStallSpeedAtSeaLevel) {
  for (float speed : {8.70f, 8.83f}) {
    auto jet = MakeTestJet(LevelSpec(speed));
    Vec3 force;
    Aerodynamics(jet.get(), true, 1, 0, 1, &force, nullptr);
    float lmax = MaxLiftForce(jet.get());
    EXPECT_EQ(lmax < 42500, speed < 8.7643f) << speed << ": " << lmax;
    FlyJet(jet.get());
    EXPECT_EQ(HudGetFlightReadout().stall_lamp, speed < 8.7643f ? 2 : 0) << speed;
  }
  // Full flaps lower it: 0.5 + 0.7 = 1.2 times the clean limit.
  auto flapped = MakeTestJet(LevelSpec(8.0f));
  flapped->flap_position = 1;
  Vec3 force;
  Aerodynamics(flapped.get(), true, 1, 0, 1, &force, nullptr);
  EXPECT_GT(MaxLiftForce(flapped.get()), 42500);
}

// Full throttle at sea level: thrust equals the level-flight drag at 32.286
// units/s (Mach 0.949, 628 knots), where the transonic drag rise meets the
// thrust curve (worked from the same equations as above).
TEST_F(FlightModelTest, DryTopSpeedAtSeaLevel) {
  const float top = 32.2863f;
  for (float k : {0.99f, 1.01f}) {
    auto jet = MakeTestJet(LevelSpec(top * k, 0, 1));
    FlyJet(jet.get());
    EXPECT_EQ(Speed(*jet) > top * k, k < 1) << k;
  }
  auto jet = MakeTestJet(LevelSpec(30, 0, 1));
  Fly(jet.get(), 60);
  EXPECT_NEAR(Speed(*jet), top, 0.2f);
}

// ------------------------------------------------------ robustness, replay

TEST_F(FlightModelTest, StaysFiniteAtRestAndAt60000FeetFor60Seconds) {
  std::vector<std::unique_ptr<CVehicle>> jets;
  jets.push_back(MakeTestJet(LevelSpec(0, 20000)));  // the player, at rest
  TestJetSpec other = LevelSpec(0, 20000);
  other.player = false;
  other.position.x = 10;
  jets.push_back(MakeTestJet(other));
  TestJetSpec high = LevelSpec(30, 60000, 1);
  high.player = false;
  high.pitch_control = 0.5f;
  high.roll_control = 0.3f;
  jets.push_back(MakeTestJet(high));
  for (int frame = 0; frame < 3600; ++frame)
    for (auto& jet : jets) FlyJet(jet.get());
  for (auto& jet : jets) {
    EXPECT_TRUE(qMthVecFinite(jet->position));
    EXPECT_TRUE(qMthVecFinite(jet->velocity));
    EXPECT_TRUE(qMthVecFinite(jet->angular_momentum));
    const Quaternion& q = jet->orientation;
    EXPECT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1, 1e-3f);
  }
  EXPECT_TRUE(std::isfinite(g_blackout_level));
}

// Bytes of everything a frame writes into the record.
std::vector<unsigned char> Snapshot(const CVehicle& v) {
  std::vector<unsigned char> out;
  auto put = [&](const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    out.insert(out.end(), b, b + n);
  };
  put(&v.position, sizeof v.position);
  put(&v.velocity, sizeof v.velocity);
  put(&v.orientation, sizeof v.orientation);
  put(&v.angular_momentum, sizeof v.angular_momentum);
  put(&v.angular_velocity, sizeof v.angular_velocity);
  put(&v.matrix, sizeof v.matrix);
  put(v.surface_angles, sizeof v.surface_angles);
  put(&v.throttle, sizeof v.throttle);
  put(&v.fuel, sizeof v.fuel);
  put(&g_blackout_level, sizeof g_blackout_level);
  put(&g_redout_level, sizeof g_redout_level);
  return out;
}

std::vector<unsigned char> ScriptedFlight() {
  ResetFlightGlobals();
  auto jet = MakeTestJet(LevelSpec(25, 5000, 0.7f));
  std::vector<unsigned char> trace;
  for (int frame = 0; frame < 1200; ++frame) {
    float t = frame * kTestDt;
    jet->pitch_control = jet->pitch_input = std::sin(t);
    jet->roll_control = jet->roll_input = frame % 300 < 100 ? 0.6f : 0;
    jet->yaw_control = jet->yaw_input = 0.2f;
    jet->throttle_command = frame < 600 ? 1 : 0.2f;
    FlyJet(jet.get());
    if (frame % 60 == 59) {
      auto s = Snapshot(*jet);
      trace.insert(trace.end(), s.begin(), s.end());
    }
  }
  return trace;
}

TEST_F(FlightModelTest, TwoRunsGiveIdenticalBytes) {
  auto first = ScriptedFlight();
  auto second = ScriptedFlight();
  ASSERT_EQ(first.size(), second.size());
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size()), 0);
}

}  // namespace
