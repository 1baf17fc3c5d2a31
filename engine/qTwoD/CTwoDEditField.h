// The text-entry field of the front-end pages: a line editor shown in the
// field's first label, a blinking I-beam caret at the cursor, and the
// keyboard taken through the input layer's text hook while it has the focus.
#pragma once
#include <cstdint>

#include "qTwoD/CTwoDButton.h"
#include "qTwoD/CTwoDLineEditor.h"
#include "qTwoD/CTwoDPrimitives.h"

class CTwoDCaret : public CTwoDPolyline {
 public:
  CTwoDCaret();
  // The I-beam of 13 points around x, from y down h pixels, w to each side.
  void SetShape(int x, int y, int half_width, int height);
  // Blinks when asked; drawn every frame in its visible phase.
  void Update(float dt) override;

  int32_t cx = 0, cy = 0;
  int32_t half_width = 1;
  int32_t height = 10;
  int32_t blinking = 0;
  float half_period = 0.35f;
  float blink_timer = 0.35f;
  int32_t phase = 1;
};

class CTwoDEditField;

// The field's editor: Enter goes to the field's OnEnterKey.
class CTwoDFieldEditor : public CTwoDLineEditor {
 public:
  explicit CTwoDFieldEditor(CTwoDEditField* field);
  void OnEnter() override;
};

class CTwoDEditField : public CTwoDButton {
 public:
  CTwoDEditField();
  // The keyboard hook is given back first, when this field holds it.
  ~CTwoDEditField() override;

  // Accepted characters go to the editor: a numeric field takes only
  // "0123456789.-" and the editing codes.
  virtual void OnChar(int c);
  // Enter in the field; the page overrides it.
  virtual void OnEnterKey();

  void Update(float dt) override;
  // The active flag, then the button's click; the page decides the focus.
  void OnClick() override;

  // On: this field takes the input layer's text hook (one slot: the field
  // given the focus last gets the keys). Off: gives it back when it holds it.
  void SetFocus(int flag);
  // Old flag; shows or hides the field, its caret and its first label.
  int SetActive(int flag);
  void SetMaxLength(int n) { editor.SetCapacity(n); }
  // The text, the cursor at its end, shown in the first label.
  void SetText(const char* text);
  const char* GetText() const { return editor.GetText(); }

  static void KeyHook(int c, void* field);
  // The field holding the text hook, or null.
  static CTwoDEditField* HookHolder();

  CTwoDFieldEditor editor;
  CTwoDCaret caret;
  int32_t caret_half_width = 0;
  int32_t active = 1;
  uint8_t focus = 0;
  uint8_t numeric_only = 0;

 private:
  CTwoDFlashText* Label() { return normal_labels.empty() ? nullptr : normal_labels.front().get(); }
};
