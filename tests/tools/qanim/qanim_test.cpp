// The animation compiler: sources become the file the engine reads, field by
// field as the layout table places them; the decompiler gives text that
// compiles to the same bytes; mistakes are refused with a reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "anim_fixture.h"
#include "platform/plat_file.h"
#include "qUtil/qUtlMemory.h"
#include "qEffect/qEffAnimFormat.h"
#include "tools/qanim/qanim_text.h"

namespace {

// Compiles one source whose recorded path and time stay fixed, so that equal text gives equal
// bytes and tests can compare whole files. A refusal is an EXPECT failure, not an ASSERT, because
// the function returns a value: the test runs on with whatever bytes were left in the result.
std::vector<uint8_t> compile(const std::string& text, const QAnimNames& names = {}) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(qanimCompile({{text, "t.qanim", "anim\\t.qanim", 1234}}, names, &out, &error)) << error;
  return out;
}

// The counterpart of compile(): here a text that compiles is the failure, and the refusal's reason
// is returned for the caller to search.
std::string compileError(const std::string& text, const QAnimNames& names = {}) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_FALSE(qanimCompile({{text, "t.qanim", "anim\\t.qanim", 1234}}, names, &out, &error)) << text;
  return error;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads low byte first whatever the host's order, and from any address, since event records are
// walked as raw bytes. FF FF gives 65535, which the cast turns into -1.
int16_t i16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
// The top byte is widened to unsigned before its shift; as a plain int, a value of 0x80 or more
// shifted by 24 would land in the sign bit.
uint32_t u32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
float f32(const uint8_t* p) { return std::bit_cast<float>(u32(p)); }

// Decodes or fails the test.
struct Image {
  // Open to the tests, which change the decoded tables and encode them again to make files the
  // compiler itself would not write.
  AnimFileImage image;
  // Zero from the decoder means success, so building an Image also asserts that the engine's
  // reading accepts the bytes.
  explicit Image(const std::vector<uint8_t>& bytes) {
    std::string error;
    EXPECT_EQ(qEffAnimDecode(bytes, &image, &error), 0) << error;
  }
  ~Image() { qEffAnimFreeImage(&image); }
  // Entry 0 of the table is the file's own placeholder, so the first animation of a source is [1],
  // not [0].
  const Animation& operator[](int i) const { return image.table[i]; }
};

// Wraps events in the smallest valid animation. `extra` goes among the animation's own keys, ahead
// of SEQUENCES; as ROOT is already given there, a second ROOT in `extra` is a duplicate key.
std::string onlyEvents(const std::string& events, const std::string& extra = "") {
  return "{ ANIMATIONS { { NAME a ROOT r " + extra + " SEQUENCES { { NAME main EVENTS { " + events + " } } } } } }";
}

}  // namespace

TEST(QanimCompile, EveryListAndEventTypeComesBackByteForByte) {
  std::vector<uint8_t> bytes = compile(animtest::everyEventSource());
  Image img(bytes);
  // The placeholder entry, then "every" and "other".
  ASSERT_EQ(img.image.count, 3);
  EXPECT_EQ(qEffAnimEncode(img.image), bytes);

  std::string text, error;
  ASSERT_TRUE(qanimDecompile(bytes, &text, &error)) << error;
  EXPECT_EQ(compile(text), bytes);

  // Each type once in "main", in type order, each record exactly its layout's size.
  const AnimSequence& main = img[1].sequences[0];
  std::vector<int> types;
  // Byte 0 of a record is its type and the u32 at offset 4 its whole size, header included, so
  // adding that size leads to the next record.
  for (uint32_t pos = 0; pos < main.event_size; pos += u32(main.events + pos + 4)) {
    const uint8_t* p = main.events + pos;
    types.push_back(p[0]);
    // A path record carries its segments, two in this fixture, so the layout's size alone does not
    // give its length.
    if (p[0] != QEFF_EV_PATH) {
      EXPECT_EQ(u32(p + 4), qEffAnimEventLayout(p[0])->size) << int(p[0]);
    }
  }
  std::sort(types.begin(), types.end());  // else_if comes before else
  // Type numbers without a layout are passed over. Comparing the sorted lists whole catches a type
  // that is missing as well as one written twice.
  std::vector<int> want;
  for (int t = 1; t <= QEFF_EV_TYPE_MAX; ++t)
    if (qEffAnimEventLayout(t)) want.push_back(t);
  EXPECT_EQ(types, want);
}

