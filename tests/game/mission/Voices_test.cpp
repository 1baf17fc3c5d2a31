// The voice table and the game's script commands against recording sound
// calls; the clock is the virtual one.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "game/app/GameLinks.h"
#include "game/ai/Ai.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionContent.h"
#include "game/mission/ScriptCommands.h"
#include "game/mission/Voices.h"
#include "game/world/FlightShared.h"
#include "platform/plat_time.h"
#include "qSound/qSound.h"

namespace voices_test {

// Each play hands out the next voice of the pool; every call is logged.
struct SoundLog {
  std::vector<std::string> calls;
  QSndVoice pool[64] = {};
  QSndSound sounds[4] = {};
  int next = 0;
  bool refuse = false;
};
SoundLog* g_log = nullptr;

int voiceIndex(QSndVoice* v) { return static_cast<int>(v - g_log->pool); }
int soundIndex(QSndSound* s) { return static_cast<int>(s - g_log->sounds); }

QSndVoice* play(QSndSound* s, float volume) {
  if (g_log->refuse) return nullptr;
  g_log->calls.push_back("play s" + std::to_string(soundIndex(s)) + " v" + std::to_string(g_log->next) +
                         " vol" + std::to_string(static_cast<int>(volume * 100)));
  return &g_log->pool[g_log->next++];
}
int set3d(QSndVoice* v, const Vec3* p, const Vec3*, int) {
  g_log->calls.push_back("set3d v" + std::to_string(voiceIndex(v)) + (p ? " x" + std::to_string(int(p->x)) : ""));
  return 1;
}
int stop(QSndVoice* v) {
  g_log->calls.push_back("stop v" + std::to_string(voiceIndex(v)));
  return 0;
}
QSndSound* find(const char* name) {
  const std::string n = name;
  if (n == "radio_a") return &g_log->sounds[0];
  if (n == "radio_b") return &g_log->sounds[1];
  if (n == "radio_c") return &g_log->sounds[2];
  return nullptr;
}

class VoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log = &log;
    voice_calls = {play, set3d, stop, find, [] { return false; }};
    ResetVoices();
  }
  void TearDown() override {
    voice_calls = ProgramLinks().voice;
    ResetVoices();
    g_log = nullptr;
  }
  std::vector<std::string> taken() {
    auto c = log.calls;
    log.calls.clear();
    return c;
  }
  QSndSound* sound(int i) { return &log.sounds[i]; }
  SoundLog log;
};

using Calls = std::vector<std::string>;

TEST_F(VoiceTest, WarningRepeatedEveryFrameSoundsOnceAndStopsAfterItsLastCall) {
  const int id = NewVoiceId();
  const Vec3 p{7, 0, 0};
  for (int frame = 0; frame < 8; ++frame) {
    EXPECT_EQ(PlayVoice(id, sound(0), 0.5f, &p, nullptr), 1);
    AdvanceVoiceClock(0.25f);
  }
  Calls c = taken();
  ASSERT_FALSE(c.empty());
  EXPECT_EQ(c[0], "play s0 v0 vol100");
  EXPECT_EQ(std::count_if(c.begin(), c.end(), [](auto& s) { return s.rfind("play", 0) == 0; }), 1);
  EXPECT_EQ(std::count_if(c.begin(), c.end(), [](auto& s) { return s == "set3d v0 x7"; }), 8);
  // The last call was at clock 1.75: it sounds through 2.25 and stops once
  // the clock is past it.
  AdvanceVoiceClock(0.25f);
  AdvanceVoiceClock(0.25f);
  EXPECT_EQ(taken(), Calls{});
  AdvanceVoiceClock(0.25f);
  EXPECT_EQ(taken(), Calls{"stop v0"});
  AdvanceVoiceClock(0.25f);
  EXPECT_EQ(taken(), Calls{});
}

TEST_F(VoiceTest, SixteenthIdPlaysNothingUntilASlotFrees) {
  for (int i = 0; i < VOICE_SLOTS; ++i) EXPECT_EQ(PlayVoice(NewVoiceId(), sound(0), 1 + i, nullptr, nullptr), 1);
  taken();
  const int late = NewVoiceId();
  EXPECT_EQ(PlayVoice(late, sound(1), 5, nullptr, nullptr), 0);
  EXPECT_EQ(taken(), Calls{});
  // The shortest voice (1 s) expires; the late one then gets its slot.
  AdvanceVoiceClock(1.5f);
  AdvanceVoiceClock(0);
  EXPECT_EQ(taken(), Calls{"stop v0"});
  EXPECT_EQ(PlayVoice(late, sound(1), 5, nullptr, nullptr), 1);
  EXPECT_EQ(taken(), (Calls{"play s1 v15 vol100", "set3d v15"}));
}

TEST_F(VoiceTest, SoundThatDoesNotStartTakesNoSlot) {
  log.refuse = true;
  EXPECT_EQ(PlayVoice(NewVoiceId(), sound(0), 1, nullptr, nullptr), 0);
  EXPECT_EQ(PlayVoice(NewVoiceId(), nullptr, 1, nullptr, nullptr), 0);
  for (const VoiceSlot& s : g_voice_table.slots) EXPECT_EQ(s.voice, nullptr);
}

