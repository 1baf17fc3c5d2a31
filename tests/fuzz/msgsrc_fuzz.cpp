// The message compiler on arbitrary sources: sources it takes compile to a
// table the program loads; ones it refuses say where, and leave the output
// as it was.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_files.h"
#include "platform/plat_msgtable.h"
#include "tools/qmsg/qmsg_compile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzFile table("Messages.dll");
  // Two sources from the one input: a message may sit in either, and a number
  // given twice is a fault of the second.
  const std::string all(reinterpret_cast<const char*>(data), size);
  const size_t half = all.find("\n#--\n");
  std::vector<QMsgSource> sources{{"a.msg", all.substr(0, half)}};
  if (half != std::string::npos) sources.push_back({"b.msg", all.substr(half + 5)});
  std::vector<uint8_t> image{1, 2, 3};
  std::string error;
  if (!qmsgCompile(sources, image, error)) {
    fuzzCheck(!error.empty() && error.find(".msg:") != std::string::npos);
    fuzzCheck(image == std::vector<uint8_t>({1, 2, 3}));
    return 0;
  }
  table.Write(image.data(), image.size());
  PlatMsgTable* loaded = platMsgTableLoad(table.path());
  fuzzCheck(loaded != nullptr);
  platMsgTableFree(loaded);
  return 0;
}
