// Dialog templates: the controls of a dialog (ids, kinds, texts, rectangles
// in dialog pixels), its caption, size and font, read from a reader stream
// that tools/qdlg compiles from text. The game finds template N as
// "resources\dlgN.qrd", beside its other resources.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct QRdrNode;

enum class DlgKind {
  PushButton,
  DefPushButton,
  CheckBox,
  RadioButton,
  GroupBox,
  LText,
  CText,
  RText,
  Icon,
  Edit,
  ListBox,
  ComboBox,
};

// Styles a template may give (the Windows words): a button's text
// alignment, and a control that starts disabled.
enum : uint32_t { DLG_BS_LEFT = 0x100, DLG_BS_RIGHT = 0x200, DLG_WS_DISABLED = 0x08000000 };

struct DlgControlTemplate {
  int id = 0;
  DlgKind kind = DlgKind::LText;
  std::string text;
  int x = 0, y = 0, width = 0, height = 0;
  uint32_t style = 0;
};

struct DlgTemplate {
  int id = 0;
  std::string caption;
  std::string font_face = "MS Sans Serif";
  int font_points = 8;
  int width = 0, height = 0;
  std::vector<DlgControlTemplate> controls;
};

// Limits a template must keep: larger than any screen the game opens, so a
// corrupt one never asks for a huge window or list.
enum : int { DLG_MAX_SIDE = 2048, DLG_MAX_CONTROLS = 256, DLG_MAX_TEXT = 255 };

// The kind's name in the text form ("PUSHBUTTON", ...); null for none.
const char* DlgKindName(DlgKind kind);

// Reads a template tree. 1 on success; 0 with the reason in *error (when
// given) and *out left as it was. Every value is checked: types, counts, the
// ranges above, known kinds and ids unique but for the static id -1.
int DlgTemplateRead(QRdrNode* root, DlgTemplate* out, std::string* error);
// The same from a node stream.
int DlgTemplateReadBytes(const uint8_t* bytes, size_t size, DlgTemplate* out, std::string* error);
// "resources\dlgN.qrd" read and checked; 0 (reported) when missing or bad.
int DlgTemplateLoad(int id, DlgTemplate* out);
