// The world file: a scene of every stored class read back whole, the header
// and node-section checks that refuse a bad file before anything changes,
// writes that fail without touching the old file, pointer words that never
// come back, the remembered path and single models read again.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "kwDemoScene.h"
#include "kwFakeModels.h"
#include "kwSceneFixture.h"
#include "qClass/kClsFile.h"
#include "qClass/kClsFormat.h"
#include "qError/qError.h"
#include "qImage/qImgTexture.h"
#include "test_temp_dir.h"

using namespace kwtest;

namespace {

// Reads the file to its end. A file that can't be opened gives an empty vector, not an error, so a
// lost file shows up in the callers' comparisons.
std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Opening truncates what was there, so the tests can write "bad.qbd" again and again and no tail
// of a longer earlier case is left behind.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Stores v with its low byte first, whatever the host's byte order: 0x0102 becomes 02 01 00 00.
// The vector does not grow, so at + 3 must lie inside it.
void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// Reverse of put32. The byte is widened to uint32_t before the shift, because a byte of 0x80 or
// more shifted by 24 would not fit an int.
uint32_t get32(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes[at + static_cast<size_t>(i)]) << (8 * i);
  return v;
}

// Field offsets inside a node record.
enum : size_t { kClassType = 52, kGraphics = 60, kCellCol = 76, kParentCount = 84, kFreeLink = 192 };

// Names nodes by pool index, since addresses could not be compared across a read. Order counts:
// nodes 3 and 7 give "3 7 ", and the same two swapped give another signature.
std::string indexList(Node** nodes, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += std::to_string(kwNodeToIndex(nodes[i])) + " ";
  return out;
}

// Everything the pool holds that the file must keep, one line a record.
std::vector<std::string> signature() {
  // Tests take this snapshot before and after a read and compare the two. It walks the pool by
  // index rather than the scene by links, so a node that lands in another record shows up too.
  std::vector<std::string> out;
  Node* pool = kwNodeArray();
  for (int i = 0; i < kwNodeArraySize(); ++i) {
    const Node& n = pool[i];
    if (!kwNodeInUse(&n)) {
      // The mask keeps the link to the next free record and drops the bits above it, such as the
      // reader's mark.
      out.push_back("free " + std::to_string(n.free_link & KW_FREE_LINK_MASK));
      continue;
    }
    // Six %g values of a float take at most 12 characters each, so with the five spaces between
    // them they fit well inside 160.
    char box[160];
    std::snprintf(box, sizeof box, "%g %g %g %g %g %g", n.bbox[0], n.bbox[1], n.bbox[2], n.bbox[3], n.bbox[4],
                  n.bbox[5]);
    // The update-list flag is masked out because it tells whether a node is queued at this moment,
    // not what the file should keep; a test of its own covers that flag.
    out.push_back(std::string(n.desc) + " class " + std::to_string(n.class_type) + " flags " +
                  std::to_string(n.flags & ~KW_ON_UPDATE_LIST) + " zone " + std::to_string(n.zone_id) + " cell " +
                  std::to_string(n.cell_col) + "," + std::to_string(n.cell_row) + " parents " +
                  indexList(n.parents, n.parent_count) + "children " + indexList(n.children, n.child_count) + "box " +
                  box);
  }
  // The head and the count catch a free chain entered at another record, even if the records
  // themselves look alike.
  out.push_back("head " + std::to_string(kwNodeFreeHead()) + " used " + std::to_string(kwNodeCountInUse()));
  return out;
}

// Gives each test a new pool of 64 records, the fake model library, an empty texture table and a
// temporary directory. Tests write a scene, spoil or keep its bytes, read it back and compare
// signatures or single fields by pool index.
class WorldFiles : public SceneTest {
 protected:
  TestTempDir dir;

  // The base fixture comes first, then the pool is shut down, resized and started again, in that
  // order. Later tests count on the 64: the first record beyond the file's is number 64.
  void SetUp() override {
    SceneTest::SetUp();
    kwNodeArrayShutdown();
    kwSetNodeArraySize(64);
    kwNodeArrayInit();
    kwfake::install();
    qImgResetTextures(0);
  }
  // The base teardown runs while the fake models are still installed, so whatever it releases goes
  // to the library that made it. The remembered file name is global and would otherwise leak into
  // the next test.
  void TearDown() override {
    SceneTest::TearDown();
    kwfake::uninstall();
    qImgResetTextures(0);
    kClsClearFileName();
  }

  // Returns the string by value. A c_str() taken from it in a call's argument lives until that
  // call is over, but must not be kept in a variable.
  std::string path(const char* name) const { return (dir.path() / name).string(); }

  // The demo scene with two textures, written to "demo.qbd".
  DemoScene writeDemo() {
    // One name has an extension and one has none; the table is expected to hold the second as
    // plain "steel" after reading.
    qImgAddTexture("grass");
    qImgAddTexture("steel.bmp");
    DemoScene s = buildDemoScene(kwfake::make);
    EXPECT_EQ(kClsWriteFile(path("demo.qbd").c_str()), 0);
    return s;
  }

  // Uses EXPECT, as ASSERT can't be used in a function that returns a value. After a failed parse
  // the test goes on with whatever the image holds by then.
  static KClsFileImage parse(const std::vector<uint8_t>& bytes) {
    KClsFileImage image;
    std::string error;
    EXPECT_TRUE(kClsParse(bytes, &image, &error)) << error;
    return image;
  }

  // Unchecked casts: the caller must know the node's class, as class_data carries no type.
  static Camera* camera(Node* n) { return static_cast<Camera*>(n->class_data); }
  static World* worldOf(Node* n) { return static_cast<World*>(n->class_data); }
};

