// The texture table and the libraries: registering names, choosing the
// library file by texture memory, reading directories and palettes against
// the file, finding images, loading on both paths with animation chains,
// release, and the world file's texture section. Library files are written
// by the image tool's own writer into a directory of the test.
#include "qImage/qImgTexture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/qAppSettings.h"
#include "qError/qError.h"
#include "qImage/qImage.h"
#include "qImage/qImgInternal.h"
#include "qUtil/qUtlBytes.h"
#include "qUtil/qUtlPath.h"
#include "qVideo/qVideo.h"
#include "qimg_block.h"
#include "test_files.h"
#include "test_temp_dir.h"

namespace {

// A 16-bit block of one colour; the tag tells tests which file it came from.
QimgBlock solid(int w, int h, uint16_t colour, uint8_t tag = 0) {
  // The dimensions are narrowed to int16_t because the block header stores them so, while the
  // pixel count is multiplied as size_t. Each pixel gets the same colour, which lets a test see at
  // once what a load or a mask changed.
  QimgBlock b;
  b.flags = QIMG_FLAG_16BIT;
  b.width = static_cast<int16_t>(w);
  b.height = static_cast<int16_t>(h);
  b.tag = tag;
  b.pixels.assign(static_cast<size_t>(w) * h, colour);
  return b;
}

// 8-bit indices into a library palette.
QimgBlock indexed(int w, int h, uint8_t index) {
  // The block announces 256 colours but carries none, so it is usable only through an entry that
  // names a library palette. An entry made from it with palette -1 is never matched, which the
  // directory test relies on.
  QimgBlock b;
  b.flags = QIMG_FLAG_16BIT | QIMG_FLAG_SHARED_PALETTE;
  b.width = static_cast<int16_t>(w);
  b.height = static_cast<int16_t>(h);
  b.palette_size = 256;
  b.pixels.assign(static_cast<size_t>(w) * h, index);
  return b;
}

// The palette argument is an index into the library's own list of palettes; -1 means the entry
// uses none.
QimgLibraryEntry entry(const std::string& name, const QimgBlock& block, int palette = -1) {
  return QimgLibraryEntry{name, qimgBlockBytes(block), palette};
}

// Colour i is base + i, so one value identifies both the palette and the index read: 0x207 can
// only be index 7 of ramp(0x200).
std::vector<uint16_t> ramp(uint16_t base) {
  std::vector<uint16_t> p(256);
  for (int i = 0; i < 256; ++i) p[i] = static_cast<uint16_t>(base + i);
  return p;
}

// Fakes of the driver table's texture calls, recording what they were given.
struct Upload {
  // The name is copied, so it stays valid after the call. The image pointer is kept only to
  // compare addresses; its pixels may be gone by the time a test looks.
  std::string name;
  QImgImage* image;
  int alpha, clamp_u, clamp_v;
};
// These records are global because the driver table takes plain function pointers, which cannot
// carry a fixture. SetUp clears them, and tests clear them again where they want to count from a
// given point.
std::vector<Upload> g_uploads;
std::vector<QVidTexture*> g_reloads;
std::vector<QVidTexture*> g_frees;
// Only the addresses matter: they serve as handles that tests can recognise.
QVidTexture g_textures[8];
int g_prepared = 0;

QVidTexture* fakeUpload(const char* name, QImgImage* image, int alpha, int clamp_u, int clamp_v) {
  g_uploads.push_back({name, image, alpha, clamp_u, clamp_v});
  // The record is pushed before the index is taken, so the first upload after a clear returns
  // element 1, the second element 2, and element 0 comes only with the eighth. Expectations on
  // &g_textures[1] depend on this and on when g_uploads was last cleared.
  return &g_textures[g_uploads.size() % 8];
}
int fakeReload(QVidTexture* t, QImgImage*) {
  g_reloads.push_back(t);
  return 1;
}
int fakeFree(QVidTexture* t) {
  g_frees.push_back(t);
  return 0;
}
// Writes fixed markers in place of real results: log2_width becomes 1 whatever the width, so a 4
// pixel wide image showing 1 proves that this function ran. A frame_ratio other than 1.0 must have
// been set by the loader afterwards.
void fakePrepare(QImgImage* image) {
  ++g_prepared;
  image->frame_ratio = 1.0f;
  image->log2_width = 1;
}

// Gives each test an emptied texture table, a 565 screen, software mode and its own directory on
// the search path, then undoes the global state. Tests that want the hardware path call
// useHardware before qImgReset, since the reset already uploads the default texture.
class TextureTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The whole table is copied before a test can replace entries in it; TearDown puts it back.
    saved_ = QVidDriverTable;
    qVidSetPixelFormat(5, 6, 5, 0xF800, 0x07E0, 0x001F);
    qVidHardwareMode = 0;
    qImgInit(nullptr, 0);
    // Static because only its address is handed over, and it has to stay valid until TearDown
    // passes nullptr.
    static const QImgRenderOps kOps = {fakePrepare};
    qImgSetRenderOps(&kOps);
    g_uploads.clear();
    g_reloads.clear();
    g_frees.clear();
    g_prepared = 0;
    qImgAddPath(dir_.path().c_str());
  }
  void TearDown() override {
    // Textures are released while the driver table still holds the fakes, so driver calls made on
    // the way reach them and not the real entries. Restoring the table therefore comes last.
    qImgFreeTextures();
    // Image libraries outlive qImgFreeAll, so the list is emptied by hand to keep one test's files
    // out of the next.
    qImgState.image_libraries.clear();
    // A test that stops on a failed assertion while the libraries are switched off would otherwise
    // leave them off for the tests after it.
    qImgSetLibrariesEnabled(1);
    qImgSetRenderOps(nullptr);
    qAppFreeSettings();
    qUtlPathListFreeGlobal();
    qVidHardwareMode = 0;
    QVidDriverTable = saved_;
  }

  void write(const std::string& file, const QimgLibrary& lib) { writeBytes(file, qimgLibraryBytes(lib)); }
  void writeBytes(const std::string& file, const std::vector<uint8_t>& bytes) {
    // A failed ASSERT returns from this helper only; the calling test records the failure but runs
    // on.
    ASSERT_TRUE(testWriteFile((dir_.path() / file).string(), bytes));
  }
  static void useHardware(int driver_type) {
    qVidHardwareMode = driver_type;
    QVidDriverTable.upload_texture = fakeUpload;
    QVidDriverTable.texture_reload = fakeReload;
    QVidDriverTable.texture_free = fakeFree;
    // With no memory query there is nothing to number the libraries by. A test that wants one sets
    // it after this call, or it would be overwritten here.
    QVidDriverTable.get_video_memory = nullptr;
  }

  TestTempDir dir_;
  struct QVidDriverTable saved_;
};

