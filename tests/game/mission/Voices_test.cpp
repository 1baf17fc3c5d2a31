// The voice table and the game's script commands on the sound module's
// memory device; the clock is the virtual one.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/qSound/sound_fixture.h"
#include "game/app/GameLinks.h"
#include "game/ai/Ai.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionContent.h"
#include "game/mission/ScriptCommands.h"
#include "game/mission/Voices.h"
#include "game/world/FlightShared.h"
#include "game/world/Vehicle.h"
#include "platform/plat_time.h"
#include "qSound/qSound.h"

namespace voices_test {

// Drives the voice table through PlayVoice, AdvanceVoiceClock, FlushVoices and ResetVoices, then
// runs the script's sound list commands on a CGameInterp. The fixtures stack: the first loads a
// sound set and empties the table, the second adds an interpreter and the manual platform clock,
// the third adds delete cases. Two clocks are in play: voices expire by the table's own clock,
// which the tests step by hand, while the script's delays pass on the platform clock. The table
// and the call hooks are globals, so set-up and tear-down put them back between tests.
class VoiceTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    writeLoose("a.wav", wave());
    // radio_a and radio_b carry a position; radio_c does not.
    start("R { { radio_a \"a.wav\" \"3D\" } { radio_b \"a.wav\" \"3D\" } { radio_c \"a.wav\" } }");
    ASSERT_EQ(qSndLoadSet("R"), 1);
    listenAt({0, 0, 0});
    // Taken afresh for each test, so a hook replaced by a test that ended early at a failed ASSERT
    // does not carry over.
    voice_calls = ProgramLinks().voice;
    ResetVoices();
  }
  void TearDown() override {
    // The slots hold voice pointers, so they are emptied before the sound module is torn down.
    ResetVoices();
    SoundTest::TearDown();
  }
  QSndSound* sound(int i) { return qSndFind(i == 0 ? "radio_a" : i == 1 ? "radio_b" : "radio_c"); }
  // The voices the table holds that still sound, by their sounds' names.
  std::vector<std::string> sounding() {
    std::vector<std::string> out;
    // Names come out in slot order, so comparing with a Names list also checks which voice took
    // the earlier slot.
    for (const VoiceSlot& s : g_voice_table.slots)
      if (s.voice && qSndIsPlaying(s.voice) == 1) out.push_back(s.voice->owner->name);
    return out;
  }
  // Counts slots that have a voice, whether or not it still plays; sounding() also asks the sound
  // module.
  int held() {
    return static_cast<int>(std::count_if(std::begin(g_voice_table.slots), std::end(g_voice_table.slots),
                                          [](const VoiceSlot& s) { return s.voice != nullptr; }));
  }
  const VoiceSlot* slotOf(int id) {
    // An id counts only in a slot that has a voice. The result points into the table, so look it
    // up again after anything that may free the slot.
    for (const VoiceSlot& s : g_voice_table.slots)
      if (s.voice && s.id == id) return &s;
    return nullptr;
  }
};

using Names = std::vector<std::string>;

