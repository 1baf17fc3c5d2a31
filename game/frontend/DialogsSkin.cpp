// The skinned dialog: its definition file (background, outline, the
// controls' skins), the slide-in, and the bitmap button, check box and edit.
#include <cstring>

#include "game/frontend/Dialogs.h"
#include "platform/plat_text.h"
#include "qError/qError.h"
#include "qReader/qRdr.h"

namespace {

// Elements 1 .. n-1 of a list node, or none.
std::vector<QRdrNode*> elementsOf(QRdrNode* node) {
  // Slot 0 of a list holds the length with itself counted, so a length of 3 yields slots 1 and 2.
  // The pointers lead into the tree and hold only until it is freed. A null node gives an empty
  // result, which lets lookups be chained without checks.
  std::vector<QRdrNode*> out;
  if (!node || node->type != QRDR_LIST || !node->value.list) return out;
  QRdrNode* list = node->value.list;
  for (int i = 1; i < list[0].value.i; ++i) out.push_back(&list[i]);
  return out;
}

// The value after a key among a list's own elements.
QRdrNode* valueOf(QRdrNode* list, const char* key) {
  // The first match wins, and a key in the last place has no value after it, so it gives null.
  const std::vector<QRdrNode*> e = elementsOf(list);
  for (size_t i = 0; i + 1 < e.size(); ++i)
    if (e[i]->type == QRDR_STRING && e[i]->value.text && std::strcmp(e[i]->value.text, key) == 0) return e[i + 1];
  return nullptr;
}

const char* textOf(QRdrNode* n) { return n && n->type == QRDR_STRING ? n->value.text : nullptr; }

// Exactly `count` numbers, or false.
bool numbers(QRdrNode* n, size_t count, int* out) {
  // out may be partly written when this returns false, so callers pass a local array and copy it
  // only on success. Floats lose their fraction (12.9 gives 12); the range test keeps the cast
  // defined and also turns away NaN.
  const std::vector<QRdrNode*> e = elementsOf(n);
  if (e.size() != count) return false;
  for (size_t i = 0; i < count; ++i) {
    if (e[i]->type == QRDR_INT) out[i] = e[i]->value.i;
    else if (e[i]->type == QRDR_FLOAT && e[i]->value.f > -1e6f && e[i]->value.f < 1e6f) out[i] = static_cast<int>(e[i]->value.f);
    else return false;
  }
  return true;
}

int clampByte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Within what any screen holds, so a wild value cannot ask for a huge window.
int clampSide(int v) { return v < -DLG_MAX_SIDE ? -DLG_MAX_SIDE : v > DLG_MAX_SIDE ? DLG_MAX_SIDE : v; }

}  // namespace

QRdrNode* SkinEntry(QRdrNode* definition, const char* name) {
  if (!name) return nullptr;
  return valueOf(valueOf(definition, "BUTTONS"), name);
}

bool SkinColor(QRdrNode* entry, const char* key, uint32_t* out) {
  int v[3];
  // Red goes in the low byte: {255 128 0} becomes 0x0080FF. Parts outside 0 to 255 are clamped,
  // not refused.
  if (!numbers(valueOf(entry, key), 3, v)) return false;
  *out = static_cast<uint32_t>(clampByte(v[0]) | clampByte(v[1]) << 8 | clampByte(v[2]) << 16);
  return true;
}

bool SkinPoint(QRdrNode* entry, const char* key, DlgPoint* out) {
  int v[2];
  if (!numbers(valueOf(entry, key), 2, v)) return false;
  *out = {clampSide(v[0]), clampSide(v[1])};
  return true;
}

std::vector<DlgPoint> SkinPoints(QRdrNode* list) {
  std::vector<DlgPoint> out;
  for (QRdrNode* p : elementsOf(list)) {
    int v[2];
    if (numbers(p, 2, v)) out.push_back({clampSide(v[0]), clampSide(v[1])});
  }
  return out;
}

