// Writes the animation save harness's starting corpus with the save writer
// itself: games saved through the save-chunk registry over the harness's
// scene and animations, their chunks laid out as the harness reads them.
//   anim_save_seeds DIR
#include <cstdio>
#include <string>
#include <vector>

#include "app/CQSaveRegistry.h"
#include "fuzz_anim_save.h"
#include "platform/plat_file.h"
#include "qEffect/qEffActivation.h"
#include "qReader/CQarFile.h"
#include "qUtil/qUtlBytes.h"

namespace {

std::string g_dir;

// Saves the game and writes its animation chunks as one seed.
bool writeSeed(const char* name) {
  const std::string save = g_dir + "/" + name + ".sav";
  const std::string out = g_dir + "/" + name + ".bin";
  std::vector<uint8_t> bytes;
  CQarFile archive;
  if (qAppSaveGame(save.c_str()) != 1 || !platReadFile(save.c_str(), bytes) || !archive.OpenRead(save.c_str())) {
    std::fprintf(stderr, "anim_save_seeds: %s not saved\n", save.c_str());
    return false;
  }
  QUtlByteWriter seed;
  for (int i = 0; i < archive.count; ++i) {
    const QarEntry& e = archive.entries[i];
    const std::string entry = e.name;
    for (uint8_t kind = 0; kind < 3; ++kind) {
      if (entry.rfind(std::string(kFuzzAnimChunkNames[kind]) + "/", 0) != 0) continue;
      seed.put_u8(kind);
      seed.put_u32(e.size);
      seed.put_bytes(bytes.data() + e.offset, e.size);
    }
  }
  archive.Close();
  std::remove(save.c_str());
  FILE* f = std::fopen(out.c_str(), "wb");
  bool ok = f && std::fwrite(seed.bytes().data(), 1, seed.size(), f) == seed.size();
  if (f) ok = std::fclose(f) == 0 && ok;
  if (!ok) std::fprintf(stderr, "anim_save_seeds: %s not written\n", out.c_str());
  return ok;
}

// A start that leaves its record whether or not the start records it.
Animation* start(const char* name) {
  Animation* a = qEffAnimFind(name);
  int before = qEffActivationCount();
  Animation* run = qEffAnimActivate(a, nullptr, 0, 0, 0);
  if (a && qEffActivationCount() == before) qEffRecordActivate(a, nullptr, {0, 0, 0});
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: anim_save_seeds DIR\n");
    return 2;
  }
  g_dir = argv[1];
  const std::string anim = g_dir + "/anim.qbd";
  std::vector<uint8_t> file = fuzzAnimSaveFile();
  FILE* f = std::fopen(anim.c_str(), "wb");
  if (file.empty() || !f || std::fwrite(file.data(), 1, file.size(), f) != file.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "anim_save_seeds: %s not written\n", anim.c_str());
    return 1;
  }
  qAppCreateSaveRegistry();
  qEffInit();
  fuzzAnimSaveScene();
  qEffAnimSetFile(anim.c_str());
  if (qEffAnimLoadAll(nullptr) != 0) {
    std::fprintf(stderr, "anim_save_seeds: %s does not load\n", anim.c_str());
    return 1;
  }

  // Everything recorded: records, running animations mid-way, states.
  Animation* launch = start("carrier_launch");
  start("open_pilotjetexhaust");
  start("tower_lights");
  if (launch && launch->sequence_count > 0 && launch->sequences[0].events) {
    AnimSequence& s = launch->sequences[0];
    s.current = s.events + static_cast<uint32_t>(s.events[4] | s.events[5] << 8);
    s.run_state = QEFF_SEQ_IN_EVENT;
    s.seq_clock = 0.7f;
    s.event_clock = 0.5f;
    launch->clock = 0.7f;
  }
  if (!writeSeed("recorded")) return 1;
  // A stop among the records.
  qEffAnimStop(qEffAnimFind("tower_lights"), nullptr);
  qEffRecordReset(qEffAnimFind("tower_lights"), nullptr);
  if (!writeSeed("stopped")) return 1;
  // As the game sets the switches: only what the animations' flags force.
  qEffSetRecordActivations(0);
  qEffClearActivations();
  if (!writeSeed("game")) return 1;

  std::remove(anim.c_str());
  qEffShutdown();
  qAppFreeSaveRegistry();
  kwNodeArrayShutdown();
  return 0;
}