TEST_F(VoiceTest, WarningRepeatedEveryFrameSoundsOnceAndStopsAfterItsLastCall) {
  const int id = NewVoiceId();
  Vec3 p{7, 0, 0};
  QSndVoice* first = nullptr;
  // The calls fall at clock 0, 0.25 and so on to 1.75, and the loop leaves the clock at 2.0.
  // Meanwhile x runs from 7 to 14, the value checked on the voice below.
  for (int frame = 0; frame < 8; ++frame) {
    p.x = 7.0f + frame;
    EXPECT_EQ(PlayVoice(id, sound(0), 0.5f, &p, nullptr), 1);
    if (!first && slotOf(id)) first = slotOf(id)->voice;
    AdvanceVoiceClock(0.25f);
  }
  // One voice all along, moved to the last place it was called at.
  EXPECT_EQ(held(), 1);
  ASSERT_NE(slotOf(id), nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(slotOf(id)->voice, first);
  EXPECT_FLOAT_EQ(first->position.x, 14.0f);
  // The last call was at clock 1.75: it sounds through 2.25 and stops once
  // the clock is past it.
  AdvanceVoiceClock(0.25f);
  AdvanceVoiceClock(0.25f);
  // The clock now reads 2.5, yet the voice still sounds: expiry is tested against the clock as it
  // was before the step, here 2.25. The next call sees 2.5 and stops it.
  EXPECT_EQ(sounding(), Names{"radio_a"});
  AdvanceVoiceClock(0.25f);
  EXPECT_EQ(held(), 0);
  EXPECT_EQ(qSndIsPlaying(first), 0);
}

TEST_F(VoiceTest, SixteenthIdPlaysNothingUntilASlotFrees) {
  std::vector<QSndVoice*> voices;
  for (int i = 0; i < VOICE_SLOTS; ++i) {
    const int id = NewVoiceId();
    // The durations are 1, 2, 3 seconds and so on, so a clock of 1.5 can expire only the first
    // voice.
    EXPECT_EQ(PlayVoice(id, sound(0), 1 + i, nullptr, nullptr), 1);
    ASSERT_NE(slotOf(id), nullptr);
    voices.push_back(slotOf(id)->voice);
  }
  const int late = NewVoiceId();
  // A full table refuses the new id; no running voice is pushed out for it.
  EXPECT_EQ(PlayVoice(late, sound(1), 5, nullptr, nullptr), 0);
  EXPECT_EQ(slotOf(late), nullptr);
  EXPECT_EQ(held(), VOICE_SLOTS);
  // The shortest voice (1 s) expires; the late one then gets its slot.
  AdvanceVoiceClock(1.5f);
  // The step to 1.5 was itself checked at clock 0, so a second call, even of zero length, is
  // needed to find the 1 s voice expired.
  AdvanceVoiceClock(0);
  EXPECT_EQ(held(), VOICE_SLOTS - 1);
  EXPECT_EQ(qSndIsPlaying(voices[0]), 0);
  EXPECT_EQ(qSndIsPlaying(voices[1]), 1);
  EXPECT_EQ(PlayVoice(late, sound(1), 5, nullptr, nullptr), 1);
  ASSERT_NE(slotOf(late), nullptr);
  EXPECT_STREQ(slotOf(late)->voice->owner->name, "radio_b");
  EXPECT_EQ(held(), VOICE_SLOTS);
}

TEST_F(VoiceTest, SoundThatDoesNotStartTakesNoSlot) {
  // A sound whose set is unloaded has no buffer to play.
  QSndSound* unloaded = sound(0);
  ASSERT_EQ(qSndUnloadSet("R"), 1);
  EXPECT_EQ(PlayVoice(NewVoiceId(), unloaded, 1, nullptr, nullptr), 0);
  EXPECT_EQ(PlayVoice(NewVoiceId(), nullptr, 1, nullptr, nullptr), 0);
  EXPECT_EQ(held(), 0);
}

TEST_F(VoiceTest, PausedSoundsHoldTheClockAndFlushStopsEveryVoice) {
  // Static, because a lambda used as a plain function pointer cannot capture a local.
  static bool paused = false;
  voice_calls.SoundsPaused = [] { return paused; };
  PlayVoice(NewVoiceId(), sound(0), 0.2f, nullptr, nullptr);
  PlayVoice(NewVoiceId(), sound(1), 60, nullptr, nullptr);
  paused = true;
  // Five seconds would outlast the 0.2 s voice if the pause did not hold the clock at 0.
  for (int i = 0; i < 5; ++i) AdvanceVoiceClock(1);
  EXPECT_EQ(g_voice_table.clock, 0);
  EXPECT_EQ(sounding(), (Names{"radio_a", "radio_b"}));
  paused = false;
  AdvanceVoiceClock(1);
  // The first step moves the clock from 0 to 1; this one finds 1 past 0.2 and stops radio_a, while
  // radio_b has 60 seconds.
  AdvanceVoiceClock(1);
  EXPECT_EQ(sounding(), Names{"radio_b"});
  FlushVoices();
  EXPECT_EQ(held(), 0);
  // A reset frees the slots without stopping and numbers ids from 0 again.
  const int id = NewVoiceId();
  PlayVoice(id, sound(0), 60, nullptr, nullptr);
  ASSERT_NE(slotOf(id), nullptr);
  // Kept because the reset empties the slot, leaving no other way to ask whether the voice still
  // plays.
  QSndVoice* kept = slotOf(id)->voice;
  ResetVoices();
  EXPECT_EQ(held(), 0);
  EXPECT_EQ(qSndIsPlaying(kept), 1);
  EXPECT_EQ(NewVoiceId(), 0);
  EXPECT_EQ(g_voice_table.clock, 0);
  voice_calls = ProgramLinks().voice;
}

TEST_F(VoiceTest, FlightAndAiVoiceEntriesReachTheTable) {
  const FlightCalls saved_flight = g_flight_calls;
  const AiCalls saved_ai = ai_calls;
  g_flight_calls = ProgramLinks().flight;
  ai_calls = ProgramLinks().ai;
  g_flight_calls.play_voice("radio_a");
  g_flight_calls.play_voice("radio_a");
  ai_calls.PlayNamedVoice("radio_b");
  const Vec3 p{3, 0, 0};
  // Id 40 is chosen by the caller, not drawn from NewVoiceId, so radio_b sounds a second time
  // beside the one started by name.
  ai_calls.PlayVoice(sound(1), 40, 0.5f, &p, nullptr);
  // The named one twice is one voice; the AI's own id is another.
  EXPECT_EQ(sounding(), (Names{"radio_a", "radio_b", "radio_b"}));
  ASSERT_NE(slotOf(40), nullptr);
  EXPECT_FLOAT_EQ(slotOf(40)->voice->position.x, 3.0f);
  g_flight_calls = saved_flight;
  ai_calls = saved_ai;
}

// The script's sound list runs on the game interpreter.
class GameScriptTest : public VoiceTest {
 protected:
  void SetUp() override {
    VoiceTest::SetUp();
    // On the manual clock the waits of lSndPlay move virtual time, which the test can then measure
    // exactly.
    platClockSetManual(true);
  }
  void TearDown() override {
    platClockSetManual(false);
    // Tests replace entries of this global table, so the program's own are put back here, even
    // after a failed ASSERT.
    g_game_interp_calls = ProgramLinks().interp;
    VoiceTest::TearDown();
  }
  void run(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) interp.ExecuteLine(l.c_str());
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const GameSoundEntry& e : interp.sounds) out.push_back(e.name);
    return out;
  }
  // Each test gets a new fixture object, and with it an interpreter whose sound list starts empty.
  CGameInterp interp;
};

