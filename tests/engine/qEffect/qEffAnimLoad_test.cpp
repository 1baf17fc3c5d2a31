// Loading the animation file: binding over a small scene, the checks that
// refuse a file or mark one animation invalid, the action nodes, the starts
// at load, and that nothing the binding made outlives a failed load or the
// unload.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <utility>
#include <string>
#include <vector>

#include "engine/qClass/kwSceneFixture.h"
#include "engine/qEffect/anim_scene.h"
#include "platform/plat_file.h"
#include "qClass/kwLight.h"
#include "qClass/kwSound.h"
#include "qEffect/qEffAnim.h"
#include "qEffect/qEffAnimFormat.h"
#include "qEffect/qEffect.h"
#include "test_files.h"
#include "tools/qanim/anim_fixture.h"
#include "tools/qanim/qanim_text.h"

namespace {

using animtest::anims;

// Gives each test a scene with two crates of the same name, each with a part of its own, so that a
// test can tell which of two equal names the binding chose.
class AnimLoadTest : public kwtest::SceneTest {
 protected:
  std::string path;
  Node* crate[2] = {};
  Node* part[2] = {};

  void SetUp() override {
    SceneTest::SetUp();
    qEffInit();
    path = testTempPath("anim", ".qbd");
    for (int i = 0; i < 2; ++i) {
      crate[i] = object("crate");
      part[i] = object("part");
      kwNodeAddChild(crate[i], part[i]);
    }
    // Binding walks the list of all nodes, where the newer node comes first.
    if (kwListFindNode(KW_LIST_ALL, "crate") != crate[0]) {
      // Both arrays are swapped together, so that part[i] stays the child of crate[i] and crate[0]
      // is the one the binding meets first.
      std::swap(crate[0], crate[1]);
      std::swap(part[0], part[1]);
    }
  }
  // The effects shut down before the scene does, because bound animations point at nodes of the
  // scene.
  void TearDown() override {
    qEffShutdown();
    std::remove(path.c_str());
    SceneTest::TearDown();
  }

  // Turns animation text into the bytes of a file. The source name and time are recorded in it,
  // and a load compares them with the source on disk if that exists.
  static std::vector<uint8_t> compile(const std::string& text, const std::string& source = "anim\\t.qanim",
                                      uint32_t mtime = 0) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(qanimCompile({{text, "t.qanim", source, mtime}}, {}, &out, &error)) << error;
    return out;
  }

  // Goes through a real file and returns the result of the load, 0 or -1. Call qEffAnimFreeAll
  // between two loads in a test, since a load while a file is still loaded reads nothing.
  int load(const std::vector<uint8_t>& bytes) {
    EXPECT_TRUE(testWriteFile(path, bytes));
    EXPECT_EQ(qEffAnimSetFile(path.c_str()), 0);
    return qEffAnimLoadAll(nullptr);
  }
};

}  // namespace

TEST_F(AnimLoadTest, EveryListAndEventTypeBindsAndTheTableWritesBackTheSameBytes) {
  std::vector<uint8_t> bytes = compile(animtest::everyEventSource(false));
  ASSERT_EQ(qEffAnimLoad(), -1);  // no file named yet
  EXPECT_TRUE(testWriteFile(path, bytes));
  qEffAnimSetFile(path.c_str());
  ASSERT_EQ(qEffAnimLoad(), 0);

  // The image only borrows the live table and messages, so it must not be passed to
  // qEffAnimFreeImage; the engine still owns them. Equal bytes mean that binding changed nothing
  // that gets written to the file.
  AnimFileImage image;
  image.table = qEffAnimTable();
  image.count = qEffAnimCount();
  image.messages = const_cast<AnimMessage*>(qEffAnimMessage(0));
  image.message_count = qEffAnimMessageCount();
  image.sources = {{"anim\\t.qanim", 0}};
  EXPECT_EQ(qEffAnimEncode(image), bytes);

  Animation* every = qEffAnimFind("every");
  Animation* other = qEffAnimFind("other");
  ASSERT_TRUE(every && other);
  // Equal root names: one node each, in list order.
  EXPECT_EQ(every->root, crate[0]);
  EXPECT_EQ(other->root, crate[1]);
  // The trigger names the animation's own light, which exists before it is bound.
  ASSERT_EQ(every->light_count, 2);
  // The count includes the unused entry 0, so a count of 2 means one light, at index 1. The other
  // lists here are numbered the same way.
  Node* lamp = every->lights[1].node;
  ASSERT_NE(lamp, nullptr);
  EXPECT_EQ(lamp->class_type, KW_CLASS_LIGHT);
  EXPECT_STREQ(lamp->desc, "lamp");
  EXPECT_FALSE(lamp->flags & KW_ACTIVE);
  EXPECT_EQ(every->trigger, lamp);
  Node* hum = every->sound_nodes[1].node;
  ASSERT_NE(hum, nullptr);
  EXPECT_EQ(hum->class_type, KW_CLASS_SOUND);
  EXPECT_STREQ(static_cast<Sound*>(hum->class_data)->sound_name, "snd_hum");
  // References bind below the root first: this crate's own part.
  ASSERT_EQ(every->node_ref_count, 3);
  EXPECT_EQ(every->node_refs[1].node, part[0]);
  // A reference may also name the root itself: this one gives the crate that every is bound to,
  // not the second crate.
  EXPECT_EQ(every->node_refs[2].node, crate[0]);
  EXPECT_EQ(every->node_states[2].node, part[0]);
  EXPECT_EQ(every->prereqs[1].animation, other);
  EXPECT_EQ(every->prereqs[2].node, part[0]);
  // Passing null starts the walk and passing the last result continues it. The animation other has
  // no callback and is passed over.
  EXPECT_EQ(qEffAnimNextWithCallback(nullptr), every);
  EXPECT_EQ(qEffAnimNextWithCallback(every), nullptr);
  EXPECT_EQ(qEffAnimGetNode(other), crate[1]);
  EXPECT_EQ(qEffAnimFind("nothing"), nullptr);
}

