// Saved games: handler order, chunk names, loading with defaults for what is
// missing or broken, failed writes that keep the old save, and the player-name rule.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/CQSaveRegistry.h"
#include "app/qAppSaveName.h"
#include "qReader/CQarFile.h"
#include "qUtil/qUtlBytes.h"
#include "test_temp_dir.h"

namespace fs = std::filesystem;

namespace {

// One registered handler: writes the chunks it is given, records what it loads.
struct Probe {
  // Pairs of key and bytes, written in this order.
  std::vector<std::pair<std::string, std::string>> to_write;
  std::vector<std::pair<std::string, std::string>> loaded;  // key, bytes
  // Several probes can share one log, which then shows their order relative to each other. Null
  // turns logging off.
  std::vector<std::string>* log = nullptr;
  const char* name = "";
};

// Returns 1 even if a chunk write was refused. The save must notice the refusal by itself, and the
// refused-chunk test depends on that.
int probeSave(QSaveContext* context, void* user) {
  auto* p = static_cast<Probe*>(user);
  if (p->log) p->log->push_back(std::string("save ") + p->name);
  for (auto& [key, bytes] : p->to_write)
    qAppWriteSaveChunk(context, key.c_str(), bytes.data(), static_cast<int>(bytes.size()));
  return 1;
}

int probeLoad(QSaveContext*, const char* key, const void* data, int size, void* user) {
  auto* p = static_cast<Probe*>(user);
  if (p->log) p->log->push_back(std::string("load ") + p->name + "/" + key);
  // Built from pointer and size, so zero bytes inside a chunk survive.
  p->loaded.emplace_back(key, std::string(static_cast<const char*>(data), static_cast<size_t>(size)));
  return 1;
}

// A settings-like record as a real handler keeps it: any chunk that does not
// hold the whole record leaves the defaults.
struct Options {
  int32_t volume = 80;
  float sensitivity = 1.5f;
  // Counts load calls. It is carried over when the record is replaced, so a reset to defaults does
  // not hide a call.
  int loads = 0;
};

int optionsSave(QSaveContext* context, void* user) {
  auto* o = static_cast<Options*>(user);
  QUtlByteWriter w;
  w.put_i32(o->volume);
  w.put_f32(o->sensitivity);
  // The record is 4 + 4 = 8 bytes, and a refused write becomes the handler's own result.
  return qAppWriteSaveChunk(context, "record", w.bytes().data(), static_cast<int>(w.size()));
}

int optionsLoad(QSaveContext*, const char*, const void* data, int size, void* user) {
  auto* o = static_cast<Options*>(user);
  ++o->loads;
  // Both fields go into locals first and r.ok() is asked once after them. A short chunk therefore
  // never leaves a new volume beside an old sensitivity.
  QUtlByteReader r(data, static_cast<size_t>(size));
  int32_t volume = r.get_i32();
  float sensitivity = r.get_f32();
  *o = r.ok() ? Options{volume, sensitivity, o->loads} : Options{80, 1.5f, o->loads};
  return r.ok();
}

class SaveRegistryTest : public ::testing::Test {
 protected:
  TestTempDir scratch;
  // Initialised from scratch, so it must stay declared after it.
  fs::path dir = scratch.path();
  std::string save_path;

  void SetUp() override {
    fs::create_directories(dir / "SavedGames");
    save_path = (dir / "SavedGames" / "Maverick").string();
    // Every test starts with a fresh registry, so handlers never carry over from one test to
    // another.
    qAppCreateSaveRegistry();
  }
  void TearDown() override {
    // One test frees the registry itself, so this call can also come when there is none.
    qAppFreeSaveRegistry();
  }

