// The settings store and the command map over arbitrary hive files: a load
// takes only values of the registered sizes, the command map's reverse
// tables agree with its words whatever they hold, and what a save writes
// loads back to the same values.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/qAppSettings.h"
#include "fuzz_app.h"
#include "fuzz_files.h"
#include "platform/plat_registry.h"
#include "qInput/CQCommandMap.h"
#include "qInput/qInInternal.h"
#include "qInput/qInput.h"

namespace {

const auto check = fuzzCheck;

using Field = CQCommandMap::Field;
constexpr Field kFields[] = {Field::Key1, Field::Key2, Field::Joystick, Field::Mouse};
constexpr int kTableSizes[] = {QIN_KEY_CODES, QIN_KEY_CODES, 16, 4};

const int32_t* reverseTable(const CQCommandMap* map, int f) {
  const int32_t* tables[] = {map->key1_to_command, map->key2_to_command, map->joystick_to_command,
                             map->mouse_to_command};
  return tables[f];
}

// Every code a reverse table holds names a command whose word has that code,
// and every command's code in range leads to a command of that code. The
// tables are read directly: a call a code made this most of an input's time.
void checkTables(const CQCommandMap* map) {
  check(map != nullptr && map->count == kFuzzCommands);
  for (int f = 0; f < 4; ++f) {
    check(map->FindCommand(kFields[f], 0) == 0 && map->FindCommand(kFields[f], kTableSizes[f]) == 0);
    const int32_t* table = reverseTable(map, f);
    for (int code = 1; code < kTableSizes[f]; ++code) {
      if (int c = table[code]) check(map->ValidCommand(c) && map->GetField(kFields[f], c) == code);
    }
    for (int c = 1; c < map->count; ++c) {
      int code = map->GetField(kFields[f], c);
      if (code > 0 && code < kTableSizes[f]) check(map->FindCommand(kFields[f], code) != 0);
    }
  }
}

int g_fired = 0;
void onCommand(int command) {
  CQCommandMap* map = qInGetCommandMap();
  check(map->ValidCommand(command));
  ++g_fired;
}

// Names, dispatch, rebinding and a pushed copy of whatever the words hold.
void exerciseMap() {
  CQCommandMap* map = qInGetCommandMap();
  checkTables(map);
  char text[96];
  for (int c = 0; c <= kFuzzCommands; ++c) {
    int key1 = qInGetKey1(c);
    qInKeyName(key1, text, sizeof text);
    qInKeyName(qInGetKey2(c), text, 8);
    qInJoyButtonName(qInGetJoyButton(c), text, sizeof text);
    qInMouseButtonName(qInGetMouseButton(c), text, sizeof text);
    qInKeyToAscii(key1);
    qInCommandState(c);
    qInGetCommandName(c, text, sizeof text);
    check(std::strlen(text) < kQInNameSize);
    qInSetCommandCallback(c, onCommand);
  }
  g_fired = 0;
  for (int b = 0; b < 16; ++b) _qInDispatchJoyButton(b);
  for (int b = 0; b < 4; ++b) _qInDispatchMouseButton(b);
  qInPushCommandMap(nullptr);
  // Each command takes its second key as its first: codes move between commands.
  for (int c = 1; c < kFuzzCommands; ++c) qInSetKey1(qInGetKey2(c), c);
  checkTables(qInGetCommandMap());
  qInPopCommandMap();
  check(qInGetCommandMap() == map);
  checkTables(map);
}

struct Snapshot {
  std::vector<std::vector<uint8_t>> values;
  bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot() {
  Snapshot s;
  for (const FuzzSettingDef& d : kFuzzSettings) {
    const QSetting* set = qAppFindSetting(d.name);
    const uint8_t* p = set->kind >= QSETTING_TEXT ? set->value.blob : reinterpret_cast<const uint8_t*>(&set->value);
    s.values.emplace_back(p, p + set->size);
  }
  const QSetting* map = qAppFindSetting("CmdMap");
  s.values.emplace_back(map->value.blob, map->value.blob + map->size);
  return s;
}

// Registers the settings with their defaults, as modules do at start.
void addSettings() {
  for (const FuzzSettingDef& d : kFuzzSettings) {
    QSetting* s = qAppAddSetting(d.name, d.kind, d.size, d.scope);
    check(s != nullptr);
    if (s->kind == QSETTING_DOUBLE) s->value.d = 0;
    else if (s->kind < QSETTING_TEXT) s->value.i = 7;
  }
  qInCreateCommandMap(kFuzzCommands);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzQuietMachine machine;
  static FuzzDir root("settings");
  static const bool ready = [] {
    platSysSetSource(&machine);
    platRegSetRoot(root.path().c_str());
    return true;
  }();
  (void)ready;
  // One text for both hives: each has its own settings, by name. The save
  // writes only these two files, so each input's replace the last one's.
  root.Write(std::string(kFuzzSettingsDir) + "HKEY_CURRENT_USER.reg", data, size);
  root.Write(std::string(kFuzzSettingsDir) + "HKEY_LOCAL_MACHINE.reg", data, size);

  qAppInitSettings(kFuzzCompany, kFuzzProduct, kFuzzVersion);
  addSettings();
  check(qAppLoadSettings() == 1);
  qInRebuildCommandMap();
  exerciseMap();
  Snapshot loaded = snapshot();
  check(qAppSaveSettings() == 1);
  qInDestroyCommandMap();

  // What was saved loads back into fresh settings unchanged.
  qAppInitSettings(kFuzzCompany, kFuzzProduct, kFuzzVersion);
  addSettings();
  check(qAppLoadSettings() == 1);
  qInRebuildCommandMap();
  check(snapshot() == loaded);
  qInDestroyCommandMap();
  qAppFreeSettings();
  return 0;
}
