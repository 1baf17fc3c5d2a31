// Materials: sharing equal surfaces, the soil merge, the full pool, cycle
// textures and their advance, the soil table, and the world file's section.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "model_fixture.h"
#include "qError/qError.h"
#include "qImage/qImage.h"
#include "qModel/kModInternal.h"
#include "qReader/CQarFile.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlBytes.h"
#include "qUtil/qUtlTimer.h"
#include "test_heap.h"
#include "test_temp_dir.h"
#include "tools/qrd/qrd_text.h"

namespace {

using MaterialTest = ModelTest;

// A pool copy of a textured material.
Material* texturedCopy(const char* name) {
  // The query lives on the stack, so only the pool's record leaves this function. The tests change
  // that record in place.
  Material query = ModelTest::textured(name);
  return kModMatlCopy(&query);
}

// Little-endian bytes of value at offset, in a copy.
std::vector<uint8_t> patched(std::vector<uint8_t> bytes, size_t offset, uint32_t value, int size) {
  // Byte k takes bits 8k to 8k+7, so 0xF800 with size 2 is stored as 00 F8 whatever the host's
  // byte order. The vector comes in by value, which keeps the caller's bytes intact. The caller
  // must keep offset + size within it.
  for (int k = 0; k < size; ++k) bytes[offset + k] = static_cast<uint8_t>(value >> (8 * k));
  return bytes;
}

TEST_F(MaterialTest, EqualMaterialsShareOneRecordAndASoilOfZeroTakesTheOther) {
  Material grey = flat(128, 128, 128);
  Material* a = kModMatlFind(&grey);
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, kModMatlDefault());
  EXPECT_EQ(kModMatlFind(&grey), a);
  // The default material is not counted, and finding the same material twice still takes one
  // record.
  EXPECT_EQ(kModGetMaterialCount(), 1);

  // Soils 0 and 3: one record, ending with soil 3; then soil 0 finds it too.
  Material sand = flat(128, 128, 128, 3);
  EXPECT_EQ(kModMatlFind(&sand), a);
  EXPECT_EQ(a->soil, 3);
  Material plain = flat(128, 128, 128, 0);
  EXPECT_EQ(kModMatlFind(&plain), a);
  EXPECT_EQ(plain.soil, 3);  // the query takes the pool's soil
  // Soil 4 meets a record that by now has soil 3. Neither is zero, so they cannot merge and a
  // second record is taken.
  Material lava = flat(128, 128, 128, 4);
  Material* b = kModMatlFind(&lava);
  EXPECT_NE(b, a);
  EXPECT_EQ(kModGetMaterialCount(), 2);

  // Every field up to param_b counts, bit for bit; the texture by pointer.
  Material negative = flat(-0.0f, 128, 128);
  // The two zeros are equal as floats and differ only in the sign bit, so a comparison by value
  // would wrongly share one record.
  Material zero = flat(0.0f, 128, 128);
  EXPECT_NE(kModMatlFind(&negative), kModMatlFind(&zero));
  // The unary plus turns each lambda into a plain function pointer. The list needs this, because
  // lambdas have distinct types. The xor changes the flag bit whichever way flat() left it.
  for (auto change : {+[](Material& m) { m.flags ^= 0x0001; }, +[](Material& m) { m.color16 = 1; },
                      +[](Material& m) { m.extra = 1; }, +[](Material& m) { m.param_a = 0.25f; },
                      +[](Material& m) { m.param_b = 0.75f; }, +[](Material& m) { m.texture = qImgAddTexture("x"); }}) {
    // Soil 3 matches what the record holds after the merge, so the one changed field is all that
    // can make the comparison differ from zero.
    Material other = flat(128, 128, 128, 3);
    change(other);
    EXPECT_NE(kModMatlCompare(a, &other), 0);
  }
  EXPECT_EQ(kModMatlIndex(a), kModMatlIndex(kModMatlAt(kModMatlIndex(a))));
  EXPECT_EQ(kModMatlIndex(nullptr), -1);
  // The default material lies outside the pool's records and so has no index, the same answer as
  // for null. Indices run from 0 to the pool size less one; both neighbours of that range give
  // null below.
  EXPECT_EQ(kModMatlIndex(kModMatlDefault()), -1);
  EXPECT_EQ(kModMatlAt(-1), nullptr);
  EXPECT_EQ(kModMatlAt(KMOD_MATL_DEFAULT_POOL), nullptr);
}

