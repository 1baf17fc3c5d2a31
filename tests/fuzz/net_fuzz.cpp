// The network layer's message check and dispatch on arbitrary events: a
// handler sees only messages whose header matches what arrived, never a
// notice kind from the wire, and the slot tables keep their bounds.
#include <cstdint>
#include <memory>

#include "fuzz_files.h"
#include "fuzz_net.h"
#include "platform/plat_net.h"
#include "qNetwork/qNetwork.h"

namespace {

void onMessage(uint32_t sender, const QNetMessage* m) {
  if (m->kind >= QNET_NOTE_PLAYER_CREATED && m->kind <= QNET_NOTE_NAME_SET) {
    fuzzCheck(m->size == QNET_HEADER_SIZE && m->sender == 0);
    return;
  }
  // The sender passed on is the stamped one: the header must have matched it.
  fuzzCheck(m->size >= QNET_HEADER_SIZE && sender != 0 && static_cast<uint32_t>(m->sender) == sender);
}

uint32_t pick(uint8_t p, const uint32_t ids[3]) {
  if (p < 3) return ids[p];
  if (p == 3) {
    uint32_t group = 0;
    const char* name = nullptr;
    qNetFirstGroup(&group, &name);
    return group;
  }
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto records = fuzzNetRecords(data, size);
  PlatNetMemoryHub hub("fuzz", 4);
  QNetContext* peers[3];
  uint32_t ids[3];
  for (int i = 0; i < 3; ++i) {
    peers[i] = qNetCreateContext();
    qNetUseContext(peers[i]);
    std::unique_ptr<PlatNetTransport> t = hub.join(i ? "peer" : "host");
    ids[i] = t->localId();
    qNetConnect(t.release(), "peer");
    for (int kind = 1; kind <= 9; ++kind) qNetAddHandler(static_cast<int16_t>(kind), onMessage);
  }
  qNetUseContext(peers[0]);
  qNetCreateGroup("team");
  for (int round = 0; round < 3; ++round)
    for (QNetContext* c : peers) {
      qNetUseContext(c);
      qNetReceive(-1);
    }
  for (const FuzzNetRecord& r : records) {
    const int to = r.peer % 3;
    qNetUseContext(peers[to]);
    PlatNetEvent e;
    e.type = static_cast<PlatNetEventType>(r.type % 12 ? r.type % 12 : 1);
    e.from = pick(r.stamped, ids);
    e.id = pick(r.about, ids);
    e.data = r.bytes;
    e.name.assign(r.bytes.begin(), r.bytes.end());
    if (e.type == PlatNetEventType::DATA) {
      if ((r.flags & FUZZ_NET_FIX_SIZE) && e.data.size() >= 4 && e.data.size() <= 32767) {
        e.data[2] = static_cast<uint8_t>(e.data.size());
        e.data[3] = static_cast<uint8_t>(e.data.size() >> 8);
      }
      if ((r.flags & FUZZ_NET_FIX_SENDER) && e.data.size() >= 8)
        for (int b = 0; b < 4; ++b) e.data[4 + b] = static_cast<uint8_t>(e.from >> (8 * b));
      if (r.flags & FUZZ_NET_FIX_ENTRIES)
        for (size_t at = 12; at + 8 <= e.data.size(); at += 8)
          for (int b = 0; b < 4; ++b) e.data[at + b] = static_cast<uint8_t>(ids[e.data[at] % 3] >> (8 * b));
    }
    hub.inject(ids[to], e);
    qNetReceive(-1);
    // Slot tables keep their bounds whatever arrived.
    for (int i = 0; i < 3; ++i) {
      const int slot = qNetGetPlayerSlot(ids[i]);
      fuzzCheck(slot >= -1 && slot < QNET_SLOTS);
    }
    fuzzCheck(qNetGetTeamSlot(0) == -1 && qNetGetRemoteCount() >= 0);
  }
  for (QNetContext* c : peers) {
    qNetUseContext(c);
    qNetShutdown();
    qNetDestroyContext(c);
  }
  qNetUseContext(nullptr);
  return 0;
}
