// Directory listing on POSIX.
#include "platform/plat_dir.h"

#include <dirent.h>
#include <sys/stat.h>

#include "platform/plat_file.h"

std::vector<std::string> platListFiles(const char* directory) {
  std::vector<std::string> names;
  if (!directory) return names;
  const std::string native = platResolvePath(directory);
  DIR* dir = ::opendir(native.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    struct stat info;
    // Only plain files: a directory or a device is never a saved game.
    if (::stat((native + "/" + name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) names.push_back(name);
  }
  ::closedir(dir);
  return names;
}