// ---- Names ----

TEST_F(TextureTableTest, NamesLoseDirectoryAndExtensionSoASecondRegistrationFindsTheFirst) {
  QImgTextureEntry* wall = qImgAddTexture("wall.tga");
  ASSERT_NE(wall, nullptr);
  EXPECT_STREQ(wall->name, "wall");
  EXPECT_EQ(wall->state, QIMG_TEX_REGISTERED);
  EXPECT_EQ(qImgAddTexture("wall.bmp"), wall);
  EXPECT_EQ(qImgAddTexture("maps\\wall.tga"), wall);
  EXPECT_EQ(qImgAddTexture("maps/sub/wall"), wall);
  EXPECT_EQ(qImgFindTexture("wall"), wall);
  // The directory is dropped before the extension is looked for, and the name then ends at its
  // first dot: "wall.v2.tga" becomes "wall". Searching the full string for a dot would stop at the
  // leading "..".
  EXPECT_EQ(qImgFindTexture("..\\data\\wall.v2.tga"), wall);
  EXPECT_EQ(qImgFindTexture("Wall"), nullptr);  // case-sensitive
  EXPECT_EQ(qImgTextureCount, 1);
  EXPECT_EQ(qImgTextureIndex(wall), 0);
  EXPECT_EQ(qImgTextureAt(0), wall);
  // Both ends are checked: one past the last entry and a negative index give null.
  EXPECT_EQ(qImgTextureAt(1), nullptr);
  EXPECT_EQ(qImgTextureAt(-1), nullptr);
  // The default entry lives outside the table, so it has no index and does not count towards
  // qImgTextureCount.
  EXPECT_EQ(qImgTextureIndex(qImgDefaultTextureEntry()), -1);

  char name[QIMG_TEXTURE_NAME_SIZE];
  // Both separators count, whichever comes last: "a\b/c.d.e" loses everything up to the slash,
  // leaving "c.d.e", and the first dot cuts that to "c".
  qImgSetTextureName("a\\b/c.d.e", name);
  EXPECT_STREQ(name, "c");
}

TEST_F(TextureTableTest, ALongNameOrAFullTableIsReportedAndGivesTheDefaultEntry) {
  QImgTextureEntry* def = qImgDefaultTextureEntry();
  EXPECT_STREQ(def->name, "DEFAULT_TEXTURE");
  EXPECT_EQ(def->image, qImgGetDefaultImage());
  EXPECT_EQ(def->state, QIMG_TEX_LOADED);

  int reports = qErrReportCount();
  EXPECT_NE(qImgAddTexture("nineteen_character"), def);    // 18 characters fit
  EXPECT_NE(qImgAddTexture("nineteen_characters"), def);   // 19 fit
  EXPECT_EQ(qImgAddTexture("twenty_characters_xx"), def);  // 20 do not
  // The length is judged after stripping, and what remains here still has 20 characters. The limit
  // of 19 leaves one byte of the 20 byte name field for the terminator.
  EXPECT_EQ(qImgAddTexture("dir\\twenty_characters_xx.tga"), def);
  EXPECT_EQ(qImgAddTexture(""), def);
  EXPECT_EQ(qImgTextureCount, 2);
  // Each of the refused calls must report; the comparison allows for more than one report per
  // call.
  EXPECT_GE(qErrReportCount(), reports + 3);

  // Starts at the current count so that exactly the free slots are filled. The names t2, t3 and so
  // on are all new, since a repeated one would return an old entry and use no slot.
  for (int i = qImgTextureCount; i < QIMG_MAX_TEXTURES; ++i)
    ASSERT_NE(qImgAddTexture(("t" + std::to_string(i)).c_str()), def);
  EXPECT_EQ(qImgTextureCount, QIMG_MAX_TEXTURES);
  reports = qErrReportCount();
  EXPECT_EQ(qImgAddTexture("one_more"), def);  // the 4097th
  EXPECT_EQ(qImgTextureCount, QIMG_MAX_TEXTURES);
  EXPECT_GT(qErrReportCount(), reports);
  // A full table refuses new names only; the lookup of an existing name must come before the check
  // for space.
  EXPECT_EQ(qImgAddTexture("t100")->name, std::string("t100"));  // registered ones still found
}

// ---- Choosing the library file ----

struct Resolution {
  const char* label;
  // Absent and zero are different cases, so -1 leaves the setting out altogether and does not
  // store a value.
  int setting;  // TextureMemory_SW; -1 for none
  // The position in this list becomes the tag of the file's image, which is what expected_tag
  // refers to.
  std::vector<std::string> files;
  int expected_tag;  // the file whose image is found; -1 none
};

// Joins the fixture with gtest's parameter interface, so each case runs with a fresh directory and
// clean globals.
class LibraryResolution : public TextureTableTest, public ::testing::WithParamInterface<Resolution> {};

