// The game options' save chunk "OPTIONS" on arbitrary bytes: only a chunk of
// exactly 60 bytes is taken, and what it gives writes back as the same bytes
// (but for the list word and the padding, which are written as 0); any other
// chunk leaves the record as it was.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_files.h"
#include "game/mission/GameSetup.h"
#include "qUtil/qUtlBytes.h"

namespace {

const auto check = fuzzCheck;

// The bytes that mean nothing in the file.
bool isMeaningless(size_t offset) {
  return offset < 4 || offset == 26 || offset == 27 || (offset >= 33 && offset <= 35) ||
         (offset >= 49 && offset <= 51) || offset >= 57;
}

std::vector<uint8_t> written(const CGameSetup& setup) {
  QUtlByteWriter out;
  setup.WriteChunk(out);
  return out.bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CGameSetup setup;
  setup.Reset();
  setup.enemy_types = {"mig29", "su27"};
  const std::vector<uint8_t> before = written(setup);
  const int result = setup.LoadChunk(data, size);
  const std::vector<uint8_t> after = written(setup);
  check(after.size() == static_cast<size_t>(kGameOptionsChunkSize));
  // The record keeps its own enemy types whatever the chunk holds.
  check(setup.enemy_types.size() == 2);
  if (size != static_cast<size_t>(kGameOptionsChunkSize)) {
    check(result == -1);
    check(after == before);
    return 0;
  }
  check(result == 0);
  for (size_t i = 0; i < after.size(); ++i) check(isMeaningless(i) ? after[i] == 0 : after[i] == data[i]);
  return 0;
}
