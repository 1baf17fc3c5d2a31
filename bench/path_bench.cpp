// Load time: every file open resolves an engine path first.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "platform/plat_file.h"

namespace {

// Times resolving a path to a file in a small temporary tree, which each benchmark builds before
// its loop and removes at the end, once spelled as on disk and once not.
struct Tree {
  std::filesystem::path root;
  Tree() {
    root = std::filesystem::temp_directory_path() / "kelvo_path_bench";
    std::filesystem::create_directories(root / "Data" / "Common" / "QRDR");
    std::ofstream(root / "Data" / "Common" / "QRDR" / "Weapons.qrd") << "x";
  }
  ~Tree() { std::filesystem::remove_all(root); }
};

void BM_ResolveExact(benchmark::State& state) {
  Tree tree;
  std::string path = (tree.root / "Data/Common/QRDR/Weapons.qrd").string();
  for (auto _ : state) benchmark::DoNotOptimize(platResolvePath(path));
}
BENCHMARK(BM_ResolveExact);

void BM_ResolveFoldedCase(benchmark::State& state) {
  Tree tree;
  // Below the root, both separators and letter case differ from the disk, so the names have to be
  // matched without regard to case.
  std::string path = tree.root.string() + "\\data\\common\\qrdr\\weapons.qrd";
  for (auto _ : state) benchmark::DoNotOptimize(platResolvePath(path));
}
BENCHMARK(BM_ResolveFoldedCase);

}  // namespace
