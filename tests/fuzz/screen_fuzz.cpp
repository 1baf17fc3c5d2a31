// The screen-file loader on arbitrary node streams: every section the
// stream names is loaded into a screen, with and without captures, every
// name bound as each kind of button and as primitives, and the page run for
// a few frames under a moving mouse. Nothing may escape the screen's slots:
// a bound member is on the page or on none, its labels are within their
// texts' size, and deleting everything leaves nothing behind.
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "fuzz_screen.h"
#include "qImage/qImage.h"
#include "qImage/qImgTexture.h"
#include "qInput/qInput.h"
#include "qReader/qRdr.h"
#include "qRender/qRender.h"
#include "qTwoD/qTwoD.h"
#include "qVideo/qVideo.h"

namespace {

void check(bool holds) {
  if (!holds) __builtin_trap();
}

void openOnce() { fuzzOpenScreenOnce("screen fuzz", check); }

void target() {
  const QVidRect r = {0, 0, qVidGetBackWidth(), qVidGetBackHeight()};
  qRndrSetTarget(qVidGetBackPixels(), &r, 16, qVidGetBackPitch());
}

void strings(const QRdrNode* n, int depth, std::vector<const char*>* out) {
  if (depth > QRDR_MAX_DEPTH || out->size() > 64) return;
  if (n->type == QRDR_STRING) out->push_back(n->value.text);
  if (n->type != QRDR_LIST) return;
  for (int32_t k = 1; k < n->value.list[0].value.i; ++k) strings(&n->value.list[k], depth + 1, out);
}

void checkLabels(const CTwoDLabelList& labels) {
  for (const auto& l : labels) check(std::strlen(l->Text()) < QTWOD_TEXT_SIZE);
}

// Each page loads the same tree into a screen of its own, as the screens only
// read it: a screen that does not keep it gives it back before its EndLoad
// would free it, and the last one frees it as the program's screens do.
void runPage(QRdrNode* root, const std::vector<const char*>& names, const char* section, int skip, bool keep) {
  auto screen = std::make_unique<CTwoDScreen>(6);
  qVidLockBack();
  target();
  check(screen->LoadSection(root, section, skip) == root);
  std::vector<std::unique_ptr<CTwoDButton>> buttons;
  std::vector<std::unique_ptr<CTwoDElement>> primitives;
  for (const char* name : names) {
    buttons.push_back(std::make_unique<CTwoDButton>());
    buttons.push_back(std::make_unique<CTwoDToggleButton>());
    buttons.push_back(std::make_unique<CTwoDCycleButton>());
    buttons.push_back(std::make_unique<CTwoDFillButton>());
    buttons.push_back(std::make_unique<CTwoDRadioGroup>());
    for (size_t i = buttons.size() - 5; i < buttons.size(); ++i) screen->BindButton(buttons[i].get(), name);
    primitives.push_back(std::make_unique<CTwoDText>());
    primitives.push_back(std::make_unique<CTwoDControl>());
    for (size_t i = primitives.size() - 2; i < primitives.size(); ++i) screen->BindPrimitive(primitives[i].get(), name);
  }
  check(screen->tree == root);
  if (!keep) screen->tree = nullptr;
  screen->EndLoad();
  for (auto& b : buttons) {
    check(b->parent == nullptr || b->parent == screen.get());
    checkLabels(b->normal_labels);
    checkLabels(b->rollover_labels);
    checkLabels(b->activate_labels);
    checkLabels(b->disabled_labels);
    if (auto* c = dynamic_cast<CTwoDCycleButton*>(b.get())) check(c->count >= 0 && c->count <= CTwoDCycleButton::kItems);
    if (auto* g = dynamic_cast<CTwoDRadioGroup*>(b.get())) check(g->count >= 0 && g->count <= CTwoDRadioGroup::kItems);
  }
  screen->SetActive(1);
  QInMouseState* mouse = qInGetMouseState();
  const int path[][3] = {{-10, -10, 0}, {100, 150, 0}, {100, 150, 4}, {300, 250, 1}, {700, 500, 4}};
  for (const auto& p : path) {
    mouse->x = p[0];
    mouse->y = p[1];
    mouse->left = p[2];
    target();
    screen->Update(0.05f);
  }
  for (auto& b : buttons) {
    b->enabled = 0;
    b->RefreshEnabled();
    check(dynamic_cast<CTwoDToggleButton*>(b.get()) || b->GetHitRect() == nullptr);
  }
  screen->SetActive(0);
  qVidUnlockBack();
  buttons.clear();
  primitives.clear();
  screen.reset();
  *mouse = {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  openOnce();
  QRdrNode* root = qRdrNodeNew(QRDR_LIST, 1);
  if (qRdrRead(std::span<const uint8_t>(data, size), root) == 0) {
    qRdrFree(root);
    return 0;
  }
  std::vector<const char*> names;
  strings(root, 0, &names);
  // The demo's pages, and a section no file has.
  for (const char* section : {"MAINMENU0", "AFTERACTION", "PAGE"}) runPage(root, names, section, 0, false);
  runPage(root, names, "MAINMENU1", 1, true);
  return 0;
}