TEST_F(MaterialTest, ResetKeepsTheHighFlagBitsOnly) {
  Material m{};
  m.flags = 0xFFFF;
  // This points at a stack object, so a reset that tried to free it would fail here. Reset only
  // clears the pointer; whoever owns a real cycle has to free it first with kModMatlFreeCycle.
  m.cycle = reinterpret_cast<CycleTexture*>(&m);  // not freed by a reset
  kModMatlReset(&m);
  // With all sixteen bits set beforehand, just the three bits of 0x0700 come out clear. The low
  // byte is still set, as are the top five bits.
  EXPECT_EQ(m.flags, 0xF8FF);
  EXPECT_EQ(m.color16, 0x7FFF);
  EXPECT_EQ(m.r + m.g + m.b, 3 * 255.0f);
  EXPECT_EQ(m.texture, nullptr);
  EXPECT_EQ(m.param_a, 0.5f);
  EXPECT_EQ(m.param_b, 0.5f);
  EXPECT_EQ(m.soil, 0);
  EXPECT_EQ(m.cycle, nullptr);
}

TEST_F(MaterialTest, AFullPoolHandsOutTheDefaultMaterialWithAReport) {
  // The size can be set only while no pool exists, so the order is free, set, init. Two records
  // are enough to make the third find fail.
  kModModel3DPoolFree();
  kModSetMaterialArraySize(2);
  kModModel3DPoolInit();
  Material m1 = flat(1, 0, 0), m2 = flat(2, 0, 0), m3 = flat(3, 0, 0);
  Material* a = kModMatlFind(&m1);
  Material* b = kModMatlFind(&m2);
  // The report count only serves as a baseline: the tests compare against it rather than against
  // zero.
  int reports = qErrReportCount();
  EXPECT_EQ(kModMatlFind(&m3), kModMatlDefault());
  EXPECT_GT(qErrReportCount(), reports);
  EXPECT_EQ(kModMatlDefault()->color16, 0x7FFF);
  EXPECT_EQ(kModMatlSetCycle(kModMatlDefault(), 2), 0);  // never cycled

  // Freed records go to the head of the free list and come back first.
  kModMatlFree(a);
  EXPECT_EQ(kModGetMaterialCount(), 1);
  // The third material failed before because the pool was full. Now it gets the record just freed,
  // at the same address, so old pointers to a freed record may see another material.
  EXPECT_EQ(kModMatlFind(&m3), a);
  EXPECT_EQ(a->r, 3.0f);
  kModMatlFree(kModMatlDefault());  // not a pool record: ignored
  EXPECT_EQ(kModGetMaterialCount(), 2);
  EXPECT_EQ(kModFreeMaterials(), 0);
  EXPECT_EQ(kModGetMaterialCount(), 0);
  // Freeing everything also makes the records available again, otherwise this find would fall back
  // to the default.
  EXPECT_NE(kModMatlFind(&m2), kModMatlDefault());
  (void)b;
}

TEST_F(MaterialTest, ThePoolSizeIsSetOnlyBeforeCreationAndAtMost32767) {
  int reports = qErrReportCount();
  kModSetMaterialArraySize(100);  // the pool exists: refused
  EXPECT_EQ(kModGetMaterialArraySize(), KMOD_MATL_DEFAULT_POOL);
  kModModel3DPoolFree();
  // With no pool and no accepted setting the size reads 0. The refused 40000 leaves it at 0, and
  // init then falls back to the default size.
  EXPECT_EQ(kModGetMaterialArraySize(), 0);
  kModSetMaterialArraySize(40000);
  EXPECT_EQ(kModGetMaterialArraySize(), 0);
  kModModel3DPoolInit();
  EXPECT_EQ(kModGetMaterialArraySize(), KMOD_MATL_DEFAULT_POOL);
  // The two reports are those of the refused sizes: 100 while the pool was up, and 40000 for being
  // too large.
  EXPECT_EQ(qErrReportCount(), reports + 2);
  kModModel3DPoolFree();
  kModSetMaterialArraySize(KMOD_MATL_MAX_POOL);
  kModSetMaterialArraySize(10);  // a second setting: refused
  kModModel3DPoolInit();
  EXPECT_EQ(kModGetMaterialArraySize(), KMOD_MATL_MAX_POOL);
  EXPECT_NE(kModMatlAt(KMOD_MATL_MAX_POOL - 1), nullptr);
}

