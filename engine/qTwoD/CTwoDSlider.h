// The slider or scroll bar: a thumb dragged along a travel rectangle and
// two step buttons that move it a tenth of the travel each.
#pragma once
#include <cstdint>

#include "qTwoD/CTwoDButton.h"

class CTwoDSlider;

// One part of a slider; the thumb and the step buttons read the same keys.
class CTwoDSliderThumb : public CTwoDButton {
 public:
  // "POSITION" from the screen origin, "NORMAL" {ICON}, "HIGH" {ICON, SOUND}.
  int Load(QRdrNode* entry, CTwoDScreen* screen) override;
  // The slider grabs again before the next drag moves anything.
  void OnEnter() override;
  void OnLeave() override;
  void OnDrag(int x, int y) override;
  void OnRelease() override;

  CTwoDSlider* slider = nullptr;
};

class CTwoDSliderButton : public CTwoDSliderThumb {
 public:
  explicit CTwoDSliderButton(int forward) : forward_(forward) {}
  void OnEnter() override { CTwoDButton::OnEnter(); }
  void OnLeave() override { CTwoDButton::OnLeave(); }
  void OnDrag(int, int) override {}
  void OnRelease() override {}
  // The button's click, then a step.
  void OnClick() override;

 private:
  int forward_;
};

class CTwoDSlider : public CTwoDButton {
 public:
  CTwoDSlider();

  // The button's keys, "THUMB_TRAVEL" and the three parts; 1.
  int Load(QRdrNode* entry, CTwoDScreen* screen) override;
  // The page overrides it.
  virtual void OnValueChanged();

  // 0 at the travel's start, 1 at its end.
  void SetFraction(float f);
  // Below the minimum 0, above the maximum 1; with maximum equal to the
  // minimum 0.
  void SetValue(int v);
  // Rounded up; the minimum on a slider with no travel.
  int GetValue();
  void StepForward();
  void StepBack();
  // The first call after a grab only records the mouse.
  void DragThumb(int mouse_x, int mouse_y);

  int32_t regrab = 1;
  int32_t vertical = 0;
  CTwoDSliderButton decrement{0};
  CTwoDSliderButton increment{1};
  CTwoDSliderThumb thumb;
  float step = 0.1f;
  QVidRect travel = {};
  int32_t minimum = 0, maximum = 0;
  int32_t loaded = 0;
  int32_t travel_x = 0, travel_y = 0;
  int32_t last_x = 0, last_y = 0;

 private:
  int ThumbWidth() const;
  int ThumbHeight() const;
  // Moves the thumb along the axis by delta, kept within the travel.
  void MoveAlong(int delta);
};
