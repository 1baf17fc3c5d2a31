// The ENet packet harness's input: a run of packets, each
//   u8 route, u16 length, then the packet's bytes.
// Route bits 0-1 name one of four connections to the host: the packet is
// what the host receives from it (a hello until it is admitted, then
// requests); bit 6 makes the connection leave after it; bit 7 sends it on
// the unreliable channel. Every packet is also given to the joiner's and the
// discovery's readers. The session's application is kFuzzNetApplication.
#pragma once
#include <cstdint>
#include <vector>

#include "qUtil/qUtlBytes.h"

enum : uint8_t { FUZZ_WIRE_LEAVE = 0x40, FUZZ_WIRE_UNRELIABLE = 0x80 };

inline const uint8_t kFuzzNetApplication[16] = {'k', 'e', 'l', 'v', 'o', '-', 'f', 'u',
                                                'z', 'z', '-', 'w', 'i', 'r', 'e', '!'};

struct FuzzWirePacket {
  uint8_t route;
  std::vector<uint8_t> bytes;
};

inline void fuzzWirePut(QUtlByteWriter& out, const FuzzWirePacket& p) {
  out.put_u8(p.route);
  out.put_u16(static_cast<uint16_t>(p.bytes.size()));
  out.put_bytes(p.bytes.data(), p.bytes.size());
}

inline std::vector<FuzzWirePacket> fuzzWirePackets(const uint8_t* data, size_t size) {
  std::vector<FuzzWirePacket> packets;
  QUtlByteReader in(data, size);
  for (;;) {
    FuzzWirePacket p{in.get_u8(), {}};
    const uint16_t n = in.get_u16();
    p.bytes.resize(n);
    if (!in.ok() || (n && !in.get_bytes(p.bytes.data(), n))) break;
    packets.push_back(std::move(p));
  }
  return packets;
}