// Notes the pool indices of the nodes, spoils the live scene with strays, reads the file over it
// and then looks the nodes up by index. At the end it writes the scene again and compares the
// bytes.
TEST_F(WorldFiles, TheDemoSceneReadsBackWholeAndWritesTheSameFileAgain) {
  DemoScene s = writeDemo();
  const std::vector<std::string> before = signature();
  const int tank = kwNodeToIndex(s.tank), world = kwNodeToIndex(s.world), sky = kwNodeToIndex(s.sky);
  const int window = kwNodeToIndex(s.window), ground0 = kwNodeToIndex(s.ground[0]);
  const int beacon = kwNodeToIndex(s.beacon), light = kwNodeToIndex(s.light), sound = kwNodeToIndex(s.sound);
  const int camera_index = kwNodeToIndex(s.camera);
  // A copy, because the read below frees the old camera.
  const Camera cam_before = *camera(s.camera);
  // This is a reference into the old world's grid, so the indices have to be taken from it now,
  // before the read drops that grid.
  const KWCell& cell_before = worldOf(s.world)->cells[1][1];
  const std::vector<int> shared_before = {kwNodeToIndex(cell_before.nodes[0]), kwNodeToIndex(cell_before.nodes[1])};
  const std::vector<uint8_t> first = readBytes(path("demo.qbd"));

  // The reader starts from an empty scene: what is there now goes.
  object("stray");
  kwNodeAddChild(object("stray_parent"), object("stray_child"));
  ASSERT_EQ(kClsReadFile(path("demo.qbd").c_str()), 0);
  // The strays took pool records of their own, so equal signatures mean that the pool was replaced
  // and not merged.
  EXPECT_EQ(signature(), before);
  EXPECT_EQ(kwListFindNode(KW_LIST_ALL, "stray"), nullptr);
  // Two and not four: the file's texture table replaces the one that writeDemo filled.
  EXPECT_EQ(qImgTextureCount, 2);
  EXPECT_STREQ(qImgTextureAt(1)->name, "steel");
  EXPECT_EQ(kwfake::g_library.materials_read, 1);

  // Pointers come back as the same pool indices.
  Node* t = kwNodeFromIndex(tank);
  Node* c = kwNodeFromIndex(camera_index);
  EXPECT_STREQ(t->desc, "tank");
  EXPECT_EQ(kwNodeToIndexIfUsed(t), tank);  // read with a block
  // The marker is in the scene all the same; it is found by name on the list of all nodes further
  // down. It was read without a block, and this lookup tells the two kinds apart.
  EXPECT_EQ(kwNodeToIndexIfUsed(kwListFindNode(KW_LIST_ALL, "marker")), -1);
  EXPECT_EQ(camera(c)->world, kwNodeFromIndex(world));
  EXPECT_EQ(camera(c)->window, kwNodeFromIndex(window));
  EXPECT_EQ(camera(c)->horizon, kwNodeFromIndex(sky));
  EXPECT_EQ(camera(c)->horizon_xz, kwNodeFromIndex(ground0));
  EXPECT_EQ(camera(c)->fov[0], cam_before.fov[0]);
  EXPECT_EQ(camera(c)->zoom_factor[1], 1.5f);
  EXPECT_EQ(camera(c)->zone_set[2], 2);
  // The frustum itself is not kept in the file, so the camera must come back marked for working it
  // out again.
  EXPECT_EQ(camera(c)->frustum_dirty, 1);

  // Cells, lights, sounds and the sequence, with their records.
  World* w = worldOf(kwNodeFromIndex(world));
  // ASSERT, because the cells are indexed next and a smaller grid would be read out of bounds.
  ASSERT_EQ(w->columns, 4);
  const KWCell& shared_cell = w->cells[1][1];
  // Two nodes share this cell, so their order within it is checked as well as their presence.
  ASSERT_EQ(shared_cell.node_count, 2);
  EXPECT_EQ(shared_cell.nodes[0], kwNodeFromIndex(shared_before[0]));
  EXPECT_EQ(shared_cell.nodes[1], kwNodeFromIndex(shared_before[1]));
  EXPECT_EQ(w->cells[2][1].nodes[0], t);
  ASSERT_EQ(w->light_count, 1);
  EXPECT_EQ(w->light_nodes[0], kwNodeFromIndex(light));
  // The world's record table must point at the light node's own class record, not at a second copy
  // that would miss later changes.
  EXPECT_EQ(w->light_records[0], kwNodeFromIndex(light)->class_data);
  EXPECT_EQ(w->sound_records[0], kwNodeFromIndex(sound)->class_data);
  EXPECT_EQ(w->fog_far, 900);
  EXPECT_EQ(w->dirty, 0u);
  auto* l = static_cast<Light*>(kwNodeFromIndex(light)->class_data);
  EXPECT_EQ(l->far_range, 120);
  // The link is kept from both ends: the world names the light and the light names the world.
  ASSERT_EQ(l->world_count, 1);
  EXPECT_EQ(l->worlds[0], kwNodeFromIndex(world));
  EXPECT_STREQ(static_cast<Sound*>(kwNodeFromIndex(sound)->class_data)->sound_name, "engine_hum");
  auto* seq = static_cast<SEQ*>(kwNodeFromIndex(beacon)->class_data);
  // The count is asserted first, since entry 1 is used right after it.
  ASSERT_EQ(seq->seq_count, 2);
  EXPECT_STREQ(kwSequenceEntries(seq)[1].child->desc, "beacon_green");
  EXPECT_EQ(kwSequenceEntries(seq)[1].duration, 0.5f);
  EXPECT_EQ(seq->loop, 1);

  // On the lists of their classes; plain nodes too are nodes again.
  EXPECT_TRUE(onList(KW_LIST_CAMERAS, c));
  EXPECT_TRUE(onList(KW_LIST_SEQUENCES, kwNodeFromIndex(beacon)));
  EXPECT_TRUE(onList(KW_LIST_LIGHTS, kwNodeFromIndex(light)));
  EXPECT_NE(kwListFindNode(KW_LIST_ALL, "marker"), nullptr);
  // Equal counts show that no record in use was left off the list and none was put on it twice.
  EXPECT_EQ(static_cast<int>(listNodes(KW_LIST_ALL).size()), kwNodeCountInUse());
  // The model holders were counted by the file, not again.
  EXPECT_EQ(kwfake::fake(t->graphics_data)->refs, 1);

  // Written again, the file is the same but for the reader's mark on the
  // records it read with a block (free_link bit 24).
  ASSERT_EQ(kClsWriteFile(path("again.qbd").c_str()), 0);
  std::vector<uint8_t> second = readBytes(path("again.qbd"));
  // The sizes must agree before marks are cleared at offsets inside the second file and the bytes
  // are compared.
  ASSERT_EQ(second.size(), first.size());
  const KClsFileImage image = parse(second);
  for (size_t i = 0; i < image.nodes.size(); ++i) {
    // Offset of the highest byte of free_link. The word starts at 192 in the record and is stored
    // low byte first, so its bit 24 is bit 0 of byte 195.
    const size_t mark = static_cast<size_t>(image.header.node_offset) + i * KCLS_NODE_RECORD_SIZE + kFreeLink + 3;
    EXPECT_EQ(second[mark] & 1, image.nodes[i].has_block ? 1 : 0) << i;
    // The mark is checked first and cleared after, so that the comparison below covers the
    // remaining bytes of the file exactly.
    second[mark] &= ~1;
  }
  EXPECT_EQ(second, first);
}

