// Writes the ENet packet harness's starting corpus with the transport's own
// writers: joins, team play and messages of admitted members; the hellos the
// host refuses and a session filled up; what a joiner and the discovery read
// (a welcome, each host event, an answer and a query).
//   net_wire_seeds DIR
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_net_wire.h"
#include "platform/plat_net_wire.h"

namespace {

bool write(const std::string& path, const std::vector<FuzzWirePacket>& packets) {
  QUtlByteWriter out;
  for (const FuzzWirePacket& p : packets) fuzzWirePut(out, p);
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(out.bytes().data(), 1, out.size(), f) == out.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) std::fprintf(stderr, "net_wire_seeds: %s not written\n", path.c_str());
  return ok;
}

// The application must point at 16 readable bytes. The default is the one the harness's host
// admits; a different one gets the hello dropped before it reaches the star.
std::vector<uint8_t> hello(const char* name, const uint8_t* application = kFuzzNetApplication) {
  PlatNetHello h;
  std::memcpy(h.application, application, 16);
  h.name = name;
  return platNetPutHello(h);
}

std::vector<uint8_t> request(uint8_t op, uint32_t word, const char* name = "", std::vector<uint8_t> bytes = {}) {
  return platNetPutRequest({op, word, name, std::move(bytes)});
}

// The player count of 2 agrees with the two names listed, and both teams have ids, so the lists
// are not empty when read back.
PlatNetSessionDesc session() {
  PlatNetSessionDesc d;
  d.name = "fuzz";
  d.max_players = 4;
  d.current_players = 2;
  std::memcpy(d.application, kFuzzNetApplication, 16);
  d.groups = {{7, "red"}, {9, "blue"}};
  d.players = {"host", "ace"};
  return d;
}

}  // namespace

// The packets of one file share one host session, so their order matters. A connection's first
// accepted packet must be a hello, and word 6 names a team only once an earlier request has made
// it. A leave flag acts after its own packet is handled.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: net_wire_seeds DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  // Route words: 1 the host, 2-5 the connections' members, 6 on their teams.
  bool ok = write(dir + "/play.bin",
                  {{0, hello("ace")},
                   {1, hello("bob")},
                   {0, request(PLAT_NET_OP_GROUP, 0, "red")},
                   {1, request(PLAT_NET_OP_ADD, 6)},
                   {0, request(PLAT_NET_OP_ADD, 6)},
                   {1, request(PLAT_NET_OP_DATA, 0, "", {6, 0, 0, 0})},
                   {0, request(PLAT_NET_OP_MESSAGE, 0, "", {8, 0, 12, 0, 0, 0, 0, 0, 1, 2, 3, 4})},
                   {FUZZ_WIRE_UNRELIABLE | 1, request(PLAT_NET_OP_MESSAGE, 2, "", {9, 0, 8, 0, 0, 0, 0, 0})},
                   {0, request(PLAT_NET_OP_UNGROUP, 6)},
                   {FUZZ_WIRE_LEAVE | 1, request(PLAT_NET_OP_GROUP, 0, "blue")},
                   {2, hello("cat")}});
  const uint8_t other[16] = {'a', 'n', 'o', 't', 'h', 'e', 'r'};
  // One byte more than the writer made. The harness wants each accepted packet written back byte
  // for byte, so a reader that ignored the tail would fail there.
  std::vector<uint8_t> long_hello = hello("dan");
  long_hello.push_back(0);
  // Connection 0 fails three times and stays without a member. Connections 1 to 3 then fill the
  // four places, the host's included, so its good hello comes too late. Last come the host's id
  // given as a team, and a message from connection 1 to itself whose bytes 0x55 give a size far
  // from 64.
  ok = write(dir + "/refused.bin",
             {{0, hello("ace", other)},
              {0, long_hello},
              {0, request(PLAT_NET_OP_MESSAGE, 1)},
              {1, hello("one")},
              {2, hello("two")},
              {3, hello("three")},
              {0, hello("full")},
              {1, request(PLAT_NET_OP_UNGROUP, 1)},
              {1, request(PLAT_NET_OP_MESSAGE, 3, "", std::vector<uint8_t>(64, 0x55))}}) &&
       ok;
  // Connection 3 sends no hello here, so these packets serve the readers, which try every packet
  // whatever its connection. The joiner is 0x1234 and the host 0x99, in the events below as well.
  std::vector<FuzzWirePacket> joiner = {{3, platNetPutWelcome({0x1234, 0x99, session()})}};
  for (uint8_t type = 1; type <= 11; ++type)
    joiner.push_back({3, platNetPutEvent({static_cast<PlatNetEventType>(type), 0x99, 0x1234, "ace", {1, 2, 3, 4}})});
  // The port must not be 0: the harness checks that in each answer it reads.
  joiner.push_back({3, platNetPutAnswer({2300, session()})});
  joiner.push_back({3, platNetPutQuery(kFuzzNetApplication)});
  // The write comes before "&& ok", so an earlier failure does not keep this file from being
  // written.
  ok = write(dir + "/joiner.bin", joiner) && ok;
  return ok ? 0 : 1;
}