  // Entry names of an archive, read back without the registry.
  static std::vector<std::string> entryNames(const std::string& path) {
    CQarFile ar;
    std::vector<std::string> names;
    // An archive that can't be opened gives an empty list, which fails the comparisons in the
    // callers.
    if (!ar.OpenRead(path.c_str())) return names;
    for (int i = 0; i < ar.count; ++i) names.emplace_back(ar.entries[i].name);
    return names;
  }
  // An archive written directly, for saves the registry would never write.
  static void writeArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    CQarFile ar;
    ASSERT_EQ(ar.Create(path.c_str()), 1);
    for (auto& [name, bytes] : entries) ASSERT_EQ(ar.AddEntry(name.c_str(), bytes.data(), static_cast<int>(bytes.size())), 1);
    ASSERT_EQ(ar.Close(), 1);
  }
  bool tempLeftBehind() const {
    // A finished or failed save may leave nothing but Maverick here; any other name counts as a
    // leftover.
    for (auto& e : fs::directory_iterator(dir / "SavedGames"))
      if (e.path().filename() != "Maverick") return true;
    return false;
  }
};

TEST_F(SaveRegistryTest, HandlersSaveInAscendingOrderAndLoadBackInThatOrder) {
  std::vector<std::string> log;
  // The second chunk has a zero byte in front and needs its explicit length of 3.
  Probe weapons{{{"w1", "gun"}, {"w2", std::string("\0\1\2", 3)}}, {}, &log, "Weapons"};
  Probe anim{{{"a", "spin"}}, {}, &log, "AnimActivation"};
  // An empty chunk must be stored and delivered too, not skipped.
  Probe world{{{"k", ""}}, {}, &log, "KWWorld"};
  ASSERT_NE(qAppRegisterSaveHandler("Weapons", probeSave, probeLoad, 1000, &weapons), nullptr);
  ASSERT_NE(qAppRegisterSaveHandler("AnimActivation", probeSave, probeLoad, 50, &anim), nullptr);
  ASSERT_NE(qAppRegisterSaveHandler("KWWorld", probeSave, probeLoad, 1000, &world), nullptr);

  ASSERT_EQ(qAppSaveGame(save_path.c_str()), 1);
  // Order 50 goes before 1000. Weapons and KWWorld share 1000 and keep the order in which they
  // were registered.
  EXPECT_EQ(entryNames(save_path), (std::vector<std::string>{"AnimActivation/a", "Weapons/w1", "Weapons/w2", "KWWorld/k"}));
  EXPECT_FALSE(tempLeftBehind());

  // Removes the save lines so that the next comparison sees the load alone.
  log.clear();
  ASSERT_EQ(qAppLoadGame(save_path.c_str()), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"load AnimActivation/a", "load Weapons/w1", "load Weapons/w2", "load KWWorld/k"}));
  EXPECT_EQ(anim.loaded, anim.to_write);
  EXPECT_EQ(weapons.loaded, weapons.to_write);
  EXPECT_EQ(world.loaded, world.to_write);
}

TEST_F(SaveRegistryTest, RegistrationRefusesDuplicatesAndNamesThatCouldNotBeFoundAgain) {
  Probe p;
  EXPECT_NE(qAppRegisterSaveHandler("Weapons", probeSave, probeLoad, 1000, &p), nullptr);
  EXPECT_EQ(qAppRegisterSaveHandler("Weapons", probeSave, probeLoad, 5, &p), nullptr);
  EXPECT_NE(qAppRegisterSaveHandler("weapons", probeSave, probeLoad, 5, &p), nullptr);  // names are case-sensitive
  // Entries are named handler, slash, key. A name with a slash would be split too early on loading
  // and one with a blank would be cut there, so neither handler would be found again.
  for (const char* bad : {static_cast<const char*>(nullptr), "", "Anim/Sub", "Running Anim",
                          "A123456789012345678901234567890123456789012345678901234567890xy"}) {
    SCOPED_TRACE(bad ? bad : "(null)");
    EXPECT_EQ(qAppRegisterSaveHandler(bad, probeSave, probeLoad, 1, &p), nullptr);
  }
  // Just "Weapons" and "weapons" got in; the refused calls left nothing behind.
  EXPECT_EQ(qAppGetSaveRegistry()->handlers.size(), 2u);
}