TEST_F(MaterialTest, ACopyOfACycledMaterialHasItsOwnFrames) {
  Material query = textured("water_1");
  // Three slots are made but only two get a frame, so the copy can be checked for an empty slot
  // too. That slot holds the default texture entry rather than null.
  ASSERT_EQ(kModMatlSetCycle(&query, 3), 1);
  QImgTextureEntry* w2 = qImgAddTexture("water_2");
  ASSERT_EQ(kModMatlAddCycleFrame(&query, query.texture), 1);
  ASSERT_EQ(kModMatlAddCycleFrame(&query, w2), 1);
  Material* copy = kModMatlFind(&query);
  ASSERT_NE(copy->cycle, nullptr);
  EXPECT_NE(copy->cycle, query.cycle);
  EXPECT_NE(copy->cycle->frames, query.cycle->frames);
  EXPECT_EQ(copy->cycle->frames[1], w2);
  EXPECT_EQ(copy->cycle->frames[2], qImgDefaultTextureEntry());
  EXPECT_EQ(copy->cycle->frames_added, 2);
  EXPECT_EQ(kModMatlIsSpecial(copy), 1);
  // The query owns its cycle and has to free it itself. If the copy shared the frames array, the
  // next check would read freed memory.
  kModMatlFreeCycle(&query);
  EXPECT_EQ(copy->cycle->frames[1], w2);
  EXPECT_EQ(kModMatlFindByTexture(query.texture), copy);
  Material grey = flat(1, 1, 1);
  EXPECT_EQ(kModMatlIsSpecial(kModMatlFind(&grey)), 0);
}

// The cycle records are the pool's own: a program that ends with the pool
// still up (the state destroyed at exit) must not lose them.
TEST_F(MaterialTest, TheStateFreesItsRecordsCyclesWhenDestroyedWithThePoolUp) {
  constexpr int kFrames = 2000;  // a block the heap takes back at once, unlike a small one it keeps
  // With 8-byte pointers this is 16,000 bytes. The final check allows half of that to remain,
  // which leaves room for small blocks the heap holds on to.
  constexpr size_t kFrameBytes = kFrames * sizeof(QImgTextureEntry*);
  const size_t before = heapInUse();
  {
    KModState state;
    // The records are filled in directly, without the pool functions, and the cycle sits on the
    // second one, so the destructor has to go through the whole array.
    state.materials.assign(2, Material{});
    ASSERT_EQ(kModMatlSetCycle(&state.materials[1], kFrames), 1);
    // Proves that the frames show up in the heap count. Without it the last check could pass
    // although nothing had been measured.
    ASSERT_GE(heapInUse() - before, kFrameBytes);
  }
  EXPECT_LT(heapInUse(), before + kFrameBytes / 2);
}

