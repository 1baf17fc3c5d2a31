// The options page's loader of the save chunk "OPTIONS" on arbitrary bytes:
// a chunk of any size but 60 is refused and leaves the record and the
// settings as they were; a 60-byte chunk is taken whole (but for the
// record's enemy types) and its option fields reach the settings.
#include <cstdint>
#include <vector>

#include "app/qAppSettings.h"
#include "fuzz_files.h"
#include "game/frontend/Options.h"
#include "game/mission/GameSetup.h"
#include "game/mission/Mission.h"
#include "game/settings/Settings.h"
#include "qUtil/qUtlBytes.h"

namespace {

const auto check = fuzzCheck;

// The settings the loader writes, registered as the game registers them.
constexpr const char* kOptionSettings[] = {"EnemySkill", "PlayerSpeed", "Ammo",     "Fuel",
                                           "BRS",        "AutoChaffFlares", "AutoGear", "DefaultView"};

void registerOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  qAppInitSettings("QuellmarchFuzz", "OptionsChunk", "1");
  for (const char* name : kOptionSettings) qAppAddSetting(name, QSETTING_INT, 4, QSETTING_TRANSIENT);
}

std::vector<int> settings() {
  std::vector<int> out;
  for (const char* name : kOptionSettings) out.push_back(qAppFindSetting(name)->value.i);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  registerOnce();
  for (const char* name : kOptionSettings) qAppFindSetting(name)->value.i = 5;
  CGameSetup& setup = g_mission.game_setup;
  auto written = [&] {
    QUtlByteWriter out;
    setup.WriteChunk(out);
    return out.bytes();
  };
  setup.Reset();
  setup.enemy_types = {"mig29"};
  const std::vector<uint8_t> before = written();
  const int result = LoadOptionsChunk(nullptr, kGameOptionsChunk, data, static_cast<int>(size), nullptr);
  check(setup.enemy_types.size() == 1);
  if (size != static_cast<size_t>(kGameOptionsChunkSize)) {
    check(result == -1);
    check(written() == before);
    check(settings() == std::vector<int>(std::size(kOptionSettings), 5));
    return 0;
  }
  check(result == 0);
  const std::vector<int> s = settings();
  check(s[0] == setup.skill);
  check(s[1] == (setup.player_speed != 0) && s[2] == (setup.unlimited_ammo_a != 0) &&
        s[3] == (setup.unlimited_fuel != 0) && s[4] == (setup.brs != 0) &&
        s[5] == (setup.auto_chaff_flares != 0) && s[6] == (setup.auto_gear != 0) &&
        s[7] == (setup.default_view != 0));
  return 0;
}