TEST_F(WorldFiles, StoredPointerWordsNeverComeBackAsPointers) {
  DemoScene s = buildDemoScene(kwfake::make);
  // Its address serves as a pointer that is surely not null, so a field that reads back null was
  // reset and not merely empty from the start.
  int anything = 0;
  s.turret->damage_handler = reinterpret_cast<DamageHandler*>(&anything);
  static_cast<Window*>(s.window->class_data)->render_buffer = reinterpret_cast<uint16_t*>(&anything);
  auto* snd = static_cast<Sound*>(s.sound->class_data);
  snd->sound_flags |= KW_SND_RESERVED;
  static_cast<World*>(s.world->class_data)->partition_shared = 1;
  // Indices are noted while the nodes still exist; the read below makes the pointers in s useless.
  const int tank = kwNodeToIndex(s.tank), turret = kwNodeToIndex(s.turret), gun = kwNodeToIndex(s.gun);
  const int window = kwNodeToIndex(s.window), sound = kwNodeToIndex(s.sound), world = kwNodeToIndex(s.world);
  ASSERT_EQ(kClsWriteFile(path("p.qbd").c_str()), 0);
  // Taken back before the scene goes, or the grid would be nobody's to free.
  snd->sound_flags &= ~KW_SND_RESERVED;
  static_cast<World*>(s.world->class_data)->partition_shared = 0;
  ASSERT_EQ(kClsReadFile(path("p.qbd").c_str()), 0);

  EXPECT_EQ(kwNodeFromIndex(tank)->environment_data, nullptr);
  EXPECT_EQ(kwNodeFromIndex(tank)->action_callback, nullptr);
  EXPECT_EQ(kwNodeFromIndex(turret)->damage_handler, nullptr);
  // Unlike the turret's handler, the value 1 is a mark and not an address, so it has to survive
  // the read.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(kwNodeFromIndex(gun)->damage_handler), 1u);  // the projectile mark
  EXPECT_EQ(static_cast<Window*>(kwNodeFromIndex(window)->class_data)->render_buffer, nullptr);
  auto* read = static_cast<Sound*>(kwNodeFromIndex(sound)->class_data);
  EXPECT_EQ(read->sound, nullptr);
  EXPECT_EQ(read->voice, nullptr);
  EXPECT_FALSE(read->sound_flags & KW_SND_RESERVED);
  EXPECT_EQ(static_cast<World*>(kwNodeFromIndex(world)->class_data)->partition_shared, 0);
  // The frustum is written as zeros.
  const KClsFileImage image = parse(readBytes(path("p.qbd")));
  for (const KClsNodeImage& n : image.nodes) {
    // The record is a variant with one type a class; get_if gives null for the other classes and
    // the loop passes over them.
    if (const Camera* c = std::get_if<Camera>(&n.block.record)) {
      EXPECT_EQ(c->frustum.world_normal[0].x, 0.0f);
    }
  }
}

TEST_F(WorldFiles, ANodeWaitingForItsUpdateIsQueuedAgainAfterReading) {
  DemoScene s = buildDemoScene(kwfake::make);
  kwObject3DTranslate(s.turret, 0, 4, 0);
  // Makes sure the scene really has a waiting node, or the test would prove nothing.
  ASSERT_TRUE(s.turret->flags & KW_ON_UPDATE_LIST);
  const int turret = kwNodeToIndex(s.turret);
  ASSERT_EQ(kClsWriteFile(path("q.qbd").c_str()), 0);
  ASSERT_EQ(kClsReadFile(path("q.qbd").c_str()), 0);
  Node* n = kwNodeFromIndex(turret);
  // The stored flag is not enough. A node with the flag set but missing from the list would look
  // queued and yet be passed over by the flush.
  EXPECT_TRUE(onList(KW_LIST_UPDATE, n));
  kwListFlushUpdates();
  EXPECT_FALSE(n->flags & (KW_NEEDS_UPDATE | KW_ON_UPDATE_LIST));
}