TEST_F(MaterialTest, CycleSetUpKeepsALargerRecordAndRefusesWhatIsNotCycled) {
  Material* m = texturedCopy("fire_1");
  EXPECT_EQ(kModMatlSetCycle(m, 6), 1);
  EXPECT_EQ(m->flags & (KMOD_MATL_TEXTURED | KMOD_MATL_CYCLE), KMOD_MATL_TEXTURED | KMOD_MATL_CYCLE);
  EXPECT_EQ(m->cycle->speed, 15.0f);
  EXPECT_EQ(m->cycle->loop, 0);
  // A smaller request returns 0 and leaves the six slots alone, a larger one replaces the record,
  // and zero frames are refused.
  EXPECT_EQ(kModMatlSetCycle(m, 4), 0);
  EXPECT_EQ(m->cycle->frame_count, 6);
  EXPECT_EQ(kModMatlSetCycle(m, 8), 1);
  EXPECT_EQ(m->cycle->frame_count, 8);
  EXPECT_EQ(kModMatlSetCycle(m, 0), 0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(kModMatlAddCycleFrame(m, qImgAddTexture("fire_1")), 1);
  EXPECT_EQ(kModMatlAddCycleFrame(m, qImgAddTexture("fire_1")), 0);  // full
  EXPECT_EQ(SetCycleTextureLoop(m, 1), 1);
  EXPECT_EQ(SetCycleTextureSpeed(m, 30.0f), 1);
  EXPECT_EQ(m->cycle->loop, 1);
  EXPECT_EQ(m->cycle->speed, 30.0f);

  Material plainQuery = flat(9, 9, 9);
  Material* plain = kModMatlFind(&plainQuery);
  int reports = qErrReportCount();
  EXPECT_EQ(SetCycleTextureLoop(plain, 1), 0);
  EXPECT_EQ(SetCycleTextureSpeed(plain, 1.0f), 0);
  EXPECT_EQ(SetCycleTextureLoop(nullptr, 1), 0);
  EXPECT_EQ(kModMatlAddCycleFrame(plain, nullptr), 0);
  // Four refused calls but only two reports: some refusals are silent, and the exact count pins
  // that down.
  EXPECT_EQ(qErrReportCount(), reports + 2);
  kModMatlAdvanceCycle(plain);  // no record: reported, nothing else
  EXPECT_EQ(qErrReportCount(), reports + 3);
}

TEST_F(MaterialTest, UnloadingWrittenTexturesDropsTheTextureAndEveryFrameOfAWritableMaterial) {
  // Makes an entry look loaded without reading a file. The image is a new one for each entry, so
  // unloading one cannot affect another.
  auto loaded = [](const char* name) {
    QImgTextureEntry* e = qImgAddTexture(name);
    e->state = QIMG_TEX_LOADED;
    e->image = qImgNew();
    return e;
  };
  Material query = textured("paint");
  query.texture = loaded("paint");
  query.flags |= KMOD_MATL_WRITABLE;
  // Two slots with one frame added leave the second on the shared default entry. The unload must
  // pass over it, since other empty slots point to the same entry.
  kModMatlSetCycle(&query, 2);
  kModMatlAddCycleFrame(&query, loaded("frame"));
  Material* m = kModMatlFind(&query);
  kModMatlFreeCycle(&query);
  Material other = textured("other");
  other.texture = loaded("other");
  Material* plain = kModMatlFind(&other);

  kModMatlUnloadWrittenTextures(plain);  // not writable: kept
  EXPECT_EQ(plain->texture->state, QIMG_TEX_LOADED);
  kModMatlUnloadWrittenTextures(m);
  EXPECT_EQ(m->texture->state, QIMG_TEX_UNLOADED);
  EXPECT_EQ(m->texture->image, nullptr);
  EXPECT_EQ(qImgFindTexture("frame")->state, QIMG_TEX_UNLOADED);
  EXPECT_EQ(qImgDefaultTextureEntry()->state, QIMG_TEX_LOADED);  // the second, empty slot
  EXPECT_EQ(qImgDefaultTextureEntry()->image, qImgGetDefaultImage());
}

// ---- The advance ----

struct Advance {
  const char* label;
  // Frames per second; a negative speed plays backwards. One advance moves the position by speed
  // times frame_time, so 15 and 0.1 give 1.5 frames.
  float speed;
  int loop;
  float start;
  float frame_time;
  // The stored position is not reduced to the cycle's length: 3.5 + 1.5 stays 5.0, and only the
  // frame lookup takes 5 mod 4 = 1.
  float after;     // the position after one advance
  // Taken from the position before the move: a start of 2.5 shows frame 2, even though the
  // position then goes on to 3.0.
  int shown;       // the frame shown by that advance
  int shown_next;  // and by the next one
};

class CycleAdvance : public MaterialTest, public ::testing::WithParamInterface<Advance> {};

TEST_P(CycleAdvance, ShowsTheFrameAtThePositionThenMovesIt) {
  const Advance& a = GetParam();
  Material* m = texturedCopy("smoke_1");
  ASSERT_EQ(kModMatlSetCycle(m, 4), 1);
  QImgTextureEntry* frames[4];
  for (int i = 0; i < 4; ++i) {
    frames[i] = qImgAddTexture(("smoke_" + std::to_string(i + 1)).c_str());
    kModMatlAddCycleFrame(m, frames[i]);
  }
  m->cycle->speed = a.speed;
  m->cycle->loop = a.loop;
  m->cycle->position = a.start;
  qutl_frame_time = a.frame_time;
  // The advance acts once per value of this counter, so a new frame has to begin before a move can
  // be expected.
  ++qVidFrameCounter;
  kModMatlAdvanceCycle(m);
  EXPECT_FLOAT_EQ(m->cycle->position, a.after);
  EXPECT_EQ(m->texture, frames[a.shown]);
  // Once per video frame.
  kModMatlAdvanceCycle(m);
  EXPECT_FLOAT_EQ(m->cycle->position, a.after);
  ++qVidFrameCounter;
  kModMatlAdvanceCycle(m);
  EXPECT_EQ(m->texture, frames[a.shown_next]);
  // Also fails for a position that is not a number, since such a comparison is false.
  EXPECT_GE(m->cycle->position, 0.0f);
}

// All cases use four frames. Without looping, 2.5 + 1.5 = 4.0 is held at the last frame, 3.0.
// Slowly backwards, 0.25 - 0.5 = -0.25 gains one cycle of 4 and becomes 3.75. In the endless case
// 1e38 times 1e10 overflows a float to infinity, so frame 1 is shown and the position restarts at
// 0.
INSTANTIATE_TEST_SUITE_P(Positions, CycleAdvance,
                         ::testing::Values(Advance{"Forward", 15, 1, 0.0f, 0.1f, 1.5f, 0, 1},
                                           Advance{"NotLoopingStopsAtTheLastFrame", 15, 0, 2.5f, 0.1f, 3.0f, 2, 3},
                                           Advance{"LoopingWrapsByTheModulo", 15, 1, 3.5f, 0.1f, 5.0f, 3, 1},
                                           // -0.5 takes 15 x 4 frames: 59.5, showing frames[59 mod 4].
                                           Advance{"BackwardFromBelowZeroAddsWholeCycles", -15, 1, 0.5f, 1.0f / 15.0f,
                                                   59.5f, 0, 3},
                                           // Slower than a frame a second: still in range, the same frame.
                                           Advance{"SlowBackwardStaysInRange", -0.5f, 1, 0.25f, 1.0f, 3.75f, 0, 3},
                      // A position read from a file may be anything.
                      Advance{"NotANumberStartsAgainAtZero", 15, 1, std::nanf(""), 0.1f, 1.5f, 0, 1},
                      Advance{"AnEndlessStepStartsAgainAtZero", 1e38f, 1, 1.0f, 1e10f, 0.0f, 1, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(MaterialTest, ACycleWithoutFramesShowsNothingAndDoesNotDivide) {
  Material* m = texturedCopy("a");
  ASSERT_EQ(kModMatlSetCycle(m, 1), 1);
  // Set by hand, because kModMatlSetCycle refuses a count of zero. The advance must notice it
  // before taking a modulo by the count.
  m->cycle->frame_count = 0;
  QImgTextureEntry* before = m->texture;
  ++qVidFrameCounter;
  kModMatlAdvanceCycle(m);
  EXPECT_EQ(m->texture, before);
  // Puts back the count that matches the one slot allocated, so the record is consistent again
  // when the test ends.
  m->cycle->frame_count = 1;
}

// ---- Soils ----

TEST_F(MaterialTest, SoilsMatchByPrefixFollowedByTheEndOrWhiteSpace) {
  // Case is ignored and the name must end at a boundary: "Fire" before a tab matches, while
  // "waterfall" does not, as an f follows "water".
  const std::pair<const char*, int> cases[] = {
      {"water and more", 1}, {"waterfall", -1}, {"WATER", 1},    {"default", 0}, {"Fire\tpit", 5},
      {"quicksandy", -1},    {"lava", 4},       {"seafloor", 2}, {"", -1},       {"mud", -1}};
  for (auto [name, soil] : cases) EXPECT_EQ(kModFindSoil(name), soil) << name;
  EXPECT_EQ(kModFindSoil(nullptr), -1);
  EXPECT_EQ(kModGetSoilCount(), KMOD_BUILTIN_SOILS);
}

TEST_F(MaterialTest, SoilFilesAppendNewNamesUpToTheTableSize) {
  qRdrShutdown();
  qRdrInit("");
  TestTempDir dir;
  // An ASSERT inside a lambda leaves only the lambda, so after a failure here the test itself goes
  // on. It also requires the lambda to return void.
  auto archive = [&](const std::string& name, const std::string& text) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(qrdCompile(text, name, &bytes, &error)) << error;
    std::string path = (dir.path() / (name + ".qbd")).string();
    CQarFile qar;
    ASSERT_EQ(qar.Create(path.c_str()), 1);
    ASSERT_EQ(qar.AddEntry(name.c_str(), bytes.data(), static_cast<int>(bytes.size())), 1);
    ASSERT_EQ(qar.Close(), 1);
    ASSERT_EQ(qRdrOpenArchive(path.c_str(), 0), 1);
  };
  // Of these five items two are added: "mud" as 6 and "snow" as 7. "WATER" matches a built-in
  // soil, the second "mud" is a duplicate, and 12 is not a name.
  archive("soils.qrd", "{ { \"mud\" \"WATER\" \"snow\" \"mud\" 12 } }");
  std::string many = "{ {";
  for (int i = 0; i < 120; ++i) many += " \"s" + std::to_string(i) + "\"";
  archive("many.qrd", many + " } }");

  kModLoadSoils("soils.qrd");
  EXPECT_EQ(kModGetSoilCount(), 8);
  EXPECT_EQ(kModFindSoil("mud pit"), 6);
  EXPECT_EQ(kModFindSoil("snow"), 7);
  kModLoadSoils("missing.qrd");
  EXPECT_EQ(kModGetSoilCount(), 8);
  kModLoadSoils("many.qrd");
  EXPECT_EQ(kModGetSoilCount(), KMOD_MAX_SOILS);
  // The table already holds 8 names, so s0 lands at index 8 and s91 at 99, the last place. The
  // names s92 to s119 are dropped.
  EXPECT_STREQ(kModGetSoilName(KMOD_MAX_SOILS - 1), "s91");
  EXPECT_EQ(kModResetSoils(), 0);
  EXPECT_EQ(kModGetSoilCount(), KMOD_BUILTIN_SOILS);
  EXPECT_EQ(kModFindSoil("mud"), -1);
  qRdrShutdown();
}

// ---- The world file's section ----

TEST_F(MaterialTest, TheSectionRoundTripsRecordsListsAndCycles) {
  // The order matters: "deck" is added first and so gets table index 0, which the raw bytes are
  // checked for below.
  qImgAddTexture("deck");
  qImgAddTexture("sea_1");
  qImgAddTexture("sea_2");
  Material deck = textured("deck");
  deck.flags |= KMOD_MATL_WRITABLE;
  deck.soil = 2;
  Material red = flat(255, 0, 0);
  red.color16 = 0;  // repacked by the reader
  red.extra = 7;
  Material gone = flat(1, 2, 3);
  Material sea = textured("sea_1");
  kModMatlSetCycle(&sea, 3);
  kModMatlAddCycleFrame(&sea, qImgAddTexture("sea_1"));
  kModMatlAddCycleFrame(&sea, qImgAddTexture("sea_2"));
  sea.cycle->position = 1.5f;
  sea.cycle->speed = -4.0f;
  sea.cycle->loop = 1;
  sea.cycle->last_frame = 77;
  Material blank = textured("x");
  blank.texture = qImgDefaultTextureEntry();
  Material* pd = kModMatlFind(&deck);
  Material* pr = kModMatlFind(&red);
  // Taking and freeing a record in between means the lists are no longer in their initial order
  // when they are written.
  kModMatlFree(kModMatlFind(&gone));
  Material* ps = kModMatlFind(&sea);
  Material* pb = kModMatlFind(&blank);
  kModMatlFreeCycle(&sea);
  // Indices are kept because the pointers die with the pool, while a record keeps its index
  // through the file.
  const int indices[] = {kModMatlIndex(pd), kModMatlIndex(pr), kModMatlIndex(ps), kModMatlIndex(pb)};

  SectionFile file;
  ASSERT_EQ(kModWriteMaterials(file.f), KMOD_MATL_DEFAULT_POOL);
  std::vector<uint8_t> bytes = file.bytes();
  // A header of 16 bytes, 44 for every record whether used or free, then the one cycle: 28 bytes
  // and three frame indices of 4.
  ASSERT_EQ(bytes.size(), 16u + 44u * KMOD_MATL_DEFAULT_POOL + 28 + 3 * 4);
  // The header, and the record of the deck: its texture as table index 0.
  QUtlByteReader r(bytes.data(), bytes.size());
  EXPECT_EQ(r.get_u32(), static_cast<uint32_t>(KMOD_MATL_DEFAULT_POOL));
  EXPECT_EQ(r.get_u32(), 4u);
  // Skips the heads of the free and the used list.
  r.skip(8);
  r.skip(44 * indices[0]);
  EXPECT_EQ(r.get_u16(), deck.flags);
  // Flags take bytes 0 and 1 of the record, the texture index starts at byte 16 and the soil at
  // byte 32. The skips of 14 and 12 step over the fields between.
  r.skip(14);
  EXPECT_EQ(r.get_i32(), 0);  // texture index
  r.skip(12);
  EXPECT_EQ(r.get_i32(), 2);  // soil

  // Read over a pool of another size and content.
  kModModel3DPoolFree();
  kModSetMaterialArraySize(10);
  kModModel3DPoolInit();
  Material other = flat(5, 5, 5);
  kModMatlFind(&other);  // also the find cache, which the read clears
  std::rewind(file.f);
  ASSERT_EQ(kModReadMaterials(file.f), KMOD_MATL_DEFAULT_POOL);
  EXPECT_EQ(kModGetMaterialCount(), 4);
  Material* d = kModMatlAt(indices[0]);
  EXPECT_EQ(d->texture, qImgFindTexture("deck"));
  EXPECT_EQ(d->flags, deck.flags);
  EXPECT_EQ(d->soil, 2);
  Material* rr = kModMatlAt(indices[1]);
  EXPECT_EQ(rr->color16, 0xF800);
  EXPECT_EQ(rr->extra, 7);
  Material* s = kModMatlAt(indices[2]);
  ASSERT_NE(s->cycle, nullptr);
  EXPECT_EQ(s->cycle->frame_count, 3);
  EXPECT_EQ(s->cycle->frames_added, 2);
  EXPECT_EQ(s->cycle->position, 1.5f);
  EXPECT_EQ(s->cycle->speed, -4.0f);
  EXPECT_EQ(s->cycle->loop, 1);
  EXPECT_EQ(s->cycle->last_frame, 77);
  EXPECT_EQ(s->cycle->frames[1], qImgFindTexture("sea_2"));
  EXPECT_EQ(s->cycle->frames[2], qImgDefaultTextureEntry());
  EXPECT_EQ(kModMatlAt(indices[3])->texture, qImgDefaultTextureEntry());
  // The lists came back: finding and copying go on from them, and a record
  // taken and given back leaves them as they were.
  red.color16 = 0xF800;
  EXPECT_EQ(kModMatlFind(&red), rr);
  Material* o = kModMatlFind(&other);
  EXPECT_EQ(kModGetMaterialCount(), 5);
  kModMatlFree(o);
  SectionFile again;
  ASSERT_EQ(kModWriteMaterials(again.f), KMOD_MATL_DEFAULT_POOL);
  // The same bytes, but for the red material's colour, packed by the reader.
  EXPECT_EQ(again.bytes(), patched(bytes, 16 + 44 * indices[1] + 2, 0xF800, 2));
}

TEST_F(MaterialTest, ABadSectionFailsAndLeavesThePoolAsItWas) {
  // A small pool keeps the fixtures small.
  kModModel3DPoolFree();
  kModSetMaterialArraySize(4);
  kModModel3DPoolInit();
  qImgAddTexture("deck");
  Material deck = textured("deck");
  Material sea = textured("deck");
  sea.r = 1;
  kModMatlSetCycle(&sea, 2);
  Material* pd = kModMatlFind(&deck);
  Material* ps = kModMatlFind(&sea);
  kModMatlFreeCycle(&sea);
  SectionFile base;
  ASSERT_EQ(kModWriteMaterials(base.f), 4);
  const std::vector<uint8_t> good = base.bytes();
  const size_t rec = 16, cyc = 16 + 4 * 44;
  // Changes one field of the good section, so each patched case can be refused only for the fault
  // it names.
  auto at = [&](size_t offset, int32_t value, int size = 4) {
    return patched(good, offset, static_cast<uint32_t>(value), size);
  };
  const int d = kModMatlIndex(pd), s = kModMatlIndex(ps);
  struct Case {
    const char* label;
    std::vector<uint8_t> bytes;
  };
  // The good section is 228 bytes: 16, then 4 x 44, then 28 + 2 x 4. A size of 5 would need 236
  // for header and records alone. Links are two bytes each, the back link at byte 40 of a record
  // and the forward one at 42. A link to itself would make a walk of the list endless.
  const Case cases[] = {
      {"short header", {good.begin(), good.begin() + 12}},
      {"short records", {good.begin(), good.begin() + 100}},
      {"short cycle", {good.begin(), good.end() - 6}},
      {"size above the limit", at(0, 40000)},
      {"size beyond the file", at(0, 5)},
      {"used above the size", at(4, 5)},
      {"used count not the list's", at(4, 1)},
      {"free head out of range", at(8, 4)},
      {"used head out of range", at(12, -2)},
      {"link out of range", at(rec + 44 * d + 42, 9, 2)},
      {"link to itself", at(rec + 44 * d + 42, d, 2)},
      {"back link wrong", at(rec + 44 * d + 40, 3, 2)},
      {"texture beyond the table", at(rec + 44 * d + 16, 1)},
      {"texture below -1", at(rec + 44 * d + 16, -2)},
      {"soil out of range", at(rec + 44 * s + 32, 100)},
      {"negative soil", at(rec + 44 * s + 32, -1)},
      {"negative frame count", at(cyc + 16, -1)},
      {"frames beyond the file", at(cyc + 16, 1000)},
      {"more frames added than slots", at(cyc + 20, 3)},
      {"frame index beyond the table", at(cyc + 28, 5)},
  };
  // Added after the section was written, so the pool holds three materials and the section two.
  // Finding it at the same address after each refusal shows that the pool was not replaced.
  Material mark = flat(42, 42, 42);
  Material* kept = kModMatlFind(&mark);
  for (const Case& c : cases) {
    SectionFile f(c.bytes);
    int reports = qErrReportCount();
    EXPECT_EQ(kModReadMaterials(f.f), -1) << c.label;
    EXPECT_GT(qErrReportCount(), reports) << c.label;
    EXPECT_EQ(kModGetMaterialCount(), 3) << c.label;
    EXPECT_EQ(kModMatlFind(&mark), kept) << c.label;
  }
  SectionFile f(good);
  EXPECT_EQ(kModReadMaterials(f.f), 4);
  // The count falls from 3 to 2: a good section replaces the pool, and the marker is gone with it.
  EXPECT_EQ(kModGetMaterialCount(), 2);
  // An empty section replaces the pool too: no records, nothing used.
  SectionFile empty(std::vector<uint8_t>(16, 0));
  EXPECT_EQ(kModReadMaterials(empty.f), 0);
  EXPECT_EQ(kModGetMaterialCount(), 0);
  EXPECT_EQ(kModMatlFind(&mark), kModMatlDefault());  // no record to take
}

}  // namespace
