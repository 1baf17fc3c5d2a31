#include "platform/testing/plat_net_silent.h"

#include <enet/enet.h>

struct PlatNetSilentConnections::Host {
  ENetHost* host = nullptr;
};

PlatNetSilentConnections::PlatNetSilentConnections(uint16_t port, int count) : host_(std::make_unique<Host>()) {
  ENetHost* h = enet_host_create(nullptr, static_cast<size_t>(count), 2, 0, 0);
  // The host pointer stays null, so opened answers false and service does nothing.
  if (!h) return;
  h->checksum = enet_crc32;  // the host's transport checks every packet
  ENetAddress a{};
  enet_address_set_host(&a, "127.0.0.1");
  a.port = port;
  // Only starts the connects; they complete during service.
  for (int i = 0; i < count; ++i) enet_host_connect(h, &a, 2, 0);
  host_->host = h;
}

PlatNetSilentConnections::~PlatNetSilentConnections() {
  if (host_->host) enet_host_destroy(host_->host);
}

bool PlatNetSilentConnections::opened() const { return host_->host != nullptr; }

void PlatNetSilentConnections::service() {
  ENetEvent e;
  while (host_->host && enet_host_service(host_->host, &e, 0) > 0) {
    if (e.type == ENET_EVENT_TYPE_CONNECT) ++connected;
    if (e.type == ENET_EVENT_TYPE_DISCONNECT) ++dropped;
    // A received packet belongs to the receiver and would leak here.
    if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
  }
}