// Reads a file of 64 records into a pool of 96. Records 64 to 95 do not exist in the file and must
// be chained on behind its free ones, so that new nodes use up the file's free records first.
TEST_F(WorldFiles, ALargerPoolKeepsItsSizeWithItsExtraRecordsAfterTheFilesFreeOnes) {
  writeDemo();
  const KClsFileImage image = parse(readBytes(path("demo.qbd")));
  kwNodeArrayShutdown();
  kwSetNodeArraySize(96);
  kwNodeArrayInit();
  ASSERT_EQ(kClsReadFile(path("demo.qbd").c_str()), 0);
  EXPECT_EQ(kwNodeArraySize(), 96);
  EXPECT_EQ(kwNodeFreeHead(), image.header.free_head);
  std::vector<int> chain;
  // Follows the free chain from the head, cutting off the bits above the link. A chain can't be
  // longer than the pool, so the assertion also ends the loop if the links run in a circle.
  for (int i = kwNodeFreeHead(); i >= 0;) {
    chain.push_back(i);
    uint32_t next = kwNodeFromIndex(i)->free_link & KW_FREE_LINK_MASK;
    i = next == KW_FREE_LINK_END ? -1 : static_cast<int>(next);
    ASSERT_LE(chain.size(), 96u);
  }
  int file_free = 0;
  // Adds one for a free record and nothing for one in use.
  for (const KClsNodeImage& n : image.nodes) file_free += n.free;
  ASSERT_EQ(static_cast<int>(chain.size()), file_free + 32);
  // Counted from 0, the entry after the file's file_free records is the first extra one, number
  // 64.
  EXPECT_EQ(chain[static_cast<size_t>(file_free)], 64);
  EXPECT_EQ(chain.back(), 95);
  // The 32 extra records are free, so the nodes in use are those of the file alone.
  EXPECT_EQ(kwNodeCountInUse(), 64 - file_free);
}

// Each case spoils a copy of the good file at its start. Both the open call and the full read must
// refuse it, report it and leave the scene as it was.
TEST_F(WorldFiles, BadHeadersAreRefusedBeforeAnythingChanges) {
  writeDemo();
  const std::vector<uint8_t> good = readBytes(path("demo.qbd"));
  struct Case {
    const char* what;
    // Changes the bytes in place and may also shorten them.
    std::function<void(std::vector<uint8_t>&)> spoil;
  };
  // The type is the word at byte 0 and the version the word at byte 4. The header is nine words,
  // 36 bytes, so a file of 35 is one byte short.
  const Case cases[] = {
      {"version 14", [](std::vector<uint8_t>& b) { put32(b, 4, 14); }},
      {"another type", [](std::vector<uint8_t>& b) { put32(b, 0, 0x02971223); }},
      {"a short header", [](std::vector<uint8_t>& b) { b.resize(35); }},
      {"an empty file", [](std::vector<uint8_t>& b) { b.clear(); }},
  };
  const std::vector<std::string> scene = signature();
  for (const Case& k : cases) {
    // A new copy for each case, so that one case's damage can't be what gets the next one refused.
    std::vector<uint8_t> bytes = good;
    k.spoil(bytes);
    writeBytes(path("bad.qbd"), bytes);
    // Taken before both calls, so a report from either of them satisfies the check below.
    const int reports = qErrReportCount();
    uint32_t header[9];
    EXPECT_EQ(kClsOpenFile(path("bad.qbd").c_str(), header), nullptr) << k.what;
    EXPECT_EQ(kClsReadFile(path("bad.qbd").c_str()), -1) << k.what;
    EXPECT_GT(qErrReportCount(), reports) << k.what;
    EXPECT_EQ(signature(), scene) << k.what;
  }
  EXPECT_EQ(kClsReadFile(path("missing.qbd").c_str()), -1);
  EXPECT_EQ(kClsReadFile(""), -1);
}