TEST_F(AnimLoadTest, LoadAllMakesActionNodesSavesStatesAndStartsKindFour) {
  translate(crate[0], 1, 2, 3);
  qEffSetWorld(world("world1"));  // the start adds the crate's tree to it
  ASSERT_EQ(load(compile(anims("{ NAME wake ROOT crate TRIGGER_KIND ON_LOAD PRIORITY 2 NODE_STATES { crate } }"
                                "{ NAME idle ROOT crate }"))),
            0);
  Animation* wake = qEffAnimFind("wake");
  Animation* idle = qEffAnimFind("idle");
  EXPECT_EQ(wake->state, QEFF_ANIM_RUNNING);
  EXPECT_EQ(idle->state, QEFF_ANIM_IDLE);
  ASSERT_NE(wake->action_node, nullptr);
  EXPECT_STREQ(wake->action_node->desc, "_wake");
  EXPECT_EQ(wake->action_node->action_priority, 2);
  // Both animations get an action node at load, but only a running one has the tick as its
  // callback. The tick can find its animation through environment_data.
  EXPECT_EQ(wake->action_node->action_callback, qEffAnimTick);
  EXPECT_EQ(wake->action_node->environment_data, wake);
  EXPECT_EQ(idle->action_node->action_callback, nullptr);
  // The saved state keeps the crate's position in values 0 to 2, here 1, 2 and 3 from the
  // translate above.
  const AnimNodeState& s = wake->node_states[1];
  EXPECT_EQ(s.active, 1);
  EXPECT_EQ(s.matrix_mode, 0);
  EXPECT_EQ(s.values[0], 1.0f);
  EXPECT_EQ(s.values[2], 3.0f);
  EXPECT_EQ(s.values[6], 1.0f);  // scale
  // A second call while loaded reads nothing again.
  EXPECT_EQ(qEffAnimLoadAll(nullptr), 0);
  EXPECT_EQ(qEffAnimFind("wake"), wake);
}

TEST_F(AnimLoadTest, AMissingSourceLoadsAndAChangedOneRefusesTheFile) {
  std::string source = platTempDir() + "ka" + std::to_string(::getpid()) + ".src";
  // A long temporary directory would make the source name too long for this test, so it stops here
  // instead of failing later in a less obvious way.
  ASSERT_LT(source.size(), 80u);
  ASSERT_TRUE(testWriteFile(source, {'x'}));
  int64_t seconds = 0;
  ASSERT_TRUE(platFileModTime(source.c_str(), &seconds));
  std::string text = anims("{ NAME a ROOT crate }");
  auto mtime = static_cast<uint32_t>(seconds);
  EXPECT_EQ(load(compile(text, source, mtime)), 0);
  qEffAnimFreeAll();
  // The same source with a recorded time one second off is enough to be refused.
  EXPECT_EQ(load(compile(text, source, mtime + 1)), -1);
  EXPECT_EQ(qEffAnimCount(), 0);
  std::remove(source.c_str());
  // With the source deleted there is nothing to compare with, so the very file that was just
  // refused now loads.
  EXPECT_EQ(load(compile(text, source, mtime + 1)), 0);
}

