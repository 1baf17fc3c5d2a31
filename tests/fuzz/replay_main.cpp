// Stands in for libFuzzer in ordinary builds: feeds every seed file, and
// every truncation of it, to the harness once. Arguments are seed files or
// directories of them.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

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
    // Both ends cut: the trailer sits at the end, the blocks at the start.
    for (size_t n = 0; n <= bytes.size(); ++n) {
      LLVMFuzzerTestOneInput(bytes.data(), n);
      LLVMFuzzerTestOneInput(bytes.data() + n, bytes.size() - n);
      runs += 2;
    }
  }
  std::printf("replayed %zu seeds in %zu runs\n", seeds.size(), runs);
  return 0;
}
