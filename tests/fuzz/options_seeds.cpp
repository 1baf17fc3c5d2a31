// Writes the options chunk harness's starting corpus with the record's own
// writer: the chunk of a reset record, one of an instant-action choice, and
// one a byte short.
//   options_seeds DIR
#include <cstdio>
#include <string>
#include <vector>

#include "game/mission/GameSetup.h"
#include "qUtil/qUtlBytes.h"

namespace {

bool write(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) std::fprintf(stderr, "options_seeds: %s not written\n", path.c_str());
  return ok;
}

std::vector<uint8_t> chunk(const CGameSetup& setup) {
  QUtlByteWriter out;
  setup.WriteChunk(out);
  return out.bytes();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: options_seeds DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  CGameSetup setup;
  setup.Reset();
  bool ok = write(dir + "/reset.bin", chunk(setup));
  setup.skill = 3;
  setup.reinforcement_level = 2;
  setup.guns_only = 1;
  setup.no_time_limit = 0;
  setup.time_limit = 600.0f;
  setup.network_value_a = 0;
  setup.weather = 1;
  std::vector<uint8_t> varied = chunk(setup);
  ok = write(dir + "/instant.bin", varied) && ok;
  varied.pop_back();
  ok = write(dir + "/short.bin", varied) && ok;
  return ok ? 0 : 1;
}