TEST_F(GameScriptTest, PlayWaitsTheDelayBeforeEachEntryOnTheVirtualClock) {
  run({"lSndAdd radio_a", "lSndAdd radio_b", "lSndAdd radio_c", "lSndPlayDelay 2"});
  const uint64_t start = platTimeMicros();
  run({"lSndPlay"});
  // Three entries at 2 s each make 6,000,000 microseconds, so the first entry is delayed too;
  // waiting only between entries would give 4,000,000.
  EXPECT_EQ(platTimeMicros() - start, 6000000u);
  ASSERT_EQ(interp.sounds.size(), 3u);
  for (const GameSoundEntry& e : interp.sounds) {
    ASSERT_NE(e.voice, nullptr) << e.name;
    EXPECT_STREQ(e.voice->owner->name, e.name);
    EXPECT_EQ(qSndIsPlaying(e.voice), 1) << e.name;
  }
  // Copied first, because lSndStop clears the voice pointers in the list that the next check
  // needs.
  const std::vector<GameSoundEntry> played = interp.sounds;
  run({"lSndStop"});
  for (const GameSoundEntry& e : played) EXPECT_EQ(qSndIsPlaying(e.voice), 0) << e.name;
  for (const GameSoundEntry& e : interp.sounds) EXPECT_EQ(e.voice, nullptr);
  // Stopping again meets entries whose voices are already null and must cope with them.
  run({"lSndStop"});
}

