// The template reader. The compiler (tools/qdlg) runs this same code over
// each template it writes, so a template the build accepts is one the game
// accepts.
#include "game/frontend/DialogTemplate.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <span>

#include "platform/plat_file.h"
#include "qError/qError.h"
#include "qReader/qRdr.h"

namespace {

// Reads dialog templates from reader streams and refuses those that break a rule, with a reason in
// words. DlgTemplateLoad builds the path and reads the file, DlgTemplateReadBytes parses the bytes
// into a node tree, and DlgTemplateRead checks that tree and copies it into a template. The first
// broken rule ends the reading, and the reason travels back through the error string to the load,
// which reports it. This table gives the word for each control kind in both directions, so a new
// kind needs a row here.
constexpr struct {
  DlgKind kind;
  const char* name;
} kKinds[] = {
    {DlgKind::PushButton, "PUSHBUTTON"}, {DlgKind::DefPushButton, "DEFPUSHBUTTON"}, {DlgKind::CheckBox, "CHECKBOX"},
    {DlgKind::RadioButton, "RADIOBUTTON"}, {DlgKind::GroupBox, "GROUPBOX"},          {DlgKind::LText, "LTEXT"},
    {DlgKind::CText, "CTEXT"},           {DlgKind::RText, "RTEXT"},                  {DlgKind::Icon, "ICON"},
    {DlgKind::Edit, "EDITTEXT"},          {DlgKind::ListBox, "LISTBOX"},               {DlgKind::ComboBox, "COMBOBOX"},
};

// Elements 1 .. n-1 of a list node; empty for anything else.
std::span<QRdrNode> elements(QRdrNode* node) {
  // The first node of a list holds the count, itself included: a count of 5 means four elements. A
  // missing node, a wrong type and an empty list all give an empty span, so callers need only
  // check the size.
  if (!node || node->type != QRDR_LIST || !node->value.list) return {};
  QRdrNode* list = node->value.list;
  const int n = list[0].value.i;
  if (n < 1) return {};
  return {list + 1, static_cast<size_t>(n - 1)};
}

// The value after a key among the list's own elements (not its sublists: a
// control's text may spell a key).
QRdrNode* topValue(QRdrNode* root, const char* key) {
  std::span<QRdrNode> e = elements(root);
  // The loop stops one short of the end, because a key in last place has no value after it. The
  // first match wins.
  for (size_t i = 0; i + 1 < e.size(); ++i)
    if (e[i].type == QRDR_STRING && e[i].value.text && std::strcmp(e[i].value.text, key) == 0) return &e[i + 1];
  return nullptr;
}

bool isInt(const QRdrNode& n) { return n.type == QRDR_INT; }
bool isText(const QRdrNode& n) { return n.type == QRDR_STRING && n.value.text; }

bool fail(std::string* error, const std::string& why) {
  // The reason is optional, so callers may pass null. The false returned here becomes 0 in the
  // functions that return int.
  if (error) *error = why;
  return false;
}

bool readText(const QRdrNode& n, std::string* out, const char* what, std::string* error) {
  if (!isText(n)) return fail(error, std::string(what) + " is not a text");
  // The length is counted in bytes, not in characters, so a text in a multi-byte encoding reaches
  // the limit sooner.
  if (std::strlen(n.value.text) > DLG_MAX_TEXT) return fail(error, std::string(what) + " is longer than 255 bytes");
  *out = n.value.text;
  return true;
}

bool readControl(QRdrNode* node, DlgControlTemplate* c, std::string* error) {
  std::span<QRdrNode> e = elements(node);
  // The style is the only part that may be left out, hence four or five elements.
  if (e.size() != 4 && e.size() != 5) return fail(error, "a control is { id KIND \"text\" { x y w h } [style] }");
  if (!isInt(e[0]) || e[0].value.i < -1 || e[0].value.i > 0xFFFF) return fail(error, "a control id is -1 or 0 to 65535");
  c->id = e[0].value.i;
  if (!isText(e[1])) return fail(error, "a control kind is a word");
  const char* kind = e[1].value.text;
  bool known = false;
  // The word must match exactly, capitals included.
  for (const auto& k : kKinds)
    if (std::strcmp(k.name, kind) == 0) c->kind = k.kind, known = true;
  if (!known) return fail(error, std::string("unknown control kind ") + kind);
  if (!readText(e[2], &c->text, "a control's text", error)) return false;
  std::span<QRdrNode> r = elements(&e[3]);
  if (r.size() != 4) return fail(error, "a control's rectangle is { x y w h }");
  for (const QRdrNode& v : r)
    if (!isInt(v)) return fail(error, "a control's rectangle holds integers");
  c->x = r[0].value.i, c->y = r[1].value.i, c->width = r[2].value.i, c->height = r[3].value.i;
  // Each number is checked by itself. A negative position and a width or height of 0 pass, and
  // nothing compares the rectangle with the size of the dialog.
  if (c->x < -DLG_MAX_SIDE || c->x > DLG_MAX_SIDE || c->y < -DLG_MAX_SIDE || c->y > DLG_MAX_SIDE || c->width < 0 ||
      c->width > DLG_MAX_SIDE || c->height < 0 || c->height > DLG_MAX_SIDE)
    return fail(error, "a control's rectangle is out of range");
  c->style = 0;
  if (e.size() == 5) {
    if (!isInt(e[4])) return fail(error, "a control's style is an integer");
    // The bits are kept as they are: a style with its top bit set arrives as a negative integer,
    // and -2147483648 becomes 0x80000000.
    c->style = static_cast<uint32_t>(e[4].value.i);
  }
  return true;
}

}  // namespace

