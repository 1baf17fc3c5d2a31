// The message table "Messages.dll" on arbitrary bytes: a table it accepts
// gives every listed message back, formats each with and without inserts of
// every kind into buffers of any size, and finds each indexed text again.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_files.h"
#include "platform/plat_msgtable.h"
#include "qUtil/qUtlBytes.h"

namespace {

const auto check = fuzzCheck;

// One insert of each kind, in an order that mismatches most formats.
const PlatMsgArg kArgs[] = {PlatMsgArg(-42), PlatMsgArg(uint64_t{0xfedcba9876543210u}), PlatMsgArg(2.5),
                            PlatMsgArg("text"), PlatMsgArg(static_cast<const void*>(kArgs)),
                            PlatMsgArg(static_cast<const char*>(nullptr)), PlatMsgArg(int8_t{-1})};
constexpr int kArgCount = sizeof kArgs / sizeof kArgs[0];

void checkFormat(const PlatMsgTable* table, uint32_t id, bool exists) {
  static const int kSizes[] = {1, 2, 7, 64, 4096};
  char buffer[4096 + 1];
  for (int size : kSizes) {
    for (int args : {0, 1, kArgCount}) {
      buffer[size] = '\x7f';
      int n = platMsgTableFormat(table, id, buffer, size, args ? kArgs : nullptr, args);
      check(n >= 0 && n < size && buffer[n] == 0 && std::strlen(buffer) == static_cast<size_t>(n));
      check(buffer[size] == '\x7f');  // nothing past the buffer
      if (!exists) check(n == 0);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzFile input("Messages.dll");
  input.Write(data, size);
  PlatMsgTable* table = platMsgTableLoad(input.path());
  if (!table) return 0;
  // Accepted, so the header and records below are whole: walk them for ids.
  QUtlByteReader r(data, size);
  r.skip(8);
  uint32_t flags = r.get_u32(), messages = r.get_u32(), indexed = r.get_u32(), pool_bytes = r.get_u32();
  check(r.ok() && platMsgTableHasIndex(table) == static_cast<int>(flags & 1));
  const uint8_t* pool = data + size - pool_bytes;
  uint32_t last = 0;
  for (uint32_t i = 0; i < messages; ++i) {
    uint32_t id = r.get_u32(), offset = r.get_u32(), length = r.get_u32();
    const char* text = platMsgTableText(table, id);
    check(text != nullptr && std::strlen(text) == length && std::memcmp(text, pool + offset, length) == 0);
    check(id > last);
    last = id;
    if (i < 64) checkFormat(table, id, true);
  }
  checkFormat(table, last + 1, platMsgTableText(table, last + 1) != nullptr);
  checkFormat(table, 0, false);
  for (uint32_t i = 0; i < indexed; ++i) {
    uint32_t offset = r.get_u32(), length = r.get_u32(), id = r.get_u32();
    std::string english(reinterpret_cast<const char*>(pool + offset), length);
    check(platMsgTableGetID(table, english.c_str()) == static_cast<int>(id));
  }
  check(r.ok());
  platMsgTableFree(table);
  return 0;
}
