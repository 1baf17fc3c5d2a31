// The edit field and its caret.
#include "qTwoD/CTwoDEditField.h"

#include <cstring>

#include "qVideo/qVideo.h"

namespace {

// The input layer's text hook has one slot and no getter: the field that set
// it last is remembered so that only it removes it.
CTwoDEditField* g_hook_holder = nullptr;

// The control codes let through here are the ones the line editor maps to escape, enter,
// backspace, delete and the cursor moves. The c > 0 test is needed because strchr also finds the
// terminator, so a code of 0 would count as accepted.
bool numericAccepts(int c) {
  if (c == 27 || c == 13 || c == 8 || c == 127 || c == 2 || c == 6) return true;
  return c > 0 && c < 256 && std::strchr("0123456789.-", c) != nullptr;
}

}  // namespace

// ---- CTwoDCaret ----

CTwoDCaret::CTwoDCaret() { SetShape(0, 0, 1, 10); }

void CTwoDCaret::SetShape(int x0, int y0, int w, int h) {
  cx = x0, cy = y0, half_width = w, height = h;
  // The outline runs around both bars and along the stem at x0 twice, down and back up, to end
  // where it began. With x0 10, y0 5, w 2, h 8 the bars span x 8 to 12, the top one at y 5 to 6
  // and the bottom one at y 12 to 13.
  const int p[13][2] = {{x0 - w, y0},         {x0 + w, y0},         {x0 + w, y0 + 1},     {x0, y0 + 1},
                        {x0, y0 + h - 1},     {x0 + w, y0 + h - 1}, {x0 + w, y0 + h},     {x0 - w, y0 + h},
                        {x0 - w, y0 + h - 1}, {x0, y0 + h - 1},     {x0, y0 + 1},         {x0 - w, y0 + 1},
                        {x0 - w, y0}};
  for (int i = 0; i < 13; ++i) SetPoint(i, p[i][0], p[i][1]);
}

void CTwoDCaret::Update(float dt) {
  if (display_flags & QTWOD_HIDDEN) return;
  if (blinking) {
    blink_timer -= dt;
    if (blink_timer < 0.0f) {
      phase = -phase;
      // The timer restarts in full instead of carrying the overshoot, so one long frame flips the
      // phase just once.
      blink_timer = half_period;
    }
  }
  if (phase > 0) Render();
}

// ---- CTwoDFieldEditor ----

CTwoDFieldEditor::CTwoDFieldEditor(CTwoDEditField* field) : CTwoDLineEditor(256, field) {}

// The cast holds because the constructor takes nothing but a CTwoDEditField as the owner.
void CTwoDFieldEditor::OnEnter() { static_cast<CTwoDEditField*>(GetOwner())->OnEnterKey(); }

// ---- CTwoDEditField ----

CTwoDEditField::CTwoDEditField() : editor(this) { caret.Show(1); }

CTwoDEditField::~CTwoDEditField() {
  // The hook carries a plain pointer to this field, so leaving it set would send the next key to a
  // destroyed object.
  if (g_hook_holder == this) {
    qInSetTextHook(nullptr, nullptr);
    g_hook_holder = nullptr;
  }
}

CTwoDEditField* CTwoDEditField::HookHolder() { return g_hook_holder; }

void CTwoDEditField::KeyHook(int c, void* field) { static_cast<CTwoDEditField*>(field)->OnChar(c); }

void CTwoDEditField::OnChar(int c) {
  if (numeric_only && !numericAccepts(c)) return;
  editor.HandleChar(c);
}

void CTwoDEditField::OnEnterKey() {}

void CTwoDEditField::SetFocus(int flag) {
  const uint8_t want = flag ? 1 : 0;
  // A repeated request does nothing. A field whose slot was taken by another still has focus 1, so
  // it gets the keys back only after SetFocus(0) and then SetFocus(1).
  if (want == focus) return;
  focus = want;
  if (focus) {
    qInSetTextHook(KeyHook, this);
    g_hook_holder = this;
  } else if (g_hook_holder == this) {
    // Reached only by the current holder: if field B took the slot after field A, switching A off
    // leaves B's hook in place.
    qInSetTextHook(nullptr, nullptr);
    g_hook_holder = nullptr;
  }
}

int CTwoDEditField::SetActive(int flag) {
  const int old = active;
  active = flag ? 1 : 0;
  Show(active);
  caret.Show(active);
  if (CTwoDFlashText* label = Label()) label->Show(active);
  return old;
}

void CTwoDEditField::SetText(const char* text) {
  editor.SetText(text ? text : "");
  // The editor's SetText only clamps the old cursor, so a cursor at 0 would stay before the new
  // text without this call.
  editor.SetCursor(editor.GetLength());
  if (CTwoDFlashText* label = Label()) label->SetText(editor.GetText());
  MarkDirty();
}

void CTwoDEditField::OnClick() {
  active = 1;
  CTwoDButton::OnClick();
}

void CTwoDEditField::Update(float dt) {
  CTwoDFlashText* label = Label();
  if (display_flags & QTWOD_HIDDEN) {
    if (label) {
      label->Show(0);
      label->MarkDirty();
    }
    caret.Show(0);
    caret.MarkDirty();
    return;
  }
  if (focus) {
    if (label) {
      label->Show(1);
      label->SetText(editor.GetText());
      // The rectangle starts empty at the label's position. After a successful measure its right
      // edge is the caret's x and its top and bottom give the caret's height; otherwise the caret
      // keeps its last shape.
      QVidRect r = {label->x, label->y, label->x, label->y};
      if (label->MeasurePrefix(editor.GetCursor(), &r)) {
        // The label colour is split from its low byte upward: 0x203040 passes 0x40, 0x30, 0x20 in
        // that order.
        const uint32_t c = label->top_color;
        caret.colour = qVidPackColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                                     static_cast<int>((c >> 16) & 0xFF));
        caret.SetShape(r.right, r.top, caret_half_width, r.bottom - r.top);
        caret.Show(1);
      }
    } else {
      caret.Show(0);  // no label: no text and no caret
    }
    MarkDirty();
  } else {
    caret.Show(0);
  }
  CTwoDButton::Update(dt);
  // The field drives its caret by hand, after the button's update, so that the caret is drawn
  // later than the field.
  caret.Update(dt);
}