TEST(QanimCompile, FieldsLandAtTheirOffsetsWithIndicesByFirstUse) {
  // The expected offsets below are written out by hand instead of taken from the layout table, so
  // a wrong entry in that table shows here. "hull" is used by two events but must get a single
  // index.
  std::vector<uint8_t> bytes = compile(onlyEvents(
      "{ sound FROM ANIMATION TIME 0.5 SOUND snd_b NODE hull OFFSET { 1.0 2.0 3.0 } }"
      "{ translate FLAGS { RELATIVE } NODE mast REFERENCE -200 OFFSET { 0.0 4.0 0.0 } }"
      "{ effect EFFECT smoke NODE hull }"
      "{ start_sequence SEQUENCE main }",
      "PRIORITY 4 END_DELAY -99.0 DAMAGE 20.0"));
  Image img(bytes);
  const Animation& a = img[1];
  EXPECT_EQ(a.action_priority, 4);
  EXPECT_EQ(a.end_delay, -99.0f);
  // The one DAMAGE key fills both the starting amount and what is left of it.
  EXPECT_EQ(a.damage_start, 20.0f);
  EXPECT_EQ(a.damage_left, 20.0f);
  EXPECT_EQ(a.state, QEFF_ANIM_IDLE);
  EXPECT_EQ(a.trigger_kind, QEFF_TRIGGER_NONE);
  ASSERT_EQ(a.node_ref_count, 3);  // the placeholder, hull, mast
  EXPECT_STREQ(a.node_refs[1].name, "hull");
  EXPECT_STREQ(a.node_refs[2].name, "mast");
  ASSERT_EQ(a.effect_ref_count, 2);
  EXPECT_STREQ(a.effect_refs[1].name, "smoke");

  // The four records lie back to back: sound (28 bytes), translate (32), effect (28), then
  // start_sequence.
  const uint8_t* p = a.sequences[0].events;
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(p[1], QEFF_START_ANIMATION);
  EXPECT_EQ(u32(p + 4), 28u);
  EXPECT_EQ(f32(p + 8), 0.5f);
  EXPECT_EQ(i16(p + 12), 1);  // snd_b
  EXPECT_EQ(i16(p + 14), 1);  // hull
  // OFFSET's three floats stand at 16, 20 and 24, so this is its last one.
  EXPECT_EQ(f32(p + 24), 3.0f);
  p += 28;
  // This event has no FROM, which makes its start relative to the previous event.
  EXPECT_EQ(p[1], QEFF_START_PREVIOUS);
  // RELATIVE is the lowest bit of the flags word.
  EXPECT_EQ(u32(p + 12), 1u);
  EXPECT_EQ(f32(p + 20), 4.0f);
  EXPECT_EQ(i16(p + 28), 2);  // mast
  // REFERENCE -200 is kept as the special activation node and not looked up in the node list.
  EXPECT_EQ(i16(p + 30), QEFF_NODE_ACTIVATION);
  // Steps over the translate and effect records to start_sequence.
  p += 32 + 28;
  // The target sequence is stored by name, in the 32 bytes before its index at 44.
  EXPECT_STREQ(reinterpret_cast<const char*>(p + 12), "main");
  EXPECT_EQ(static_cast<int32_t>(u32(p + 44)), -1);  // bound on first use
}