// Each file holds "wall" tagged by its position in the case's file list.
TEST_P(LibraryResolution, TheLargestLibraryThatFitsIsOpened) {
  const Resolution& r = GetParam();
  for (size_t i = 0; i < r.files.size(); ++i)
    write(r.files[i], QimgLibrary{1, {}, {entry("wall", solid(2, 2, 0x1234, static_cast<uint8_t>(i)))}});
  // The setting has to exist before qImgReset(1), because the reset is what picks and opens the
  // library file.
  if (r.setting >= 0) qAppAddSetting("TextureMemory_SW", QSETTING_INT, 4, QSETTING_TRANSIENT)->value.i = r.setting;
  qImgReset(1);
  QImgImage* image = qImgFind("wall");
  if (r.expected_tag < 0) {
    EXPECT_EQ(image, nullptr);
    return;
  }
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->tag, r.expected_tag);
  qImgRelease(image);
}

// With setting 3, texture4 is chosen over texture2, giving tag 1; if only texture5 and the plain
// name exist, the 5 is passed over as too large and the plain name gives tag 0. Setting 7 has no
// size of its own, so it acts like no setting: the plain name is missing, and counting down from 8
// reaches texture6. In the last case neither a longer name nor one with the r prefix counts in
// software mode. The labels become test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, LibraryResolution,
    ::testing::Values(Resolution{"Setting3PicksTexture4", 3, {"texture2.qbd", "texture4.qbd"}, 1},
                      Resolution{"Setting3FallsThroughToThePlainName", 3, {"texture.qbd", "texture5.qbd"}, 0},
                      Resolution{"Setting1StartsAt8", 1, {"texture8.qbd", "texture.qbd"}, 0},
                      Resolution{"NoSettingTriesThePlainNameFirst", -1, {"texture8.qbd", "texture.qbd"}, 1},
                      Resolution{"NoSettingThenCountsDownFrom8", -1, {"texture3.qbd", "texture1.qbd"}, 0},
                      Resolution{"OtherValuesMeanNoNumber", 7, {"texture6.qbd"}, 0},
                      Resolution{"FileNamesIgnoreLetterCase", 4, {"TEXTURE2.QBD"}, 0},
                      Resolution{"NoFileNoImage", 2, {"textures.qbd", "rtexture6.qbd"}, -1}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(TextureTableTest, HardwareModeNumbersByVideoMemoryWithTheRPrefix) {
  useHardware(1);
  // A lambda without captures converts to the function pointer the table needs. It reports 6 MB in
  // total and nothing available, so the choice of rtexture6.qbd below shows that the total
  // decides.
  QVidDriverTable.get_video_memory = [](int device, uint32_t* total, uint32_t* available) {
    EXPECT_EQ(device, -1);
    *total = 6u << 20;
    *available = 0;
    return 1;
  };
  write("rtexture6.qbd", QimgLibrary{1, {}, {entry("wall", solid(2, 2, 1, 6))}});
  write("texture.qbd", QimgLibrary{1, {}, {entry("wall", solid(2, 2, 1, 0))}});
  qImgReset(1);
  // Only the default texture is uploaded by the reset; images from the library wait until they are
  // loaded.
  ASSERT_EQ(g_uploads.size(), 1u);  // the default hardware texture
  EXPECT_EQ(g_uploads[0].name, "DEFAULT_TEXTURE");
  EXPECT_EQ(g_uploads[0].image, qImgGetDefaultImage());
  EXPECT_EQ(g_uploads[0].alpha + g_uploads[0].clamp_u + g_uploads[0].clamp_v, 0);
  EXPECT_EQ(qImgDefaultTextureEntry()->texture, &g_textures[1]);
  QImgImage* image = qImgFind("wall");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->tag, 6);
  qImgRelease(image);
}

// ---- Reading libraries ----

TEST_F(TextureTableTest, LibrariesAreSearchedInOrderAndATypeTwoFileIsNeverRead) {
  // The leading 2 is the library's type. This file is first in the order and holds "wall", so tag
  // 1 would come back if it were read.
  write("first.qbd", QimgLibrary{2, {}, {entry("wall", solid(2, 2, 1, 1))}});
  // Directory names match without regard to case: "wall" finds "WALL" here, although the texture
  // table itself tells "Wall" from "wall". "roof" is also in the image library, and tag 2 shows
  // that the texture library is asked first.
  write("second.qbd", QimgLibrary{1, {}, {entry("WALL", solid(2, 2, 1, 2)), entry("roof", solid(2, 2, 1, 2))}});
  write("image.qbd", QimgLibrary{1, {}, {entry("roof", solid(2, 2, 1, 3)), entry("sky", solid(2, 2, 1, 3))}});
  qImgAddTextureLibrary("first", 0, 0);
  qImgAddTextureLibrary("second", 0, 0);
  qImgAddImageLibrary("image", 0, 0);
  for (auto [name, tag] : {std::pair{"wall", 2}, {"Roof", 2}, {"sky", 3}}) {
    QImgImage* image = qImgFind(name);
    ASSERT_NE(image, nullptr) << name;
    EXPECT_EQ(image->tag, tag) << name;
    qImgRelease(image);
  }
  EXPECT_EQ(qImgFind("ground"), nullptr);
  EXPECT_EQ(qImgFind(nullptr), nullptr);

  qImgSetLibrariesEnabled(0);
  EXPECT_EQ(qImgGetLibrariesEnabled(), 0);
  qImgFreeAll();  // closes the image library, which would stay open otherwise
  EXPECT_EQ(qImgFind("sky"), nullptr);
  qImgSetLibrariesEnabled(1);
  // The image library was closed by qImgFreeAll but not forgotten; with the switch back on it is
  // opened again without being added again.
  QImgImage* image = qImgFind("sky");
  EXPECT_NE(image, nullptr);
  qImgRelease(image);
}

