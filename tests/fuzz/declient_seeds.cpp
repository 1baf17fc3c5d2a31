// Writes the terrain-feature chunk harness's starting corpus with the
// module's own save callback: two craters and a quicksand patch on the
// harness's ground, saved through the save-chunk registry, each chunk read
// back from the saved game.
//   declient_seeds DIR
#include <cstdio>
#include <string>
#include <vector>

#include "app/CQSaveRegistry.h"
#include "fuzz_declient.h"

namespace {

using Chunk = std::vector<uint8_t>;

// Lays the chunks end to end, each behind a single length byte, which is how the harness splits
// its input. A chunk must therefore be at most 255 bytes long; one of 3 bytes takes 4 in the file.
bool write(const std::string& path, const std::vector<const Chunk*>& chunks) {
  std::vector<uint8_t> out;
  for (const Chunk* c : chunks) {
    out.push_back(static_cast<uint8_t>(c->size()));
    out.insert(out.end(), c->begin(), c->end());
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // Buffered bytes may reach the disk only at the close, so a failed close counts as a failed
  // write.
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) std::fprintf(stderr, "declient_seeds: %s not written\n", path.c_str());
  return ok;
}

int fail(const std::string& why) {
  std::fprintf(stderr, "declient_seeds: %s\n", why.c_str());
  return 1;
}

}  // namespace

// Builds the features, saves the game, picks the module's chunks out of the archive and recombines
// them into three seeds. Returns 2 for wrong usage and 1 for any step that fails, with the reason
// on stderr.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: declient_seeds DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  qAppCreateSaveRegistry();
  if (!fuzzDecConfig() || !fuzzDecScene()) return fail("the terrain features did not start");
  QDecCraterParams c{};
  qDecGetCraterParams(&c);
  c.x = 50, c.z = -50;
  QDecQuickSandParams q{};
  qDecGetQuickSandParams(&q);
  q.x = 150, q.z = -50;
  if (qDecCrater(&c) != 0 || qDecQuickSand(&q) != 0) return fail("a crater or quicksand was refused");
  // The struct is reused, so apart from place and flags the second crater starts from what the
  // first call left in it.
  c.x = 150, c.z = -150, c.flags = 0;
  if (qDecCrater(&c) != 0) return fail("the second crater was refused");
  const std::string save = dir + "/declient.sav";
  if (qAppSaveGame(save.c_str()) != 1) return fail(save + " not saved");
  CQarFile qar;
  if (qar.OpenRead(save.c_str()) != 1) return fail(save + " does not open");
  std::vector<Chunk> chunks;
  for (int i = 0; i < qar.count; ++i) {
    // Searching backwards from position 0 can match only at the start of the name, which makes
    // this a prefix test.
    if (std::string(qar.entries[i].name).rfind("qDEClient/", 0) != 0) continue;  // the scene's own chunk
    Chunk bytes(qar.entries[i].size);
    int size = static_cast<int>(bytes.size());
    if (qar.ReadEntry(qar.entries[i].name, bytes.data(), &size) != 0) return fail(save + ": a chunk does not read");
    chunks.push_back(bytes);
  }
  qar.FreeDirectory();
  std::remove(save.c_str());
  // The seeds below pick chunks by index, so they rely on this count and on the archive keeping
  // the order in which the chunks were saved.
  if (chunks.size() != 4) return fail(save + " does not hold four chunks");  // Dummy, Crater0, QSand0, Crater1
  // The last seed repeats chunk 0 between a crater and the quicksand, so the loader meets it again
  // with records already handled. The first failed write skips the rest, but the shutdown still
  // runs.
  const bool ok = write(dir + "/all.bin", {&chunks[0], &chunks[1], &chunks[2], &chunks[3]}) &&
                  write(dir + "/crater.bin", {&chunks[1]}) &&
                  write(dir + "/reset_twice.bin", {&chunks[0], &chunks[1], &chunks[0], &chunks[2]});
  qDecShutdown();
  qAppFreeSaveRegistry();
  return ok ? 0 : 1;
}
