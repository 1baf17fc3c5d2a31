// The animation compiler on arbitrary text: it refuses with a reason, or
// writes a file that the reader decodes whole with every event valid, that
// encodes back to the same bytes, and whose decompiled text compiles to
// them again.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_files.h"
#include "qEffect/qEffAnimFormat.h"
#include "tools/qanim/qanim_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string src(reinterpret_cast<const char*>(data), size);
  std::vector<uint8_t> bytes;
  std::string error;
  if (!qanimCompile({{src, "fuzz.qanim", "anim\\fuzz.qanim", 7}}, {}, &bytes, &error)) {
    fuzzCheck(!error.empty());
    return 0;
  }
  AnimFileImage image;
  fuzzCheck(qEffAnimDecode(bytes, &image, &error) == 0);
  for (int i = 1; i < image.count; ++i)
    fuzzCheck(qEffAnimCheckEvents(&image.table[i], image.count, image.message_count, &error) == 0);
  fuzzCheck(qEffAnimEncode(image) == bytes);
  qEffAnimFreeImage(&image);
  std::string text;
  fuzzCheck(qanimDecompile(bytes, &text, &error));
  std::vector<uint8_t> again;
  fuzzCheck(qanimCompile({{text, "again", "", 0}}, {}, &again, &error) && again == bytes);
  return 0;
}
