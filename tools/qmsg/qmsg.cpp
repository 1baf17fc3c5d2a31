// qmsg OUTPUT SOURCE...: compiles message sources into one message table.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/plat_file.h"
#include "tools/qmsg/qmsg_compile.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: qmsg OUTPUT SOURCE...\n");
    return 2;
  }
  std::vector<QMsgSource> sources;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "qmsg: cannot read %s\n", argv[i]);
      return 1;
    }
    sources.push_back({argv[i], std::string(std::istreambuf_iterator<char>(in), {})});
  }
  std::vector<uint8_t> image;
  std::string error;
  if (!qmsgCompile(sources, image, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // Written beside the target and renamed, so a failed build leaves no half table.
  if (platReplaceFile(argv[1], image.data(), image.size()) != 0) {
    std::fprintf(stderr, "qmsg: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
