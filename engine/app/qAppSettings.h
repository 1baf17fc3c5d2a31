// The settings store: named, typed values in one list, kept in the registry
// under "SOFTWARE\<company>\<product>\<version>" of both hives. Modules find
// a setting by name and read or write its value in place.
#pragma once
#include <cstdint>
#include <vector>

enum : int {
  QSETTING_INT = 0,
  QSETTING_FLOAT = 1,
  QSETTING_DOUBLE = 2,
  QSETTING_TEXT = 3,  // blob kinds 3 to 7 are all alike to the store
  QSETTING_BLOCK = 7
};

enum : int {
  QSETTING_MACHINE = 0,   // HKEY_LOCAL_MACHINE
  QSETTING_USER = 1,      // HKEY_CURRENT_USER
  QSETTING_TRANSIENT = 2  // any scope but 0 and 1: lives only while the program runs
};

struct QSetting {
  union {
    int32_t i;
    float f;
    double d;
    uint8_t* blob;  // kinds 3 to 7: `size` bytes owned by the store
  } value;
  int32_t kind;
  int32_t size;  // 4 for kinds 0 and 1, 8 for kind 2, the blob's size otherwise
  char* name;    // also the registry value's name
  int32_t scope;
  QSetting* next;
};

// Keeps the key's parts, empties the list and probes the system (the probe's
// result, 0, is returned).
int qAppInitSettings(const char* company, const char* product, const char* version);
// The setting of that name when one exists (the other arguments are then
// ignored); else a new one at the head of the list. A scalar's value is not
// set: the caller stores its default at once. A blob starts zeroed; a blob of
// size 0 or less, or an unknown kind, is refused (null).
QSetting* qAppAddSetting(const char* name, int kind, int size, int scope);
// Exact, case-sensitive match; null when none.
QSetting* qAppFindSetting(const char* name);
// 1 when both hives' keys could be opened (values of the wrong size are
// skipped); 0, with every value unchanged, when either could not. Said on
// the terminal and in the error log: a hive file with lines that cannot be
// read, and a user's file found without the machine's beside it, which is
// not read and which the next save keeps aside as "<file>.unread".
int qAppLoadSettings();
// The stored bytes of a registered setting whatever their size (a layout an
// older build wrote): 1 with them, 0 with none when nothing is stored, the
// keys cannot be opened or the value is longer than max_size.
int qAppReadStoredSetting(const char* name, std::vector<uint8_t>* out, int max_size);
// 1 when every stored setting was written; 0 at the first failure. A hive
// file with lines that could not be read is written anew with a copy of it
// kept as "<file>.damaged"; a write that fails is said with the system's cause.
int qAppSaveSettings();
void qAppFreeSettings();