// ---- Skin colours ----

void CSkinColors::Load(CBackgroundDialog* dialog, const char* name) {
  // Without a dialog or an entry both lookups fail and the colours keep the values they had.
  QRdrNode* entry = dialog ? SkinEntry(dialog->definition, name) : nullptr;
  SkinColor(entry, "textcolor", &text_color);
  SkinColor(entry, "bgcolor", &bk_color);
}

void CSkinColors::LoadSkin(int, CBackgroundDialog* dialog, const char* name) { Load(dialog, name); }

// ---- The skinned dialog ----

CBackgroundDialog::CBackgroundDialog(int id, PlatWindow* p) : CDlgCmn(id, p) {
  // With no caption and no frame the client area starts at the window's corner, so the background
  // covers the whole window and control positions count in its pixels.
  caption_height = 0;
  frame = 0;
}

CBackgroundDialog::~CBackgroundDialog() { definition = qRdrFree(definition); }

int CBackgroundDialog::LoadDefinition(const char* file_name) {
  QRdrNode* tree = qRdrOpen(file_name, 0);
  if (!tree) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Failed to find Dialog definition");
    return -1;
  }
  return LoadDefinitionTree(tree);
}

int CBackgroundDialog::LoadDefinitionTree(QRdrNode* tree) {
  // The dialog owns one tree at a time, so the old one goes first, even when the new one is null.
  // The caller must not pass the tree already held here.
  definition = qRdrFree(definition);
  definition = tree;
  if (!definition) return -1;
  if (const char* name = textOf(valueOf(definition, "BACKGROUND"))) {
    // Copied, because the name's text belongs to the tree, which can be freed long before the
    // dialog.
    background_name = name;
    background.Load(name);
  }
  if (QRdrNode* outline = valueOf(definition, "OUTLINE")) region.Set(SkinPoints(outline));
  bitmap_width = background.Width();
  bitmap_height = background.Height();
  // The size grows from the current top left corner, so the centring has to come after it.
  if (background.Loaded()) {
    window.right = window.left + bitmap_width;
    window.bottom = window.top + bitmap_height;
  }
  CentreOnParent();
  return 1;
}

void CBackgroundDialog::AlignToParentBottom() {
  // Taken before the bottom edge moves, since Height() is computed from both edges: a window 120
  // high in a parent 480 high ends with top 360 and bottom 480.
  const int h = window.Height();
  window.bottom = ParentHeight();
  window.top = window.bottom - h;
}

int CBackgroundDialog::OnInitDialog() {
  CDlgCmn::OnInitDialog();
  return 1;
}

// Either direction of the exchange frees the tree, so every skin must be loaded before the first
// UpdateData; after that the controls' entries can no longer be found.
void CBackgroundDialog::DoDataExchange(int) { definition = qRdrFree(definition); }

int CBackgroundDialog::OnEraseBkgnd(CDlgDC& dc) {
  // Without its picture the dialog stays unpainted: the face only.
  if (!background.Loaded()) return CDlgCmn::OnEraseBkgnd(dc);
  background.Draw(dc, 0, 0);
  return 1;
}

DlgCtlColor CBackgroundDialog::OnCtlColor(CDlgControl* c) {
  // The base answer supplies the colours for controls without a skin. Only edits are drawn opaque
  // and use the skin's background colour; the others let the picture show through and take just
  // the text colour.
  DlgCtlColor out = CDlgCmn::OnCtlColor(c);
  CSkinColors* skin = c ? c->Skin() : nullptr;
  if (c && c->kind == DlgKind::Edit) {
    out.opaque = true;
    if (skin) out.text = skin->GetTextColor(), out.back = skin->GetBkColor();
  } else {
    out.opaque = false;
    if (skin && c && c->kind != DlgKind::Edit) out.text = skin->GetTextColor();
  }
  return out;
}

