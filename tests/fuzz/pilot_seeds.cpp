// Writes the pilot file harness's starting corpus with the game's own
// encoder: a pilot with results, and one whose results entry is a byte short.
//   pilot_seeds DIR
#include <cstdio>
#include <string>
#include <vector>

#include "game/mission/PilotFile.h"
#include "qReader/CQarFile.h"

namespace {

bool writeArchive(const std::string& path, const std::vector<uint8_t>& status) {
  const uint8_t version[4] = {0, 0, 0, 0};
  CQarFile archive;
  const bool ok = archive.Create(path.c_str()) && archive.AddEntry("VANTIR_SAVELOAD_VERSION", version, 4) &&
                  archive.AddEntry("Pilot_Status", status.data(), static_cast<int>(status.size()));
  if (!archive.Close() || !ok) {
    std::fprintf(stderr, "pilot_seeds: %s not written\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pilot_seeds DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  PilotStatus status;
  status.results[0] = {1, 500, 250.5f};
  status.results[4] = {1, 120, 98.0f};
  std::vector<uint8_t> bytes(kPilotStatusSize);
  EncodePilotStatus(status, bytes.data());
  bool ok = writeArchive(dir + "/pilot.000", bytes);
  bytes.pop_back();
  ok = writeArchive(dir + "/short.000", bytes) && ok;
  return ok ? 0 : 1;
}
