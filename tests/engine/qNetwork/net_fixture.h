// Peers of one session in one process, each with its own network context:
// `with(i, ...)` runs layer calls as peer i.
#pragma once
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/plat_net.h"
#include "qNetwork/qNetwork.h"
#include "qUtil/qUtlBytes.h"

struct NetPeers {
  std::vector<QNetContext*> contexts;
  ~NetPeers() {
    for (QNetContext* c : contexts) {
      qNetUseContext(c);
      qNetShutdown();
      qNetDestroyContext(c);
    }
    qNetUseContext(nullptr);
  }
  // Connects a new peer over the transport; its index.
  int add(PlatNetTransport* transport, const std::string& name) {
    contexts.push_back(qNetCreateContext());
    qNetUseContext(contexts.back());
    qNetConnect(transport, name.c_str());
    return static_cast<int>(contexts.size()) - 1;
  }
  template <typename F>
  auto with(int i, F f) {
    qNetUseContext(contexts[i]);
    return f();
  }
  // Every peer receives until none has anything left.
  void settle() {
    for (int round = 0; round < 16; ++round) {
      int any = 0;
      for (int i = 0; i < static_cast<int>(contexts.size()); ++i) any += with(i, [] { return qNetReceive(-1); });
      if (!any) return;
    }
  }
  uint32_t id(int i) { return with(i, [] { return qNetGetLocalId(); }); }
};

// What the handlers saw, across every peer.
struct NetSeen {
  QNetContext* peer;
  int kind;
  uint32_t sender;
  std::vector<uint8_t> bytes;
};
inline std::vector<NetSeen> net_seen;
inline void netRecord(uint32_t sender, const QNetMessage* m) {
  const auto* p = reinterpret_cast<const uint8_t*>(m);
  net_seen.push_back({qNetCurrentContext(), m->kind, sender, std::vector<uint8_t>(p, p + m->size)});
}

// A message of `kind` with `payload` bytes after the header.
inline std::vector<uint8_t> netMessage(int16_t kind, uint32_t sender, size_t payload = 0, int16_t declared = -1) {
  QUtlByteWriter out;
  out.put_i16(kind);
  out.put_i16(declared >= 0 ? declared : static_cast<int16_t>(QNET_HEADER_SIZE + payload));
  out.put_u32(sender);
  out.put_zeros(payload);
  return out.bytes();
}

// A session of this application hosted over ENet on the loopback (any free
// ports); null, with the code in `result`, when none could be opened.
inline std::unique_ptr<PlatNetEnetTransport> netLoopbackHost(const char* session, int max_players, const char* player,
                                                              uint32_t timeout_ms, int32_t* result) {
  PlatNetHostOptions o;
  o.session_name = session;
  o.max_players = max_players;
  std::memcpy(o.application, QNET_APPLICATION, 16);
  o.player_name = player;
  o.timeout_ms = timeout_ms;
  return platNetHostSession(o, result);
}
