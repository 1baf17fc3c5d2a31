// The pilot file, the mission results and the campaign's progression.
#include "game/mission/PilotFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/qAppSaveName.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionCalls.h"
#include "game/mission/MissionTimer.h"
#include "game/settings/Settings.h"
#include "game/world/World.h"
#include "platform/plat_dir.h"
#include "platform/plat_file.h"
#include "qError/qError.h"
#include "qReader/CQarFile.h"
#include "qUtil/qLoc.h"

// Keeps a pilot's mission results in a small archive in the save folder and moves the campaign
// through a fixed list of missions. A better result goes into pilot_status, is packed into bytes
// and saved at once; loading runs the same path backwards and takes whatever does not decode as
// damaged. Damaged results are cleared in memory, while the file itself stays until a save has
// copied it aside. The step to another mission rests on this position, an index into the campaign
// list that the selecting methods share, so it must move together with the mission that is set.
int g_mission_list_position = 0;

namespace {

constexpr const char* kSaveRoot = "SavedGames";
constexpr const char* kVersionEntry = "VANTIR_SAVELOAD_VERSION";
constexpr const char* kStatusEntry = "Pilot_Status";
constexpr int kContinueLabel = 8215;
// Said at the start and when the pilot is chosen: once.
constexpr const char* kPilotDamagedText = "damaged: the pilot's results start cleared";

MissionCalls& C = mission_calls;

// Lowest byte first whatever the machine's own order, so 0x01020304 is stored as 04 03 02 01.
void putWord(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t getWord(const uint8_t* in) {
  // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 128 or more
  // would be shifted into the sign bit.
  return uint32_t{in[0]} | uint32_t{in[1]} << 8 | uint32_t{in[2]} << 16 | uint32_t{in[3]} << 24;
}

int listIndexOf(int theatre, int mission) {
  // -1 covers both another theatre and a mission outside the list; Continue then leaves the list
  // position where it was.
  if (theatre != kCampaignTheatre) return -1;
  for (int i = 0; i < kCampaignLength; ++i)
    if (kCampaignMissions[i] == mission) return i;
  return -1;
}

// The pilot's results as the file at path holds them; false when it cannot
// be opened or holds no results entry of the right size.
bool readPilotFile(const std::string& path, PilotStatus* out) {
  CQarFile archive;
  if (!archive.OpenRead(path.c_str())) return false;
  uint8_t version[4];
  int version_size = 4;
  archive.ReadEntry(kVersionEntry, version, &version_size);  // read back, not compared
  uint8_t status[kPilotStatusSize];
  int size = kPilotStatusSize;
  // The && makes the read finish before size is passed on to the decoder. On failure *out may be
  // partly filled, so callers pass a scratch status.
  return archive.ReadEntry(kStatusEntry, status, &size) == 0 && DecodePilotStatus(status, size, out);
}

// A damaged file would be lost under the new one: a copy goes aside first,
// and when it cannot, nothing is written over it. True when it was kept.
bool keepDamagedPilotFile(const std::string& path, bool* kept) {
  *kept = false;
  PilotStatus ignored;
  // With no file yet, or one that reads well, there is nothing to keep: true, with *kept still
  // false. A file that exists but cannot be opened counts as damaged here.
  if (!platPathExists(path.c_str()) || readPilotFile(path, &ignored)) return true;
  if (platCopyFile(path.c_str(), (path + ".damaged").c_str()) != 0) return false;
  *kept = true;
  return true;
}

// What the pages say of the last save that failed.
std::string g_save_failed_text;

// A result the game could have written: won or not, a score not below 0, a
// time of the countdown.
bool resultMakesSense(const MissionResult& result) {
  // The values may come straight from file bytes, where the four bytes of a float can also spell
  // infinity or NaN; either would spoil the later comparison of times.
  return (result.completed == 0 || result.completed == 1) && result.score >= 0 && std::isfinite(result.seconds) &&
         result.seconds >= 0;
}

}  // namespace

bool PilotNameCharAllowed(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
         c == '_';
}

bool PilotNameAllowed(const char* name) {
  if (!name) return false;
  const size_t length = std::strlen(name);
  // The lower bound also makes name[length - 1] valid in the last test.
  if (length < 1 || length > static_cast<size_t>(kPilotNameMax)) return false;
  for (size_t i = 0; i < length; ++i)
    if (!PilotNameCharAllowed(static_cast<unsigned char>(name[i]))) return false;
  // Spaces are allowed inside a name but not at its ends: "Red Two" passes, " Red" does not.
  return name[0] != ' ' && name[length - 1] != ' ';
}

int PilotResultIndex(int theatre, int mission) {
  // Theatre 2, mission 3 gives 12, and the range runs from 0 to 29. Missions numbered above 10
  // have no result slot.
  if (theatre < 1 || theatre > 3 || mission < 1 || mission > 10) return -1;
  return (theatre - 1) * 10 + mission - 1;
}

void EncodePilotStatus(const PilotStatus& status, uint8_t out[kPilotStatusSize]) {
  putWord(out, static_cast<uint32_t>(status.unused));
  for (int i = 0; i < kPilotResultCount; ++i) {
    // One leading word, then 12 bytes a record: record 0 starts at byte 4, record 1 at 16.
    // DecodePilotStatus relies on the same offsets.
    uint8_t* record = out + 4 + 12 * i;
    const MissionResult& result = status.results[i];
    uint32_t seconds;
    // Copies the float's bits unchanged, so the time reads back exactly as it was.
    std::memcpy(&seconds, &result.seconds, 4);
    putWord(record, static_cast<uint32_t>(result.completed));
    putWord(record + 4, static_cast<uint32_t>(result.score));
    putWord(record + 8, seconds);
  }
}

bool DecodePilotStatus(const uint8_t* bytes, size_t size, PilotStatus* out) {
  if (size != static_cast<size_t>(kPilotStatusSize)) return false;
  out->unused = static_cast<int32_t>(getWord(bytes));
  for (int i = 0; i < kPilotResultCount; ++i) {
    const uint8_t* record = bytes + 4 + 12 * i;
    MissionResult& result = out->results[i];
    result.completed = static_cast<int32_t>(getWord(record));
    result.score = static_cast<int32_t>(getWord(record + 4));
    const uint32_t seconds = getWord(record + 8);
    std::memcpy(&result.seconds, &seconds, 4);
    // One senseless record rejects the whole status, with the records before it already written to
    // *out.
    if (!resultMakesSense(result)) return false;
  }
  return true;
}

// Despite the name, this gives the path of the pilot's files without their suffix; callers append
// ".000" and the like. It also creates the save folder, even when called to load or delete. Empty
// means there is no usable name.
std::string CMission::SaveDirectory() {
  const char* name = GetPlayerName();
  if (!name || !*name) return {};
  // The name is typed by the player: only a safe one becomes a path.
  std::string directory = qAppSaveGamePath(name);
  if (directory.empty()) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "The pilot name cannot name a file: nothing is saved.");
    return {};
  }
  platMkdir(kSaveRoot);
  return directory;
}