void CBackgroundDialog::OnTimer(int id) {
  if (id != 0) {
    CDlgCmn::OnTimer(id);
    return;
  }
  // The bottom edge stays put while the top rises. With a picture 150 high and a window starting
  // at height 0, eight ticks reach 160, and the ninth sets the height to exactly 150 and stops the
  // timer.
  if (window.Height() < bitmap_height) {
    window.top -= 20;
    return;
  }
  window.top = window.bottom - bitmap_height;
  KillTimer(0);
}

void CBackgroundDialog::OnDestroy() {
  CDlgCmn::OnDestroy();
  region.Clear();
  definition = qRdrFree(definition);
}

// ---- The bitmap button ----

CBmpButton::~CBmpButton() {
  // The font member may point at this same font but never owns it; own_font is the one to delete.
  if (own_font) platTextDeleteFont(own_font);
}

bool CBmpButton::LoadBitmaps(const char* up_name, const char* down_name, const char* focus_name,
                             const char* disabled_name) {
  // All four are released first, so a failed load leaves no picture from an earlier set.
  up.Release(), down.Release(), focused.Release(), disabled.Release();
  if (!up_name || !up.Load(up_name)) return false;
  bool all = true;
  // Load stands to the left of && so that it runs even when an earlier image failed.
  if (down_name) all = down.Load(down_name) && all;
  if (focus_name) all = focused.Load(focus_name) && all;
  if (disabled_name) all = disabled.Load(disabled_name) && all;
  return all;
}

bool CBmpButton::AutoLoad(int item_id, CBackgroundDialog* d, const char* base) {
  if (!SubclassDlgItem(item_id, d) || !base) return false;
  const std::string b = base;
  // A base of "ok" asks for okU, okD, okF and okX. The result is ignored on purpose: only the up
  // image is required, and DrawItem does without the others.
  LoadBitmaps((b + "U").c_str(), (b + "D").c_str(), (b + "F").c_str(), (b + "X").c_str());
  if (!up.Loaded()) return false;
  owner_drawn = true;
  SizeToContent();
  return true;
}

void CBmpButton::SizeToContent() {
  if (up.Loaded()) Resize(up.Width(), up.Height());
}

void CBmpButton::LoadSkin(int item_id, CBackgroundDialog* d, const char* name) {
  // The control is taken over before the entry is looked up, so it still works as a plain button
  // when the definition has no entry for it.
  SubclassDlgItem(item_id, d);
  CSkinColors::Load(d, name);
  QRdrNode* entry = d ? SkinEntry(d->definition, name) : nullptr;
  if (!entry) return;
  if (const char* bitmap = textOf(valueOf(entry, "bitmap"))) {
    // A virtual call, so a check box also gets its own style change here. It sizes the control to
    // the up image, and must therefore run before "size" is read, which overrides that.
    AutoLoad(item_id, d, bitmap);
    SizeToContent();
  }
  DlgPoint p{};
  if (SkinPoint(entry, "position", &p)) MoveTo(p.x, p.y);
  if (SkinPoint(entry, "size", &p)) Resize(p.x, p.y);
  if (SkinPoint(entry, "selshift", &p)) shift_x = p.x, shift_y = p.y;
  const char* face = textOf(valueOf(entry, "fontname"));
  QRdrNode* size = valueOf(entry, "fontsize");
  const int points = size && size->type == QRDR_INT ? size->value.i : 0;
  // Both the face and a size from 1 to 72 are needed; otherwise the font stays as it was.
  if (face && points > 0 && points <= 72) {
    if (own_font) platTextDeleteFont(own_font);
    // Points become pixels at 96 to the inch, with 36 added to round to the nearest: 11 points
    // give 1092 / 72, that is 15, passed as -15. The font pointer is reset right after, as it may
    // still hold the deleted one.
    own_font = platTextCreateFont(face, -(points * 96 + 36) / 72, 400, false);
    font = own_font;
  }
  if (const char* c = textOf(valueOf(entry, "cursor"))) cursor = c;
  if (QRdrNode* outline = valueOf(entry, "outline")) region.Set(SkinPoints(outline));
}

