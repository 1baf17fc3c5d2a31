// What the ENet transport puts on the wire: its packets (one op byte, then
// the fields, little-endian) and the LAN discovery datagrams (a four-byte
// magic first). Every reader trusts nothing: a read past the end, a count or
// name out of bounds, or bytes left over refuse the whole packet, and what
// a reader takes the writer writes back byte for byte.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/plat_net.h"

enum : uint8_t {
  PLAT_NET_OP_HELLO = 'H',    // joiner: application[16], name
  PLAT_NET_OP_MESSAGE = 'M',  // joiner: to u32, the message
  PLAT_NET_OP_GROUP = 'G',    // joiner: name
  PLAT_NET_OP_UNGROUP = 'X',  // joiner: group u32
  PLAT_NET_OP_ADD = 'A',      // joiner: group u32
  PLAT_NET_OP_DATA = 'D',     // joiner: team data
  PLAT_NET_OP_WELCOME = 'W',  // host: id u32, host id u32, session description
  PLAT_NET_OP_EVENT = 'E',    // host: type u8, from u32, id u32, name, data
};
// A query is its magic and the application; the answer its magic, the
// session port u16 and the session description.
enum : size_t { PLAT_NET_QUERY_SIZE = 20 };

// A joiner's first packet.
struct PlatNetHello {
  uint8_t application[16] = {};
  std::string name;
};
std::vector<uint8_t> platNetPutHello(const PlatNetHello& hello);
bool platNetGetHello(const uint8_t* bytes, size_t size, PlatNetHello* out);

// The host's answer to a hello it admits: the joiner's id, its own, and the
// session (at most PLAT_NET_MAX_PLAYERS teams and names).
struct PlatNetWelcome {
  uint32_t id = 0, host = 0;
  PlatNetSessionDesc session;
};
std::vector<uint8_t> platNetPutWelcome(const PlatNetWelcome& welcome);
bool platNetGetWelcome(const uint8_t* bytes, size_t size, PlatNetWelcome* out);

// An event the host passes to a joiner. A joiner takes no event that only
// its own end may make (the session lost, this peer hosts) and no message
// longer than PLAT_NET_MAX_MESSAGE; `guaranteed` does not travel.
std::vector<uint8_t> platNetPutEvent(const PlatNetEvent& event);
bool platNetGetEvent(const uint8_t* bytes, size_t size, PlatNetEvent* out);

// A joined member's request to the host: `word` is the message's addressee
// (PLAT_NET_OP_MESSAGE) or the group (PLAT_NET_OP_UNGROUP, PLAT_NET_OP_ADD),
// `name` a new group's, `bytes` the message or the team data.
struct PlatNetRequest {
  uint8_t op = PLAT_NET_OP_MESSAGE;
  uint32_t word = 0;
  std::string name;
  std::vector<uint8_t> bytes;
};
std::vector<uint8_t> platNetPutRequest(const PlatNetRequest& request);
// False for an op no request has, or a request that does not hold together.
bool platNetGetRequest(const uint8_t* bytes, size_t size, PlatNetRequest* out);
// The host carries out a member's request through the star, which checks
// it; a message goes with the delivery of the channel it came on.
int32_t platNetStarRequest(PlatNetStar& star, uint32_t member, bool guaranteed, const PlatNetRequest& request);

// LAN discovery.
std::vector<uint8_t> platNetPutQuery(const uint8_t application[16]);
// Whether a datagram is a query for this application.
bool platNetIsQuery(const uint8_t* bytes, size_t size, const uint8_t application[16]);
struct PlatNetAnswer {
  uint16_t port = 0;  // the session's, never 0
  PlatNetSessionDesc session;
};
std::vector<uint8_t> platNetPutAnswer(const PlatNetAnswer& answer);
bool platNetGetAnswer(const uint8_t* bytes, size_t size, PlatNetAnswer* out);