TEST_F(AnimLoadTest, AFailedLoadLeavesNothingItMade) {
  int before = kwNodeCountInUse();
  // This first animation is valid and makes a light and a sound node, so each case fails with
  // something to undo. It also takes one crate, which is why b and c in the third case find only
  // one left.
  std::string made = "{ NAME a ROOT crate LIGHTS { lamp } SOUND_NODES { snd_hum } }";
  struct Case {
    const char* what;
    std::string second;
  } cases[] = {
      {"a reference to a missing node", "{ NAME b ROOT crate SEQUENCES { { EVENTS { { node_active NODE ghost } } } } }"},
      {"a missing root", "{ NAME b ROOT ghost }"},
      {"a third root of a name only two nodes carry", "{ NAME b ROOT crate } { NAME c ROOT crate }"},
      {"an effect that is not loaded", "{ NAME b ROOT crate SEQUENCES { { EVENTS { { effect EFFECT smoke } } } } }"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(load(compile(anims(made + c.second))), -1) << c.what;
    EXPECT_EQ(kwNodeCountInUse(), before) << c.what;
    EXPECT_EQ(qEffAnimCount(), 0) << c.what;
    EXPECT_EQ(kwListCount(KW_LIST_LIGHTS), 0) << c.what;
  }
  // Loaded alone, the first animation succeeds, so the failures above came from the second part.
  // The higher node count proves that the comparison with before can notice a leftover.
  ASSERT_EQ(load(compile(anims(made))), 0);
  EXPECT_GT(kwNodeCountInUse(), before);
  qEffAnimFreeAll();
  EXPECT_EQ(kwNodeCountInUse(), before);
  EXPECT_EQ(qEffAnimIsLoaded(), 0);
}

TEST_F(AnimLoadTest, ACutFileFailsCleanly) {
  std::vector<uint8_t> bytes = compile(animtest::everyEventSource(false));
  int before = kwNodeCountInUse();
  // Tries every length from 0 to 8, then steps that grow with the length, such as 11 bytes at a
  // cut of 80, which keeps the number of loads small. The full length is never tried.
  for (size_t cut = 0; cut < bytes.size(); cut += 1 + cut / 8) {
    std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
    ASSERT_EQ(load(part), -1) << cut;
    ASSERT_EQ(kwNodeCountInUse(), before) << cut;
  }
}

TEST_F(AnimLoadTest, ABadEventMarksItsAnimationInvalidAndTheRestBind) {
  std::vector<uint8_t> good = compile(anims(
      "{ NAME bad ROOT crate SEQUENCES { { EVENTS { { node_active NODE part } { game_callback VALUE 1 } } } } }"
      "{ NAME fine ROOT crate }"));
  struct Case {
    const char* what;
    // In this event the type is at byte 0, the size at byte 4 and the node index at byte 16. A
    // size of 16 therefore ends just before the index, and an index of 2 is past the single node,
    // which is entry 1.
    int offset;  // in the first event
    int bytes;
    uint32_t value;
  } cases[] = {
      {"a size of 0", 4, 4, 0},
      {"a size under its fields", 4, 4, 16},
      {"a size past the data", 4, 4, 200},
      {"type 29", 0, 1, 29},
      {"type 0", 0, 1, 0},
      {"a type above 41", 0, 1, 42},
      {"a node index outside its list", 16, 2, 2},
  };
  for (const Case& c : cases) {
    // Decoded afresh for each case, so that every file carries exactly one damaged field.
    AnimFileImage image;
    std::string error;
    ASSERT_EQ(qEffAnimDecode(good, &image, &error), 0) << error;
    uint8_t* ev = image.table[1].sequences[0].events;
    // Writes the value lowest byte first: 200 over four bytes becomes 200, 0, 0, 0.
    for (int i = 0; i < c.bytes; ++i) ev[c.offset + i] = static_cast<uint8_t>(c.value >> (8 * i));
    std::vector<uint8_t> bad = qEffAnimEncode(image);
    // Freed only after encoding, because ev points into the image.
    qEffAnimFreeImage(&image);
    // The load as a whole still succeeds; the damage shows only in the state of the one animation,
    // which also gets no action node.
    ASSERT_EQ(load(bad), 0) << c.what;
    EXPECT_EQ(qEffAnimFind("bad")->state, QEFF_ANIM_INVALID) << c.what;
    EXPECT_EQ(qEffAnimFind("bad")->action_node, nullptr) << c.what;
    EXPECT_EQ(qEffAnimFind("fine")->root, crate[0]) << c.what;  // the invalid one took no crate
    qEffAnimFreeAll();
  }
}

TEST_F(AnimLoadTest, SettingsRefuseALongFileNameAndDisabledAnimationsLoadNothing) {
  std::string name(129, 'a');
  EXPECT_EQ(qEffAnimSetFile(name.c_str()), -1);
  // 128 characters is the longest name accepted, and 129 is refused.
  EXPECT_EQ(qEffAnimSetFile(std::string(128, 'a').c_str()), 0);
  std::vector<uint8_t> bytes = compile(anims("{ NAME a ROOT crate }"));
  qEffSetAnimEnabled(0);
  // The name is still accepted while animations are disabled, as load checks; only the loading
  // itself returns -1. The same bytes load once they are enabled again.
  EXPECT_EQ(load(bytes), -1);
  qEffSetAnimEnabled(1);
  EXPECT_EQ(load(bytes), 0);
}