int CMission::SavePilot() {
  const std::string directory = SaveDirectory();
  // Without a usable name there is nothing to write, and this does not count as a failed save;
  // only 0 does.
  if (directory.empty()) return 1;
  uint8_t status[kPilotStatusSize];
  EncodePilotStatus(pilot_status, status);
  const uint8_t version[4] = {0, 0, 0, 0};
  const std::string path = directory + ".000";
  // The archive goes beside the old file and is renamed over it on Close.
  CQarFile archive;
  bool kept = false;
  // The order matters: the damaged file must be copied aside before the new archive is begun, and
  // a failed copy stops the save here.
  int ok = keepDamagedPilotFile(path, &kept) && archive.Create(path.c_str());
  ok = ok && archive.AddEntry(kVersionEntry, version, 4);
  ok = ok && archive.AddEntry(kStatusEntry, status, kPilotStatusSize);
  // Close stands first so that it runs even after a failed step. Its own result counts too,
  // because the new file only takes its place there.
  if (!archive.Close() || !ok) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "The pilot file %s could not be written.", path.c_str());
    // The old file, damaged or not, is still in its place.
    const std::string cause = platLastWriteFailure();
    const std::string why = cause.empty() ? std::string() : " (" + cause + ")";
    g_save_failed_text = "The pilot could not be saved" + (cause.empty() ? std::string() : ": " + cause);
    qErrFileFault(platResolvePath(path).c_str(), ("could not be written" + why + ": the pilot is not saved").c_str());
    return 0;
  }
  // Reported only once the new file is written, so a failed save gives just its own message.
  if (kept)
    qErrFileFault(platResolvePath(path).c_str(), ("damaged: kept as " + platResolvePath(path + ".damaged")).c_str());
  return 1;
}

