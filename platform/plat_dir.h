// Directory listing for the engine and the game, with the paths of
// plat_file.h (either separator, letter case matched as on Windows).
#pragma once
#include <string>
#include <vector>

// The names (without directory) of the regular files in the directory, in
// the order the file system gives them; empty when it cannot be read.
std::vector<std::string> platListFiles(const char* directory);