TEST(QanimCompile, SourcesAreRecordedAndPinnedByTheirList) {
  std::vector<uint8_t> bytes = compile("{ ANIMATIONS { { NAME a ROOT r } } }");
  Image img(bytes);
  ASSERT_EQ(img.image.sources.size(), 1u);
  EXPECT_EQ(img.image.sources[0].path, "anim\\t.qanim");
  EXPECT_EQ(img.image.sources[0].mtime, 1234u);

  // A SOURCES list in the text takes the place of the source handed to the compiler: one entry
  // remains, not two. The time -1 is stored as all ones. After C++ escaping the text holds two
  // backslashes, which the reader turns into one.
  Image pinned(compile("{ SOURCES { { \"a\\\\b.qanim\" -1 } } ANIMATIONS { { NAME a ROOT r } } }"));
  ASSERT_EQ(pinned.image.sources.size(), 1u);
  EXPECT_EQ(pinned.image.sources[0].path, "a\\b.qanim");
  EXPECT_EQ(pinned.image.sources[0].mtime, 0xFFFFFFFFu);
}

TEST(QanimCompile, MistakesAreRefusedWithTheirReason) {
  // 255 distinct names, one more than a list may hold.
  std::string lights = "LIGHTS {";
  for (int i = 0; i < 255; ++i) lights += " l" + std::to_string(i);
  lights += " }";
  // The only names that exist for the cases marked `named`; the others compile with an empty
  // QAnimNames, so their refusals come from the text alone.
  QAnimNames world;
  world.check_nodes = true;
  world.nodes = {"r", "hull"};
  world.check_effects = true;
  world.effects = {"smoke"};
  world.check_sounds = true;
  world.sounds = {"snd_a"};
  struct Case {
    std::string text;
    const char* reason;
    bool named = false;
  } cases[] = {
      {onlyEvents("{ if FLAGS { RANDOM } } { if } { end_if } { end_if }"), "do not nest"},
      {onlyEvents("{ else }"), "no if is open"},
      {onlyEvents("{ if } { else } { else_if }"), "nothing may follow an else"},
      {onlyEvents("", lights), "more than 254"},
      {onlyEvents("", "TRIGGER abcdefghijabcdefghijabcdefghij12"), "longer than 31"},
      {onlyEvents("{ weapon_impact WEAPON sidewinder9 }"), "longer than 9"},
      {onlyEvents("{ node_active NODE mast }"), "no node \"mast\"", true},
      {onlyEvents("{ effect EFFECT splash }"), "no effect \"splash\"", true},
      {onlyEvents("{ sound SOUND snd_b }"), "no sound \"snd_b\"", true},
      {onlyEvents("", "ROOT gone"), "given twice"},
      {"{ ANIMATIONS { { NAME a ROOT gone } } }", "no node \"gone\"", true},
      {onlyEvents("{ spin NODE r }"), "unknown event type spin"},
      {onlyEvents("{ translate SPEED 1.0 }"), "unknown key SPEED"},
      {onlyEvents("{ translate FLAGS { SIDEWAYS } }"), "unknown flag SIDEWAYS"},
      {onlyEvents("{ start_animation ANIMATION a CHILD slot }"), "no child slot"},
      {onlyEvents("{ start_animation ANIMATION elsewhere }"), "no entry \"elsewhere\""},
      {onlyEvents("{ light LIGHT lamp }"), "no entry \"lamp\""},
      {onlyEvents("{ loop LIMIT 2.5 }"), "LIMIT (a count)"},
      {onlyEvents("{ node_active NODE -5 }"), "-200 (the activation node)"},
      {onlyEvents("{ translate FROM LATER }"), "FROM is ANIMATION"},
      {onlyEvents("{ scale SCALE { 1.0 2.0 } }"), "a list of 3 numbers"},
      {"{ ANIMATIONS { { NAME a ROOT r } { NAME a ROOT r } } }", "two animations are named"},
      {onlyEvents("", "PRIORITY 6"), "PRIORITY must be 0 to 5"},
      {onlyEvents("{ path SEGMENTS { { END 1.0 ROTATE { 0.0 0.0 0.0 0.0 1.0 0.0 0.0 } } } }"), "quaternion is zero"},
  };
  // Only a part of each message is matched, so its wording may change around the quoted reason. A
  // new refusal needs just a new row.
  for (const Case& c : cases) {
    std::string error = compileError(c.text, c.named ? world : QAnimNames{});
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << "\n -> " << error;
  }
}

