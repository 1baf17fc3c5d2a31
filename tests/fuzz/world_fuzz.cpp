// The world-file reader, with the model library's sections, on arbitrary
// files. A file the format checks refuse is never read; a file that is read
// gives a scene that updates, writes again (its sequences as the version
// written stores them), reads back and writes the same bytes, re-reads its
// models, answers scene queries in and far beyond its grids, draws through
// its first camera into a small software target, and deletes without a
// trace. The dump's text of the same bytes is made too.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz_files.h"
#include "fuzz_world.h"
#include "platform/plat_file.h"
#include "qClass/kClsFile.h"
#include "qClass/kClsFormat.h"
#include "qClass/kwCamera.h"
#include "qClass/kwList.h"
#include "qClass/kwQuery.h"
#include "qClass/kwRender.h"
#include "qClass/kwWindow.h"
#include "qClass/kwWorld.h"
#include "qRender/qRender.h"

namespace {

const auto check = fuzzCheck;

std::vector<uint8_t> bytesOf(const std::string& path) {
  std::vector<uint8_t> out;
  platReadFile(path.c_str(), out);
  return out;
}

void describe(const KClsFileImage& image) {
  size_t length = kClsDescribeHeader(image.header).size();
  for (const KClsNodeImage& n : image.nodes) {
    length += kClsDescribeRecord(n.record).size() + kClsDescribeClassRecord(n.block).size();
    for (const KWCell& cell : n.block.cells) length += kClsDescribeCell(cell).size();
  }
  check(length > 0);
}

// The scene queries over every world the file held, in and far beyond
// its grid: each ends, and no list holds more than it can.
void query() {
  std::vector<Node*> worlds;
  for (KWListCell* c = kwListHead(KW_LIST_WORLDS); c; c = c->next)
    if (c->node) worlds.push_back(c->node);
  for (Node* w : worlds) {
    KWHitList hits;
    KWHitList lists[KW_MAX_QUERY_POINTS];
    const auto* r = static_cast<const World*>(w->class_data);
    const float x = r->origin_x + r->extent_x / 2, z = r->origin_z + r->extent_z / 2;
    Vec3 points[] = {{x, 1e4f, z}, {x + r->extent_x, 0, z}, {-1e30f, 0, 1e30f}, {x, -5, z}};
    kwDIAltitude(w, &hits, x, 0, z);
    check(hits.count >= 0 && hits.count <= KW_MAX_HITS);
    kwDIAltitudeBelow(w, &points[0], &hits);
    check(hits.count <= 1);
    kwDIAltitudeMulti(w, points, 4, 2, lists);
    kwDISegment(w, &hits, r->origin_x - 10, 50, r->origin_z + 10, r->max_x + 10, -50, r->min_z - 10);
    check(hits.count >= 0 && hits.count <= KW_MAX_HITS);
    kwDISegment(w, &hits, -1e30f, 10, 1e30f, 1e30f, -10, -1e30f);
    kwDISegmentMulti(w, points, 4, lists);
    kwDIProximity(w, &points[0], nullptr, 1e4f, 1, 1, &hits);
    check(hits.count >= 0 && hits.count <= KW_MAX_HITS);
  }
}

// The first camera's view into a 40 x 30 target, its window made the
// target's size as the program makes it the screen's.
void draw() {
  enum { kWidth = 40, kHeight = 30 };
  static uint16_t pixels[kHeight][kWidth];
  static const bool ready = [] {
    check(qRndrHseOpen(kHeight) == 0);
    return true;
  }();
  (void)ready;
  KWListCell* c = kwListHead(KW_LIST_CAMERAS);
  while (c && !c->node) c = c->next;
  if (!c) return;
  const auto* camera = static_cast<const Camera*>(c->node->class_data);
  if (camera && camera->window && kwNodeInUse(camera->window)) {
    kwWindowSetResolution(camera->window, kWidth, kHeight);
    kwWindowSetOrigin(camera->window, 0, 0);
    kwListFlushUpdates();
  }
  const QVidRect rect{0, 0, kWidth, kHeight};
  qRndrSetTarget(&pixels[0][0], &rect, 16, kWidth * 2);
  qRndrSetupAfterOpen();
  const int drawn = kwCameraRender(c->node, 0);
  check(drawn == 0 || drawn == 3 || drawn == 5);
  qRndrDrawLightPoints(0, 1.0f);
}

// Under the format's own version a sequence is its record alone: a block
// there would put every later block where a reader of the format does not
// look. Only the version of sequence blocks gives each sequence its block.
void formatSequences(const std::vector<uint8_t>& written) {
  KClsFileImage image;
  std::string error;
  check(kClsParse(written, &image, &error));
  const bool blocks = image.header.file_version == KCLS_FILE_VERSION_SEQUENCES;
  for (const KClsNodeImage& n : image.nodes)
    if (!n.free && n.record.class_type == KW_CLASS_SEQ) check(n.has_block == blocks);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzFile input("world.qbd");
  static FuzzDir out("world");
  // The renderer too, for the camera's view; a window made without it keeps
  // no buffer size, so the starting worlds are written without it.
  static EngineScene scene([] {
    EngineSceneOptions options = kFuzzWorldScene;
    options.renderer = true;
    return options;
  }());
  fuzzWorldPools(scene);
  input.Write(data, size);

  KClsFileImage image;
  std::string error;
  const bool parsed = kClsParse(std::span<const uint8_t>(data, size), &image, &error);
  const bool holds = parsed && kClsCheck(image, &error);
  if (parsed) describe(image);

  const int read = kClsReadFile(input.path());
  if (!holds) check(read == -1);
  if (read == 0) {
    check(kwNodeArraySize() >= image.header.node_count);
    kwListFlushUpdates();
    // Short relative names: the reader keeps the path it reloads from only when it is short.
    FuzzHere here(out);
    check(kClsWriteFile("first.qbd") == 0);
    formatSequences(bytesOf("first.qbd"));
    check(kClsReadFile("first.qbd") == 0);
    check(std::string(kClsGetFileName()) == "first.qbd");
    kwListFlushUpdates();
    check(kClsWriteFile("second.qbd") == 0);
    check(bytesOf("first.qbd") == bytesOf("second.qbd"));
    check(std::string(kClsGetFileName()) == "second.qbd");
    for (int i = 0; i < kwNodeArraySize() && i < 8; ++i)
      if (kwNodeInUse(kwNodeFromIndex(i))) check(kClsReloadGraphics(kwNodeFromIndex(i), 1) == 0);
    query();
    draw();
    kwDeleteAllNodes();
  }
  out.Clear();
  return 0;
}