// Damages one link, count or offset at a time in a good file. An unchanged signature proves that
// the whole node section is checked before the old scene is dropped.
TEST_F(WorldFiles, ANodeSectionThatDoesNotHoldTogetherIsRefusedAndTheSceneKept) {
  DemoScene s = writeDemo();
  const std::vector<uint8_t> good = readBytes(path("demo.qbd"));
  const KClsFileImage image = parse(good);
  const KClsHeader& h = image.header;
  // Records have a fixed size and lie in pool order, so a node's index gives its place in the file
  // directly.
  auto record = [&](Node* n) { return static_cast<size_t>(h.node_offset) + kwNodeToIndex(n) * KCLS_NODE_RECORD_SIZE; };
  // Blocks differ in length, so their places can't be worked out from the index and come from the
  // parsed image. The offsets count from the start of the file.
  auto block = [&](Node* n) { return static_cast<size_t>(image.nodes[static_cast<size_t>(kwNodeToIndex(n))].block_offset); };
  // Walks the stored free chain to its end. Its last record is later linked back to the first to
  // make a ring.
  int first_free = h.free_head, last_free = -1;
  for (int i = first_free; i >= 0;) {
    last_free = i;
    uint32_t next = image.nodes[static_cast<size_t>(i)].record.free_link & KW_FREE_LINK_MASK;
    i = next == KW_FREE_LINK_END ? -1 : static_cast<int>(next);
  }
  // Without a free record the offsets built from first_free and last_free would lie before the
  // node section.
  ASSERT_GE(last_free, 0);
  // The world's first cell that holds a node, and the tank's first child index.
  const World& w = std::get<World>(image.nodes[static_cast<size_t>(kwNodeToIndex(s.world))].block.record);
  // The world's block holds its record, then one 4-byte index for each light and sound, then the
  // cells. With one light and one sound the cells begin 8 bytes after the record.
  size_t cell = block(s.world) + KCLS_WORLD_SIZE + 4 * (w.light_count + w.sound_count);
  // An empty cell takes up its fixed size alone, so stepping over the empty ones reaches the first
  // cell that holds a node.
  for (const auto& held : image.nodes[static_cast<size_t>(kwNodeToIndex(s.world))].block.cell_nodes) {
    if (!held.empty()) break;
    cell += KCLS_CELL_SIZE;
  }
  // The tank's parent indices come between its record and its child indices, hence 4 bytes for
  // each parent.
  const size_t tank_child = block(s.tank) + KCLS_OBJECT3D_SIZE + 4 * s.tank->parent_count;
  const uint32_t marker = static_cast<uint32_t>(kwNodeToIndex(s.marker));

  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
  };
  // Header words used here: record count at 24, free head at 28, node offset at 32. A free head of
  // 64 is the first one too high for records 0 to 63. The cell count bytes 30 75 make 0x7530, or
  // 30000. The model index 0xFFFFFFF0 reads as -16. Column 3 clashes with the cell at column 2
  // where the tank is stored.
  const Case cases[] = {
      {"a child beyond the pool", [&](std::vector<uint8_t>& b) { put32(b, tank_child, 9999); }},
      {"a child that does not name its parent", [&](std::vector<uint8_t>& b) { put32(b, tank_child, marker); }},
      {"a free chain that runs round",
       [&](std::vector<uint8_t>& b) { put32(b, h.node_offset + last_free * KCLS_NODE_RECORD_SIZE + kFreeLink, first_free); }},
      {"a free record with a parent",
       [&](std::vector<uint8_t>& b) { put32(b, h.node_offset + first_free * KCLS_NODE_RECORD_SIZE + kParentCount, 1); }},
      {"an animate node", [&](std::vector<uint8_t>& b) { put32(b, record(s.marker) + kClassType, KW_CLASS_ANIMATE); }},
      {"a switch node", [&](std::vector<uint8_t>& b) { put32(b, record(s.marker) + kClassType, KW_CLASS_SWITCH); }},
      {"a class number past the table", [&](std::vector<uint8_t>& b) { put32(b, record(s.marker) + kClassType, 40); }},
      {"more records than the file holds", [&](std::vector<uint8_t>& b) { put32(b, 24, 1000); }},
      {"a free head past the records", [&](std::vector<uint8_t>& b) { put32(b, 28, 64); }},
      {"a node offset past the file", [&](std::vector<uint8_t>& b) { put32(b, 32, static_cast<uint32_t>(b.size() + 4)); }},
      {"overlapping sections", [&](std::vector<uint8_t>& b) { put32(b, 8, 1000); }},
      {"a cell count past the file", [&](std::vector<uint8_t>& b) { b[cell + 58] = 0x30; b[cell + 59] = 0x75; }},
      {"a camera whose world is a window",
       [&](std::vector<uint8_t>& b) { put32(b, block(s.camera), static_cast<uint32_t>(kwNodeToIndex(s.window))); }},
      {"a sequence showing a node it does not hold",
       [&](std::vector<uint8_t>& b) { put32(b, block(s.beacon) + KCLS_SEQ_SIZE, marker); }},
      {"a node in a cell that does not hold it", [&](std::vector<uint8_t>& b) { put32(b, record(s.tank) + kCellCol, 3); }},
      {"a block where the record does not say",
       [&](std::vector<uint8_t>& b) { put32(b, record(s.tank) + kFreeLink, get32(b, record(s.tank) + kFreeLink) + 4); }},
      {"a model index below -1", [&](std::vector<uint8_t>& b) { put32(b, record(s.tank) + kGraphics, 0xFFFFFFF0u); }},
      {"a window with five clear polygons",
       [&](std::vector<uint8_t>& b) { put32(b, block(s.window) + 224, KW_CLEAR_FLAG | 5); }},
      {"cut inside the records", [&](std::vector<uint8_t>& b) { b.resize(static_cast<size_t>(h.node_offset) + 300); }},
      {"cut inside the blocks", [&](std::vector<uint8_t>& b) { b.resize(b.size() - 3); }},
  };
  // The scene writeDemo built is still live, and the refused reads must not touch it.
  const std::vector<std::string> scene = signature();
  for (const Case& k : cases) {
    std::vector<uint8_t> bytes = good;
    k.spoil(bytes);
    writeBytes(path("bad.qbd"), bytes);
    EXPECT_EQ(kClsReadFile(path("bad.qbd").c_str()), -1) << k.what;
    EXPECT_EQ(signature(), scene) << k.what;
  }
  // The good file still reads.
  EXPECT_EQ(kClsReadFile(path("demo.qbd").c_str()), 0);
}

TEST_F(WorldFiles, LinksThatMakeACycleAreRefused) {
  // Two plain nodes, each the other's parent and child: links balance, but
  // every walk over them would go round for ever.
  KClsFileImage image;
  // The image is filled by hand and goes straight to the check, without a file.
  image.nodes.resize(2);
  for (int i = 0; i < 2; ++i) {
    KClsNodeImage& n = image.nodes[static_cast<size_t>(i)];
    // -1 stands for no cell, so the check has no world grid to compare these nodes with.
    n.record.cell_col = n.record.cell_row = -1;
    n.has_block = true;
    n.record.parent_count = n.record.child_count = 1;
    // Node 0 names node 1 and node 1 names node 0, in both directions.
    n.block.parents = {1 - i};
    n.block.children = {1 - i};
  }
  std::string error;
  EXPECT_FALSE(kClsCheck(image, &error));
  // The message is checked too, so that a refusal for some other reason does not pass for this
  // one.
  EXPECT_NE(error.find("ancestor"), std::string::npos) << error;
  // With one direction taken out on both sides, node 0 is simply the parent of node 1, and the
  // same check must accept that.
  image.nodes[0].block.parents.clear();
  image.nodes[1].block.children.clear();
  EXPECT_TRUE(kClsCheck(image, &error)) << error;
}

// The spoiled index gets past the node checks and is found to be empty when the nodes are given
// their models. This failure therefore comes late and, unlike the cases above, costs the old
// scene.
TEST_F(WorldFiles, AModelTheModelSectionDoesNotHoldFailsTheRead) {
  DemoScene s = writeDemo();
  std::vector<uint8_t> bytes = readBytes(path("demo.qbd"));
  const KClsFileImage image = parse(bytes);
  const size_t tank = static_cast<size_t>(image.header.node_offset) + kwNodeToIndex(s.tank) * KCLS_NODE_RECORD_SIZE;
  put32(bytes, tank + kGraphics, kwfake::kPoolSize - 1);  // a free record of the pool
  writeBytes(path("bad.qbd"), bytes);
  EXPECT_EQ(kClsReadFile(path("bad.qbd").c_str()), -1);
  // The sections were read by then, so the old scene had already gone.
  EXPECT_EQ(kwNodeCountInUse(), 0);
}