TEST(QanimCompile, AConditionLeftOpenRunsToTheEndOfItsSequence) {
  // The runner skips a failed test's block to the end of the data when no marker follows.
  Image img(compile(onlyEvents("{ if FLAGS { RANDOM } THRESHOLD 0.5 } { game_callback VALUE 3 }")));
  // The if record takes 24 bytes and the callback 16; the sum shows that no end_if was added for
  // the open condition.
  EXPECT_EQ(img[1].sequences[0].event_size, 24u + 16u);
}

// What the loader reads alike is one text: a file holding what the text
// does not keep (a running clock and state, as a file written from the
// format by hand may) reads as the compiler's file, not exactly; cut files
// are refused.
TEST(QanimDecompile, ReadsWhatTheTextCannotKeepAndRefusesCutFiles) {
  std::vector<uint8_t> bytes = compile(animtest::everyEventSource());
  std::string text, error;
  bool exact = false;
  ASSERT_TRUE(qanimDecompile(bytes, &text, &error, &exact)) << error;
  EXPECT_TRUE(exact);
  const std::string plain = text;
  {
    Image img(bytes);
    img.image.table[1].clock = 2.0f;
    img.image.table[1].sequences[0].run_state = QEFF_SEQ_FINISHED;
    const std::vector<uint8_t> running = qEffAnimEncode(img.image);
    // Makes sure the edits reached the file; without a difference the checks below would prove
    // nothing.
    ASSERT_NE(running, bytes);
    Image loaded(running);  // the loader reads it
    ASSERT_TRUE(qanimDecompile(running, &text, &error, &exact)) << error;
    // Success with `exact` false: the text is usable but does not compile back to the given bytes,
    // only to the plain file.
    EXPECT_FALSE(exact);
    EXPECT_EQ(text, plain);
    EXPECT_EQ(compile(text), bytes);
  }
  // Cuts at nothing at all, one byte short of the 12-byte header, four bytes into the global block
  // (12 + 84 = 96), halfway, and one byte before the end.
  for (size_t cut : {size_t{0}, size_t{11}, size_t{100}, bytes.size() / 2, bytes.size() - 1}) {
    std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
    EXPECT_FALSE(qanimDecompile(part, &text, &error)) << cut;
  }
}

TEST(QanimDecompile, ListsOfTheirPlaceholderAloneReadAsEmptyLists) {
  const std::vector<uint8_t> bytes = compile(onlyEvents("{ game_callback VALUE 1 }"));
  std::vector<uint8_t> padded;
  {
    Image img(bytes);
    Animation& a = img.image.table[1];
    ASSERT_EQ(a.light_count, 0);
    ASSERT_EQ(a.node_state_count, 0);
    // Stored as the loader also reads them: the placeholder entry, count 1.
    a.light_count = 1;
    // A zeroed entry is the placeholder. The array joins the image, which ~Image hands to
    // qEffAnimFreeImage, hence the engine's allocator and not new.
    a.lights = static_cast<AnimCreatedNode*>(qUtlCalloc(1, sizeof(AnimCreatedNode)));
    a.node_state_count = 1;
    a.node_states = static_cast<AnimNodeState*>(qUtlCalloc(1, sizeof(AnimNodeState)));
    padded = qEffAnimEncode(img.image);
  }
  ASSERT_NE(padded, bytes);
  Image loaded(padded);  // the loader's reading
  EXPECT_EQ(loaded[1].light_count, 1);
  std::string text, error;
  ASSERT_TRUE(qanimDecompile(padded, &text, &error)) << error;
  EXPECT_EQ(compile(text), bytes);
}

