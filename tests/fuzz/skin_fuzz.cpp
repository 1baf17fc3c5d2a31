// The dialog readers on arbitrary node streams: each stream read as a
// template and as a skin definition. A template that reads stays within its
// limits; a skin shapes, places and colours a dialog of the player-name
// dialog's controls, which is then drawn and hit-tested over its whole
// window without leaving its surface.
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "game/frontend/Dialogs.h"
#include "qReader/qRdr.h"

namespace {

void check(bool holds) {
  if (!holds) __builtin_trap();
}

void readTemplate(QRdrNode* root) {
  DlgTemplate t;
  if (!DlgTemplateRead(root, &t, nullptr)) return;
  check(t.width >= 1 && t.width <= DLG_MAX_SIDE && t.height >= 1 && t.height <= DLG_MAX_SIDE);
  check(t.controls.size() <= DLG_MAX_CONTROLS && t.caption.size() <= DLG_MAX_TEXT);
  for (const DlgControlTemplate& c : t.controls)
    check(c.width >= 0 && c.width <= DLG_MAX_SIDE && c.height >= 0 && c.text.size() <= DLG_MAX_TEXT);
}

void readSkin(QRdrNode* root) {
  CBackgroundDialog dialog(0, nullptr);
  dialog.window = {0, 0, 520, 340};
  for (int id : {1, 2, 40115, 40116, 40117, 40118}) {
    auto c = std::make_unique<CDlgControl>();
    c->id = id;
    c->kind = id == 40115 ? DlgKind::Edit : id <= 2 ? DlgKind::PushButton : DlgKind::RadioButton;
    c->text = id == 1 ? "&Play" : "_x";
    c->rect = {10, 10, 110, 40};
    dialog.AddControl(std::move(c));
  }
  dialog.LoadDefinitionTree(root);
  CBmpButton start, back;
  CBmpCheckbox hot, melt, nuclear;
  CBmpEdit name;
  start.LoadSkin(1, &dialog, "Start");
  back.LoadSkin(2, &dialog, "Back");
  hot.LoadSkin(40116, &dialog, "Hot");
  melt.LoadSkin(40117, &dialog, "Melt");
  nuclear.LoadSkin(40118, &dialog, "Nuclear");
  name.LoadSkin(40115, &dialog, "Name");
  melt.SetChecked(true);
  for (int tick = 0; tick < 12; ++tick) dialog.OnTimer(0);
  const int w = dialog.window.Width(), h = dialog.window.Height();
  // A background is at most what the bitmap reader takes.
  check(w >= 0 && w <= 8192 && h >= 0 && h <= 8192);
  CDlgDC dc(w > 0 ? w : 1, h > 0 ? h : 1);
  check(dc.Ok());
  dialog.Render(dc);
  for (int y = -2; y < h + 2; y += 7)
    for (int x = -2; x < w + 2; x += 7) dialog.HitTest(dialog.window.left + x, dialog.window.top + y);
  // The controls are members here: the dialog must let go of them first.
  dialog.controls.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  QRdrNode* root = qRdrNodeNew(QRDR_LIST, 1);
  if (qRdrRead(bytes, root) == 0) {
    qRdrFree(root);
    return 0;
  }
  readTemplate(root);
  readSkin(root);  // takes the tree over
  return 0;
}
