// The mount-table reader on arbitrary text: every drive it gives has a root
// ending in "/" and one of the drive types.
#include <cstdint>
#include <cstdio>

#include "fuzz_files.h"
#include "platform/plat_drive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FILE* table = fmemopen(const_cast<uint8_t*>(data), size, "r");
  if (!table) return 0;
  for (const PlatDrive& d : platDrivesFromMountTable(table)) {
    fuzzCheck(!d.root.empty() && d.root.back() == '/');
    fuzzCheck(d.type == PLAT_DRIVE_CDROM || d.type == PLAT_DRIVE_FIXED || d.type == PLAT_DRIVE_REMOTE ||
              d.type == PLAT_DRIVE_OTHER);
  }
  std::fclose(table);
  return 0;
}
