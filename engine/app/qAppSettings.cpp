// The settings list and its load and save through the registry.
#include "app/qAppSettings.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/qAppSysInfo.h"
#include "platform/plat_file.h"
#include "platform/plat_registry.h"
#include "qError/qError.h"
#include "qUtil/qUtlBytes.h"
#include "qUtil/qUtlMemory.h"

namespace {

QSetting* g_head = nullptr;
char* g_company = nullptr;
char* g_product = nullptr;
char* g_version = nullptr;
bool g_initialised = false;

bool isBlob(const QSetting* s) { return s->kind >= 3; }

bool isStored(const QSetting* s) { return s->scope == QSETTING_MACHINE || s->scope == QSETTING_USER; }

std::string keyPath() {
  return std::string("SOFTWARE\\") + g_company + "\\" + g_product + "\\" + g_version;
}

void freeList() {
  while (QSetting* s = g_head) {
    g_head = s->next;
    if (isBlob(s)) qUtlFree(s->value.blob);
    qUtlFree(s->name);
    delete s;
  }
}

void freeKeyText() {
  qUtlFree(g_company);
  qUtlFree(g_product);
  qUtlFree(g_version);
  g_company = g_product = g_version = nullptr;
}

void loadOne(QSetting* s, PlatRegKey* key) {
  uint32_t size = 0;
  if (platRegQueryValue(key, s->name, nullptr, nullptr, &size) != PLAT_REG_OK) return;
  if (size != static_cast<uint32_t>(s->size)) return;  // a different layout: keep the default
  if (isBlob(s)) {
    platRegQueryValue(key, s->name, nullptr, s->value.blob, &size);
    return;
  }
  uint8_t bytes[8];
  if (platRegQueryValue(key, s->name, nullptr, bytes, &size) != PLAT_REG_OK) return;
  QUtlByteReader in(bytes, size);
  if (s->kind == QSETTING_INT)
    s->value.i = in.get_i32();
  else if (s->kind == QSETTING_FLOAT)
    s->value.f = in.get_f32();
  else
    s->value.d = in.get_f64();
}

int saveOne(const QSetting* s, PlatRegKey* key) {
  if (isBlob(s)) return platRegSetValue(key, s->name, PLAT_REG_BINARY, s->value.blob, static_cast<uint32_t>(s->size));
  QUtlByteWriter out;
  if (s->kind == QSETTING_INT)
    out.put_i32(s->value.i);
  else if (s->kind == QSETTING_FLOAT)
    out.put_f32(s->value.f);
  else
    out.put_f64(s->value.d);
  uint32_t type = s->kind == QSETTING_INT ? PLAT_REG_DWORD : PLAT_REG_BINARY;
  return platRegSetValue(key, s->name, type, out.bytes().data(), static_cast<uint32_t>(out.size()));
}

// The user's file, when the load found it without the machine's beside it
// and so did not read it: the save keeps it aside before writing over it.
std::string g_unread_user;

// " (the system's cause)" of the last failed write, or nothing.
std::string writeCause() {
  const std::string cause = platLastWriteFailure();
  return cause.empty() ? cause : " (" + cause + ")";
}

// At the load, on the terminal and in the error log: a hive file with lines
// that cannot be read (their settings keep the defaults), and a user's file
// that is not read because the machine's is missing.
void reportLoad(PlatRegKey* user, PlatRegKey* machine, const std::string& path) {
  for (PlatRegKey* key : {user, machine}) {
    if (const int lines = platRegUnreadLines(key))
      qErrFileFault(platRegKeyFile(key).c_str(), ("damaged (unreadable lines: " + std::to_string(lines) +
                                                  "): its settings keep the defaults").c_str());
  }
  g_unread_user.clear();
  if (!user || machine) return;
  const std::string machine_file = platRegHiveFile(PLAT_HKEY_LOCAL_MACHINE, path.c_str());
  // A machine's file that is there but cannot be read is no reason to say so.
  if (platPathExists(machine_file.c_str())) return;
  g_unread_user = platRegKeyFile(user);
  const auto name = [](const std::string& file) { return file.substr(file.find_last_of('/') + 1); };
  qErrFileFault(g_unread_user.c_str(), ("not read without " + name(machine_file) +
                                        " beside it: the settings start from the defaults, and the quit keeps it as " +
                                        name(g_unread_user) + ".unread").c_str());
}

// Before the save: the user's file that the load did not read is copied
// aside, or nothing is written over it. False when the copy failed.
bool keepUnreadUserFile() {
  if (g_unread_user.empty() || !platPathExists(g_unread_user.c_str())) return true;
  const std::string kept = g_unread_user + ".unread";
  if (platCopyFile(g_unread_user.c_str(), kept.c_str()) != 0) {
    qErrFileFault(g_unread_user.c_str(),
                  ("could not be kept as " + kept + writeCause() + ": the settings are not saved").c_str());
    return false;
  }
  qErrFileFault(g_unread_user.c_str(), ("not read at the start: kept as " + kept).c_str());
  g_unread_user.clear();
  return true;
}

// Opens the key under both hives and hands every stored setting to `each`
// with its hive's key, in list order, until `each` fails. Closing writes a
// created key, so what was set before a failure stays written.
template <class Each>
int forStoredSettings(bool saving, Each each) {
  if (!g_initialised) return 0;
  std::string path = keyPath();
  if (saving && !keepUnreadUserFile()) return 0;
  PlatRegKey* (*open)(PlatRegHive, const char*) = saving ? platRegCreateKey : platRegOpenKey;
  PlatRegKey* user = open(PLAT_HKEY_CURRENT_USER, path.c_str());
  PlatRegKey* machine = user ? open(PLAT_HKEY_LOCAL_MACHINE, path.c_str()) : nullptr;
  int result = (user && machine) ? 1 : 0;
  if (!saving) reportLoad(user, machine, path);
  for (QSetting* s = g_head; result && s; s = s->next)
    if (isStored(s) && !each(s, s->scope == QSETTING_USER ? user : machine)) result = 0;
  // The machine's file goes first: a user file is read only beside it, so
  // a quit cut short between the two never leaves one the next start ignores.
  for (PlatRegKey* key : {machine, user}) {
    if (!key) continue;
    const std::string file = platRegKeyFile(key), kept = platRegDamagedCopy(key);
    const bool damaged = platRegUnreadLines(key) > 0;
    if (platRegCloseKey(key) == PLAT_REG_OK) {
      // Said once the copy is there and the file whole again.
      if (saving && damaged) qErrFileFault(file.c_str(), ("damaged: kept as " + kept).c_str());
      continue;
    }
    result = 0;
    if (saving)
      qErrFileFault(file.c_str(), ("could not be written" + writeCause() + ": the settings are not saved").c_str());
  }
  return result;
}

}  // namespace

