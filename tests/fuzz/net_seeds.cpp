// Writes the network harness's starting corpus in its record format: a game
// message and a slot table that pass the check, the forgeries it must drop,
// and the system events that make, rename, re-team and destroy players.
//   net_seeds DIR
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_net.h"

namespace {

// Packs the records in order, the order in which the harness replays them. With an item size of 1,
// fwrite counts bytes, so a short write shows. The result of fclose counts too, since buffered
// bytes may fail only then.
bool write(const std::string& path, const std::vector<FuzzNetRecord>& records) {
  QUtlByteWriter out;
  for (const FuzzNetRecord& r : records) fuzzNetPut(out, r);
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(out.bytes().data(), 1, out.size(), f) == out.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) std::fprintf(stderr, "net_seeds: %s not written\n", path.c_str());
  return ok;
}

// Size and sender stay 0 for the harness to fill in under the FIX flags. message(8, 12) gives 8
// header bytes and 12 zeros, so the size becomes 20.
std::vector<uint8_t> message(int16_t kind, size_t payload) {
  QUtlByteWriter out;
  out.put_i16(kind);
  out.put_i16(0);
  out.put_u32(0);
  out.put_zeros(payload);
  return out.bytes();
}

// Unlike message(), this writes its true size: three entries give 12 + 24 = 36. Under
// FUZZ_NET_FIX_ENTRIES the harness swaps each entry's i for the id of peer i % 3.
std::vector<uint8_t> table(int16_t kind, int n) {
  QUtlByteWriter out;
  out.put_i16(kind);
  out.put_i16(static_cast<int16_t>(12 + 8 * n));
  out.put_u32(0);
  out.put_i32(n);
  for (int i = 0; i < n; ++i) {
    out.put_u32(static_cast<uint32_t>(i));
    out.put_i32(i + 1);
  }
  return out.bytes();
}

constexpr uint8_t kFix = FUZZ_NET_FIX_SIZE | FUZZ_NET_FIX_SENDER;
// The harness takes the type modulo 12 and turns 0 into 1; the others pass unchanged.
constexpr uint8_t kData = 0, kCreated = 2, kDestroyed = 3, kDataSet = 10, kNameSet = 11;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: net_seeds DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  bool ok = write(dir + "/game.bin", {{0, kData, kFix, 1, 0, message(8, 12)}, {1, kData, kFix, 2, 0, message(9, 0)}});
  ok = write(dir + "/slots.bin", {{1, kData, kFix | FUZZ_NET_FIX_ENTRIES, 0, 0, table(1, 3)},
                                   {2, kData, kFix | FUZZ_NET_FIX_ENTRIES, 0, 0, table(2, 1)}}) && ok;
  // In turn: a sender left 0, a table from peer 2 instead of the host, a table of 33 entries, and
  // a size left 0 on 11 bytes.
  ok = write(dir + "/forged.bin", {{1, kData, FUZZ_NET_FIX_SIZE, 2, 0, message(4, 0)},
                                    {1, kData, kFix, 2, 0, table(1, 1)},
                                    {1, kData, kFix, 0, 0, table(1, 33)},
                                    {0, kData, 0, 1, 0, message(8, 3)}}) && ok;
  const std::vector<uint8_t> team = {0, 0, 0, 0};
  // Id 9 is above 3, so it stays a raw id that no peer holds; 1 and 2 become the ids of real
  // peers.
  ok = write(dir + "/players.bin", {{0, kCreated, 0, 0, 9, {'n', 'e', 'w'}},
                                     {1, kNameSet, 0, 0, 2, {'r', 'e'}},
                                     {1, kDataSet, 0, 0, 2, team},
                                     {2, kDestroyed, 0, 0, 1, {}},
                                     {0, kDestroyed, 0, 0, 9, {}}}) && ok;
  return ok ? 0 : 1;
}
