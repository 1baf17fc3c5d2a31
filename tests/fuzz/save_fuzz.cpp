// The save-game load path on arbitrary archives: every chunk of a sound
// archive reaches the handler its name gives, with its key and exact bytes,
// in archive order until a handler stops the load; handlers without a chunk
// hear of it once; a chunk read back through a load stream gives the same
// bytes; and a save of what was loaded loads the same again.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/CQSaveRegistry.h"
#include "fuzz_app.h"
#include "fuzz_files.h"
#include "qReader/CQarFile.h"

namespace {

const auto check = fuzzCheck;

struct Chunk {
  std::string key;
  std::vector<uint8_t> bytes;
  bool operator==(const Chunk&) const = default;
};
using Calls = std::vector<std::vector<Chunk>>;  // per handler, in call order

Calls g_calls;
QSaveHandler* g_handlers[kFuzzHandlerCount];

int indexOf(const void* user) { return static_cast<int>(reinterpret_cast<intptr_t>(user)); }

int loadChunk(QSaveContext* c, const char* key, const void* data, int size, void* user) {
  int h = indexOf(user);
  check(c && c->registry == qAppGetSaveRegistry() && c->handler == g_handlers[h]);
  check(key && data && size >= 0);
  const auto* bytes = static_cast<const uint8_t*>(data);
  g_calls[h].push_back({key, std::vector<uint8_t>(bytes, bytes + size)});
  if (std::string_view(kFuzzHandlers[h].name) == "Pilot") {
    // Read back through stdio, as callbacks that fscanf their state do.
    FILE* f = qAppOpenLoadTempFile(data, size);
    check(f != nullptr);
    std::vector<uint8_t> back(static_cast<size_t>(size) + 1);
    check(std::fread(back.data(), 1, back.size(), f) == static_cast<size_t>(size));
    check(std::memcmp(back.data(), data, static_cast<size_t>(size)) == 0);
    check(std::fseek(f, 0, SEEK_END) == 0 && std::ftell(f) == size);
  }
  if (std::string_view(kFuzzHandlers[h].name) == "Stop" && std::string_view(key) == "end") c->registry->stop = 1;
  return 1;
}

// Writes back every chunk the handler was given.
const Calls* g_resave = nullptr;
int saveChunks(QSaveContext* c, void* user) {
  for (const Chunk& k : (*g_resave)[indexOf(user)])
    check(qAppWriteSaveChunk(c, k.key.c_str(), k.bytes.data(), static_cast<int>(k.bytes.size())) == 1);
  return 1;
}

void startRegistry() {
  qAppCreateSaveRegistry();
  for (int h = 0; h < kFuzzHandlerCount; ++h) {
    g_handlers[h] = qAppRegisterSaveHandler(kFuzzHandlers[h].name, saveChunks, loadChunk, kFuzzHandlers[h].order,
                                            reinterpret_cast<void*>(static_cast<intptr_t>(h)));
    check(g_handlers[h] != nullptr);
  }
  g_calls.assign(kFuzzHandlerCount, {});
}

// What the load must hand out, worked out from the archive layer alone.
Calls expectedCalls(CQarFile& archive, const uint8_t* data) {
  Calls calls(kFuzzHandlerCount);
  std::vector<bool> served(kFuzzHandlerCount);
  for (int i = 0; i < archive.count; ++i) {
    const QarEntry& e = archive.entries[i];
    std::string_view name(e.name, strnlen(e.name, sizeof e.name));
    size_t slash = name.find('/');
    if (slash == std::string_view::npos) continue;
    int h = 0;
    while (h < kFuzzHandlerCount && name.substr(0, slash) != kFuzzHandlers[h].name) ++h;
    if (h == kFuzzHandlerCount) continue;
    std::string_view key = name.substr(slash + 1);
    key = key.substr(0, key.find(' '));
    calls[h].push_back({std::string(key), std::vector<uint8_t>(data + e.offset, data + e.offset + e.size)});
    served[h] = true;
    if (std::string_view(kFuzzHandlers[h].name) == "Stop" && key == "end") return calls;
  }
  for (int h = 0; h < kFuzzHandlerCount; ++h)
    if (!served[h]) calls[h].push_back({"", {}});
  return calls;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzFile input("save.qbd");
  static FuzzDir scratch("save");
  input.Write(data, size);

  CQarFile oracle;
  bool sound = oracle.OpenRead(input.path()) == 1;
  startRegistry();
  int loaded = qAppLoadGame(input.path());
  Calls first = g_calls;
  if (!sound) {
    check(loaded == 0);
    for (const auto& c : first) check(c.empty());
    qAppFreeSaveRegistry();
    return 0;
  }
  check(loaded == 1 && first == expectedCalls(oracle, data));
  oracle.Close();

  // Saved in handler order and loaded again, each handler gets what it had.
  const std::string path = scratch.path() + "again.qbd";
  g_resave = &first;
  check(qAppSaveGame(path.c_str()) == 1);
  g_calls.assign(kFuzzHandlerCount, {});
  check(qAppLoadGame(path.c_str()) == 1);
  check(g_calls == first);
  qAppFreeSaveRegistry();
  return 0;
}
