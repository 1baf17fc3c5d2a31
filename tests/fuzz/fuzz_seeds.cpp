// Writes seed files that only the program's own writers can make:
//   fuzz_seeds hive OUT       a hive file written by the registry
//   fuzz_seeds settings OUT   both settings hives as the settings store saves
//                             them (command map included), one after the other
//   fuzz_seeds save OUT       a saved game written by the save-chunk registry
//   fuzz_seeds join OUT MAIN [NAME=FILE[@LINES]]...
//                             a script set for interp_fuzz: MAIN, then each
//                             FILE (its first LINES lines where given) after
//                             a line "#-- NAME"
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/CQSaveRegistry.h"
#include "app/qAppSettings.h"
#include "fuzz_app.h"
#include "platform/plat_file.h"
#include "platform/plat_registry.h"
#include "qInput/qInput.h"
#include "qUtil/qUtlBytes.h"

namespace fs = std::filesystem;

namespace {

// A failure says what failed on stderr: the build shows nothing else.
int fail(const std::string& what, const char* why) {
  std::fprintf(stderr, "fuzz_seeds: %s: %s\n", what.c_str(), why);
  return 1;
}

bool slurp(const fs::path& p, std::string* bytes) {
  std::ifstream in(p, std::ios::binary);
  if (!in) {
    fail(p.string(), "cannot read");
    return false;
  }
  bytes->append(std::istreambuf_iterator<char>(in), {});
  return true;
}

int spill(const char* path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out.flush() ? 0 : fail(path, "cannot write");
}

// A registry root of its own, removed afterwards.
struct Root {
  fs::path dir = fs::temp_directory_path() / ("kelvo_fuzz_seeds_" + std::to_string(::getpid()));
  Root() {
    fs::remove_all(dir);
    fs::create_directories(dir);
    platRegSetRoot(dir.c_str());
  }
  ~Root() {
    platRegSetRoot(nullptr);
    fs::remove_all(dir);
  }
};

int writeHive(const char* out) {
  Root root;
  PlatRegKey* key = platRegCreateKey(PLAT_HKEY_CURRENT_USER, "SOFTWARE\\Kelvo\\Fuzz\\Hive");
  if (!key) return fail(out, "the registry made no key");
  auto dword = [&](const char* name, uint32_t v) {
    uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                    static_cast<uint8_t>(v >> 24)};
    platRegSetValue(key, name, PLAT_REG_DWORD, b, 4);
  };
  dword("Volume", 10);
  dword("Top", 0xffffffffu);
  std::vector<uint8_t> bytes(70);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37);
  platRegSetValue(key, "Long", PLAT_REG_BINARY, bytes.data(), static_cast<uint32_t>(bytes.size()));
  platRegSetValue(key, "Short", PLAT_REG_BINARY, bytes.data(), 3);
  platRegSetValue(key, "Empty", PLAT_REG_BINARY, nullptr, 0);
  platRegSetValue(key, "Quote \"and\" back\\slash", PLAT_REG_BINARY, bytes.data(), 16);
  dword("volume", 11);  // the same value as "Volume": names ignore case
  std::string file = platResolvePath(platRegRoot() + "/Kelvo/Fuzz/Hive/HKEY_CURRENT_USER.reg");
  if (platRegCloseKey(key) != PLAT_REG_OK) return fail(file, "the registry did not save its hive");
  std::string hive;
  return slurp(file, &hive) ? spill(out, hive) : 1;
}