void CBmpButton::Draw(CDlgDC& dc) {
  if (!owner_drawn) {
    CDlgControl::Draw(dc);
    return;
  }
  DlgDrawItem item;
  item.dc = &dc;
  item.rect = rect;
  // Dragging off the button while it is held shows it released again.
  item.selected = pressed && hover;
  item.focus = dialog && dialog->GetFocus() == this;
  item.disabled = !enabled;
  DrawItem(item);
}

void CBmpButton::DrawItem(const DlgDrawItem& item) {
  // The first state that has a picture wins, in the order selected, focused, disabled, so a
  // missing one falls through to the next and finally to the up image.
  CSkinBitmap* image = &up;
  if (item.selected && down.Loaded()) image = &down;
  else if (item.focus && focused.Loaded()) image = &focused;
  else if (item.disabled && disabled.Loaded()) image = &disabled;
  image->Draw(*item.dc, item.rect.left, item.rect.top);
  if (text.empty() || text[0] == '_') return;
  DlgRect r = item.rect;
  // Both pairs of edges move together, so the text shifts while pressed without its area changing
  // size.
  if (item.selected) r.left += shift_x, r.right += shift_x, r.top += shift_y, r.bottom += shift_y;
  unsigned align = PLAT_DT_CENTER;
  if ((style & (DLG_BS_LEFT | DLG_BS_RIGHT)) == DLG_BS_LEFT) align = PLAT_DT_LEFT;
  else if ((style & (DLG_BS_LEFT | DLG_BS_RIGHT)) == DLG_BS_RIGHT) align = PLAT_DT_RIGHT;
  // Asking the dialog lets its OnCtlColor decide; a skinned dialog comes back to this control's
  // GetTextColor, which gives a checked box its sel_color.
  const uint32_t colour = dialog ? dialog->OnCtlColor(this).text : GetTextColor();
  item.dc->Text(DlgWithoutMnemonic(text), r, align | PLAT_DT_VCENTER | PLAT_DT_SINGLELINE, colour, Font());
}

// ---- The bitmap check box ----

bool CBmpCheckbox::AutoLoad(int item_id, CBackgroundDialog* d, const char* base) {
  // The base call must come first: it takes over the template's style, which would overwrite the
  // one set below.
  const bool ok = CBmpButton::AutoLoad(item_id, d, base);
  // BS_OWNERDRAW over the low byte: the box draws itself from then on.
  style = (style & 0xFF) | 9;
  return ok;
}

void CBmpCheckbox::DrawItem(const DlgDrawItem& item) {
  // A checked box borrows the selected look, the down image and the text shift, through a copy, so
  // the caller's item is unchanged.
  DlgDrawItem shown = item;
  if (checked) shown.selected = true;
  CBmpButton::DrawItem(shown);
}

void CBmpCheckbox::LoadSkin(int item_id, CBackgroundDialog* d, const char* name) {
  CBmpButton::LoadSkin(item_id, d, name);
  SkinColor(d ? SkinEntry(d->definition, name) : nullptr, "selcolor", &sel_color);
}

// ---- The bitmap edit ----

void CBmpEdit::LoadSkin(int item_id, CBackgroundDialog* d, const char* name) {
  SubclassDlgItem(item_id, d);
  CSkinColors::Load(d, name);
  // No early return is needed for a missing entry: both SkinPoint calls then fail and the
  // template's rectangle stays.
  QRdrNode* entry = d ? SkinEntry(d->definition, name) : nullptr;
  DlgPoint p{};
  if (SkinPoint(entry, "position", &p)) MoveTo(p.x, p.y);
  if (SkinPoint(entry, "size", &p)) Resize(p.x, p.y);
}