TEST_F(SaveRegistryTest, WithoutARegistryNothingIsRegisteredSavedOrLoaded) {
  qAppFreeSaveRegistry();
  Probe p;
  EXPECT_EQ(qAppRegisterSaveHandler("Anim", probeSave, probeLoad, 52, &p), nullptr);
  EXPECT_EQ(qAppSaveGame(save_path.c_str()), 0);
  // The save must fail before it touches the disk.
  EXPECT_FALSE(fs::exists(save_path));
  EXPECT_EQ(qAppLoadGame(save_path.c_str()), 0);
  EXPECT_EQ(qAppOpenSaveTempFile(), nullptr);
  EXPECT_EQ(qAppOpenLoadTempFile("x", 1), nullptr);
}

TEST_F(SaveRegistryTest, LoadSkipsForeignEntriesAndCutsKeysAtTheFirstBlank) {
  writeArchive(save_path, {{"Anim/a", "1"}, {"Ghost/x", "2"}, {"noslash", "3"}, {"Anim/b c", "4"}, {"Anim/d/e", "5"}});
  std::vector<std::string> log;
  Probe anim{{}, {}, &log, "Anim"};
  qAppRegisterSaveHandler("Anim", probeSave, probeLoad, 52, &anim);
  ASSERT_EQ(qAppLoadGame(save_path.c_str()), 1);
  // Ghost has no handler and noslash names none, yet the load still succeeds. The first slash ends
  // the handler name, so "Anim/d/e" gives the key "d/e", while "b c" is cut to "b".
  EXPECT_EQ(anim.loaded, (std::vector<std::pair<std::string, std::string>>{{"a", "1"}, {"b", "4"}, {"d/e", "5"}}));
}

TEST_F(SaveRegistryTest, EntriesWhoseNamesDifferOnlyInCaseEachDeliverTheirOwnBytes) {
  writeArchive(save_path, {{"Anim/key", "first"}, {"Anim/KEY", "second"}});
  Probe anim{{}, {}, nullptr, "Anim"};
  qAppRegisterSaveHandler("Anim", probeSave, probeLoad, 52, &anim);
  ASSERT_EQ(qAppLoadGame(save_path.c_str()), 1);
  // A lookup by name that ignored case would deliver "first" twice.
  EXPECT_EQ(anim.loaded, (std::vector<std::pair<std::string, std::string>>{{"key", "first"}, {"KEY", "second"}}));
}

TEST_F(SaveRegistryTest, MissingOrShortChunksGiveThatHandlerItsDefaultsWhileTheOthersLoad) {
  // OPTIONS holds 3 of its 8 bytes; "Anim" is complete; "RunningAnim" has nothing.
  writeArchive(save_path, {{"OPTIONS/record", "abc"}, {"Anim/a", "spin"}});
  // Both records start away from the defaults, so a handler that was never called would show.
  Options options{5, 9.0f};
  Options running{7, 2.0f};
  Probe anim{{}, {}, nullptr, "Anim"};
  qAppRegisterSaveHandler("OPTIONS", optionsSave, optionsLoad, 100, &options);
  qAppRegisterSaveHandler("RunningAnim", optionsSave, optionsLoad, 51, &running);
  qAppRegisterSaveHandler("Anim", probeSave, probeLoad, 52, &anim);

  ASSERT_EQ(qAppLoadGame(save_path.c_str()), 1);
  EXPECT_EQ(options.volume, 80);
  EXPECT_EQ(options.sensitivity, 1.5f);
  EXPECT_EQ(running.volume, 80);
  // A handler without any chunk is still called once. Its reader comes up short, and that is what
  // puts the defaults in place.
  EXPECT_EQ(running.loads, 1);
  EXPECT_EQ(anim.loaded, (std::vector<std::pair<std::string, std::string>>{{"a", "spin"}}));
}

