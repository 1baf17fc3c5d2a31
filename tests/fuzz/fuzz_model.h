// What the model harnesses and their seed writer share: the texture table
// the sections' texture indices refer to, and a section written to bytes.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "fuzz_files.h"
#include "qImage/qImgTexture.h"

inline const char* const kFuzzTextures[] = {"deck", "sea_1", "sea_2", "sea_3", "hazard"};

// Registers the fuzz textures, once, in table order.
inline void fuzzRegisterTextures() {
  if (qImgTextureCount == 0)
    for (const char* name : kFuzzTextures) qImgAddTexture(name);
}

// What a section writer writes, as bytes; it must report writing `size`.
inline std::vector<uint8_t> fuzzWrittenSection(int (*writer)(FILE*), int size) {
  FILE* f = std::tmpfile();
  fuzzCheck(f != nullptr);
  fuzzCheck(writer(f) == size);
  std::vector<uint8_t> bytes(static_cast<size_t>(std::ftell(f)));
  std::rewind(f);
  fuzzCheck(std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size());
  std::fclose(f);
  return bytes;
}
