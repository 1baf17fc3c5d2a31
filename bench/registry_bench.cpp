// Start-up time: opening a settings key reads its whole hive file, which a
// damaged or hostile file can make large (up to the reader's 16 MB cap).
// Opening must grow in proportion to the number of values, not faster.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/plat_registry.h"

namespace {

constexpr const char* kKey = "SOFTWARE\\Kelvo\\Bench";

// A registry root holding one key of `count` values, as the registry writes them.
struct Hive {
  std::filesystem::path root;
  explicit Hive(int64_t count) {
    root = std::filesystem::temp_directory_path() / ("kelvo_registry_bench_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    platRegSetRoot(root.c_str());
    PlatRegKey* key = platRegCreateKey(PLAT_HKEY_CURRENT_USER, kKey);
    char name[32];
    for (int64_t i = 0; i < count; ++i) {
      std::snprintf(name, sizeof name, "Setting%07lld", static_cast<long long>(i));
      uint8_t bytes[8] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 0, 0, 1, 2, 3, 4};
      if (i % 2)
        platRegSetValue(key, name, PLAT_REG_DWORD, bytes, 4);
      else
        platRegSetValue(key, name, PLAT_REG_BINARY, bytes, sizeof bytes);
    }
    platRegCloseKey(key);
  }
  ~Hive() {
    platRegSetRoot(nullptr);
    std::filesystem::remove_all(root);
  }
};

void BM_OpenHive(benchmark::State& state) {
  Hive hive(state.range(0));
  for (auto _ : state) {
    PlatRegKey* key = platRegOpenKey(PLAT_HKEY_CURRENT_USER, kKey);
    if (!key) {
      state.SkipWithError("the key did not open");
      break;
    }
    platRegCloseKey(key);
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenHive)->Arg(10000)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
