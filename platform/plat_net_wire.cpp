// The ENet transport's packets and discovery datagrams, written and read.
#include "platform/plat_net_wire.h"

#include <algorithm>
#include <cstring>

namespace {

// Four bytes with no terminating zero, so compare them with memcmp and a length of 4.
const char kQuery[4] = {'K', 'Q', 'R', 'Y'};
const char kAnswer[4] = {'K', 'S', 'E', 'S'};

// Appends fields to a growing buffer. The order of calls is the wire format, so each writer must
// match its reader.
struct Out {
  std::vector<uint8_t> b;
  void u8(uint8_t v) { b.push_back(v); }
  // Low byte first: 0x1234 is written as 34 12.
  void u16(uint16_t v) {
    u8(static_cast<uint8_t>(v));
    u8(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
  }
  void bytes(const void* p, size_t n) { b.insert(b.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n); }
  // One length byte, then the characters. A longer name is cut to PLAT_NET_NAME_MAX, because the
  // reader fails the packet above that.
  void name(const std::string& s) {
    const size_t n = s.size() < PLAT_NET_NAME_MAX ? s.size() : PLAT_NET_NAME_MAX;
    u8(static_cast<uint8_t>(n));
    bytes(s.data(), n);
  }
  // The length has 16 bits, so `v` may hold at most 65535 bytes.
  void blob(const std::vector<uint8_t>& v) {
    u16(static_cast<uint16_t>(v.size()));
    bytes(v.data(), v.size());
  }
};

// A read past the end fails the whole packet.
struct In {
  // Borrowed, not copied: the packet must outlive the reader.
  const uint8_t* p;
  size_t n, at = 0;
  bool ok = true;
  // `at` never passes `n`, so the subtraction cannot wrap, whereas at + k could. A failure is
  // sticky: once `ok` is false, even need(0) returns false.
  bool need(size_t k) {
    if (n - at < k) ok = false;
    return ok;
  }
  // Everything read and nothing left over.
  bool whole() const { return ok && at == n; }
  // A failed read gives 0, so callers can read all their fields and test once at the end.
  uint8_t u8() { return need(1) ? p[at++] : 0; }
  uint16_t u16() {
    // Read in its own statement because C++ does not fix which side of `|` is evaluated first.
    const uint16_t lo = u8();
    return static_cast<uint16_t>(lo | (u8() << 8));
  }
  uint32_t u32() {
    const uint32_t lo = u16();
    return lo | (static_cast<uint32_t>(u16()) << 16);
  }
  // On failure `out` keeps its old contents.
  bool bytes(void* out, size_t k) {
    if (!need(k)) return false;
    std::memcpy(out, p + at, k);
    at += k;
    return true;
  }
  std::string name() {
    const uint8_t k = u8();
    // An oversized length fails the packet even if that many bytes are there.
    if (k > PLAT_NET_NAME_MAX || !need(k)) return ok = false, std::string();
    std::string s(reinterpret_cast<const char*>(p + at), k);
    at += k;
    return s;
  }
  std::vector<uint8_t> blob() {
    const uint16_t k = u16();
    // A length that could not be read comes back as 0; the sticky `ok` still makes this fail.
    if (!need(k)) return {};
    std::vector<uint8_t> v(p + at, p + at + k);
    at += k;
    return v;
  }
  // Takes what is left, possibly nothing, so whole() then depends on `ok` alone.
  std::vector<uint8_t> rest() {
    std::vector<uint8_t> v(p + at, p + n);
    at = n;
    return v;
  }
};

// Field order must match getDesc(). The counts are clipped to PLAT_NET_MAX_PLAYERS, since the
// reader refuses more.
void putDesc(Out& o, const PlatNetSessionDesc& d) {
  o.bytes(d.instance, 16);
  o.bytes(d.application, 16);
  o.u32(static_cast<uint32_t>(d.max_players));
  o.u32(static_cast<uint32_t>(d.current_players));
  o.name(d.name);
  const size_t groups = std::min<size_t>(d.groups.size(), PLAT_NET_MAX_PLAYERS);
  o.u8(static_cast<uint8_t>(groups));
  for (size_t i = 0; i < groups; ++i) {
    o.u32(d.groups[i].first);
    o.name(d.groups[i].second);
  }
  const size_t players = std::min<size_t>(d.players.size(), PLAT_NET_MAX_PLAYERS);
  o.u8(static_cast<uint8_t>(players));
  for (size_t i = 0; i < players; ++i) o.name(d.players[i]);
}

// Fills `d` as it reads, so after false it may be half written and must be discarded. Leftover
// bytes are the caller's to check with whole(), because a description is only part of its packet.
bool getDesc(In& in, PlatNetSessionDesc* d) {
  in.bytes(d->instance, 16);
  in.bytes(d->application, 16);
  d->max_players = static_cast<int32_t>(in.u32());
  d->current_players = static_cast<int32_t>(in.u32());
  d->name = in.name();
  const uint8_t groups = in.u8();
  if (groups > PLAT_NET_MAX_PLAYERS) return false;
  d->groups.clear();
  // Testing in.ok ends the loop at a cut packet, whatever count it claimed.
  for (uint8_t i = 0; i < groups && in.ok; ++i) {
    const uint32_t id = in.u32();
    std::string name = in.name();
    if (id == 0 || !platNetNameValid(name)) return false;
    d->groups.emplace_back(id, std::move(name));
  }
  const uint8_t players = in.u8();
  if (players > PLAT_NET_MAX_PLAYERS) return false;
  d->players.clear();
  for (uint8_t i = 0; i < players && in.ok; ++i) {
    d->players.push_back(in.name());
    if (!platNetNameValid(d->players.back())) return false;
  }
  return in.ok && platNetNameValid(d->name) && d->max_players >= PLAT_NET_MIN_PLAYERS &&
         d->max_players <= PLAT_NET_MAX_PLAYERS;
}

}  // namespace

std::vector<uint8_t> platNetPutHello(const PlatNetHello& hello) {
  Out o;
  o.u8(PLAT_NET_OP_HELLO);
  o.bytes(hello.application, 16);
  o.name(hello.name);
  return o.b;
}

// Reads every field first and judges at the end, relying on the sticky `ok`.
bool platNetGetHello(const uint8_t* bytes, size_t size, PlatNetHello* out) {
  In in{bytes, size};
  const uint8_t op = in.u8();
  in.bytes(out->application, 16);
  out->name = in.name();
  return op == PLAT_NET_OP_HELLO && in.whole() && platNetNameValid(out->name);
}

std::vector<uint8_t> platNetPutWelcome(const PlatNetWelcome& welcome) {
  Out o;
  o.u8(PLAT_NET_OP_WELCOME);
  o.u32(welcome.id);
  o.u32(welcome.host);
  putDesc(o, welcome.session);
  return o.b;
}

bool platNetGetWelcome(const uint8_t* bytes, size_t size, PlatNetWelcome* out) {
  In in{bytes, size};
  if (in.u8() != PLAT_NET_OP_WELCOME) return false;
  out->id = in.u32();
  out->host = in.u32();
  // An id of 0 would leave the joiner thinking it was not admitted, and a joiner is never its own
  // host, so equal ids are refused.
  return getDesc(in, &out->session) && in.whole() && out->id && out->host && out->id != out->host;
}

std::vector<uint8_t> platNetPutEvent(const PlatNetEvent& e) {
  Out o;
  o.u8(PLAT_NET_OP_EVENT);
  o.u8(static_cast<uint8_t>(e.type));
  o.u32(e.from);
  o.u32(e.id);
  o.name(e.name);
  o.blob(e.data);
  return o.b;
}

bool platNetGetEvent(const uint8_t* bytes, size_t size, PlatNetEvent* e) {
  In in{bytes, size};
  if (in.u8() != PLAT_NET_OP_EVENT) return false;
  const uint8_t type = in.u8();
  // Cast before it is checked: `e` means something only when this returns true.
  e->type = static_cast<PlatNetEventType>(type);
  e->from = in.u32();
  e->id = in.u32();
  e->name = in.name();
  e->data = in.blob();
  // Only the host decides a session is lost or who hosts: never the wire.
  const bool known = type >= static_cast<uint8_t>(PlatNetEventType::DATA) &&
                     type <= static_cast<uint8_t>(PlatNetEventType::NAME_SET) &&
                     type != static_cast<uint8_t>(PlatNetEventType::SESSION_LOST) &&
                     type != static_cast<uint8_t>(PlatNetEventType::HOST);
  // `known` is a range from DATA to NAME_SET, so it depends on the enum's order. A type added
  // outside that range is refused until the test is widened.
  return in.whole() && known && e->data.size() <= PLAT_NET_MAX_MESSAGE;
}

std::vector<uint8_t> platNetPutRequest(const PlatNetRequest& r) {
  Out o;
  o.u8(r.op);
  switch (r.op) {
    case PLAT_NET_OP_MESSAGE:
      o.u32(r.word);
      // No length is written: the message runs to the end of the packet. Team data below does
      // carry one.
      o.bytes(r.bytes.data(), r.bytes.size());
      break;
    case PLAT_NET_OP_GROUP: o.name(r.name); break;
    case PLAT_NET_OP_UNGROUP:
    case PLAT_NET_OP_ADD: o.u32(r.word); break;
    case PLAT_NET_OP_DATA: o.blob(r.bytes); break;
    default: break;
  }
  return o.b;
}

bool platNetGetRequest(const uint8_t* bytes, size_t size, PlatNetRequest* r) {
  In in{bytes, size};
  r->op = in.u8();
  // Cleared first, so a reused request keeps nothing from an earlier packet.
  r->word = 0;
  r->name.clear();
  r->bytes.clear();
  switch (r->op) {
    case PLAT_NET_OP_MESSAGE:
      r->word = in.u32();
      // A 9-byte packet is op 1, addressee 4 and a 4-byte message; at 5 bytes the message is empty
      // and still valid.
      if (in.ok) r->bytes = in.rest();
      break;
    case PLAT_NET_OP_GROUP: r->name = in.name(); break;
    case PLAT_NET_OP_UNGROUP:
    case PLAT_NET_OP_ADD: r->word = in.u32(); break;
    case PLAT_NET_OP_DATA: r->bytes = in.blob(); break;
    // Hellos, welcomes and events end here too, as they are not requests.
    default: return false;
  }
  return in.whole();
}

// `member` comes from the connection, not the packet, so a request cannot speak for another
// member.
int32_t platNetStarRequest(PlatNetStar& star, uint32_t member, bool guaranteed, const PlatNetRequest& r) {
  switch (r.op) {
    case PLAT_NET_OP_MESSAGE: return star.relay(member, r.word, r.bytes.data(), r.bytes.size(), guaranteed);
    case PLAT_NET_OP_GROUP: return star.createGroup(member, r.name);
    case PLAT_NET_OP_UNGROUP: return star.destroyGroup(member, r.word);
    case PLAT_NET_OP_ADD: return star.addToGroup(member, r.word);
    case PLAT_NET_OP_DATA: return star.setData(member, r.bytes);
    default: return DPERR_INVALIDPARAMS;
  }
}

// Writes 4 + 16 = 20 bytes, which must equal PLAT_NET_QUERY_SIZE.
std::vector<uint8_t> platNetPutQuery(const uint8_t application[16]) {
  Out o;
  o.bytes(kQuery, 4);
  o.bytes(application, 16);
  return o.b;
}

bool platNetIsQuery(const uint8_t* bytes, size_t size, const uint8_t application[16]) {
  // The exact size is tested first, which keeps both comparisons inside the datagram.
  return size == PLAT_NET_QUERY_SIZE && std::memcmp(bytes, kQuery, 4) == 0 && std::memcmp(bytes + 4, application, 16) == 0;
}

std::vector<uint8_t> platNetPutAnswer(const PlatNetAnswer& answer) {
  Out o;
  o.bytes(kAnswer, 4);
  o.u16(answer.port);
  putDesc(o, answer.session);
  return o.b;
}

bool platNetGetAnswer(const uint8_t* bytes, size_t size, PlatNetAnswer* out) {
  In in{bytes, size};
  char magic[4] = {};
  in.bytes(magic, 4);
  out->port = in.u16();
  // Evaluated left to right, so the description is parsed only after the magic matches. Port 0 is
  // refused because nobody could connect to it.
  return in.ok && std::memcmp(magic, kAnswer, 4) == 0 && getDesc(in, &out->session) && in.whole() && out->port;
}