int qAppInitSettings(const char* company, const char* product, const char* version) {
  freeList();
  freeKeyText();
  g_company = qUtlStrDup(company ? company : "");
  g_product = qUtlStrDup(product ? product : "");
  g_version = qUtlStrDup(version ? version : "");
  g_unread_user.clear();
  g_initialised = true;
  return qAppProbeSystem(qAppGetSystemInfo(nullptr));
}

QSetting* qAppAddSetting(const char* name, int kind, int size, int scope) {
  if (!name) return nullptr;
  if (QSetting* old = qAppFindSetting(name)) return old;
  if (kind < QSETTING_INT || kind > QSETTING_BLOCK) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Setting %s has unknown kind %d\n", name, kind);
    return nullptr;
  }
  if (kind >= 3 && size <= 0) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Setting %s has no size\n", name);
    return nullptr;
  }
  auto* s = new QSetting{};
  s->name = qUtlStrDup(name);
  s->kind = kind;
  s->scope = scope;
  if (kind == QSETTING_DOUBLE) {
    s->size = 8;
  } else if (kind <= QSETTING_FLOAT) {
    s->size = 4;
  } else {
    s->size = size;
    s->value.blob = static_cast<uint8_t*>(qUtlCalloc(1, size));
  }
  s->next = g_head;
  g_head = s;
  return s;
}

QSetting* qAppFindSetting(const char* name) {
  if (!name) return nullptr;
  for (QSetting* s = g_head; s; s = s->next)
    if (std::strcmp(s->name, name) == 0) return s;
  return nullptr;
}

int qAppLoadSettings() {
  return forStoredSettings(false, [](QSetting* s, PlatRegKey* key) {
    loadOne(s, key);
    return true;
  });
}

int qAppReadStoredSetting(const char* name, std::vector<uint8_t>* out, int max_size) {
  out->clear();
  QSetting* s = qAppFindSetting(name);
  if (!s || !isStored(s) || !g_initialised) return 0;
  // Read as the load reads: from both keys or from none.
  const std::string path = keyPath();
  PlatRegKey* user = platRegOpenKey(PLAT_HKEY_CURRENT_USER, path.c_str());
  PlatRegKey* machine = user ? platRegOpenKey(PLAT_HKEY_LOCAL_MACHINE, path.c_str()) : nullptr;
  PlatRegKey* key = machine ? (s->scope == QSETTING_USER ? user : machine) : nullptr;
  uint32_t size = 0;
  int found = 0;
  if (key && platRegQueryValue(key, name, nullptr, nullptr, &size) == PLAT_REG_OK &&
      size <= static_cast<uint32_t>(max_size)) {
    out->resize(size);
    found = platRegQueryValue(key, name, nullptr, out->data(), &size) == PLAT_REG_OK;
    out->resize(found ? size : 0);
  }
  platRegCloseKey(machine);
  platRegCloseKey(user);
  return found;
}

int qAppSaveSettings() {
  int result = forStoredSettings(true, [](QSetting* s, PlatRegKey* key) { return saveOne(s, key) == PLAT_REG_OK; });
  if (!result && g_initialised)
    qErrReport(QERR_MISSING, __FILE__, __LINE__, "Settings could not be saved under %s\n", keyPath().c_str());
  return result;
}

void qAppFreeSettings() {
  freeList();
  freeKeyText();
  g_initialised = false;
}
