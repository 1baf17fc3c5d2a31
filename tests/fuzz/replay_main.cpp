// Stands in for libFuzzer in ordinary builds: feeds every seed file, and
// its truncations from either end, to the harness once. Arguments are seed
// files or directories of them. Small seeds are cut at every length; a larger
// one (a world script, a full-screen bitmap) at every length near its ends,
// where headers and trailers sit, and at evenly spaced lengths between, so a
// replay stays short: every cut of a 36 KB script took minutes.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
constexpr size_t kEveryCut = 4 * 1024;  // seeds up to this are cut at every length
constexpr size_t kEdge = 256;            // lengths this near an end are all tried
constexpr size_t kSpacedCuts = 512;      // lengths tried between the edges
}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::vector<fs::path> seeds;
  for (int i = 1; i < argc; ++i) {
    if (fs::is_directory(argv[i])) {
      for (const auto& e : fs::directory_iterator(argv[i]))
        if (e.is_regular_file()) seeds.push_back(e.path());
    } else {
      seeds.push_back(argv[i]);
    }
  }
  if (seeds.empty()) {
    std::fprintf(stderr, "replay: no seeds\n");
    return 1;
  }
  size_t runs = 0;
  for (const fs::path& seed : seeds) {
    std::ifstream in(seed, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "replay: cannot read %s\n", seed.c_str());
      return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    const size_t size = bytes.size();
    const size_t stride = size <= kEveryCut ? 1 : size / kSpacedCuts;
    // Both ends cut: the trailer sits at the end, the blocks at the start.
    for (size_t n = 0; n <= size; ++n) {
      if (n >= kEdge && size - n >= kEdge && n % stride != 0) continue;
      LLVMFuzzerTestOneInput(bytes.data(), n);
      LLVMFuzzerTestOneInput(bytes.data() + n, bytes.size() - n);
      runs += 2;
    }
  }
  std::printf("replayed %zu seeds in %zu runs\n", seeds.size(), runs);
  return 0;
}
