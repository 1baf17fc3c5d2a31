// The machine's drives as the engine knows them from Windows: mounted file
// systems, each with a root path ending in "/" and a drive type.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

enum : int { PLAT_DRIVE_UNKNOWN = 0, PLAT_DRIVE_FIXED = 3, PLAT_DRIVE_REMOTE = 4, PLAT_DRIVE_CDROM = 5, PLAT_DRIVE_OTHER = 1 };

struct PlatDrive {
  std::string root;
  int type = PLAT_DRIVE_UNKNOWN;
};

// The mounted drives in the system's order (the mount table's).
std::vector<PlatDrive> platLogicalDrives();
// The drives of a mount table in the system's text form, one mount a line.
std::vector<PlatDrive> platDrivesFromMountTable(FILE* table);
// The type of a mount's file system: CD-ROM for disc formats, fixed for disk
// file systems, remote for network ones, other for everything else.
int platDriveTypeOf(const std::string& fs_type);