TEST_F(WorldFiles, AnimateAndSwitchNodesAreReportedAndTheWriteGoesOnWithoutThem) {
  for (int class_type : {KW_CLASS_ANIMATE, KW_CLASS_SWITCH}) {
    // A new pool for each class, so that nothing from the first pass is counted in the second.
    kwNodeArrayShutdown();
    kwNodeArrayInit();
    DemoScene s = buildDemoScene(kwfake::make);
    Node* n = kwNodeNew();
    kwNodeSetDescription(n, "spinner");
    // The class is set by hand on a plain node, with 64 zero bytes as its class record.
    n->class_type = class_type;
    n->class_data = qUtlCalloc(1, 64);
    ASSERT_EQ(kwNodeAddChild(s.tank, n), KW_OK);
    const int index = kwNodeToIndex(n);
    // A copy of the name, since the tank and its text go when the pool is shut down.
    const std::string tank_name = s.tank->desc;
    const int reports = qErrReportCount();
    ASSERT_EQ(kClsWriteFile(path("demo.qbd").c_str()), 0) << class_type;
    EXPECT_GT(qErrReportCount(), reports);
    // The test made the class record itself and so takes it down itself: unlink, free, clear the
    // pointer, then make the node plain again. The pool shutdown below then meets an ordinary node
    // and has no record to free a second time.
    kwNodeDeleteChild(s.tank, n);
    qUtlFree(n->class_data);
    n->class_data = nullptr;
    n->class_type = KW_CLASS_NODE;
    kwNodeArrayShutdown();
    kwNodeArrayInit();
    // The rest reads back; the record comes as a plain node without links,
    // and the parent no longer names it.
    const int read_reports = qErrReportCount();
    ASSERT_EQ(kClsReadFile(path("demo.qbd").c_str()), 0) << class_type;
    EXPECT_GT(qErrReportCount(), read_reports);
    Node* back = kwNodeFromIndex(index);
    EXPECT_STREQ(back->desc, "spinner");
    EXPECT_EQ(back->class_type, KW_CLASS_NODE);
    EXPECT_EQ(back->class_data, nullptr);
    EXPECT_EQ(back->parent_count, 0);
    // Found by name in the new scene, because s.tank belongs to the pool that was shut down.
    Node* tank = kwListFindNode(KW_LIST_ALL, tank_name.c_str());
    ASSERT_NE(tank, nullptr);
    for (int c = 0; c < tank->child_count; ++c) EXPECT_NE(tank->children[c], back);
  }
}

TEST_F(WorldFiles, ASequenceRecordWithoutABlockIsReadAndWrittenBackAsASequence) {
  // A plain node without links is turned by hand into a sequence record that
  // claims a class record and stores none.
  Node* bare = kwNodeNew();
  kwNodeSetDescription(bare, "bare_seq");
  DemoScene s = writeDemo();
  std::vector<uint8_t> bytes = readBytes(path("demo.qbd"));
  const KClsFileImage image = parse(bytes);
  // Byte 56 of the record, between the class number and the model index, is the word that claims a
  // class record. Clearing the low part of free_link makes the record say that it has no block.
  const size_t record = static_cast<size_t>(image.header.node_offset) + kwNodeToIndex(bare) * KCLS_NODE_RECORD_SIZE;
  put32(bytes, record + kClassType, KW_CLASS_SEQ);
  put32(bytes, record + 56, 1);
  put32(bytes, record + kFreeLink, get32(bytes, record + kFreeLink) & ~KW_FREE_LINK_MASK);
  writeBytes(path("text.qbd"), bytes);
  const int index = kwNodeToIndex(bare), beacon = kwNodeToIndex(s.beacon);
  // Starts from an empty pool, so what is found below can have come from the file alone.
  kwNodeArrayShutdown();
  kwNodeArrayInit();
  const int reports = qErrReportCount();
  ASSERT_EQ(kClsReadFile(path("text.qbd").c_str()), 0);
  EXPECT_GT(qErrReportCount(), reports);
  // A sequence without entries; the writer's own, with its block, reads
  // whole beside it. Written and read again, both stay what they were.
  for (int round = 0; round < 2; ++round) {
    // Puts the round number into failure messages, telling the hand-made file from the one written
    // back.
    SCOPED_TRACE(round);
    Node* back = kwNodeFromIndex(index);
    EXPECT_STREQ(back->desc, "bare_seq");
    EXPECT_EQ(back->class_type, KW_CLASS_SEQ);
    ASSERT_NE(back->class_data, nullptr);
    EXPECT_EQ(static_cast<SEQ*>(back->class_data)->seq_count, 0);
    EXPECT_EQ(back->child_count, 0);
    EXPECT_NE(kwListFindNode(KW_LIST_SEQUENCES, "bare_seq"), nullptr);
    Node* seq = kwNodeFromIndex(beacon);
    EXPECT_EQ(seq->class_type, KW_CLASS_SEQ);
    ASSERT_NE(seq->class_data, nullptr);
    EXPECT_GT(static_cast<SEQ*>(seq->class_data)->seq_count, 0);
    // Round 0 checks the hand-made file and writes it again, round 1 checks what came of that and
    // stops.
    if (round == 1) break;
    ASSERT_EQ(kClsWriteFile(path("again.qbd").c_str()), 0);
    kwNodeArrayShutdown();
    kwNodeArrayInit();
    ASSERT_EQ(kClsReadFile(path("again.qbd").c_str()), 0);
  }
}

