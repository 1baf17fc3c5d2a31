// The pilot file on arbitrary bytes: the results are taken only from a
// sound archive whose results entry has exactly its size and holds results
// the game could have written, and then they encode back to that entry's
// bytes; anything else clears them.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "app/qAppSettings.h"
#include "fuzz_files.h"
#include "game/mission/Mission.h"
#include "game/settings/Settings.h"
#include "qReader/CQarFile.h"

namespace {

const auto check = fuzzCheck;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzDir dir("pilot_fuzz");
  static const bool named = [] {
    qAppAddSetting("PlayerName", QSETTING_TEXT, PLAYER_NAME_SIZE, 0);
    SetPlayerName("Fuzz");
    return true;
  }();
  (void)named;
  FuzzHere here(dir);
  dir.Write("SavedGames/Fuzz.000", data, size);

  static CMission mission;
  mission.pilot_status.results[7] = {1, 42, 4.2f};
  const int result = mission.LoadPilot();
  if (!result) {
    for (const MissionResult& r : mission.pilot_status.results) check(r.completed == 0 && r.score == 0);
    return 0;
  }
  // Read: the entry as the archive holds it.
  CQarFile archive;
  check(archive.OpenRead("SavedGames/Fuzz.000") == 1);
  uint8_t stored[kPilotStatusSize];
  int stored_size = kPilotStatusSize;
  check(archive.ReadEntry("Pilot_Status", stored, &stored_size) == 0 && stored_size == kPilotStatusSize);
  for (const MissionResult& r : mission.pilot_status.results)
    check((r.completed == 0 || r.completed == 1) && r.score >= 0 && std::isfinite(r.seconds) && r.seconds >= 0);
  uint8_t again[kPilotStatusSize];
  EncodePilotStatus(mission.pilot_status, again);
  check(std::memcmp(stored, again, kPilotStatusSize) == 0);
  return 0;
}
