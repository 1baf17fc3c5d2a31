// Finding a file on the drives of one type (the movies look on the CD-ROM).
#pragma once

// The path of relative_path on the first drive of that type (3 fixed disk,
// 5 CD-ROM) where it exists, in a buffer shared by every call; null when no
// such drive has it, and for every other type.
const char* qUtlFindOnDrive(int drive_type, const char* relative_path);