// The records read with a block carry the reader's mark (free_link bit 24)
// when written again; without it the file is the one read.
std::vector<uint8_t> withoutReadMarks(std::vector<uint8_t> bytes, const KClsFileImage& image) {
  // Works on its own copy of the bytes, passed by value. The image must be parsed from those same
  // bytes, as it supplies both the offsets and which records should carry a mark.
  for (size_t i = 0; i < image.nodes.size(); ++i) {
    const size_t mark = static_cast<size_t>(image.header.node_offset) + i * KCLS_NODE_RECORD_SIZE + kFreeLink + 3;
    EXPECT_EQ(bytes[mark] & 1, image.nodes[i].has_block ? 1 : 0) << i;
    bytes[mark] &= ~1;
  }
  return bytes;
}

// A sequence as the format stores it is its record alone. A file holding
// one (made by hand from a plain node's record) reads and writes back
// under the format's version with no block for it; so does a new sequence
// without entries. A sequence that holds entries or links is written
// under the version whose sequence records carry their block.
TEST_F(WorldFiles, ABlocklessSequenceRecordIsWrittenBackAsTheFormatStoresIt) {
  // The lid is made here to become the sequence's entry later on.
  kwNodeAddChild(object("box"), object("lid"));
  Node* bare = kwNodeNew();
  kwNodeSetDescription(bare, "format_seq");
  Node* fresh = kwSequenceNew();
  kwNodeSetDescription(fresh, "fresh_seq");
  const int bare_index = kwNodeToIndex(bare), fresh_index = kwNodeToIndex(fresh);
  ASSERT_EQ(kClsWriteFile(path("written.qbd").c_str()), 0);
  std::vector<uint8_t> bytes = readBytes(path("written.qbd"));
  KClsFileImage image = parse(bytes);
  EXPECT_EQ(image.header.file_version, KCLS_FILE_VERSION);
  // The parsed image notes the class of a record that claims a class record but has no block.
  EXPECT_EQ(image.nodes[static_cast<size_t>(fresh_index)].blockless, KW_CLASS_SEQ);
  EXPECT_FALSE(image.nodes[static_cast<size_t>(fresh_index)].has_block);

  // Turns the plain node into a sequence in the bytes, with the same three changes as in the test
  // before.
  const size_t record = static_cast<size_t>(image.header.node_offset) + bare_index * KCLS_NODE_RECORD_SIZE;
  put32(bytes, record + kClassType, KW_CLASS_SEQ);
  put32(bytes, record + 56, 1);
  put32(bytes, record + kFreeLink, get32(bytes, record + kFreeLink) & ~KW_FREE_LINK_MASK);
  writeBytes(path("format.qbd"), bytes);
  ASSERT_EQ(kClsReadFile(path("format.qbd").c_str()), 0);
  for (int index : {bare_index, fresh_index}) {
    const Node* seq = kwNodeFromIndex(index);
    EXPECT_EQ(seq->class_type, KW_CLASS_SEQ) << index;
    ASSERT_NE(seq->class_data, nullptr) << index;
    EXPECT_EQ(static_cast<const SEQ*>(seq->class_data)->seq_count, 0) << index;
  }
  ASSERT_EQ(kClsWriteFile(path("again.qbd").c_str()), 0);
  const std::vector<uint8_t> again = readBytes(path("again.qbd"));
  ASSERT_EQ(again.size(), bytes.size());
  // The compared bytes came from nodes that were made and not read, so they hold no marks; the
  // marks have to be taken off the new file first.
  EXPECT_EQ(withoutReadMarks(again, parse(again)), bytes);

  // An entry: the sequence needs its block, and both sequences get theirs.
  Node* lid = kwListFindNode(KW_LIST_ALL, "lid");
  ASSERT_NE(lid, nullptr);
  ASSERT_EQ(kwSequenceAddChild(kwNodeFromIndex(fresh_index), lid, 0, 2.0f), 0);
  ASSERT_EQ(kClsWriteFile(path("entries.qbd").c_str()), 0);
  image = parse(readBytes(path("entries.qbd")));
  // One sequence with an entry changes the version for the whole file. That is why the bare
  // sequence, still without entries, gets a block as well.
  EXPECT_EQ(image.header.file_version, KCLS_FILE_VERSION_SEQUENCES);
  for (int index : {bare_index, fresh_index}) {
    EXPECT_TRUE(image.nodes[static_cast<size_t>(index)].has_block) << index;
    EXPECT_EQ(image.nodes[static_cast<size_t>(index)].blockless, 0) << index;
  }
  ASSERT_EQ(image.nodes[static_cast<size_t>(fresh_index)].block.entries.size(), 1u);
  const int lid_index = kwNodeToIndex(lid);
  // In the file an entry names its child by pool index, not by pointer.
  EXPECT_EQ(image.nodes[static_cast<size_t>(fresh_index)].block.entries[0].child, lid_index);

  // Files that an earlier writer made carry such blocks under the format's
  // version: they still read whole.
  bytes = readBytes(path("entries.qbd"));
  // Rewrites the version word alone and leaves the blocks where they are, so the reader has to
  // notice them from the records.
  put32(bytes, 4, KCLS_FILE_VERSION);
  writeBytes(path("earlier.qbd"), bytes);
  ASSERT_EQ(kClsReadFile(path("earlier.qbd").c_str()), 0);
  auto* seq = static_cast<SEQ*>(kwNodeFromIndex(fresh_index)->class_data);
  ASSERT_EQ(seq->seq_count, 1);
  EXPECT_EQ(kwSequenceEntries(seq)[0].child, kwNodeFromIndex(lid_index));
  EXPECT_EQ(kwSequenceEntries(seq)[0].duration, 2.0f);
}

