// The drive search answers only for fixed disks and CD-ROMs.
#include <gtest/gtest.h>

#include "platform/plat_drive.h"
#include "qUtil/qUtlDrive.h"

namespace {

// Searches for a path on the drives of one type and checks how file system names map to drive
// types. The search gives null for other types, a null path or a file that is not there. Results
// depend on the machine's mounts, so the positive case first looks for a fixed drive and is
// skipped without one.
TEST(FindOnDrive, OnlyFixedDisksAndCdRomsCanMatch) {
  for (int type : {0, 1, 2, 4, 6, -1}) EXPECT_EQ(qUtlFindOnDrive(type, ""), nullptr) << type;
  EXPECT_EQ(qUtlFindOnDrive(PLAT_DRIVE_CDROM, nullptr), nullptr);
  EXPECT_EQ(qUtlFindOnDrive(PLAT_DRIVE_FIXED, "no\\such\\kelvo\\file.avi"), nullptr);
}

TEST(FindOnDrive, ThePathFoundLiesOnADriveOfTheTypeAskedFor) {
  for (const PlatDrive& d : platLogicalDrives()) {
    if (d.type != PLAT_DRIVE_FIXED) continue;
    const char* found = qUtlFindOnDrive(PLAT_DRIVE_FIXED, "");
    ASSERT_NE(found, nullptr);  // the root of the first fixed drive itself exists
    EXPECT_EQ(std::string(found).back(), '/');
    // One fixed drive is enough, since the search takes only a type and would give the same answer
    // for the next.
    return;
  }
  GTEST_SKIP() << "no fixed-disk file system is mounted here";
}

TEST(DriveTypes, DiscFormatsAreCdRomsAndDiskFileSystemsAreFixed) {
  struct Case {
    const char* fs;
    int type;
  } cases[] = {{"iso9660", PLAT_DRIVE_CDROM}, {"udf", PLAT_DRIVE_CDROM}, {"ext4", PLAT_DRIVE_FIXED},
               {"vfat", PLAT_DRIVE_FIXED},    {"nfs4", PLAT_DRIVE_REMOTE}, {"proc", PLAT_DRIVE_OTHER},
               {"tmpfs", PLAT_DRIVE_OTHER}};
  for (const Case& c : cases) EXPECT_EQ(platDriveTypeOf(c.fs), c.type) << c.fs;
}

}  // namespace
