// The settings list and its load and save through the registry.
#include "app/qAppSettings.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/qAppSysInfo.h"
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

// A hive file with lines that cannot be read is named on the error stream:
// at the load, their settings keep the defaults; at the save, the file is
// kept aside before it is written over.
void reportDamage(const PlatRegKey* key, bool saving) {
  const int lines = platRegUnreadLines(key);
  if (lines == 0) return;
  const std::string file = platRegKeyFile(key);
  // On the terminal and in the error log alike.
  if (saving)
    qErrFileFault(file.c_str(), ("damaged: kept as " + platRegDamagedCopy(key)).c_str());
  else
    qErrFileFault(file.c_str(), ("damaged (unreadable lines: " + std::to_string(lines) +
                                 "): its settings keep the defaults").c_str());
}

// Opens the key under both hives and hands every stored setting to `each`
// with its hive's key, in list order, until `each` fails. Closing writes a
// created key, so what was set before a failure stays written.
template <class Each>
int forStoredSettings(PlatRegKey* (*open)(PlatRegHive, const char*), Each each) {
  if (!g_initialised) return 0;
  std::string path = keyPath();
  PlatRegKey* user = open(PLAT_HKEY_CURRENT_USER, path.c_str());
  PlatRegKey* machine = user ? open(PLAT_HKEY_LOCAL_MACHINE, path.c_str()) : nullptr;
  int result = (user && machine) ? 1 : 0;
  reportDamage(user, open == platRegCreateKey);
  reportDamage(machine, open == platRegCreateKey);
  for (QSetting* s = g_head; result && s; s = s->next)
    if (isStored(s) && !each(s, s->scope == QSETTING_USER ? user : machine)) result = 0;
  // The machine's file goes first: a user file is read only beside it, so
  // a quit cut short between the two never leaves one the next start ignores.
  for (PlatRegKey* key : {machine, user}) {
    if (!key) continue;
    const std::string file = platRegKeyFile(key);
    if (platRegCloseKey(key) == PLAT_REG_OK) continue;
    result = 0;
    if (open == platRegCreateKey) qErrFileFault(file.c_str(), "could not be written (is the disk full?): the settings are not saved");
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
  return forStoredSettings(platRegOpenKey, [](QSetting* s, PlatRegKey* key) {
    loadOne(s, key);
    return true;
  });
}

int qAppReadStoredSetting(const char* name, std::vector<uint8_t>* out, int max_size) {
  out->clear();
  QSetting* s = qAppFindSetting(name);
  if (!s || !isStored(s) || !g_initialised) return 0;
  PlatRegKey* key = platRegOpenKey(s->scope == QSETTING_USER ? PLAT_HKEY_CURRENT_USER : PLAT_HKEY_LOCAL_MACHINE,
                                   keyPath().c_str());
  if (!key) return 0;
  uint32_t size = 0;
  int found = 0;
  if (platRegQueryValue(key, name, nullptr, nullptr, &size) == PLAT_REG_OK && size <= static_cast<uint32_t>(max_size)) {
    out->resize(size);
    found = platRegQueryValue(key, name, nullptr, out->data(), &size) == PLAT_REG_OK;
    out->resize(found ? size : 0);
  }
  platRegCloseKey(key);
  return found;
}

int qAppSaveSettings() {
  int result = forStoredSettings(platRegCreateKey, [](QSetting* s, PlatRegKey* key) { return saveOne(s, key) == PLAT_REG_OK; });
  if (!result && g_initialised)
    qErrReport(QERR_MISSING, __FILE__, __LINE__, "Settings could not be saved under %s\n", keyPath().c_str());
  return result;
}

void qAppFreeSettings() {
  freeList();
  freeKeyText();
  g_initialised = false;
}