TEST_F(VoiceTest, PausedSoundsHoldTheClockAndFlushStopsEveryVoice) {
  static bool paused = false;
  voice_calls.SoundsPaused = [] { return paused; };
  PlayVoice(NewVoiceId(), sound(0), 0.2f, nullptr, nullptr);
  PlayVoice(NewVoiceId(), sound(1), 60, nullptr, nullptr);
  taken();
  paused = true;
  for (int i = 0; i < 5; ++i) AdvanceVoiceClock(1);
  EXPECT_EQ(g_voice_table.clock, 0);
  EXPECT_EQ(taken(), Calls{});
  paused = false;
  AdvanceVoiceClock(1);
  AdvanceVoiceClock(1);
  EXPECT_EQ(taken(), Calls{"stop v0"});
  FlushVoices();
  EXPECT_EQ(taken(), Calls{"stop v1"});
  // A reset frees the slots without stopping and numbers ids from 0 again.
  PlayVoice(NewVoiceId(), sound(0), 60, nullptr, nullptr);
  taken();
  ResetVoices();
  EXPECT_EQ(taken(), Calls{});
  EXPECT_EQ(NewVoiceId(), 0);
  EXPECT_EQ(g_voice_table.clock, 0);
}

TEST_F(VoiceTest, FlightAndAiVoiceEntriesReachTheTable) {
  const FlightCalls saved_flight = g_flight_calls;
  const AiCalls saved_ai = ai_calls;
  g_flight_calls = ProgramLinks().flight;
  ai_calls = ProgramLinks().ai;
  voice_calls = {play, set3d, stop, find, [] { return false; }};
  g_flight_calls.play_voice("radio_a");
  g_flight_calls.play_voice("radio_a");
  ai_calls.PlayNamedVoice("radio_b");
  const Vec3 p{3, 0, 0};
  ai_calls.PlayVoice(sound(2), 40, 0.5f, &p, nullptr);
  EXPECT_EQ(taken(), (Calls{"play s0 v0 vol100", "set3d v0", "set3d v0", "play s1 v1 vol100", "set3d v1",
                            "play s2 v2 vol100", "set3d v2 x3"}));
  g_flight_calls = saved_flight;
  ai_calls = saved_ai;
}

// The script's sound list runs on the game interpreter.
class GameScriptTest : public VoiceTest {
 protected:
  void SetUp() override {
    VoiceTest::SetUp();
    platClockSetManual(true);
  }
  void TearDown() override {
    platClockSetManual(false);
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
  CGameInterp interp;
};

TEST_F(GameScriptTest, PlayWaitsTheDelayBeforeEachEntryOnTheVirtualClock) {
  run({"lSndAdd radio_a", "lSndAdd radio_b", "lSndAdd radio_c", "lSndPlayDelay 2"});
  const uint64_t start = platTimeMicros();
  run({"lSndPlay"});
  EXPECT_EQ(platTimeMicros() - start, 6000000u);
  EXPECT_EQ(taken(), (Calls{"play s0 v0 vol100", "play s1 v1 vol100", "play s2 v2 vol100"}));
  run({"lSndStop"});
  EXPECT_EQ(taken(), (Calls{"stop v0", "stop v1", "stop v2"}));
  run({"lSndStop"});
  EXPECT_EQ(taken(), Calls{});
}

TEST_F(GameScriptTest, UnknownSoundIsKeptButPlaysNothing) {
  run({"lSndAdd nothing_here", "lSndPlay"});
  EXPECT_EQ(names(), std::vector<std::string>{"nothing_here"});
  EXPECT_EQ(taken(), Calls{});
}

struct DeleteCase {
  const char* name;
  std::vector<std::string> before;
  const char* removed;
  std::vector<std::string> after;
};

void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class SoundDeleteTest : public GameScriptTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(SoundDeleteTest, RemovesEveryEntryOfTheName) {
  const DeleteCase& c = GetParam();
  for (const std::string& n : c.before) run({"lSndAdd " + n});
  run({std::string("lSndDelete ") + c.removed});
  EXPECT_EQ(names(), c.after);
}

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
  run({"lSndAdd " + longName, "lSndAdd " + longName.substr(0, 47)});
  ASSERT_EQ(interp.sounds.size(), 2u);
  EXPECT_EQ(names()[0], longName.substr(0, GAME_SOUND_NAME_MAX));
  // The same cut name matches either.
  run({"lSndDelete " + longName});
  EXPECT_TRUE(interp.sounds.empty());
}

int g_debug_calls = 0;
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
  EXPECT_EQ(g_debug_calls, 2);
  // The game's own commands never reach it.
  EXPECT_EQ(interp.HandleCommand("lSndClear"), 0);
  EXPECT_EQ(g_debug_calls, 2);
}

TEST_F(GameScriptTest, ExitTogglesTheConsoleAndLeavesTheLineUnhandled) {
  static int toggles = 0;
  toggles = 0;
  g_game_interp_calls.ToggleConsole = [] { ++toggles; };
  interp.debug_commands = 0;
  EXPECT_NE(interp.HandleCommand("exit"), 0);
  EXPECT_EQ(toggles, 1);
  // Compared case-sensitively.
  EXPECT_NE(interp.HandleCommand("Exit"), 0);
  EXPECT_NE(interp.HandleCommand("lsndplay"), 0);
  EXPECT_EQ(toggles, 1);
}

}  // namespace voices_test
