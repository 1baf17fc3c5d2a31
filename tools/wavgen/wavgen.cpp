// wavgen: writes the demo sounds as wave files.
//   wavgen high|med|low OUTDIR      every demo sound at that quality
#include <cstdio>
#include <cstring>
#include <string>

#include "wav_write.h"

// Maps the quality word to a preset, then synthesises, encodes and writes each demo sound in turn;
// bad arguments exit with 2, and the first failed write exits with 1, leaving earlier files in
// place.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: wavgen high|med|low OUTDIR\n");
    return 2;
  }
  WavQuality q;
  if (std::strcmp(argv[1], "high") == 0) q = kWavHigh;
  else if (std::strcmp(argv[1], "med") == 0) q = kWavMedium;
  else if (std::strcmp(argv[1], "low") == 0) q = kWavLow;
  else {
    std::fprintf(stderr, "wavgen: unknown quality %s\n", argv[1]);
    return 2;
  }
  for (const std::string& name : wavDemoNames()) {
    // Fresh for each sound, so one sound's cue positions cannot carry over into the next file.
    std::vector<uint32_t> cues;
    std::vector<float> samples = wavDemoSamples(name, q.rate, &cues);
    std::vector<uint8_t> bytes = wavEncode(q, samples, cues);
    std::string path = std::string(argv[2]) + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the disk only here, so a full disk can show up after fwrite has
    // reported success.
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) {
      std::fprintf(stderr, "wavgen: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
