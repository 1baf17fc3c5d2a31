// Drives from the mount table.
#include "platform/plat_drive.h"

#include <cstdio>
#include <cstring>

namespace {

bool oneOf(const std::string& s, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (s == n) return true;
  return false;
}

// Mount-table fields escape blanks and backslashes as octal ("\040").
std::string unescape(const char* field) {
  std::string out;
  for (const char* p = field; *p; ++p) {
    // Each test guards the next read: the terminating zero is no octal digit, so a cut-off escape
    // is copied as it stands. "\040" gives 0 << 6 | 4 << 3 | 0 = 32, a blank.
    if (p[0] == '\\' && p[1] >= '0' && p[1] <= '7' && p[2] >= '0' && p[2] <= '7' && p[3] >= '0' && p[3] <= '7') {
      out += static_cast<char>(((p[1] - '0') << 6) | ((p[2] - '0') << 3) | (p[3] - '0'));
      // The loop's own step passes the fourth character.
      p += 3;
    } else {
      out += *p;
    }
  }
  return out;
}

}  // namespace

int platDriveTypeOf(const std::string& fs_type) {
  if (oneOf(fs_type, {"iso9660", "udf"})) return PLAT_DRIVE_CDROM;
  if (oneOf(fs_type, {"ext2", "ext3", "ext4", "xfs", "btrfs", "vfat", "exfat", "ntfs", "ntfs3", "f2fs", "jfs",
                      "reiserfs", "zfs"}))
    return PLAT_DRIVE_FIXED;
  if (oneOf(fs_type, {"nfs", "nfs4", "cifs", "smb3", "sshfs", "fuse.sshfs"})) return PLAT_DRIVE_REMOTE;
  return PLAT_DRIVE_OTHER;
}

std::vector<PlatDrive> platLogicalDrives() {
  FILE* f = std::fopen("/proc/self/mounts", "r");
  if (!f) return {};
  std::vector<PlatDrive> drives = platDrivesFromMountTable(f);
  std::fclose(f);
  return drives;
}

std::vector<PlatDrive> platDrivesFromMountTable(FILE* f) {
  std::vector<PlatDrive> drives;
  char line[4096];
  while (std::fgets(line, sizeof line, f)) {
    char device[1024], dir[1024], type[256];
    // The widths leave room for the terminating zero; a line with fewer than three fields is
    // skipped.
    if (std::sscanf(line, "%1023s %1023s %255s", device, dir, type) != 3) continue;
    PlatDrive d;
    // Decoded only after the split, so an escaped blank does not cut the path in two.
    d.root = unescape(dir);
    // "/media/disc" becomes "/media/disc/", while "/" stays as it is.
    if (d.root.empty() || d.root.back() != '/') d.root += '/';
    d.type = platDriveTypeOf(type);
    drives.push_back(std::move(d));
  }
  return drives;
}
