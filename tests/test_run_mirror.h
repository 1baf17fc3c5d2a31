// A mirror of the program's run tree in a test's own directory, for a whole
// program run in a child process: its logs and settings land there.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>

// What a run of the program leaves in the run tree's "game" folder (its logs
// and its pilots), which is not part of the built tree.
inline bool LeftByARun(const std::string& name) { return name.rfind("kelvo.", 0) == 0 || name == "SavedGames"; }

// The run tree's files linked under `to` (not the program's own logs, nor
// the pilots a run by hand left there: each mirror keeps its own), and
// "keys.txt": Space pressed every 0.3 s for the first 8 s, which passes the
// loading screen's key wait however long the load takes.
inline void MirrorRunTree(const std::filesystem::path& to) {
  const std::filesystem::path run = std::filesystem::path(KELVO_RUN_DIR).parent_path();
  std::filesystem::create_directories(to / "game");
  for (const auto& entry : std::filesystem::directory_iterator(run / "game")) {
    const std::string name = entry.path().filename().string();
    if (!LeftByARun(name))
      std::filesystem::create_symlink(entry.path(), to / "game" / entry.path().filename());
  }
  std::filesystem::create_symlink(run / "data", to / "data");
  std::string keys;
  for (int ms = 300; ms < 8000; ms += 300)
    keys += std::to_string(ms) + " key 57 down\n" + std::to_string(ms + 50) + " key 57 up\n";
  std::ofstream(to / "keys.txt") << keys;
}

// The linked directories on the way to `relative` (from the mirror's root)
// become directories of their own whose entries link to the run tree's, so
// that taking away or changing what stands at `relative` leaves the run tree
// whole; the mirror's path of `relative`. A linked directory at `relative`
// itself is made its own as well.
inline std::filesystem::path MirrorOwnPath(const std::filesystem::path& mirror,
                                           const std::filesystem::path& relative) {
  namespace fs = std::filesystem;
  fs::path at = mirror;
  for (const fs::path& part : relative) {
    at /= part;
    if (!fs::is_symlink(at)) continue;
    const fs::path target = fs::canonical(at);
    if (!fs::is_directory(target)) break;
    fs::remove(at);
    fs::create_directory(at);
    for (const auto& entry : fs::directory_iterator(target))
      fs::create_symlink(entry.path(), at / entry.path().filename());
  }
  return at;
}
