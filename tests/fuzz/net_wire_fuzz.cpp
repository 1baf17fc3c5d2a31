// The ENet transport's packet readers on arbitrary packets: hellos, the
// members' requests, welcomes, host events and LAN discovery queries and
// answers. What a reader takes, its writer writes back byte for byte. Over a
// session star in memory the host handles each packet as it handles one from
// the wire (a hello admits the connection or is refused, a member's request
// goes to the star), and everything the host then sends (each welcome, each
// event to a joiner, the discovery answer) a joiner's reader takes as it was
// sent.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_files.h"
#include "fuzz_net_wire.h"
#include "platform/plat_net.h"
#include "platform/plat_net_wire.h"

namespace {

const auto check = fuzzCheck;

bool sameEvent(const PlatNetEvent& a, const PlatNetEvent& b) {
  return a.type == b.type && a.from == b.from && a.id == b.id && a.name == b.name && a.data == b.data;
}

bool sameSession(const PlatNetSessionDesc& a, const PlatNetSessionDesc& b) {
  return std::memcmp(a.instance, b.instance, 16) == 0 && std::memcmp(a.application, b.application, 16) == 0 &&
         a.name == b.name && a.max_players == b.max_players && a.current_players == b.current_players &&
         a.groups == b.groups && a.players == b.players;
}

// Each reader on the packet: what it takes is what its writer writes.
void readEveryWay(const std::vector<uint8_t>& p) {
  PlatNetHello hello;
  if (platNetGetHello(p.data(), p.size(), &hello)) check(platNetPutHello(hello) == p);
  PlatNetRequest request;
  if (platNetGetRequest(p.data(), p.size(), &request)) check(platNetPutRequest(request) == p);
  PlatNetWelcome welcome;
  if (platNetGetWelcome(p.data(), p.size(), &welcome)) check(platNetPutWelcome(welcome) == p);
  PlatNetEvent event;
  if (platNetGetEvent(p.data(), p.size(), &event)) {
    check(event.type != PlatNetEventType::SESSION_LOST && event.type != PlatNetEventType::HOST);
    check(platNetPutEvent(event) == p);
  }
  PlatNetAnswer answer;
  if (platNetGetAnswer(p.data(), p.size(), &answer)) check(answer.port != 0 && platNetPutAnswer(answer) == p);
  if (platNetIsQuery(p.data(), p.size(), kFuzzNetApplication))
    check(platNetPutQuery(kFuzzNetApplication) == p);
}

// What the host sends, sent and read as a joiner reads it.
void sent(const PlatNetEvent& e) {
  const std::vector<uint8_t> bytes = platNetPutEvent(e);
  PlatNetEvent back;
  check(platNetGetEvent(bytes.data(), bytes.size(), &back) && sameEvent(back, e));
}

void sent(const PlatNetWelcome& w) {
  const std::vector<uint8_t> bytes = platNetPutWelcome(w);
  PlatNetWelcome back;
  check(platNetGetWelcome(bytes.data(), bytes.size(), &back));
  check(back.id == w.id && back.host == w.host && sameSession(back.session, w.session));
}

void answered(const PlatNetSessionDesc& session) {
  const std::vector<uint8_t> bytes = platNetPutAnswer({1, session});
  PlatNetAnswer back;
  check(platNetGetAnswer(bytes.data(), bytes.size(), &back) && sameSession(back.session, session));
}

// The host's end: its own member, four connections and the teams it heard of.
struct Host {
  uint32_t self = 0;
  uint32_t connections[4] = {};  // the member each is, 0 before its hello
  std::vector<uint32_t> groups;
  PlatNetStar star;

  Host()
      : star(session(), [this](uint32_t member, const PlatNetEvent& e) {
          if (member != self) return sent(e);
          if (e.type == PlatNetEventType::GROUP_CREATED) groups.push_back(e.id);
          if (e.type == PlatNetEventType::GROUP_DESTROYED) std::erase(groups, e.id);
        }) {
    self = star.join("host", {});
    check(self != 0);
  }
  static PlatNetSessionDesc session() {
    PlatNetSessionDesc d;
    d.name = "fuzz";
    d.max_players = 4;  // the host and three: the fourth connection finds it full
    std::memcpy(d.application, kFuzzNetApplication, 16);
    return d;
  }
  // A request's small words name what the session holds, whatever ids it
  // drew: 1 the host, 2-5 the connections' members, 6 on its teams.
  uint32_t pick(uint32_t word) const {
    if (word == 1) return self;
    if (word >= 2 && word <= 5) return connections[word - 2];
    if (word >= 6 && word < 6 + groups.size()) return groups[word - 6];
    return word;
  }
  void receive(int from, bool guaranteed, const std::vector<uint8_t>& p) {
    uint32_t& member = connections[from];
    if (!member) {
      PlatNetHello hello;
      if (!platNetGetHello(p.data(), p.size(), &hello) ||
          std::memcmp(hello.application, kFuzzNetApplication, 16) != 0)
        return;
      star.join(hello.name, {}, [&](uint32_t admitted) {
        member = admitted;
        sent(PlatNetWelcome{admitted, self, star.desc()});
      });
      return;
    }
    PlatNetRequest request;
    if (!platNetGetRequest(p.data(), p.size(), &request)) return;
    request.word = pick(request.word);
    platNetStarRequest(star, member, guaranteed, request);
  }
  void leave(int from) {
    if (!connections[from]) return;
    star.leave(connections[from]);
    connections[from] = 0;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Host host;
  for (const FuzzWirePacket& p : fuzzWirePackets(data, size)) {
    readEveryWay(p.bytes);
    const int from = p.route & 3;
    host.receive(from, !(p.route & FUZZ_WIRE_UNRELIABLE), p.bytes);
    if (p.route & FUZZ_WIRE_LEAVE) host.leave(from);
    // The session as discovery tells it holds together after every packet.
    answered(host.star.desc());
    check(host.star.desc().current_players >= 1 && host.star.desc().current_players <= 4);
  }
  return 0;
}
