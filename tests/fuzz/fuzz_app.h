// What the settings and save-game harnesses share with the program that
// writes their seed files: the settings a run registers, the command count,
// the save handlers' names and orders, and a machine the probe reads at once.
#pragma once
#include <cstdint>

#include "app/qAppSettings.h"
#include "platform/plat_sysinfo.h"

struct FuzzSettingDef {
  const char* name;
  int kind;
  int size;  // of blobs
  int scope;
};

// Of every kind and both hives, as the program's modules register theirs.
inline constexpr FuzzSettingDef kFuzzSettings[] = {
    {"Volume", QSETTING_INT, 0, QSETTING_USER},      {"Gamma", QSETTING_FLOAT, 0, QSETTING_USER},
    {"Sensitivity", QSETTING_DOUBLE, 0, QSETTING_USER}, {"PilotName", QSETTING_TEXT, 32, QSETTING_USER},
    {"Screen", QSETTING_INT, 0, QSETTING_MACHINE},   {"Driver", 5, 24, QSETTING_MACHINE},
    {"Session", QSETTING_INT, 0, QSETTING_TRANSIENT}};
inline constexpr const char* kFuzzCompany = "Kelvo";
inline constexpr const char* kFuzzProduct = "Fuzz";
inline constexpr const char* kFuzzVersion = "1";
// Below the registry root: where both hive files of the settings lie.
inline constexpr const char* kFuzzSettingsDir = "Kelvo/Fuzz/1/";
// Words of the "CmdMap" setting.
inline constexpr int kFuzzCommands = 40;

// Save handlers, in saving order. "Stop" ends a load after its chunk "end".
struct FuzzHandlerDef {
  const char* name;
  int order;
};
inline constexpr FuzzHandlerDef kFuzzHandlers[] = {{"Mission", 5}, {"Game", 10}, {"Pilot", 20}, {"Stop", 30}};
inline constexpr int kFuzzHandlerCount = sizeof kFuzzHandlers / sizeof kFuzzHandlers[0];

// No CPUID and nothing to time against: the settings' system probe answers at once.
class FuzzQuietMachine : public PlatSysSource {
 public:
  int cpuidSupported() override { return 0; }
  uint64_t perfFrequency() override { return 0; }
  uint64_t physicalMemory() override { return 64ull << 20; }
};