TEST_F(SaveRegistryTest, AHandlerRecordRoundTripsFieldByField) {
  Options options{33, 0.25f};
  qAppRegisterSaveHandler("OPTIONS", optionsSave, optionsLoad, 100, &options);
  ASSERT_EQ(qAppSaveGame(save_path.c_str()), 1);
  // i32 33 and f32 0.25 little-endian, then one 148-byte entry and the trailer.
  std::ifstream in(save_path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(bytes.size(), 8u + 148u + 8u);
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x21\0\0\0\0\0\x80\x3e", 8));

  // Overwrites the record so that the values checked below can only come from the file.
  options = Options{1, 1.0f};
  ASSERT_EQ(qAppLoadGame(save_path.c_str()), 1);
  EXPECT_EQ(options.volume, 33);
  EXPECT_EQ(options.sensitivity, 0.25f);
}

TEST_F(SaveRegistryTest, ARefusedChunkFailsTheSaveAndKeepsThePreviousOne) {
  Probe p{{{"good", "v1"}}, {}, nullptr, "Anim"};
  qAppRegisterSaveHandler("Anim", probeSave, probeLoad, 52, &p);
  ASSERT_EQ(qAppSaveGame(save_path.c_str()), 1);

  // "Anim/" and this key make 64 characters: one more than the name field holds.
  const std::string long_key(59, 'k');
  // The good chunk is accepted before the long key is refused, so the failure has to throw away v2
  // as well.
  p.to_write = {{"good", "v2"}, {long_key, "x"}};
  EXPECT_EQ(qAppSaveGame(save_path.c_str()), 0);
  EXPECT_FALSE(tempLeftBehind());

  p.to_write = {{std::string(58, 'k'), "fits"}};  // exactly 63 characters
  // Saved to another path, which leaves the v1 save in place for the load at the end.
  EXPECT_EQ(qAppSaveGame((dir / "other").string().c_str()), 1);
  EXPECT_EQ(entryNames((dir / "other").string()), (std::vector<std::string>{"Anim/" + std::string(58, 'k')}));

  ASSERT_EQ(qAppLoadGame(save_path.c_str()), 1);
  EXPECT_EQ(p.loaded, (std::vector<std::pair<std::string, std::string>>{{"good", "v1"}}));
}

TEST_F(SaveRegistryTest, ASaveInterruptedByAFailingWriteKeepsThePreviousOne) {
  Probe p{{{"state", "v1"}}, {}, nullptr, "Anim"};
  qAppRegisterSaveHandler("Anim", probeSave, probeLoad, 52, &p);
  ASSERT_EQ(qAppSaveGame(save_path.c_str()), 1);

  // The file-size limit makes the disk refuse the write halfway through the chunk.
  p.to_write = {{"state", std::string(256 * 1024, 'z')}};
  struct rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // By default SIGXFSZ ends the process. When it is ignored, the write fails with an error that
  // the save can handle.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = old_limit;
  // Lowers just the soft limit; the hard one stays, so the old value can be set again afterwards.
  limit.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  int result = qAppSaveGame(save_path.c_str());
  // The limit holds for the whole process, so it is lifted before any check can leave the test or
  // write output.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_EQ(result, 0);
  EXPECT_FALSE(tempLeftBehind());
  ASSERT_EQ(qAppLoadGame(save_path.c_str()), 1);
  EXPECT_EQ(p.loaded, (std::vector<std::pair<std::string, std::string>>{{"state", "v1"}}));
}

TEST_F(SaveRegistryTest, ASaveThatCannotBeCreatedCallsNoHandler) {
  std::vector<std::string> log;
  Probe p{{{"a", "b"}}, {}, &log, "Anim"};
  qAppRegisterSaveHandler("Anim", probeSave, probeLoad, 52, &p);
  // The folder is missing, so creating the file fails first and no handler runs for a save that
  // could not be kept.
  EXPECT_EQ(qAppSaveGame((dir / "NoSuchDir" / "Maverick").string().c_str()), 0);
  EXPECT_EQ(qAppLoadGame((dir / "NoSuchDir" / "Maverick").string().c_str()), 0);
  EXPECT_TRUE(log.empty());
}

TEST_F(SaveRegistryTest, TruncatedSavesAreRefusedWithoutCallingAnyHandler) {
  Probe a{{{"a", "alpha-bytes"}, {"b", "beta"}}, {}, nullptr, "Anim"};
  Options options{12, 3.0f};
  qAppRegisterSaveHandler("Anim", probeSave, probeLoad, 52, &a);
  qAppRegisterSaveHandler("OPTIONS", optionsSave, optionsLoad, 100, &options);
  ASSERT_EQ(qAppSaveGame(save_path.c_str()), 1);
  std::ifstream in(save_path, std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), {});
  // Three chunks of 11, 4 and 8 bytes, three entries of 148 and the 8-byte trailer: 475 bytes.
  ASSERT_EQ(whole.size(), 11u + 4u + 8u + 3u * 148u + 8u);

  const std::string cut_path = (dir / "cut").string();
  // Tries each length from 0 to 474, so the cut falls in the chunks, the entries and the trailer
  // in turn.
  for (size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    // The temporary stream closes at the end of the statement, so the cut file is complete before
    // it is loaded.
    std::ofstream(cut_path, std::ios::binary | std::ios::trunc) << whole.substr(0, length);
    // Reset in each round, so a call made for one length can't be mistaken for one made at
    // another.
    a.loaded.clear();
    options = Options{12, 3.0f};
    EXPECT_EQ(qAppLoadGame(cut_path.c_str()), 0);
    EXPECT_TRUE(a.loaded.empty());
    EXPECT_EQ(options.loads, 0);
    EXPECT_EQ(options.volume, 12);  // a refused save leaves the current state alone
  }
  // The uncut file loads, which shows that the refusals above came from the cutting.
  ASSERT_EQ(qAppLoadGame(save_path.c_str()), 1);
  EXPECT_EQ(a.loaded.size(), 2u);
}

