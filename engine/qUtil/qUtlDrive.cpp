// Drive search over the platform's drive list.
#include "qUtil/qUtlDrive.h"

#include <string>

#include "platform/plat_drive.h"
#include "platform/plat_file.h"

const char* qUtlFindOnDrive(int drive_type, const char* relative_path) {
  static std::string found;  // no fixed buffer: any root and path fit
  if ((drive_type != PLAT_DRIVE_FIXED && drive_type != PLAT_DRIVE_CDROM) || !relative_path) return nullptr;
  for (const PlatDrive& d : platLogicalDrives()) {
    if (d.type != drive_type) continue;
    std::string path = d.root + relative_path;
    if (platPathExists(path.c_str())) {
      found = std::move(path);
      return found.c_str();
    }
  }
  return nullptr;
}
