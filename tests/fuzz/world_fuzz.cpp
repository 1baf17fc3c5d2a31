// The world-file reader, with the model library's sections, on arbitrary
// files. A file the format checks refuse is never read; a file that is read
// gives a scene that updates, writes again, reads back and writes the same
// bytes, re-reads its models, and deletes without a trace. The dump's text
// of the same bytes is made too.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz_files.h"
#include "fuzz_world.h"
#include "platform/plat_file.h"
#include "qClass/kClsFile.h"
#include "qClass/kClsFormat.h"
#include "qClass/kwList.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzFile input("world.qbd");
  static FuzzDir out("world");
  fuzzWorldPools();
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
    const std::string first = out.path() + "first.qbd", second = out.path() + "second.qbd";
    check(kClsWriteFile(first.c_str()) == 0);
    check(kClsReadFile(first.c_str()) == 0);
    kwListFlushUpdates();
    check(kClsWriteFile(second.c_str()) == 0);
    check(bytesOf(first) == bytesOf(second));
    for (int i = 0; i < kwNodeArraySize() && i < 8; ++i)
      if (kwNodeInUse(kwNodeFromIndex(i))) kClsReloadGraphics(kwNodeFromIndex(i), 1);
    kwDeleteAllNodes();
  }
  fuzzWorldRelease();
  out.Clear();
  return 0;
}