int stopAfterFirst(QSaveContext* context, const char* key, const void* data, int size, void* user) {
  probeLoad(context, key, data, size, user);
  // The flag is raised from inside the callback, through the registry that the context points to.
  context->registry->stop = 1;
  return 1;
}

TEST_F(SaveRegistryTest, TheStopFlagEndsALoadAfterTheCurrentChunk) {
  writeArchive(save_path, {{"Anim/a", "1"}, {"Anim/b", "2"}});
  Probe p{{}, {}, nullptr, "Anim"};
  Probe other{{}, {}, nullptr, "Other"};
  qAppRegisterSaveHandler("Anim", probeSave, stopAfterFirst, 52, &p);
  qAppRegisterSaveHandler("Other", probeSave, probeLoad, 60, &other);
  // A stopped load still counts as a success.
  ASSERT_EQ(qAppLoadGame(save_path.c_str()), 1);
  EXPECT_EQ(p.loaded.size(), 1u);
  // Other has no chunk in the archive and would otherwise get the single call for missing data;
  // the stop suppresses that too.
  EXPECT_TRUE(other.loaded.empty());
}

TEST_F(SaveRegistryTest, ChunkWritesOutsideASaveAreRefused) {
  // The null second member means that no archive is being written.
  QSaveContext context{qAppGetSaveRegistry(), nullptr};
  EXPECT_EQ(qAppWriteSaveChunk(&context, "k", "x", 1), 0);
  EXPECT_EQ(qAppWriteSaveChunk(nullptr, "k", "x", 1), 0);
}

// Streams: the save side rewrites its first byte after seeking back, which a
// stream that only appends would lose.
int streamSave(QSaveContext* context, void*) {
  FILE* f = qAppOpenSaveTempFile();
  if (!f) return 0;
  std::fprintf(f, "hello %d", 42);
  // Back to the start, so that 'J' replaces the 'h' and the text becomes "Jello 42".
  std::fseek(f, 0, SEEK_SET);
  std::fputc('J', f);
  FILE* forgotten = qAppOpenSaveTempFile();  // left open: the save removes it
  std::fputs("junk", forgotten);
  // The cleanup after the save has to cope with a stream that is already closed.
  FILE* closed = qAppOpenSaveTempFile();  // closed by the callback itself
  std::fclose(closed);
  // The position is 1 here, just after the 'J', yet the chunk must hold the text from its
  // beginning.
  return qAppWriteSaveTempFile(f, context, "text");
}

