// For tests: ENet connections to a host that never say hello, the way a
// hostile or broken client would hold the host's places.
#pragma once
#include <cstdint>
#include <memory>

class PlatNetSilentConnections {
 public:
  PlatNetSilentConnections(uint16_t port, int count);
  ~PlatNetSilentConnections();
  bool opened() const;
  // Moves traffic and counts what the host did to the connections.
  void service();
  int connected = 0, dropped = 0;

 private:
  struct Host;
  std::unique_ptr<Host> host_;
};
