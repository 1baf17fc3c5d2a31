// The network game's handlers on arbitrary messages to the game's peer of a
// three-peer session in memory: whatever arrives, the peers stay players of
// the session, the time limit stays within its bounds and nothing breaks.
#include <cmath>
#include <cstdint>
#include <memory>

#include "fuzz_files.h"
#include "fuzz_netgame.h"
#include "game/netgame/Netgame.h"
#include "platform/plat_net.h"
#include "qNetwork/qNetwork.h"

namespace {

// At file scope because the callbacks below capture nothing. It outlives an input, so each run
// sets it back to 0.
float countdown = 0;

// Stores v low byte first. A field that does not fit whole is left alone, so short messages stay
// short.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  if (at + 4 > b.size()) return;
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Lets an input name players without knowing the ids the hub gave out: the first byte of an id
// field, modulo 3, picks the peer. A score entry starting with 7 gets ids[1]. An offset past the
// end picks 0, which put32 then drops.
void fixIds(std::vector<uint8_t>& b, const uint32_t ids[3]) {
  if (b.size() < 8) return;
  const int kind = b[0] | b[1] << 8;
  auto pick = [&](size_t at) { return at < b.size() ? ids[b[at] % 3] : 0u; };
  if (kind == NET_MSG_KILL) put32(b, 8, pick(8));
  if (kind == NET_MSG_VEHICLE_STATE) put32(b, 68, pick(68));
  if (kind == NET_MSG_SCORES)
    for (size_t at = 12; at + 8 <= b.size(); at += 8) put32(b, at, pick(at));
}

// Handling a message may send another to a peer already served in this round, hence more than one
// round. Peer 2's context is left current, so callers must select their own afterwards.
void receiveAll(QNetContext* const peers[3]) {
  for (int round = 0; round < 3; ++round)
    for (int i = 0; i < 3; ++i) {
      qNetUseContext(peers[i]);
      qNetReceive(-1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The low bit of the first byte chooses whether the game runs on the host (0) or on a client
  // (1); peer 2 never runs it.
  const int me = data[0] & 1;
  const auto records = fuzzNetRecords(data + 1, size - 1);
  PlatNetMemoryHub hub("fuzz", 4);
  QNetContext* peers[3];
  uint32_t ids[3];
  for (int i = 0; i < 3; ++i) {
    peers[i] = qNetCreateContext();
    qNetUseContext(peers[i]);
    std::unique_ptr<PlatNetTransport> t = hub.join(i ? "pilot" : "host");
    // The id must be read before release() empties the pointer and hands the transport to
    // qNetConnect.
    ids[i] = t->localId();
    qNetConnect(t.release(), i ? "pilot" : "host");
  }
  receiveAll(peers);
  qNetUseContext(peers[0]);
  qNetCreateGroup("team");
  // Lets news of the group reach the other peers before they join it by id.
  receiveAll(peers);
  uint32_t group = 0;
  const char* name = nullptr;
  qNetUseContext(peers[0]);
  qNetFirstGroup(&group, &name);
  for (QNetContext* c : peers) {
    qNetUseContext(c);
    qNetJoinGroup(group);
  }
  receiveAll(peers);

  countdown = 0;
  // The game's links as far as the network game reaches: no window, no
  // waits, no box.
  g_net_game_calls = {
      .set_countdown = [](float s) { countdown = s; },
      .get_remaining = [] { return countdown; },
      .host_settings = [](NetGameSettings*) {},
      .debug_health = [] {},
      .fatal = [](const char*, const char*, int) {},
      .pump_events = [] {},
      .sleep_ms = [](int) {},
  };
  if (me) {
    // The host's settings wait in the client's queue.
    qNetUseContext(peers[0]);
    // Sent before RequestNetGameInfo because no host game runs here to answer, and the stubbed
    // pump and sleep would bring nothing in. The 5 is the time limit, within the 1 to 999 checked
    // below.
    NetSettingsMessage m;
    m.sender = ids[0];
    m.settings.values[2] = 5;
    const auto b = NetWrite(m);
    qNetBroadcast(b.data(), static_cast<int>(b.size()));
  }
  qNetUseContext(peers[me]);
  RequestNetGameInfo();
  RegisterNetHandlers();
  StartNetGame();
  for (const FuzzNetRecord& r : records) {
    const uint32_t from = ids[r.stamped % 3];
    std::vector<uint8_t> bytes = r.bytes;
    // The size field is a signed 16-bit number, hence the 32767. A message of 300 bytes gets 0x2C,
    // then 0x01.
    if ((r.flags & FUZZ_NET_FIX_SIZE) && bytes.size() >= 4 && bytes.size() <= 32767) {
      bytes[2] = static_cast<uint8_t>(bytes.size());
      bytes[3] = static_cast<uint8_t>(bytes.size() >> 8);
    }
    if (r.flags & FUZZ_NET_FIX_SENDER) put32(bytes, 4, from);
    if (r.flags & FUZZ_NET_FIX_ENTRIES) fixIds(bytes, ids);
    hub.inject(ids[me], PlatNetEvent{PlatNetEventType::DATA, from, 0, {}, bytes});
    qNetUseContext(peers[me]);
    qNetReceive(-1);
    // Checked after each record, so a failure points at the message that caused it.
    fuzzCheck(NetPeerCount() >= 1 && NetPeerCount() <= 3);
    for (int i = 0; i < NetPeerCount(); ++i) {
      const uint32_t id = NetPeerAt(i)->id;
      fuzzCheck(id == ids[0] || id == ids[1] || id == ids[2]);
    }
    const int32_t minutes = NetGameCurrentSettings().values[2];
    fuzzCheck(minutes >= 1 && minutes <= 999);
    // A time taken from a message's bytes could be infinite or not a number.
    fuzzCheck(std::isfinite(countdown));
  }
  // The game lets go of its peers while its own context is still alive and current; only then are
  // the contexts destroyed.
  qNetUseContext(peers[me]);
  FreeNetPeers();
  ShutdownNetGame();
  for (QNetContext* c : peers) {
    qNetUseContext(c);
    qNetShutdown();
    qNetDestroyContext(c);
  }
  // Leaves no destroyed context selected for the next input.
  qNetUseContext(nullptr);
  return 0;
}
