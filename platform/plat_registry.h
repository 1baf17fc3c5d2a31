// The registry: named, typed values under keys, in two hives. Each hive of a
// key is one text file, "HKEY_CURRENT_USER.reg" or "HKEY_LOCAL_MACHINE.reg",
// in a folder per key component below the registry root (by default
// ${XDG_CONFIG_HOME:-~/.config}); a leading "SOFTWARE" component is the root
// itself. Key components and value names match without regard to letter case.
// A line of a hive file that cannot be read (or a last line cut short before
// its end) is skipped; the other values stand, and the next write of the key
// keeps a copy of the damaged file beside the new one.
#pragma once
#include <cstdint>
#include <string>

enum PlatRegHive : int { PLAT_HKEY_CURRENT_USER = 0, PLAT_HKEY_LOCAL_MACHINE = 1 };

// Value types, numbered as the Windows registry numbers them.
enum : uint32_t { PLAT_REG_BINARY = 3, PLAT_REG_DWORD = 4 };

enum : int {
  PLAT_REG_OK = 0,
  PLAT_REG_NOT_FOUND = -1,  // no such value
  PLAT_REG_MORE_DATA = -2,  // the caller's buffer is smaller than the value
  PLAT_REG_FAILED = -3      // bad arguments, a read-only key, or a write that failed
};

// Largest value the registry keeps; longer ones are refused and not read.
enum : uint32_t { PLAT_REG_MAX_VALUE = 1u << 20 };

struct PlatRegKey;

// Sets the registry root (tests point it at a temporary directory); null or
// "" goes back to the default. Read at every open, so it may change at any time.
void platRegSetRoot(const char* dir);
// The root in use; empty when there is no home directory to put it in.
std::string platRegRoot();

// The hive file that holds the key, whether it exists or not; empty when the
// key cannot be named.
std::string platRegHiveFile(PlatRegHive hive, const char* path);
// Opens an existing key to read it; null when the key's hive file does not
// exist or cannot be read. `path` separates components with "\".
PlatRegKey* platRegOpenKey(PlatRegHive hive, const char* path);
// Opens a key to change it, creating its folders when needed; the values
// already stored are kept. Null when the folders cannot be made or the hive
// file is there but cannot be read.
PlatRegKey* platRegCreateKey(PlatRegHive hive, const char* path);

// Reads a value. *size gives the buffer's size and receives the value's;
// with data null only the type and size are returned. type may be null.
int platRegQueryValue(PlatRegKey* key, const char* name, uint32_t* type, void* data, uint32_t* size);
// Sets a value in a key opened by platRegCreateKey. A DWORD is exactly 4
// bytes, little-endian. The file changes when the key is closed.
int platRegSetValue(PlatRegKey* key, const char* name, uint32_t type, const void* data, uint32_t size);
// The lines of the key's hive file that held no value that could be read
// (damage, or an edit by hand gone wrong); 0 for a null key.
int platRegUnreadLines(const PlatRegKey* key);
// The key's hive file; empty for a null key.
std::string platRegKeyFile(const PlatRegKey* key);
// Where a copy of a hive file with unread lines is kept when the key is
// written over it ("<hive file>.damaged", replacing an older copy). A key
// created over such a file is written at its close even when nothing changed.
std::string platRegDamagedCopy(const PlatRegKey* key);
// Closes the key; a changed key is first written to a temporary file beside
// its hive file and renamed over it. PLAT_REG_FAILED when that write failed
// (the old file then stays as it was; platLastWriteFailure says why).
int platRegCloseKey(PlatRegKey* key);
