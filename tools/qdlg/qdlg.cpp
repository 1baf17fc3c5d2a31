// qdlg: dialog templates from reader text to the stream the game reads.
//   qdlg compile SRC OUT   the text compiled, checked as a template, written
//   qdlg check IN          a compiled template checked; its controls listed
// A template's text form (every rectangle in dialog pixels):
//   { ID 103  CAPTION "About"  SIZE { 260 96 }  FONT { "MS Sans Serif" 8 }
//     CONTROLS { { 1 DEFPUSHBUTTON "&OK" { 196 10 54 20 } } ... } }
// A control is { id KIND "text" { x y width height } [style] }, KIND one of
// PUSHBUTTON DEFPUSHBUTTON CHECKBOX RADIOBUTTON GROUPBOX LTEXT CTEXT RTEXT
// ICON EDITTEXT LISTBOX COMBOBOX.
#include <cstdio>
#include <string>
#include <vector>

#include "game/frontend/DialogTemplate.h"
#include "platform/plat_file.h"
#include "tools/qrd/qrd_text.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: qdlg compile SRC OUT\n       qdlg check IN\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string command = argv[1];
  std::string error;
  std::vector<uint8_t> source;
  if (!platReadFile(argv[2], source)) {
    std::fprintf(stderr, "qdlg: cannot read %s\n", argv[2]);
    return 1;
  }
  std::vector<uint8_t> bytes;
  if (command == "compile" && argc == 4) {
    const std::string text(source.begin(), source.end());
    if (!qrdCompile(text, argv[2], &bytes, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  } else if (command == "check" && argc == 3) {
    bytes = source;
  } else {
    return usage();
  }
  DlgTemplate t;
  if (!DlgTemplateReadBytes(bytes.data(), bytes.size(), &t, &error)) {
    std::fprintf(stderr, "%s: not a dialog template: %s\n", argv[2], error.c_str());
    return 1;
  }
  if (command == "check") {
    std::printf("template %d \"%s\" %dx%d\n", t.id, t.caption.c_str(), t.width, t.height);
    for (const DlgControlTemplate& c : t.controls)
      std::printf("  %d %s \"%s\" %d %d %d %d\n", c.id, DlgKindName(c.kind), c.text.c_str(), c.x, c.y, c.width, c.height);
    return 0;
  }
  if (platReplaceFile(argv[3], bytes.data(), bytes.size()) != 0) {
    std::fprintf(stderr, "qdlg: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
