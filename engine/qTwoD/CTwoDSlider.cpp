// The slider, its thumb and its step buttons.
#include "qTwoD/CTwoDSlider.h"

#include <algorithm>
#include <cstdint>

#include "qImage/qImage.h"
#include "qSound/qSound.h"
#include "qTwoD/CTwoDScreen.h"
#include "qTwoD/CTwoDScreenFile.h"

// ---- CTwoDSliderThumb ----

int CTwoDSliderThumb::Load(QRdrNode* entry, CTwoDScreen* screen) {
  owner = screen;
  // Positions in the file count from the screen origin: with the origin at (0, 60), a POSITION of
  // {100, 20} gives a base of (100, 80).
  base_x = screen ? screen->origin_x : 0;
  base_y = screen ? screen->origin_y : 0;
  int dx = 0, dy = 0;
  if (qTwoDPair(qTwoDOwnKey(entry, "POSITION"), 1, &dx, &dy)) base_x += dx, base_y += dy;
  if (const char* name = qTwoDName(qTwoDOwnKey(qTwoDOwnKey(entry, "NORMAL"), "ICON"))) {
    normal_image = FindImage(name);
    SetImage(normal_image);
  }
  SetPosition(base_x, base_y);
  if (QRdrNode* high = qTwoDOwnKey(entry, "HIGH"); qTwoDListCount(high) >= 0) {
    if (const char* name = qTwoDName(qTwoDOwnKey(high, "ICON"))) rollover_image = FindImage(name);
    if (QRdrNode* s = qTwoDOwnKey(high, "SOUND")) {
      const char* name = qTwoDName(s);
      rollover_sound = name ? qSndFind(name) : nullptr;
      // Set before the read, which leaves it at 1 when the list has no second element.
      rollover_volume = 1.0f;
      qTwoDFloat(qTwoDListAt(s, 2), &rollover_volume);
    }
  }
  if (screen) screen->Add(this);
  return 1;
}

// Makes the slider's next DragThumb record the mouse afresh; against the old mouse position the
// thumb would jump by the whole way covered since.
void CTwoDSliderThumb::OnEnter() {
  if (slider) slider->regrab = 1;
  CTwoDButton::OnEnter();
}

void CTwoDSliderThumb::OnLeave() {
  if (slider) slider->regrab = 1;
  CTwoDButton::OnLeave();
}

void CTwoDSliderThumb::OnDrag(int mx, int my) {
  input_flags |= QTWOD_INPUT_PRESSED;
  if (slider) slider->DragThumb(mx, my);
}

void CTwoDSliderThumb::OnRelease() {
  input_flags &= static_cast<uint16_t>(~QTWOD_INPUT_PRESSED);
  if (slider) slider->regrab = 1;
}

void CTwoDSliderButton::OnClick() {
  CTwoDButton::OnClick();
  if (!slider) return;
  if (forward_) slider->StepForward();
  else slider->StepBack();
}

// ---- CTwoDSlider ----

CTwoDSlider::CTwoDSlider() { decrement.slider = increment.slider = thumb.slider = this; }

int CTwoDSlider::ThumbWidth() const { return thumb.image ? thumb.image->width : 0; }
int CTwoDSlider::ThumbHeight() const { return thumb.image ? thumb.image->height : 0; }

// Loads the slider as a button, then the travel and the parts, and last the free travel, because
// the thumb's image gives the size taken off it. A travel 200 wide with a thumb 20 wide leaves
// travel_x at 180.
int CTwoDSlider::Load(QRdrNode* entry, CTwoDScreen* screen) {
  CTwoDButton::Load(entry, screen);
  const int ox = screen ? screen->origin_x : 0, oy = screen ? screen->origin_y : 0;
  QRdrNode* t = qTwoDOwnKey(entry, "THUMB_TRAVEL");
  int left = 0, top = 0, right = 0, bottom = 0;
  if (qTwoDPair(t, 1, &left, &top) && qTwoDPair(t, 3, &right, &bottom))
    travel = {ox + left, oy + top, ox + right, oy + bottom};
  const struct {
    const char* key;
    CTwoDSliderThumb* part;
  } parts[] = {{"INCREMENT", &increment}, {"DECREMENT", &decrement}, {"THUMB", &thumb}};
  for (const auto& p : parts) {
    QRdrNode* part_entry = qTwoDOwnKey(entry, p.key);
    // A part without an entry of its own is not loaded, and so is not added to the screen here.
    if (qTwoDListCount(part_entry) < 0) continue;
    p.part->Load(part_entry, screen);
    p.part->slider = this;
    p.part->Show(1);
  }
  travel_x = travel.right - travel.left - ThumbWidth();
  travel_y = travel.bottom - travel.top - ThumbHeight();
  // The axis with more room is the one the thumb moves on; equal room counts as horizontal.
  vertical = travel_x < travel_y ? 1 : 0;
  loaded = 1;
  return 1;
}