TEST_F(WorldFiles, FreeRecordsAreWrittenWithoutAModel) {
  writeDemo();
  const KClsFileImage image = parse(readBytes(path("demo.qbd")));
  int free_records = 0;
  for (const KClsNodeImage& n : image.nodes) {
    // Nodes in use may well have a model, so they are left out.
    if (!n.free) continue;
    ++free_records;
    EXPECT_EQ(n.record.graphics, -1);
  }
  // Without any free record the loop above would pass without checking a thing.
  EXPECT_GT(free_records, 0);
}

// A file size limit plays the full disk. One limit is chosen inside each part of the file, so that
// every stage of the writer meets a failed write.
TEST_F(WorldFiles, AWriteCutShortByAFullDiskFailsAndLeavesTheOldFile) {
  writeDemo();
  const std::vector<uint8_t> old = readBytes(path("demo.qbd"));
  const KClsFileImage image = parse(old);
  const rlim_t limits[] = {
      10,                                                         // in the header
      static_cast<rlim_t>(image.header.texture_offset + 20),      // in the texture section
      static_cast<rlim_t>(image.header.model_offset + 8),         // in the model section
      static_cast<rlim_t>(image.header.node_offset + 500),        // in the records
      static_cast<rlim_t>(old.size() - 1),                        // in the last block
  };
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
  // write fail with an error that the writer can return.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  for (rlim_t limit : limits) {
    struct rlimit cut = saved;
    // Lowers the soft limit alone; the hard limit stays, so the saved value can be put back
    // without special rights.
    cut.rlim_cur = limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &cut), 0);
    const int result = kClsWriteFile(path("demo.qbd").c_str());
    // Put back before anything is checked, because the limit holds for the whole process,
    // including test output sent to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(result, -1) << limit;
    // The new contents go to "demo.qbd.tmp" first, so a failure must leave the old file byte for
    // byte and take the partial one away.
    EXPECT_EQ(readBytes(path("demo.qbd")), old) << limit;
    EXPECT_FALSE(std::filesystem::exists(path("demo.qbd.tmp"))) << limit;
  }
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(kClsWriteFile((dir.path() / "no_such_dir" / "w.qbd").string().c_str()), -1);
}

TEST_F(WorldFiles, PathsOf47CharactersAreUsedButNotRemembered) {
  buildDemoScene(kwfake::make);
  const auto cwd = std::filesystem::current_path();
  // Relative names keep the lengths exact; the temporary directory's own path would be added to
  // them otherwise.
  std::filesystem::current_path(dir.path());
  const std::string remembered = std::string(42, 'a') + ".qbd";  // 46 characters
  const std::string long_path = std::string(43, 'b') + ".qbd";   // 47
  EXPECT_EQ(kClsWriteFile(remembered.c_str()), 0);
  EXPECT_EQ(kClsGetFileName(), remembered);
  const int reports = qErrReportCount();
  EXPECT_EQ(kClsWriteFile(long_path.c_str()), 0);
  EXPECT_GT(qErrReportCount(), reports);
  // The name remembered before is dropped as well. Kept, it would make a later reload read models
  // from the wrong file.
  EXPECT_STREQ(kClsGetFileName(), "");
  EXPECT_EQ(kClsReadFile(long_path.c_str()), 0);
  EXPECT_EQ(kClsReloadGraphics(kwListFindNode(KW_LIST_ALL, "tank"), 0), 1);  // nothing remembered
  // The working directory belongs to the process and lies in a directory that goes with the
  // fixture.
  std::filesystem::current_path(cwd);
}

TEST_F(WorldFiles, ANodesModelIsReadAgainFromTheRememberedFile) {
  writeDemo();
  const auto cwd = std::filesystem::current_path();
  // The short relative name is sure to be remembered, which a full temporary path might be too
  // long for.
  std::filesystem::current_path(dir.path());
  ASSERT_EQ(kClsReadFile("demo.qbd"), 0);
  Node* tank = kwListFindNode(KW_LIST_ALL, "tank");
  Node* turret = kwListFindNode(KW_LIST_ALL, "turret");
  // Kept for comparing addresses and for asking the fake library whether the model was freed.
  Model3D* old_tank = tank->graphics_data;
  Model3D* old_turret = turret->graphics_data;
  // With 0 the node alone gets its model again; with 1, further down, so do the nodes below it.
  ASSERT_EQ(kClsReloadGraphics(tank, 0), 0);
  ASSERT_NE(tank->graphics_data, old_tank);
  // The box shows that the new model has the tank's own data, not just another address.
  EXPECT_EQ(kwfake::fake(tank->graphics_data)->box[3], 4);
  EXPECT_EQ(kwfake::fake(tank->graphics_data)->refs, 1);
  EXPECT_FALSE(kwfake::fake(old_tank)->in_use);  // no holder left: freed
  EXPECT_EQ(turret->graphics_data, old_turret);
  ASSERT_EQ(kClsReloadGraphics(tank, 1), 0);
  EXPECT_NE(turret->graphics_data, old_turret);  // its subtree too

  // A node the file does not know keeps its model.
  Node* late = nullptr;
  kwNodeArrayShutdown();
  // With 80 records, those from 64 to 79 have no counterpart in the file.
  kwSetNodeArraySize(80);
  kwNodeArrayInit();
  kwfake::install();
  ASSERT_EQ(kClsReadFile("demo.qbd"), 0);
  // New nodes use up the file's free records first, so objects are made until one lands at 64 or
  // above.
  for (int i = 0; i < 80 && !late; ++i)
    if (Node* n = object("late"); kwNodeToIndex(n) >= 64) late = n;
  ASSERT_NE(late, nullptr);
  const float box[6] = {0, 0, 0, 1, 1, 1};
  Model3D* own = kwfake::make(box);
  kwNodeSetGraphics(late, own);
  // 1 means that nothing was read again, and 0 that it worked.
  EXPECT_EQ(kClsReloadGraphics(late, 0), 1);
  EXPECT_EQ(late->graphics_data, own);
  std::filesystem::current_path(cwd);
}

}  // namespace
