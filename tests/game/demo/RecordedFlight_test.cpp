// Recorded flights, replayed by the program itself: each kept recording (a
// run's input as KELVO_RECORD_INPUT wrote it) is played back through
// KELVO_INPUT_SCRIPT by the built program, in a mirror of the run tree,
// twice; each run's tape, event log and pilot file must equal the kept ones
// byte for byte. A change that alters what happens in a flight shows as the
// line of the tape or the log that differs. KELVO_UPDATE_GOLDEN=1 writes the
// kept files anew from a replay.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "recorded_flight.h"

namespace recorded_flight_test {

namespace fs = std::filesystem;

using namespace recorded_flight;

struct KeptFlight {
  const char* name;
  const char* story;  // what happens in it
};

// The kept flights, each ended by the program's own Quit: flown into the
// sea (both lives) to the loss's debrief; restarted from the pause menu
// after the climb-out, then lost in the sea; the mission won by the test
// pilot (TestPilot_test.cpp, which keeps it anew).
const KeptFlight kKeptFlights[] = {
    {"lost_in_the_sea", "the jet climbs off the catapult and is flown into the sea twice"},
    {"restarted", "the mission is restarted in flight, then the jet is flown into the sea twice"},
    {"won", "the test pilot's win: the patrol shot down, the bunker strafed, out through the menu's Quit"},
};

// Long past every kept flight's own end.
constexpr int kKeptFlightQuitMs = 900000;

void PrintTo(const KeptFlight& flight, std::ostream* out) { *out << flight.name; }

class RecordedFlight : public ::testing::TestWithParam<KeptFlight> {};

TEST_P(RecordedFlight, ReplaysToTheKeptTapeEventLogAndPilotFileTwiceInARow) {
  const KeptFlight& flight = GetParam();
  const fs::path base = kFlights / flight.name;
  const std::string recording = readAll(base.string() + ".input");
  ASSERT_FALSE(recording.empty()) << "no recording " << base << ".input";
  const std::vector<std::string> options = recordedOptions(recording);
  const FlightRun first = runProgram(recording, options, false, kKeptFlightQuitMs);
  ASSERT_EQ(first.exit_code, 0) << first.errors;
  ASSERT_FALSE(first.tape.empty()) << first.errors;
  if (updating()) {
    writeAll(base.string() + ".tape", first.tape);
    writeAll(base.string() + ".events", first.events);
    writeAll(base.string() + ".pilot", first.pilot);
  }
  const FlightRun second = runProgram(recording, options, false, kKeptFlightQuitMs);
  ASSERT_EQ(second.exit_code, 0) << second.errors;
  for (const FlightRun* run : {&first, &second}) {
    const char* which = run == &first ? "first replay" : "second replay";
    EXPECT_EQ(run->tape, readAll(base.string() + ".tape")) << which << " of " << flight.story;
    EXPECT_EQ(run->events, readAll(base.string() + ".events")) << which << " of " << flight.story;
    EXPECT_TRUE(run->pilot == readAll(base.string() + ".pilot")) << which << " of " << flight.story
                                                                   << ": the pilot file differs";
  }
  if (updating()) GTEST_SKIP() << "wrote " << base << ".tape, .events and .pilot";
}

INSTANTIATE_TEST_SUITE_P(Kept, RecordedFlight, ::testing::ValuesIn(kKeptFlights),
                         [](const ::testing::TestParamInfo<KeptFlight>& info) { return std::string(info.param.name); });

// The recording itself: a scripted run recorded, the recording replayed and
// recorded again. The replay flies the same flight (tape and log), and its
// own recording holds the same events: what was recorded is what reached
// the game, at the times it did.
TEST(RecordedFlightRecording, ARecordedRunReplaysToTheSameFlightAndRecordsTheSameInput) {
  // The first demo mission for 20 s, off the catapult, the nose pulled up
  // and the stick moved: Space every 0.4 s passes the briefing and fires the
  // catapult and the gun, the clicks leave the loadout page.
  std::string script;
  for (int ms = 1000; ms <= 9000; ms += 400) {
    const auto at = [&](int later, const char* event) { script += std::to_string(ms + later) + " " + event + "\n"; };
    at(0, "key 57 down");
    at(100, "key 57 up");
    at(150, "mouse move -4000 -4000");
    at(200, "mouse move 385 336");
    at(250, "mouse button 0 down");
    at(320, "mouse button 0 up");
  }
  script += "11000 key 208 down\n12500 key 208 up\n13000 axis 0 X 20000\n14000 axis 0 X 0\n";
  const std::vector<std::string> options{"--fast-start", "--seed", "77"};
  const FlightRun original = runProgram(script, options, true, 20000);
  ASSERT_EQ(original.exit_code, 0) << original.errors;
  const std::string& recorded = original.recording;
  ASSERT_EQ(recorded.rfind("# kelvo --fast-start --seed 77\nseed 77\n", 0), 0u) << recorded;
  EXPECT_NE(recorded.find(" axis 0 X 20000\n"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find(" mouse button 0 down\n"), std::string::npos) << recorded;
  EXPECT_NE(original.events.find("launch: the player leaves the catapult"), std::string::npos) << original.events;

  // Replayed with the recording's options but without --seed: its seed line
  // makes the run repeatable from the same start.
  const FlightRun replay = runProgram(recorded, {"--fast-start"}, true, 20000);
  ASSERT_EQ(replay.exit_code, 0) << replay.errors;
  EXPECT_EQ(replay.tape, original.tape);
  EXPECT_EQ(replay.events, original.events);
  const auto body = [](const std::string& r) { return r.substr(r.find('\n') + 1); };
  EXPECT_EQ(body(replay.recording), body(recorded));
}

}  // namespace recorded_flight_test