int writeSettings(const char* out) {
  Root root;
  FuzzQuietMachine machine;
  platSysSetSource(&machine);
  qAppInitSettings(kFuzzCompany, kFuzzProduct, kFuzzVersion);
  for (const FuzzSettingDef& d : kFuzzSettings) {
    QSetting* s = qAppAddSetting(d.name, d.kind, d.size, d.scope);
    if (!s) return fail(d.name, "the settings store refused the setting");
    if (s->kind == QSETTING_INT) s->value.i = -1234;
    if (s->kind == QSETTING_FLOAT) s->value.f = 1.5f;
    if (s->kind == QSETTING_DOUBLE) s->value.d = -0.25;
    if (s->kind >= QSETTING_TEXT) std::snprintf(reinterpret_cast<char*>(s->value.blob), s->size, "%s", d.name);
  }
  qInCreateCommandMap(kFuzzCommands);
  // Keys with modifiers, a key shared by two fields, buttons of both devices.
  qInSetCommand(1, "Fire", 57, 29 | QIN_CTRL, 1, 1);
  qInSetCommand(2, "Brake", 48, 0, 2, 2);
  qInSetCommand(3, "Eject", 18 | QIN_CTRL | QIN_ALT | QIN_SHIFT, 221 | QIN_SHIFT, 0, 3);
  qInSetCommand(kFuzzCommands - 1, "Last", 200, 208, 15, 0);
  int saved = qAppSaveSettings();
  qInDestroyCommandMap();
  qAppFreeSettings();
  platSysSetSource(nullptr);
  if (!saved) return fail(out, "the settings store did not save");
  fs::path dir = root.dir / kFuzzSettingsDir;
  std::string bytes;
  if (!slurp(dir / "HKEY_CURRENT_USER.reg", &bytes) || !slurp(dir / "HKEY_LOCAL_MACHINE.reg", &bytes)) return 1;
  return spill(out, bytes);
}

int saveFields(QSaveContext* c, void*) {
  std::string name = c->handler->name;
  QUtlByteWriter w;
  if (name == "Mission") {
    // Through a stdio stream, as callbacks that fprintf their state do.
    FILE* f = qAppOpenSaveTempFile();
    std::fprintf(f, "objective 3 of 7\n");
    qAppWriteSaveTempFile(f, c, "text");
    qAppWriteSaveChunk(c, "empty", nullptr, 0);
    return 1;
  }
  if (name == "Game") {
    w.put_u32(2);
    w.put_i32(-5);
    w.put_f32(0.5f);
    w.put_fixed_string("carrier", 16);
    qAppWriteSaveChunk(c, "state", w.bytes().data(), static_cast<int>(w.size()));
    qAppWriteSaveChunk(c, "clock", w.bytes().data(), 4);
    return 1;
  }
  if (name == "Pilot") {
    w.put_fixed_string("Maverick", 32);
    w.put_u16(12);
    qAppWriteSaveChunk(c, "record", w.bytes().data(), static_cast<int>(w.size()));
    return 1;
  }
  qAppWriteSaveChunk(c, "end", nullptr, 0);
  return 1;
}

int writeSave(const char* out) {
  qAppCreateSaveRegistry();
  for (const FuzzHandlerDef& h : kFuzzHandlers) qAppRegisterSaveHandler(h.name, saveFields, nullptr, h.order, nullptr);
  int ok = qAppSaveGame(out);
  qAppFreeSaveRegistry();
  return ok ? 0 : fail(out, "the save registry did not save");
}

int joinScripts(int argc, char** argv) {
  std::string all;
  if (!slurp(argv[3], &all)) return 1;
  for (int i = 4; i < argc; ++i) {
    std::string part = argv[i];
    size_t eq = part.find('=');
    if (eq == std::string::npos) {
      fail(part, "is not NAME=FILE");
      return 2;
    }
    if (!all.empty() && all.back() != '\n') all += '\n';
    all += "#-- " + part.substr(0, eq) + "\n";
    std::string file = part.substr(eq + 1), text;
    size_t at = file.rfind('@');
    long lines = -1;
    if (at != std::string::npos) {
      lines = std::strtol(file.c_str() + at + 1, nullptr, 10);
      file.resize(at);
    }
    if (!slurp(file, &text)) return 1;
    // Only the head of a long part: a fuzz input stays small.
    for (size_t pos = 0; lines >= 0 && pos < text.size(); ++pos)
      if (text[pos] == '\n' && --lines == 0) text.resize(pos + 1);
    all += text;
  }
  return spill(argv[2], all);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3) {
    std::string what = argv[1];
    if (what == "hive" && argc == 3) return writeHive(argv[2]);
    if (what == "settings" && argc == 3) return writeSettings(argv[2]);
    if (what == "save" && argc == 3) return writeSave(argv[2]);
    if (what == "join" && argc >= 4) return joinScripts(argc, argv);
  }
  std::fprintf(stderr, "usage: fuzz_seeds hive|settings|save OUT | join OUT MAIN [NAME=FILE[@LINES]]...\n");
  return 2;
}