const char* DlgKindName(DlgKind kind) {
  for (const auto& k : kKinds)
    if (k.kind == kind) return k.name;
  return nullptr;
}

int DlgTemplateRead(QRdrNode* root, DlgTemplate* out, std::string* error) {
  // The template is built aside and moved to the caller only at the end, so a failure leaves the
  // caller's template as it was.
  DlgTemplate t;
  QRdrNode* id = topValue(root, "ID");
  if (!id || !isInt(*id) || id->value.i < 1 || id->value.i > 0xFFFF) return fail(error, "ID is 1 to 65535");
  t.id = id->value.i;
  if (QRdrNode* caption = topValue(root, "CAPTION"))
    if (!readText(*caption, &t.caption, "CAPTION", error)) return 0;
  // A missing SIZE needs no test of its own: it gives an empty span, which fails the size check.
  std::span<QRdrNode> size = elements(topValue(root, "SIZE"));
  if (size.size() != 2 || !isInt(size[0]) || !isInt(size[1]) || size[0].value.i < 1 ||
      size[0].value.i > DLG_MAX_SIDE || size[1].value.i < 1 || size[1].value.i > DLG_MAX_SIDE)
    return fail(error, "SIZE is { width height }, each 1 to 2048");
  t.width = size[0].value.i, t.height = size[1].value.i;
  // FONT may be left out, as may CAPTION; the template then keeps its default values.
  if (QRdrNode* font = topValue(root, "FONT")) {
    std::span<QRdrNode> f = elements(font);
    if (f.size() != 2 || !isInt(f[1]) || f[1].value.i < 1 || f[1].value.i > 72)
      return fail(error, "FONT is { \"face\" points }, points 1 to 72");
    if (!readText(f[0], &t.font_face, "the font's face", error)) return 0;
    t.font_points = f[1].value.i;
  }
  QRdrNode* controls = topValue(root, "CONTROLS");
  // The type is tested here because an empty span would otherwise let a value that is no list pass
  // as a dialog without controls. A real but empty list is accepted.
  if (!controls || controls->type != QRDR_LIST) return fail(error, "CONTROLS is a list");
  std::span<QRdrNode> list = elements(controls);
  if (list.size() > DLG_MAX_CONTROLS) return fail(error, "more than 256 controls");
  std::set<int> ids;
  for (QRdrNode& node : list) {
    DlgControlTemplate c;
    if (!readControl(&node, &c, error)) return 0;
    // The id -1 may be shared by many controls; any other id may occur once.
    if (c.id != -1 && !ids.insert(c.id).second) return fail(error, "control id " + std::to_string(c.id) + " twice");
    t.controls.push_back(std::move(c));
  }
  *out = std::move(t);
  return 1;
}

int DlgTemplateReadBytes(const uint8_t* bytes, size_t size, DlgTemplate* out, std::string* error) {
  QRdrNode root{};
  if (!bytes || qRdrRead(std::span<const uint8_t>(bytes, size), &root) == 0) return fail(error, "not a reader stream");
  // The tree can be freed right after this, as the template holds its own copies of the texts.
  const int ok = DlgTemplateRead(&root, out, error);
  qRdrFreeNode(&root);
  return ok;
}

int DlgTemplateLoad(int id, DlgTemplate* out) {
  char path[64];
  // Id 105 gives "resources\dlg105.qrd".
  std::snprintf(path, sizeof path, "resources\\dlg%d.qrd", id);
  std::vector<uint8_t> bytes;
  const bool read = platReadFile(path, bytes);
  // This reason stands when the file cannot be read; a file that was read but refused replaces it
  // with the rule it broke.
  std::string why = "missing";
  if (read && DlgTemplateReadBytes(bytes.data(), bytes.size(), out, &why)) return 1;
  qErrReport(QERR_DATA, __FILE__, __LINE__, "Dialog template %d: %s", id, why.c_str());
  qErrFileFault(path, (read ? "the dialog's page is damaged (" + why + "): the dialog does not open"
                            : std::string("the dialog's page is missing: the dialog does not open"))
                          .c_str());
  return 0;
}