const char* PilotSaveFailedText() {
  // The text stays after a later save succeeds, so it means something only right after a failure.
  // The pointer belongs to the stored string and must not be kept across another failed save.
  return g_save_failed_text.empty() ? "The pilot could not be saved" : g_save_failed_text.c_str();
}

std::string PilotOfFile(const std::string& file) {
  constexpr std::string_view kSuffix = ".000";
  // "Ace.000" gives "Ace"; a bare ".000", "Ace.000.tmp" and "Ace.000.damaged" give an empty
  // string.
  if (file.size() <= kSuffix.size() || file.compare(file.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
    return {};
  std::string name = file.substr(0, file.size() - kSuffix.size());
  return PilotNameAllowed(name.c_str()) ? name : std::string();
}

void ReportDamagedPilots() {
  for (const std::string& file : platListFiles(kSaveRoot)) {
    if (PilotOfFile(file).empty()) continue;
    const std::string path = std::string(kSaveRoot) + "\\" + file;
    PilotStatus read;
    if (!readPilotFile(path, &read)) qErrFileFault(platResolvePath(path).c_str(), kPilotDamagedText);
  }
}

// Returns 1 when the results were read, or when no name is set and pilot_status is left alone; 0
// when the results were cleared, for a new pilot as well as a damaged file.
int CMission::LoadPilot() {
  const char* name = GetPlayerName();
  if (!name || !*name) return 1;
  const std::string directory = SaveDirectory();
  const std::string path = directory + ".000";
  // A name with no file yet is a new pilot, typed a letter at a time: its
  // results start cleared without a report.
  if (!directory.empty() && !platPathExists(path.c_str())) {
    pilot_status = PilotStatus{};
    return 0;
  }
  // Read into a local first, so that a file failing halfway through leaves no mixed results in
  // pilot_status.
  PilotStatus read;
  if (!directory.empty() && readPilotFile(path, &read)) {
    pilot_status = read;
    return 1;
  }
  qErrReport(QERR_DATA, __FILE__, __LINE__, "The pilot file of %s cannot be read: its results are cleared.", name);
  if (!directory.empty()) qErrFileFault(platResolvePath(path).c_str(), kPilotDamagedText);
  pilot_status = PilotStatus{};
  return 0;
}

int CMission::DeletePilot() {
  const char* name = GetPlayerName();
  if (!name || !*name) return 0;
  const std::string directory = SaveDirectory();
  if (directory.empty()) return 0;
  // The file, and what a save left beside it.
  for (const char* left : {".000", ".000.tmp", ".000.damaged"}) {
    const std::string path = directory + left;
    if (platPathExists(path.c_str())) platRemove(path.c_str());
  }
  char suffix[8];
  for (int t = 1; t <= 3; ++t) {
    for (const int m : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 89, 99}) {
      // Theatre 3 with mission 7 gives ".307", and theatre 2 with 89 gives ".289"; each fits the 8
      // bytes with its ending zero.
      std::snprintf(suffix, sizeof suffix, ".%1d%02d", t, m);
      const std::string path = directory + suffix;
      if (platPathExists(path.c_str())) platRemove(path.c_str());
    }
  }
  return 1;
}

// Returns 0 for a mission without a result slot, -1 when a better result could not be saved, and
// otherwise 1, even when there was nothing to record.
int CMission::RecordResult() {
  const int index = PilotResultIndex(theatre, mission);
  if (index < 0) return 0;
  if (!won || !PlayerLives()) return 1;
  MissionResult& stored = pilot_status.results[index];
  // A file never holds a score below 0: it would read as damaged.
  const int score = std::max(C.GetScore(), 0);
  const float seconds = g_mission_timer.GetElapsed();
  // A higher score wins, and time only breaks a tie. Against a stored 500 in 90 seconds, 500 in 80
  // replaces it but 450 in 60 does not.
  const bool better = !stored.completed || stored.score < score || (stored.score == score && seconds < stored.seconds);
  if (better) {
    // Stored before the save, so the better result stays in memory even if writing it fails.
    stored = MissionResult{1, score, seconds};
    if (!SavePilot()) return -1;
  }
  return 1;
}

int CMission::IsLastListedMission() const {
  return theatre == kCampaignTheatre && mission == kCampaignMissions[kCampaignLength - 1];
}

// Judged by the list position, while IsLastListedMission goes by the mission set; the two can
// differ after a mission outside the list was chosen.
int CMission::AtLastListEntry() const { return g_mission_list_position >= kCampaignLength - 1; }

int CMission::SelectNextMission() {
  if (IsLastListedMission() || AtLastListEntry()) return 0;
  // Any negative position means before the list, so the step below lands on entry 0.
  if (g_mission_list_position < 0) g_mission_list_position = -1;
  ++g_mission_list_position;
  SetMission(theatre, kCampaignMissions[g_mission_list_position]);
  return 1;
}

int CMission::JumpToMission(int) { return SelectNextMission(); }

int CMission::LoadNextMission() {
  C.qEffAnimEndAll(1);
  // The old mission goes before its world, and both before the next is selected; a return of 0
  // therefore leaves neither loaded.
  Unload();
  ShutdownWorld();
  if (!SelectNextMission()) return 0;
  C.BriefingStart(theatre, mission);
  C.BriefingGo();
  // The briefing is already running at this point, so a failure must stop it before clearing what
  // was set up. The list position stays advanced.
  if (!InitWorld()) {
    C.BriefingStop(0);
    Unload();
    ShutdownWorld();
    return 0;
  }
  ClearCounters();
  Load();
  FinishLoadingScreen();
  loaded = 1;
  return 1;
}

int CMission::Continue(int next, int mission_number) {
  // Tested before anything is touched, so a refusal leaves the current mission and HUD as they
  // were. Replaying or choosing a mission, with next at 0, needs no win.
  if (next && (!won || IsLastListedMission())) return 0;
  C.HudSetHealth(1.0f);
  C.SetHUDFlag(0);
  C.HudSelectView(0);
  C.ShowSplashBackground(nullptr);
  if (next && AtLastListEntry()) return LoadNextMission();
  C.qEffAnimResetAll(0);
  // Must come before the new mission is set. Unlike LoadNextMission, this path keeps the world and
  // reloads only the mission.
  Unload();
  if (next) {
    SelectNextMission();
  } else {
    SetMission(theatre, mission_number);
    const int position = listIndexOf(theatre, mission_number);
    // A mission from the list moves the position with it, so the next step continues from there.
    if (position >= 0) g_mission_list_position = position;
  }
  C.BriefingStart(theatre, mission);
  C.BriefingGo();
  Load();
  C.BriefingSetLabel(QLocMessage(kContinueLabel));
  C.BriefingSetProgress(1.0f);
  FinishLoadingScreen();
  return 1;
}