void CTwoDSlider::OnValueChanged() {}

void CTwoDSlider::SetFraction(float f) {
  if (vertical) thumb.SetY(travel.top + static_cast<int>(f * static_cast<float>(travel_y)));
  else thumb.SetX(travel.left + static_cast<int>(f * static_cast<float>(travel_x)));
  thumb.MarkDirty();
}

// The division rounds down and GetValue rounds up, which cancels as long as the travel has at
// least as many pixels as the range has steps: a range of 0..3 over 10 pixels puts value 1 at 10 /
// 3 = 3, and 3 * 3 / 10 rounds up to 1 again.
void CTwoDSlider::SetValue(int v) {
  if (v < minimum || v > maximum || maximum <= minimum) {
    SetFraction(v > maximum ? 1.0f : 0.0f);
    return;
  }
  // In whole numbers, so that GetValue reads back the value set.
  const int64_t at = (int64_t{v} - minimum) * (vertical ? travel_y : travel_x) / (int64_t{maximum} - minimum);
  if (vertical) thumb.SetY(travel.top + static_cast<int>(at));
  else thumb.SetX(travel.left + static_cast<int>(at));
  thumb.MarkDirty();
}

int CTwoDSlider::GetValue() {
  const int64_t length = vertical ? travel_y : travel_x;
  // Also keeps the divisions below from a zero length.
  if (length <= 0) return minimum;
  // A thumb placed outside the travel reads as its nearer end.
  const int64_t at = std::clamp(vertical ? int64_t{thumb.y} - travel.top : int64_t{thumb.x} - travel.left, int64_t{0}, length);
  // The rounded-up share of the range, exact: a float product of an exact
  // position reads one too high.
  const int64_t n = (int64_t{maximum} - minimum) * at;
  const int64_t share = n / length + (n % length > 0 ? 1 : 0);
  return static_cast<int>(minimum + share);
}

void CTwoDSlider::MoveAlong(int delta) {
  if (vertical) {
    int ny = std::max(travel.top, thumb.y + delta);
    // The far end is applied last, so it wins when the thumb is larger than the travel.
    thumb.SetY(std::min(ny, travel.bottom - ThumbHeight()));
  } else {
    int nx = std::max(travel.left, thumb.x + delta);
    thumb.SetX(std::min(nx, travel.right - ThumbWidth()));
  }
  thumb.MarkDirty();
}

void CTwoDSlider::StepForward() {
  MoveAlong(static_cast<int>(step * static_cast<float>(vertical ? travel_y : travel_x)));
  // A drag that goes on after the step measures from a newly recorded mouse position.
  regrab = 1;
  OnValueChanged();
}

void CTwoDSlider::StepBack() {
  MoveAlong(-static_cast<int>(step * static_cast<float>(vertical ? travel_y : travel_x)));
  regrab = 1;
  OnValueChanged();
}

// Moves the thumb by the mouse's change since the last call, not to the mouse itself, so the point
// it was grabbed at stays under the pointer until an end stops the thumb: from 50 to 57 it goes 7
// pixels.
void CTwoDSlider::DragThumb(int mx, int my) {
  if (regrab) {
    last_x = mx, last_y = my;
    regrab = 0;
    return;
  }
  int nx = 0, ny = 0;
  if (vertical) {
    ny = std::min(std::max(travel.top, thumb.y + (my - last_y)), travel.bottom - ThumbHeight());
    // The other axis does not follow the mouse but is still brought inside the travel.
    nx = std::min(std::max(travel.left, thumb.x), travel.right - ThumbWidth());
  } else {
    nx = std::min(std::max(travel.left, thumb.x + (mx - last_x)), travel.right - ThumbWidth());
    ny = std::min(std::max(travel.top, thumb.y), travel.bottom - ThumbHeight());
  }
  thumb.SetY(ny);
  thumb.SetX(nx);
  thumb.MarkDirty();
  // Recorded even when the thumb stopped at an end, so turning back moves it at once.
  last_x = mx, last_y = my;
  OnValueChanged();
}