TEST_F(TextureTableTest, ImagesTakeTheirLibraryPaletteAndDropAPaletteOfTheirOwn) {
  QimgBlock carried = solid(2, 1, 0, 0);
  carried.flags = QIMG_FLAG_16BIT;
  carried.palette_size = 2;
  carried.pixels = {1, 0};
  carried.palette = {0x1111, 0x2222};  // overridden by the directory's palette
  write("texture.qbd",
        QimgLibrary{1, {ramp(0x100), ramp(0x200)}, {entry("a", indexed(2, 2, 7), 1), entry("b", carried, 0)}});
  // Runs from black to white, so that the last check of this test can recognise the brightest
  // level by its value.
  const QImgShadeSet towardWhite{0, 0, 0, 1, 1, 1, 0, 1};
  qImgAddShadeSet(&towardWhite);
  qImgAddTextureLibrary("texture", 0, 0);

  QImgImage* a = qImgFind("a");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(qImgGetLibraryPaletteCount(), 2);
  // The image points straight at the library's palette and holds no copy, so it depends on the
  // table until the table is freed.
  EXPECT_EQ(a->palette, qImgGetLibraryPalette(1));
  EXPECT_EQ(a->palette[7], 0x207);
  EXPECT_TRUE(a->flags & QIMG_FLAG_SHARED_PALETTE);
  QImgImage* b = qImgFind("b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->palette, qImgGetLibraryPalette(0));
  // Masking both bits and comparing with one checks two things: the shared flag is set and the own
  // flag is not. With both set, a release could free a palette that belongs to the library.
  EXPECT_EQ(b->flags & (QIMG_FLAG_SHARED_PALETTE | QIMG_FLAG_OWN_PALETTE), QIMG_FLAG_SHARED_PALETTE);
  qImgRelease(b);  // the library palette stays, and the carried one is not leaked
  EXPECT_EQ(qImgGetLibraryPalette(0)[3], 0x103);

  // The image outlives the palette table: it keeps a copy, with its levels.
  qImgFreeAll();
  EXPECT_EQ(qImgGetLibraryPaletteCount(), 0);
  // Ownership has moved: the flags now say that the image must free this palette itself.
  EXPECT_EQ(a->flags & (QIMG_FLAG_SHARED_PALETTE | QIMG_FLAG_OWN_PALETTE), QIMG_FLAG_OWN_PALETTE);
  EXPECT_EQ(a->palette[7], 0x207);
  // The 256 base colours come first, followed by the levels of 256 colours each, so level 31 of
  // index 7 is at 256 + 7936 + 7 = 8199. That level is full white, 0xFFFF on a 565 screen.
  EXPECT_EQ(a->palette[256 + 31 * 256 + 7], 0xFFFF);
  qImgRelease(a);
}

TEST_F(TextureTableTest, AnImageLibraryReadsItsPalettesAgainAfterTheTableIsEmptied) {
  write("rimage.qbd", QimgLibrary{1, {ramp(0x300)}, {entry("font", indexed(2, 2, 5), 0)}});
  qImgOpenImageLibraries(1);
  QImgImage* first = qImgFind("font");
  ASSERT_NE(first, nullptr);
  qImgRelease(first);
  // Empties the palette table while the library stays known. The entry's palette number 0 then
  // refers to nothing until the library's palettes are read in once more.
  qImgFreeAll();
  EXPECT_EQ(qImgGetLibraryPaletteCount(), 0);
  QImgImage* again = qImgFind("font");
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(qImgGetLibraryPaletteCount(), 1);
  EXPECT_EQ(again->palette, qImgGetLibraryPalette(0));
  EXPECT_EQ(again->palette[5], 0x305);
  qImgRelease(again);
}

TEST_F(TextureTableTest, PalettesAreConvertedForA555Screen) {
  // Replaces the 565 format from SetUp, and does so before the library is read, since the palettes
  // are converted as they are loaded.
  qVidSetPixelFormat(5, 5, 5, 0x7C00, 0x03E0, 0x001F);
  write("texture.qbd", QimgLibrary{1, {{0xFFFF, 0x07E0}}, {entry("a", indexed(1, 1, 0), 0)}});
  qImgAddTextureLibrary("texture", 0, 0);
  QImgImage* a = qImgFind("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->palette[0], 0x7FFF);
  // In 565, 0x07E0 is green at 63; halved to five bits that is 31, and 31 shifted left by 5 gives
  // 0x03E0.
  EXPECT_EQ(a->palette[1], 0x03E0);
  qImgRelease(a);
}

TEST_F(TextureTableTest, MaskedPixelsOfATransparentImageAreCleared) {
  QimgBlock b = solid(2, 2, 0xFFFF);
  b.flags |= QIMG_FLAG_TRANSPARENT | QIMG_FLAG_MASK_FOLLOWS;
  // The mask has one byte per pixel. Only the two zeros clear their pixels; 128 keeps its colour
  // just as 255 does, so the mask is not a threshold at half.
  b.mask = {0, 255, 128, 0};
  write("texture.qbd", QimgLibrary{1, {}, {entry("cut", b)}});
  qImgAddTextureLibrary("texture", 0, 0);
  QImgImage* image = qImgFind("cut");
  ASSERT_NE(image, nullptr);
  const auto* px = static_cast<const uint16_t*>(image->pixels);
  EXPECT_EQ(std::vector<uint16_t>(px, px + 4), (std::vector<uint16_t>{0, 0xFFFF, 0xFFFF, 0}));
  qImgRelease(image);
}

// Entries whose block or palette the file cannot hold are never matched; a
// later entry of the same name, or the next library, serves instead.
TEST_F(TextureTableTest, DirectoryEntriesAreCheckedAgainstTheFile) {
  QimgLibrary lib{1, {ramp(0)}, {}};
  // The order matters, as patchOffset takes the position in this list. "palette" names palette 1
  // where the library has only number 0, and "unpaletted" holds indices but names no palette at
  // all.
  lib.entries = {entry("far", solid(2, 2, 1, 1)),       entry("palette", solid(2, 2, 1, 1), 1),
                 entry("unpaletted", indexed(2, 2, 1)), entry("twice", solid(2, 2, 1, 1)),
                 entry("twice", solid(2, 2, 1, 2)),     entry("short", solid(4, 4, 1, 1)),
                 entry("fine", solid(2, 2, 1, 1))};
  std::vector<uint8_t> bytes = qimgLibraryBytes(lib);
  auto patchOffset = [&](int index, uint32_t offset) {
    // The directory follows a 24 byte header with 40 bytes per entry, and the block's offset is a
    // little-endian word at byte 32 of the entry. For entry 3 that is 24 + 120 + 32 = 176.
    for (int k = 0; k < 4; ++k) bytes[24 + index * 40 + 32 + k] = static_cast<uint8_t>(offset >> (8 * k));
  };
  patchOffset(0, static_cast<uint32_t>(bytes.size()) - 8);  // header runs past the end
  // An offset this large is negative as a signed value, and adding 16 to it in 32 bits wraps to 0.
  // A bounds check has to reject it without such a sum.
  patchOffset(3, 0xFFFFFFF0u);
  // "short" claims 4 x 4 pixels: point it at the last block's 2 x 2 ones.
  const uint32_t last = static_cast<uint32_t>(bytes.size() - qimgBlockBytes(solid(2, 2, 1)).size());
  // "fine" is the last entry, so its block ends the file. From here on entries 5 and 6 share that
  // block, and the next change affects both.
  patchOffset(5, last);
  bytes[last + 4] = 4;  // "fine" now claims 4 x 2 pixels, past the end too
  writeBytes("texture.qbd", bytes);
  write("image.qbd", QimgLibrary{1, {}, {entry("far", solid(2, 2, 1, 9)), entry("fine", solid(2, 2, 1, 9))}});
  qImgAddTextureLibrary("texture", 0, 0);
  qImgAddImageLibrary("image", 0, 0);

  int reports = qErrReportCount();
  // Tag 9 means the image library served instead, 2 that the second "twice" was taken, and -1 that
  // no library has a usable entry of that name.
  for (auto [name, tag] :
       {std::pair{"far", 9}, {"palette", -1}, {"unpaletted", -1}, {"twice", 2}, {"short", -1}, {"fine", 9}}) {
    QImgImage* image = qImgFind(name);
    if (tag < 0) {
      EXPECT_EQ(image, nullptr) << name;
      continue;
    }
    ASSERT_NE(image, nullptr) << name;
    EXPECT_EQ(image->tag, tag) << name;
    qImgRelease(image);
  }
  EXPECT_GT(qErrReportCount(), reports);
}

TEST_F(TextureTableTest, ALibraryCutShortOrClaimingMoreThanItHoldsIsAbsent) {
  QimgLibrary lib{1, {ramp(0)}, {entry("wall", solid(2, 2, 1, 1))}};
  std::vector<uint8_t> whole = qimgLibraryBytes(lib);
  // The stand-by copy: tag 7 shows that the damaged texture library was passed over and the search
  // went on.
  write("image.qbd", QimgLibrary{1, {}, {entry("wall", solid(2, 2, 1, 7))}});
  qImgAddImageLibrary("image", 0, 0);
  struct Case {
    const char* label;
    std::vector<uint8_t> bytes;
  };
  // The cuts fall inside each part in turn: 20 of the 24 header bytes, 16 bytes into the only
  // directory entry, and 300 bytes into the 512 of the palette.
  std::vector<Case> cases = {{"header", {whole.begin(), whole.begin() + 20}},
                             {"directory", {whole.begin(), whole.begin() + 40}},
                             {"palettes", {whole.begin(), whole.begin() + 24 + 40 + 300}}};
  for (int field : {8, 12}) {
    Case c{field == 8 ? "palette count" : "entry count", whole};
    // The counts are little-endian and hold 1, so changing the top byte gives 0x7F000001, and 0xFF
    // below gives a negative number. Sizes computed from such a count must not overflow or be
    // allocated before they are compared with the file.
    c.bytes[field + 3] = 0x7F;  // about two thousand million
    cases.push_back(c);
    c.bytes[field + 3] = 0xFF;  // negative
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    writeBytes("texture.qbd", c.bytes);
    qImgAddTextureLibrary("texture", 0, 0);
    QImgImage* image = qImgFind("wall");
    ASSERT_NE(image, nullptr) << c.label;
    EXPECT_EQ(image->tag, 7) << c.label;
    qImgRelease(image);
    // Drops the texture library so that the next round reads the new bytes; without this the
    // failed read would be remembered.
    qImgFreeAll();
  }
}

TEST_F(TextureTableTest, ALibraryThatCannotBeReadIsNotReadAgainUntilTheLibrariesAreReleased) {
  write("image.qbd", QimgLibrary{1, {}, {entry("wall", solid(2, 2, 1, 7))}});
  qImgAddImageLibrary("image", 0, 0);
  std::vector<uint8_t> whole = qimgLibraryBytes(QimgLibrary{1, {ramp(0)}, {entry("wall", solid(2, 2, 1, 1))}});
  writeBytes("texture.qbd", {whole.begin(), whole.begin() + 20});
  qImgAddTextureLibrary("texture", 0, 0);
  // Returns -1 when nothing is found; the release is then called with null.
  auto tagOfWall = [] {
    QImgImage* image = qImgFind("wall");
    int tag = image ? image->tag : -1;
    qImgRelease(image);
    return tag;
  };
  EXPECT_EQ(tagOfWall(), 7);
  writeBytes("texture.qbd", whole);
  // The file is whole by now, yet the answer stays 7: the failure is remembered, so a bad file is
  // not read again at each search.
  EXPECT_EQ(tagOfWall(), 7);
  qImgFreeAll();
  // Releasing removes the texture library from the list, so it has to be added again; the image
  // library did not need that.
  qImgAddTextureLibrary("texture", 0, 0);
  EXPECT_EQ(tagOfWall(), 1);
  qImgFreeAll();
}

// ---- Loading ----

TEST_F(TextureTableTest, LoadingPreparesEveryImageAndGivesMissingOnesTheDefault) {
  write("texture.qbd", QimgLibrary{1, {}, {entry("sea", solid(4, 2, 0x001F))}});
  qImgReset(1);
  QImgTextureEntry* sea = qImgAddTexture("sea.tga");
  QImgTextureEntry* lost = qImgAddTexture("lost");
  EXPECT_EQ(qImgLoadTextures(), 0);
  EXPECT_EQ(sea->state, QIMG_TEX_LOADED);
  ASSERT_NE(sea->image, nullptr);
  EXPECT_EQ(sea->image->width, 4);
  // The marker from fakePrepare, not the real logarithm, which would be 2 for a width of 4.
  EXPECT_EQ(sea->image->log2_width, 1);
  EXPECT_EQ(lost->state, QIMG_TEX_LOADED);
  EXPECT_EQ(lost->image, qImgGetDefaultImage());
  EXPECT_EQ(g_prepared, 2);
  EXPECT_EQ(sea->texture, nullptr);
  // Loaded entries are not loaded again.
  qImgLoadTexture(sea, 1);
  EXPECT_EQ(g_prepared, 2);
  // The library files are closed again; their directories stay.
  EXPECT_EQ(qImgState.texture_libraries[0]->file, nullptr);
  EXPECT_TRUE(qImgState.texture_libraries[0]->has_directory);
}

TEST_F(TextureTableTest, FramesNamedOnFromUnderscoreOneAreLinkedIntoAChain) {
  // Widths of 32, 16 and 8 give each frame a different ratio. smoke_5 lies behind a gap, and
  // fire_11 is there to show that fire_10 does not start a chain.
  write("texture.qbd", QimgLibrary{1,
                                   {},
                                   {entry("smoke_1", solid(32, 32, 1)), entry("smoke_2", solid(16, 16, 2)),
                                    entry("smoke_3", solid(8, 8, 3)), entry("smoke_5", solid(8, 8, 5)),
                                    entry("fire_10", solid(8, 8, 1)), entry("fire_11", solid(8, 8, 1))}});
  qImgReset(1);
  QImgTextureEntry* smoke = qImgAddTexture("smoke_1");
  QImgTextureEntry* third = qImgAddTexture("smoke_3");  // registered: read by the chain
  QImgTextureEntry* fire = qImgAddTexture("fire_10");
  qImgLoadTextures();

  ASSERT_NE(smoke->next, nullptr);
  QImgTextureEntry* second = smoke->next;
  EXPECT_STREQ(second->name, "smoke_2");
  EXPECT_EQ(second->next, third);
  EXPECT_EQ(third->next, nullptr);  // smoke_4 is missing: the chain ends
  EXPECT_EQ(qImgFindTexture("smoke_5"), nullptr);
  for (QImgTextureEntry* e : {smoke, second, third}) EXPECT_EQ(e->state, QIMG_TEX_LOADED);
  EXPECT_FLOAT_EQ(smoke->image->frame_ratio, 1.0f);
  // The ratio is the first frame's width divided by this one's: 32 / 16 = 2, and 32 / 8 = 4 for
  // the third. The loader has to set it after the prepare call, which writes 1.0.
  EXPECT_FLOAT_EQ(second->image->frame_ratio, 2.0f);
  EXPECT_FLOAT_EQ(third->image->frame_ratio, 4.0f);
  EXPECT_EQ(qImgTextureFrame(smoke, 0), smoke->image);
  EXPECT_EQ(qImgTextureFrame(smoke, 1), second->image);
  // Frame 5 is beyond the three frames and still gives one of the chain's images, so callers may
  // pass a running counter.
  EXPECT_EQ(qImgTextureFrame(smoke, 5), third->image);
  EXPECT_EQ(qImgTextureFrame(nullptr, 1), qImgGetDefaultImage());
  EXPECT_EQ(fire->next, nullptr);  // "_1" is not at the end
  // Three were registered by hand and smoke_2 was added by the loader.
  EXPECT_EQ(qImgTextureCount, 4);
  // smoke_3 is both registered and part of the chain, yet it is prepared once.
  EXPECT_EQ(g_prepared, 4);

  // Unloading drops the chain's images and keeps it for a reload.
  qImgUnloadTextureChain(smoke);
  for (QImgTextureEntry* e : {smoke, second, third}) {
    EXPECT_EQ(e->state, QIMG_TEX_UNLOADED);
    EXPECT_EQ(e->image, nullptr);
  }
  qImgUnloadTextureChain(qImgDefaultTextureEntry());  // stands in for every missing texture: kept
  EXPECT_EQ(qImgDefaultTextureEntry()->state, QIMG_TEX_LOADED);
  EXPECT_EQ(qImgDefaultTextureEntry()->image, qImgGetDefaultImage());
  qImgLoadTextures();
  // The same entries are linked as before: a reload follows the kept links and registers nothing
  // twice.
  EXPECT_EQ(smoke->next, second);
  EXPECT_EQ(second->next, third);
  EXPECT_EQ(third->image->pixel_count, 64);
  EXPECT_EQ(qImgTextureCount, 4);
}

TEST_F(TextureTableTest, AChainStopsAtAFullTable) {
  write("texture.qbd", QimgLibrary{1, {}, {entry("smoke_1", solid(2, 2, 1)), entry("smoke_2", solid(2, 2, 2))}});
  qImgReset(1);
  QImgTextureEntry* smoke = qImgAddTexture("smoke_1");
  // smoke_1 has slot 0, so starting from 1 fills the table exactly and leaves no room for smoke_2.
  for (int i = 1; i < QIMG_MAX_TEXTURES; ++i) qImgAddTexture(("t" + std::to_string(i)).c_str());
  // Loads this one entry and not the whole table. The missing slot ends the chain, but the first
  // frame is loaded all the same.
  qImgLoadTexture(smoke, 1);
  EXPECT_EQ(smoke->state, QIMG_TEX_LOADED);
  EXPECT_EQ(smoke->next, nullptr);
  EXPECT_EQ(qImgTextureCount, QIMG_MAX_TEXTURES);
}

TEST_F(TextureTableTest, HardwareLoadingUploadsThenFreesTheImageUnlessTheDriverKeepsIt) {
  QimgBlock keyed = solid(4, 4, 0xF800);
  keyed.flags |= QIMG_FLAG_TRANSPARENT;
  // This value yields clamp_v without clamp_u in the upload call, while alpha comes from the
  // transparent flag.
  keyed.hw_flags = 2;
  write("texture.qbd", QimgLibrary{1, {}, {entry("keyed", keyed), entry("plain", solid(2, 2, 1))}});
  for (int driver : {1, 2}) {
    useHardware(driver);
    qImgReset(1);
    // Forgets the default texture's upload, so "keyed" is record 0 and receives &g_textures[1] in
    // both rounds.
    g_uploads.clear();
    QImgTextureEntry* k = qImgAddTexture("keyed");
    QImgTextureEntry* p = qImgAddTexture("plain");
    qImgLoadTextures();
    ASSERT_EQ(g_uploads.size(), 2u);
    EXPECT_EQ(g_uploads[0].name, "keyed");
    EXPECT_EQ(g_uploads[0].alpha, 1);
    EXPECT_EQ(g_uploads[0].clamp_u, 0);
    EXPECT_EQ(g_uploads[0].clamp_v, 1);
    EXPECT_EQ(g_uploads[1].alpha, 0);
    EXPECT_EQ(k->texture, &g_textures[1]);
    EXPECT_EQ(g_prepared, 0);
    // Driver type 2 keeps the pixels the texture came from.
    EXPECT_EQ(k->image->pixels != nullptr, driver == 2) << driver;

    // Unloaded, the entry keeps its texture and reloads it.
    qImgUnloadTextureChain(p);
    EXPECT_EQ(p->texture, &g_textures[2]);
    qImgLoadTextures();
    // Still two: an entry that has a texture goes through texture_reload, which keeps the handle,
    // and not through a second upload.
    EXPECT_EQ(g_uploads.size(), 2u);
    ASSERT_EQ(g_reloads.size(), 1u);
    EXPECT_EQ(g_reloads[0], &g_textures[2]);
    g_reloads.clear();

    g_frees.clear();
    qImgFreeAll();
    // One call for each of the two table entries; the records were cleared just before so that
    // nothing earlier counts.
    EXPECT_EQ(g_frees.size(), 2u);
    EXPECT_EQ(qImgTextureCount, 0);
  }
}

TEST_F(TextureTableTest, AWriteTextureIsPreparedForSoftwareOnTheHardwarePath) {
  write("texture.qbd", QimgLibrary{1, {}, {entry("paint", solid(2, 2, 1)), entry("plain", solid(2, 2, 1))}});
  useHardware(1);
  qImgReset(1);
  // Static so that the lambda below can read it without a capture and remain convertible to a
  // function pointer. It is assigned separately because a static initialiser would run only once,
  // even if the test is repeated.
  static QImgTextureEntry* s_paint;
  s_paint = qImgAddTexture("paint");
  qImgAddTexture("plain");
  static const QImgModelOps kModel = {[](const QImgTextureEntry* e) { return e == s_paint ? 1 : 0; }};
  qImgSetModelOps(&kModel);
  g_uploads.clear();
  qImgLoadTextures();
  // Unset before the checks, since TearDown does not do it and a failed ASSERT would leave the
  // test early.
  qImgSetModelOps(nullptr);
  EXPECT_EQ(g_prepared, 1);
  ASSERT_EQ(g_uploads.size(), 1u);
  EXPECT_EQ(g_uploads[0].name, "plain");
  // Driver type 1 would have freed the pixels after an upload; this entry is drawn to in software
  // and needs them.
  EXPECT_NE(s_paint->image->pixels, nullptr);
}

// ---- The world file's section ----

struct Section {
  std::vector<uint8_t> bytes;
  // The initialiser runs for both constructors, so there is a file in either case. The struct owns
  // it and must not be copied, or the file would be closed twice.
  FILE* file = std::tmpfile();
  Section() = default;
  explicit Section(const std::vector<uint8_t>& b) : bytes(b) {
    std::fwrite(b.data(), 1, b.size(), file);
    // The reader starts at the current position, and C requires repositioning between writing to a
    // stream and reading from it.
    std::rewind(file);
  }
  ~Section() { std::fclose(file); }
};

// Builds one record by hand: two words, a 20 byte name, the state and the link, 36 bytes in all.
// The link is a table index, with -1 for none. The junk fills the two leading words, which the
// writer leaves zero and the reader must ignore.
std::vector<uint8_t> record(const char* name, int state, int next, uint32_t junk = 0) {
  QUtlByteWriter w;
  w.put_u32(junk);
  w.put_u32(junk);
  w.put_fixed_string(name, 20);
  w.put_i32(state);
  w.put_i32(next);
  return w.bytes();
}

TEST_F(TextureTableTest, TheSectionRoundTripsNamesStatesAndLinks) {
  write("texture.qbd",
        QimgLibrary{
            1, {}, {entry("smoke_1", solid(2, 2, 1)), entry("smoke_2", solid(2, 2, 2)), entry("sea", solid(2, 2, 3))}});
  qImgReset(1);
  qImgAddTexture("smoke_1");
  qImgAddTexture("sea");
  qImgAddTexture("later");
  qImgLoadTextures();  // smoke_2 joins as entry 3
  qImgUnloadTextureChain(qImgFindTexture("sea"));
  // Loading gave "later" the default image and marked it loaded, so the state is set back by hand.
  // The section then contains all three states: 1 loaded, 2 registered, 3 unloaded.
  qImgTextureTable[2].state = QIMG_TEX_REGISTERED;

  Section out;
  ASSERT_EQ(qImgWriteTextureDirectory(out.file), 4);
  ASSERT_EQ(std::ftell(out.file), 4 * QIMG_TEXTURE_RECORD_SIZE);
  std::rewind(out.file);
  std::vector<uint8_t> bytes(4 * QIMG_TEXTURE_RECORD_SIZE);
  ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), out.file), bytes.size());
  std::vector<uint8_t> expected;
  // smoke_1 links to 3 because smoke_2 was appended behind the entries registered by hand.
  for (auto r : {record("smoke_1", 1, 3), record("sea", 3, -1), record("later", 2, -1), record("smoke_2", 1, -1)})
    expected.insert(expected.end(), r.begin(), r.end());
  EXPECT_EQ(bytes, expected);

  qImgFreeAll();
  std::rewind(out.file);
  ASSERT_EQ(qImgReadTextureDirectory(4, out.file), 4);
  ASSERT_EQ(qImgTextureCount, 4);
  const char* names[] = {"smoke_1", "sea", "later", "smoke_2"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(qImgTextureTable[i].name, names[i]);
    // Whatever was loaded is to be loaded again.
    EXPECT_EQ(qImgTextureTable[i].state, QIMG_TEX_REGISTERED);
    EXPECT_EQ(qImgTextureTable[i].image, nullptr);
    EXPECT_EQ(qImgTextureTable[i].texture, nullptr);
  }
  // The index from the file has become a pointer into the table again, and -1 has become null.
  EXPECT_EQ(qImgTextureTable[0].next, &qImgTextureTable[3]);
  EXPECT_EQ(qImgTextureTable[1].next, nullptr);

  Section empty;
  qImgFreeAll();
  EXPECT_EQ(qImgWriteTextureDirectory(empty.file), 0);
  EXPECT_EQ(qImgReadTextureDirectory(0, empty.file), 0);
}