TEST_F(GameScriptTest, UnknownSoundIsKeptButPlaysNothing) {
  run({"lSndAdd nothing_here", "lSndPlay"});
  EXPECT_EQ(names(), std::vector<std::string>{"nothing_here"});
  ASSERT_EQ(interp.sounds.size(), 1u);
  EXPECT_EQ(interp.sounds[0].sound, nullptr);
  EXPECT_EQ(interp.sounds[0].voice, nullptr);
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// Both lists are compared in order.
struct DeleteCase {
  const char* name;
  std::vector<std::string> before;
  const char* removed;
  std::vector<std::string> after;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class SoundDeleteTest : public GameScriptTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(SoundDeleteTest, RemovesEveryEntryOfTheName) {
  const DeleteCase& c = GetParam();
  for (const std::string& n : c.before) run({"lSndAdd " + n});
  run({std::string("lSndDelete ") + c.removed});
  EXPECT_EQ(names(), c.after);
}

// The expected lists follow a removal that moves the last entry into the hole: a, b, c without a
// becomes c, b. The entry moved in must be checked again: b, a, b becomes b, a and then a.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundDeleteTest,
    ::testing::Values(DeleteCase{"Absent", {"radio_a", "radio_b"}, "radio_c", {"radio_a", "radio_b"}},
                      DeleteCase{"AdjacentPair", {"radio_a", "radio_b", "radio_b"}, "radio_b", {"radio_a"}},
                      DeleteCase{"LastMovesIn", {"radio_b", "radio_a", "radio_b"}, "radio_b", {"radio_a"}},
                      DeleteCase{"All", {"radio_a", "radio_a"}, "radio_a", {}},
                      DeleteCase{"KeepsOrderOfOthers", {"radio_a", "radio_b", "radio_c"}, "radio_a",
                                 {"radio_c", "radio_b"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameScriptTest, LongSoundNameIsCutNotOverrun) {
  const std::string longName(80, 'x');
  // Both entries end up with one name only while GAME_SOUND_NAME_MAX is at most 47, which the
  // single delete below relies on.
  run({"lSndAdd " + longName, "lSndAdd " + longName.substr(0, 47)});
  ASSERT_EQ(interp.sounds.size(), 2u);
  EXPECT_EQ(names()[0], longName.substr(0, GAME_SOUND_NAME_MAX));
  // The same cut name matches either.
  run({"lSndDelete " + longName});
  EXPECT_TRUE(interp.sounds.empty());
}

int g_debug_calls = 0;
// Stands in for the debug command hook: it returns 0, handled, only for "ammo" with no argument
// left on the line, and counts every call either way.
int debugCommand(CQInterp* in, const char* keyword) {
  ++g_debug_calls;
  return std::string(keyword) == "ammo" && in->NextArg() == nullptr ? 0 : 1;
}

TEST_F(GameScriptTest, UnknownLineReachesTheDebugCommandsOnlyWithTheSwitchOn) {
  g_game_interp_calls.ExecuteDebugCommand = debugCommand;
  g_debug_calls = 0;
  interp.debug_commands = 0;
  EXPECT_EQ(interp.HandleCommand("ammo"), 1);
  EXPECT_EQ(g_debug_calls, 0);
  interp.debug_commands = 1;
  EXPECT_EQ(interp.HandleCommand("ammo"), 0);
  EXPECT_EQ(interp.HandleCommand("nonsense"), 1);
  // "ammo" and "nonsense" make two; the call made with the switch off added none.
  EXPECT_EQ(g_debug_calls, 2);
  // The game's own commands never reach it.
  EXPECT_EQ(interp.HandleCommand("lSndClear"), 0);
  EXPECT_EQ(g_debug_calls, 2);
}

TEST_F(GameScriptTest, ExitTogglesTheConsoleAndLeavesTheLineUnhandled) {
  static int toggles = 0;
  // The static outlives the test, so it is zeroed in case the test is repeated in one process.
  toggles = 0;
  g_game_interp_calls.ToggleConsole = [] { ++toggles; };
  interp.debug_commands = 0;
  // Nonzero means unhandled, even though the console was toggled.
  EXPECT_NE(interp.HandleCommand("exit"), 0);
  EXPECT_EQ(toggles, 1);
  // Compared case-sensitively.
  EXPECT_NE(interp.HandleCommand("Exit"), 0);
  EXPECT_NE(interp.HandleCommand("lsndplay"), 0);
  EXPECT_EQ(toggles, 1);
}

}  // namespace voices_test
