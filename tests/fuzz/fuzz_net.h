// The network harness's input: a run of records, each an event put in one
// peer's queue of a three-peer session (host, one, two) in memory.
//   u8 peer (mod 3), u8 event type (mod 12; 0 a message), u8 flags,
//   u8 stamped-sender pick, u8 about pick, u16 length, then the bytes.
// Picks 0-2 name a peer, 3 the first group, anything else that byte itself.
// Flags let inputs reach deep checks whatever ids the session drew: bit 0
// writes the true size into the header, bit 1 the stamped id as sender,
// bit 2 a peer's id into every slot-table entry.
#pragma once
#include <cstdint>
#include <vector>

#include "qUtil/qUtlBytes.h"

enum : uint8_t { FUZZ_NET_FIX_SIZE = 1, FUZZ_NET_FIX_SENDER = 2, FUZZ_NET_FIX_ENTRIES = 4 };

struct FuzzNetRecord {
  uint8_t peer, type, flags, stamped, about;
  std::vector<uint8_t> bytes;
};

inline void fuzzNetPut(QUtlByteWriter& out, const FuzzNetRecord& r) {
  out.put_u8(r.peer);
  out.put_u8(r.type);
  out.put_u8(r.flags);
  out.put_u8(r.stamped);
  out.put_u8(r.about);
  out.put_u16(static_cast<uint16_t>(r.bytes.size()));
  out.put_bytes(r.bytes.data(), r.bytes.size());
}

inline std::vector<FuzzNetRecord> fuzzNetRecords(const uint8_t* data, size_t size) {
  std::vector<FuzzNetRecord> records;
  QUtlByteReader in(data, size);
  for (;;) {
    FuzzNetRecord r{in.get_u8(), in.get_u8(), in.get_u8(), in.get_u8(), in.get_u8(), {}};
    const uint16_t n = in.get_u16();
    r.bytes.resize(n);
    if (!in.ok() || (n && !in.get_bytes(r.bytes.data(), n))) break;
    records.push_back(std::move(r));
  }
  return records;
}