TEST_F(TextureTableTest, ABadSectionFailsAndLeavesTheTableAsItWas) {
  qImgAddTexture("kept");
  struct Case {
    const char* label;
    int count;
    std::vector<uint8_t> bytes;
  };
  auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  std::vector<uint8_t> good = join({record("a", 2, 1), record("b", 2, -1)});
  // Two records are given, so a count of 3 runs out of data after 72 of 108 bytes. With a count of
  // 2 the highest valid link is 1, which makes 2 the first bad one; -2 is the first below the
  // marker for no link.
  const Case cases[] = {
      {"too many", QIMG_MAX_TEXTURES + 1, good},
      {"negative count", -1, good},
      {"short", 3, good},
      {"link past the count", 2, join({record("a", 2, 2), record("b", 2, -1)})},
      {"link below -1", 2, join({record("a", 2, -2), record("b", 2, -1)})},
      {"unknown state", 2, join({record("a", 4, -1), record("b", 2, -1)})},
  };
  for (const Case& c : cases) {
    Section s(c.bytes);
    int reports = qErrReportCount();
    EXPECT_EQ(qImgReadTextureDirectory(c.count, s.file), -1) << c.label;
    EXPECT_GT(qErrReportCount(), reports) << c.label;
    // A failed read must not have touched the table, so all records have to be checked before the
    // old entries are replaced.
    ASSERT_EQ(qImgTextureCount, 1) << c.label;
    EXPECT_STREQ(qImgTextureTable[0].name, "kept") << c.label;
  }

  // Names without a terminator end at the field; the writer's words are
  // never taken for pointers.
  std::vector<uint8_t> unterminated = record("", 1, -1, 0xDEADBEEF);
  // Fills the whole name field, which starts after the two words, and so removes its terminator.
  // The reader keeps 19 characters and ends the name in the last byte.
  std::memset(unterminated.data() + 8, 'x', 20);
  Section s(unterminated);
  ASSERT_EQ(qImgReadTextureDirectory(1, s.file), 1);
  EXPECT_EQ(std::string(qImgTextureTable[0].name), std::string(19, 'x'));
  EXPECT_EQ(qImgTextureTable[0].image, nullptr);
  EXPECT_EQ(qImgTextureTable[0].texture, nullptr);
}