TEST(QanimNames, ComeFromTheEffectsAndSoundFiles) {
  std::set<std::string> sounds, effects, nodes;
  std::string error;
  ASSERT_TRUE(qanimSoundNames(slurp(KELVO_SOURCE_DIR "/data/qrdr/sounds.qrd"), &sounds, &error)) << error;
  EXPECT_TRUE(sounds.count("snd_explode"));
  EXPECT_TRUE(sounds.count("snd_menu_click"));
  EXPECT_TRUE(sounds.count("carrier_launch_sg"));
  EXPECT_FALSE(sounds.count("MENU"));
  ASSERT_TRUE(qanimEffectNames(slurp(KELVO_SOURCE_DIR "/data/qrdr/effects.qrd"), &effects, &error)) << error;
  // Compared as a whole set, so an effect added to or taken from effects.qrd must be changed here
  // too.
  EXPECT_EQ(effects, (std::set<std::string>{"explosion", "splash", "muzzle_flash", "smoke", "catapult_steam"}));
  ASSERT_TRUE(qanimNodeNames("{ a \"b c\" }", &nodes, &error)) << error;
  // A quoted name keeps its space and counts as one node; the number in the next list is refused
  // as a name.
  EXPECT_EQ(nodes, (std::set<std::string>{"a", "b c"}));
  EXPECT_FALSE(qanimNodeNames("{ a 3 }", &nodes, &error));
}

TEST(QanimDemo, TheBuiltDemoFileDecompilesAndCompilesBack) {
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(platReadFile(KELVO_DATA_DIR "/anim/demo.qbd", bytes));
  std::string text, error;
  ASSERT_TRUE(qanimDecompile(bytes, &text, &error)) << error;
  EXPECT_EQ(compile(text), bytes);
  Image img(bytes);
  // The demo file's animations in file order. Adding, removing or moving one in its sources means
  // the same change here, and the numbered checks at the end shift with it.
  const char* names[] = {"mission_launch",   "carrier_launch", "mission_won",           "carrier_land",
                         "mission_lost",     "pilotjetmidair_start", "flare.flt",       "zone1_camera",
                         "open_pilotjetexhaust", "chaf.flt",     "zone2_camera",          "close_pilotjetexhaust",
                         "target_destroyed", "bridge_01_destroyed", "takefury",       "crater_puff",
                         "carrier_approach", "runway_approach", "fighter_a",
                         "bam_destroyed",    "pilotjet",        "fighter_a_smoke",     "heli_a",
                         "sam_destroyed",    "fury",            "heli_a_smoke",        "weapon_impact",
                         "mpwingman",        "hanga_open01",    "hanga_close01"};
  constexpr int kNames = static_cast<int>(sizeof names / sizeof names[0]);
  ASSERT_EQ(img.image.count, kNames + 1);
  for (int i = 0; i < kNames; ++i) EXPECT_STREQ(img[i + 1].name, names[i]);
  EXPECT_EQ(img[1].trigger_kind, QEFF_TRIGGER_ON_LOAD);
  // Entry 13 is names[12], "target_destroyed", because the placeholder takes entry 0.
  EXPECT_EQ(img[13].trigger_kind, QEFF_TRIGGER_HITS);
}

TEST(QanimCompile, RecordsAndListEntriesHaveTheFileSizes) {
  // Header, one source, the global block, then entry 0 and one animation,
  // each a record and its reset sequence.
  const size_t bare = 12 + 84 + 60 + 2 * (308 + 64);
  EXPECT_EQ(compile("{ ANIMATIONS { { NAME a ROOT r } } }").size(), bare);
  // One entry in every list (each list then holds its placeholder too), a
  // sequence with one 16-byte event, one message.
  std::vector<uint8_t> full = compile(
      "{ ANIMATIONS { { NAME a ROOT r NODE_STATES { r } LIGHTS { l } SOUND_NODES { s }"
      " CHILDREN { { NAME c } } PREREQUISITES { { NODE r } }"
      " SEQUENCES { { EVENTS {"
      " { sound SOUND s NODE r } { effect EFFECT e } { message TEXT hi } } } } } } }");
  // Eight lists whose entry sizes add up to 416, doubled for the placeholder beside each real
  // entry: 832 bytes.
  size_t lists = 2 * (96 + 40 + 44 + 44 + 36 + 36 + 48 + 72);
  // Added to the bare file and the lists are the sequence record (64), the sound and effect events
  // (28 each), the message event (16) and the message itself (36), which makes 1904 bytes.
  EXPECT_EQ(full.size(), bare + lists + 64 + 28 + 28 + 16 + 36);
}
