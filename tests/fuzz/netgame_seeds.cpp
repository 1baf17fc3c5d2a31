// Writes the network game harness's starting corpus from the golden
// messages: a host's and a client's session of every kind, and forgeries.
//   netgame_seeds DIR
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_netgame.h"
#include "game/netgame/NetMessages.h"

namespace {

// Turns typed messages into corpus files: NetWrite serialises each struct, from wraps the bytes in
// a record with a sending peer and flags, and write puts one leading byte for the local player
// before the records. Three files result, with local player 0 in the host's and 1 in the other
// two. A failed file makes the exit code 1 but doesn't stop the later ones.
bool write(const std::string& path, int me, const std::vector<FuzzNetRecord>& records) {
  QUtlByteWriter out;
  out.put_u8(static_cast<uint8_t>(me));
  for (const FuzzNetRecord& r : records) fuzzNetPut(out, r);
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(out.bytes().data(), 1, out.size(), f) == out.size();
  // Buffered bytes may fail to reach the disk only at the close, so its result counts too.
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) std::fprintf(stderr, "netgame_seeds: %s not written\n", path.c_str());
  return ok;
}

constexpr uint8_t kFix = FUZZ_NET_FIX_SIZE | FUZZ_NET_FIX_SENDER;
constexpr uint8_t kIds = kFix | FUZZ_NET_FIX_ENTRIES;

FuzzNetRecord from(uint8_t peer, std::vector<uint8_t> bytes, uint8_t flags = kFix) {
  return {0, 0, flags, peer, 0, std::move(bytes)};
}

std::vector<uint8_t> state(int target_pick, int gun) {
  NetVehicleState s;
  s.position = {100, 300, -200};
  s.health = 100;
  s.gun_fired = static_cast<int16_t>(gun);
  s.gun_direction = {0, 0, -1};
  s.target = target_pick;
  return NetWrite(s);
}

std::vector<uint8_t> scores(int n) {
  NetScoreTable t;
  t.count = n;
  // Filling stops at NET_SCORES_MAX though count keeps n; scores(3) gives the entries {0, 1}, {1,
  // 2}, {2, 3}.
  for (int i = 0; i < n && i < NET_SCORES_MAX; ++i) t.entries[i] = {i, static_cast<int16_t>(i + 1)};
  return NetWrite(t);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: netgame_seeds DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  NetSettingsMessage settings;
  settings.settings.values[2] = 7;
  settings.settings.values[6] = 2;
  bool ok = write(dir + "/host.bin", 0,
                  {from(1, state(0, 0)), from(2, state(1, 2)), from(1, NetWrite(NetWeaponLaunch{0, 2, 0})),
                   from(1, NetWrite(NetKillReport{0, 2}), kIds), from(2, NetWrite(NetInfoRequest{})),
                   from(1, state(0, 1))});
  // The call stands before "&& ok" so that an earlier failure can't short-circuit it.
  ok = write(dir + "/client.bin", 1,
             {from(0, NetWrite(settings)), from(0, NetWrite(NetClockMessage{0, 90.0f, 0})), from(0, state(2, 0)),
              from(2, state(0, 1)), from(0, scores(3), kIds), from(2, NetWrite(NetKillReport{0, 0}), kIds)}) &&
       ok;
  std::vector<uint8_t> many = scores(8);
  // Makes the message 12 + 8 * 40 = 332 bytes long, zeros after the encoded table, to match the 40
  // put in byte 8.
  many.resize(12 + 8 * 40, 0);
  many[8] = 40;
  // Settings and clock come from peer 2 here, where the client's session has them from peer 0.
  ok = write(dir + "/forged.bin", 1,
             {from(2, NetWrite(settings)), from(2, NetWrite(NetClockMessage{0, 1.0f, 1})),
              from(0, many, FUZZ_NET_FIX_SIZE | FUZZ_NET_FIX_SENDER), from(2, state(7, 7)),
              from(2, NetWrite(NetKillReport{0, 0x7777})), from(1, state(0, 0))}) &&
       ok;
  return ok ? 0 : 1;
}