// ---- The demo content ----

TEST_F(TextureTableTest, TheDemoLibrariesHoldTheProgramsTexturesAndArt) {
  // The macro must expand to a string literal, as it is joined with the text behind it at compile
  // time.
  qImgAddPath(KELVO_RUN_DIR "/qbd");
  qImgReset(1);
  qImgOpenImageLibraries(1);
  QImgTextureEntry* smoke = qImgAddTexture("smoke_1");
  QImgTextureEntry* grass = qImgAddTexture("grass");
  QImgTextureEntry* hazard = qImgAddTexture("hazard");
  qImgLoadTextures();
  // A missing texture would still count as loaded, with the default image, so comparing with that
  // image is what proves it was found.
  for (QImgTextureEntry* e : {smoke, grass, hazard}) EXPECT_NE(e->image, qImgGetDefaultImage()) << e->name;
  ASSERT_NE(smoke->next, nullptr);
  ASSERT_NE(smoke->next->next, nullptr);
  // The smoke animation has exactly three frames.
  EXPECT_EQ(smoke->next->next->next, nullptr);
  EXPECT_TRUE(smoke->image->flags & QIMG_FLAG_TRANSPARENT);
  EXPECT_TRUE(grass->image->flags & QIMG_FLAG_SHARED_PALETTE);
  EXPECT_EQ(grass->image->palette, qImgGetLibraryPalette(0));
  EXPECT_EQ(hazard->image->width, 16);
  // Never registered as a texture, so it is looked up directly in the libraries and has to be
  // released by the test.
  QImgImage* title = qImgFind("vantir2");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->width, 640);
  EXPECT_EQ(title->height, 480);
  qImgRelease(title);
}

}  // namespace
