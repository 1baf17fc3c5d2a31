// The pilot's results and the campaign's mission list. The pilot file is an
// archive in "SavedGames" named after the pilot; its results entry keeps
// the game's byte layout (little-endian, field by field).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct MissionResult {
  int32_t completed = 0;  // 1 once won
  int32_t score = 0;
  float seconds = 0;      // the countdown's elapsed seconds at the end
};

inline constexpr int kPilotResultCount = 30;
inline constexpr int kPilotStatusSize = 364;

struct PilotStatus {
  int32_t unused = 0;  // the leading word, kept as read
  MissionResult results[kPilotResultCount];
};

// The record of theatre t and mission m, (t - 1) x 10 + m - 1; -1 outside
// theatres 1..3 and missions 1..10.
int PilotResultIndex(int theatre, int mission);

void EncodePilotStatus(const PilotStatus& status, uint8_t out[kPilotStatusSize]);
// False unless exactly kPilotStatusSize bytes whose every result is one the
// game writes: completed 0 or 1, a score not below 0, a finite time not
// below 0 (a damaged file reads as no file).
bool DecodePilotStatus(const uint8_t* bytes, size_t size, PilotStatus* out);

// What the pages show when the pilot file could not be written, with the
// cause the system gave for the last failed save (the terminal and the
// error log name the file).
const char* PilotSaveFailedText();

// The pilot a file of "SavedGames" names, or an empty text for a file that
// is not a pilot's (another extension, or a name the page would not take).
std::string PilotOfFile(const std::string& file);
// Every pilot file of "SavedGames" that cannot be read is named on the
// terminal and in the error log: at the start, before any is chosen.
void ReportDamagedPilots();

// The campaign: theatre 1, missions 1 and 5.
inline constexpr int kCampaignTheatre = 1;
inline constexpr int kCampaignLength = 2;
inline constexpr int kCampaignMissions[kCampaignLength] = {1, 5};
// The current list position; the new-game page sets it to 0.
extern int g_mission_list_position;

// A pilot's name as the new-game page takes it: letters, digits, space, "-"
// and "_", at most kPilotNameMax of them.
inline constexpr int kPilotNameMax = 18;
bool PilotNameCharAllowed(int c);
// 1 to kPilotNameMax allowed characters, no blank at either end: the names
// whose files the page lists (a file named otherwise is never shown).
bool PilotNameAllowed(const char* name);
