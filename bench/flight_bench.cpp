// The flight model's step: the player's jet in cruise, a far jet on the
// speed follower, and a frame of 50 jets around the player.
#include <benchmark/benchmark.h>

#include <vector>

#include "tests/game/flight/test_jet.h"

namespace {

// Level cruise at 5,000 ft, near its equilibrium throttle.
TestJetSpec Cruise() {
  TestJetSpec s = LevelSpec(20, 5000, 0.45f);
  s.pitch_control = 0.05f;
  s.roll_control = 0.02f;
  return s;
}

// Puts the jet back where it started every so often, so that a long run
// keeps measuring cruise.
class Rewind {
 public:
  explicit Rewind(const CVehicle& v)
      : position_(v.position), velocity_(v.velocity), orientation_(v.orientation), matrix_(v.matrix) {}
  void Apply(CVehicle* v) const {
    v->position = position_;
    v->velocity = velocity_;
    v->orientation = orientation_;
    v->matrix = matrix_;
    v->angular_momentum = {0, 0, 0};
    v->fuel = v->fuel_max;
    UpdateBodyAxes(v);
  }

 private:
  Vec3 position_, velocity_;
  Quaternion orientation_;
  Matrix34 matrix_;
};

constexpr int kRewindFrames = 4096;

// One FlyJet per iteration, the jet put back where it started now and then
// so that it stays in the state being measured.
void stepJet(benchmark::State& state, CVehicle* jet) {
  Rewind rewind(*jet);
  int frame = 0;
  for (auto _ : state) {
    FlyJet(jet);
    if (++frame == kRewindFrames) {
      frame = 0;
      rewind.Apply(jet);
    }
  }
  benchmark::DoNotOptimize(jet->position);
  state.SetItemsProcessed(state.iterations());
  ResetFlightGlobals();
}

void BM_FlyJet(benchmark::State& state) {
  ResetFlightGlobals();
  auto jet = MakeTestJet(Cruise());
  stepJet(state, jet.get());
}
BENCHMARK(BM_FlyJet);

void BM_FarJetStep(benchmark::State& state) {
  ResetFlightGlobals();
  auto player = MakeTestJet(Cruise());
  TestJetSpec far = Cruise();
  far.player = false;
  far.position = {5000, 200, 0};
  auto jet = MakeTestJet(far);
  stepJet(state, jet.get());
}
BENCHMARK(BM_FarJetStep);

// The player, 19 jets within 1000 units and 30 beyond, one frame each.
void BM_FiftyJetFrame(benchmark::State& state) {
  ResetFlightGlobals();
  std::vector<std::unique_ptr<CVehicle>> jets;
  jets.push_back(MakeTestJet(Cruise()));
  for (int i = 1; i < 50; ++i) {
    TestJetSpec s = Cruise();
    s.player = false;
    float r = i < 20 ? 40.0f * i : 1500.0f + 100.0f * i;
    s.position = {r, 150.0f + static_cast<float>(i), 0};
    s.heading = 0.1f * i;
    s.velocity = {-20 * std::sin(s.heading), 0, -20 * std::cos(s.heading)};
    jets.push_back(MakeTestJet(s));
  }
  g_player_vehicle = jets[0].get();
  std::vector<Rewind> rewinds;
  for (auto& j : jets) rewinds.emplace_back(*j);
  int frame = 0;
  for (auto _ : state) {
    for (auto& j : jets) FlyJet(j.get());
    if (++frame == kRewindFrames / 8) {
      frame = 0;
      for (size_t i = 0; i < jets.size(); ++i) rewinds[i].Apply(jets[i].get());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(jets.size()));
  ResetFlightGlobals();
}
BENCHMARK(BM_FiftyJetFrame);

}  // namespace
