// The material section reader on arbitrary bytes: a section it takes leaves
// a pool whose two lists hold every record once, whose textured and cycled
// materials point at drawable texture entries, and which finds, copies,
// frees and advances; written out and read back it writes the same bytes.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine_scene.h"
#include "fuzz_files.h"
#include "fuzz_model.h"
#include "qModel/kModel.h"
#include "qVideo/qVideo.h"

namespace {

const auto check = fuzzCheck;

std::vector<uint8_t> written() { return fuzzWrittenSection(kModWriteMaterials, kModGetMaterialArraySize()); }

int readBytes(const std::vector<uint8_t>& bytes) {
  FILE* f = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
  check(f != nullptr);
  int n = kModReadMaterials(f);
  std::fclose(f);
  return n;
}

// Links stay inside the pool and match both ways; a textured or cycled
// record is drawable (free records are cleared, so untextured).
void checkPool(int size) {
  for (int i = 0; i < size; ++i) {
    Material* m = kModMatlAt(i);
    check(m && kModMatlIndex(m) == i);
    check(m->prev >= -1 && m->prev < size && m->next >= -1 && m->next < size);
    if (m->next >= 0) check(kModMatlAt(m->next)->prev == i);
    if (m->flags & KMOD_MATL_TEXTURED) check(m->texture != nullptr);
    if (CycleTexture* c = m->cycle) {
      check(c->frame_count > 0 && c->frames_added <= c->frame_count);
      for (int k = 0; k < c->frame_count; ++k) check(c->frames[k] != nullptr);
      ++qVidFrameCounter;
      kModMatlAdvanceCycle(m);
      check(m->texture != nullptr);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    static EngineScene scene;
    fuzzRegisterTextures();
    return true;
  }();
  (void)ready;
  const std::vector<uint8_t> input(data, data + size);
  const int n = readBytes(input);
  check(n >= -1);
  if (n <= 0) return 0;
  check(kModGetMaterialArraySize() == n && kModGetMaterialCount() <= n);
  checkPool(n);

  const std::vector<uint8_t> once = written();
  check(readBytes(once) == n);
  check(written() == once);

  // The lists serve new materials, up to a full pool.
  Material query{};
  kModMatlReset(&query);
  query.r = 12.5f;
  Material* m = kModMatlFind(&query);
  check(m != nullptr);
  if (m != kModMatlDefault()) check(kModMatlFind(&query) == m);
  kModMatlFree(m);
  kModFreeMaterials();
  check(kModGetMaterialCount() == 0);
  return 0;
}