struct StreamResult {
  std::string text;
  // Starts at -1, so a callback that never got this far can't pass for one that removed its
  // stream.
  int removed = -1;
  int write_result = -1;
};

int streamLoad(QSaveContext*, const char*, const void* data, int size, void* user) {
  auto* r = static_cast<StreamResult*>(user);
  // Turns the chunk's bytes into a stream, so a loader can use the stdio calls.
  FILE* f = qAppOpenLoadTempFile(data, size);
  if (!f) return 0;
  char line[32] = {};
  if (std::fgets(line, sizeof line, f)) r->text = line;
  // Called after the line has been copied out, since the stream is gone afterwards.
  r->removed = qAppRemoveTempFiles(f);
  return 1;
}

TEST_F(SaveRegistryTest, ChunksWrittenAndReadThroughStreamsRoundTrip) {
  StreamResult result;
  qAppRegisterSaveHandler("Stream", streamSave, streamLoad, 10, &result);
  ASSERT_EQ(qAppSaveGame(save_path.c_str()), 1);
  EXPECT_EQ(entryNames(save_path), (std::vector<std::string>{"Stream/text"}));
  // Neither the written stream, the forgotten one nor the one closed early may stay on the list.
  EXPECT_TRUE(qAppGetSaveRegistry()->temp_streams.empty());
  ASSERT_EQ(qAppLoadGame(save_path.c_str()), 1);
  EXPECT_EQ(result.text, "Jello 42");
  EXPECT_EQ(result.removed, 1);
}

TEST_F(SaveRegistryTest, WritingAStreamTheRegistryDoesNotOwnFailsTheSave) {
  Probe p{{{"good", "v1"}}, {}, nullptr, "Anim"};
  qAppRegisterSaveHandler("Anim", probeSave, probeLoad, 52, &p);
  ASSERT_EQ(qAppSaveGame(save_path.c_str()), 1);
  // stdin is a valid open stream, but the registry did not hand it out. Order 60 puts this handler
  // after Anim at 52, so v2 has already been written when the save fails.
  qAppRegisterSaveHandler("Stream", [](QSaveContext* context, void*) { return qAppWriteSaveTempFile(stdin, context, "k"); },
                          nullptr, 60, nullptr);
  p.to_write = {{"good", "v2"}};
  EXPECT_EQ(qAppSaveGame(save_path.c_str()), 0);
  ASSERT_EQ(qAppLoadGame(save_path.c_str()), 1);
  // The load also gets past the Stream handler, which has no load callback, and finds the old
  // save.
  EXPECT_EQ(p.loaded.back().second, "v1");
}

TEST(SaveName, OnlySafeBoundedNamesBecomeSavePaths) {
  // The 20 letters from a to t are the longest name accepted.
  for (const char* ok : {"Maverick", "Ann Lee", "O'Neil", "x", "abcdefghijklmnopqrst", "a-b_c(1)"}) {
    SCOPED_TRACE(ok);
    EXPECT_EQ(qAppIsSafeSaveName(ok), 1);
    // The folder is joined with a backslash, whatever the platform.
    EXPECT_EQ(qAppSaveGamePath(ok), std::string("SavedGames\\") + ok);
  }
  // One letter more, 21, is too many. A dot is refused anywhere in the name, as are separators,
  // wildcards, blanks at either end, control characters and bytes outside ASCII.
  for (const char* bad : {static_cast<const char*>(nullptr), "", "abcdefghijklmnopqrstu", ".", "..", "..\\x", "../x",
                          "a.000", "a/b", "a\\b", "C:x", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b", " lead",
                          "trail ", "tab\t", "\xc3\xa9t\xc3\xa9", "del\x7f"}) {
    SCOPED_TRACE(bad ? bad : "(null)");
    EXPECT_EQ(qAppIsSafeSaveName(bad), 0);
    // A refused name gives an empty path, so callers must check for that before opening a file.
    EXPECT_EQ(qAppSaveGamePath(bad), "");
  }
}

}  // namespace
