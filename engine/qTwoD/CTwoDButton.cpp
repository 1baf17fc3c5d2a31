// The button's looks from its screen-file entry and the mouse reactions
// between them, and the toggle, cycle, fill and radio variants.
#include "qTwoD/CTwoDButton.h"

#include <algorithm>
#include <climits>

#include "qError/qError.h"
#include "qImage/qImage.h"
#include "qInput/qInput.h"
#include "qReader/qRdr.h"
#include "qRender/qRender.h"
#include "qSound/qSound.h"
#include "qTwoD/CTwoDScreen.h"
#include "qTwoD/CTwoDScreenFile.h"
#include "qUtil/qLoc.h"

// ---- CTwoDButton ----

CTwoDButton::CTwoDButton() {
  display_flags = QTWOD_REDRAW_ON_DIRTY;
  CTwoDElement::MarkDirty();
}

CTwoDButton::~CTwoDButton() {
  // The control never owns a button's images: each is released here once.
  image = nullptr;
  // Both fields are cleared because ~CTwoDControl runs next and its ReleaseImage would release an
  // image still flagged as owned, one that kept_ already lists.
  image_owned = 0;
  for (QImgImage* kept : kept_) qImgRelease(kept);
}

// An image named for two looks is listed once, so the destructor releases it once. Null passes
// through unlisted.
QImgImage* CTwoDButton::Keep(QImgImage* found) {
  if (found && std::find(kept_.begin(), kept_.end(), found) == kept_.end()) kept_.push_back(found);
  return found;
}

QImgImage* CTwoDButton::FindImage(const char* name) { return name ? Keep(qImgFind(name)) : nullptr; }

void CTwoDButton::ShowAll(CTwoDLabelList& labels, int flag) {
  for (auto& label : labels) label->Show(flag);
}

// The screen gets a raw pointer, so the caller must store the returned text for as long as the
// screen may use it. With the base at (100, 50), an entry {"Play", 10, 4, 0, 2} stands at (110,
// 54) in font 2.
std::unique_ptr<CTwoDFlashText> CTwoDButton::MakeText(QRdrNode* entry, int shown) {
  const char* english = qTwoDName(qTwoDListAt(entry, 1));
  if (!english) return nullptr;
  auto text = std::make_unique<CTwoDFlashText>();
  text->display_flags = QTWOD_REDRAW_ON_DIRTY;
  // Drawn as written: a label is never a format.
  text->SetText(QLocString(english));
  int dx = 0, dy = 0;
  qTwoDPair(entry, 2, &dx, &dy);
  text->SetPosition(base_x + dx, base_y + dy);
  int font = 0;
  if (owner && qTwoDInt(qTwoDListAt(entry, 5), &font)) owner->ApplyFont(text.get(), font);
  text->Show(shown);
  if (owner) owner->Add(text.get());
  return text;
}

void CTwoDButton::ReadLabels(QRdrNode* value, CTwoDLabelList* into, int shown) {
  if (qTwoDListCount(value) < 1) return;
  auto add = [&](QRdrNode* entry) {
    if (auto text = MakeText(entry, shown)) into->push_back(std::move(text));
  };
  // A first element that is itself a list means a list of labels; otherwise the value is one label
  // whose first element is its text.
  if (qTwoDListCount(qTwoDListAt(value, 1)) >= 0) {
    for (int i = 1; i <= qTwoDListCount(value); ++i) add(qTwoDListAt(value, i));
  } else {
    add(value);
  }
}

void CTwoDButton::ReadFlash(QRdrNode* flash, CTwoDLabelList* labels) {
  float rate = 0.0f;
  uint32_t colour = 0;
  // A missing or zero rate means no flash. The flash starts on labels already in the list, so
  // ReadLabels has to run before this.
  if (!qTwoDFloat(qTwoDOwnKey(flash, "RATE"), &rate) || rate == 0.0f) return;
  qTwoDColor(qTwoDOwnKey(flash, "COLOR"), &colour);
  for (auto& label : *labels) label->StartColorFlash(colour, rate);
}

void CTwoDButton::ReadLook(QRdrNode* look, QImgImage** look_image, QSndSound** sound, float* volume,
                           CTwoDLabelList* labels) {
  if (qTwoDListCount(look) < 0) return;
  if (const char* name = qTwoDName(qTwoDOwnKey(look, "BITMAP"))) *look_image = FindImage(name);
  if (QRdrNode* s = qTwoDOwnKey(look, "SOUND")) {
    const char* name = qTwoDName(s);
    *sound = name ? qSndFind(name) : nullptr;
    *volume = 1.0f;
    qTwoDFloat(qTwoDListAt(s, 2), volume);
  }
  // The labels of a look start hidden; the mouse reactions and RefreshEnabled show them later.
  ReadLabels(qTwoDOwnKey(look, "LABEL"), labels, 0);
  ReadFlash(qTwoDOwnKey(look, "FLASH"), labels);
}

int CTwoDButton::Load(QRdrNode* entry, CTwoDScreen* screen) {
  owner = screen;
  Show(1);
  if (screen) screen->Add(this);
  base_x = screen ? screen->origin_x : 0;
  base_y = screen ? screen->origin_y : 0;
  int dx = 0, dy = 0;
  // Labels are placed from the base, the image from the base plus its own offset. With origin (20,
  // 30), POSITION (100, 50) and a bitmap offset of (5, -3), the base is (120, 80) and the anchor
  // (125, 77).
  if (qTwoDPair(qTwoDOwnKey(entry, "POSITION"), 1, &dx, &dy)) base_x += dx, base_y += dy;
  int ax = base_x, ay = base_y;
  if (QRdrNode* bitmap = qTwoDOwnKey(entry, "BITMAP")) {
    if (const char* name = qTwoDName(bitmap)) {
      LoadImage(name);
      // LoadImage has flagged the image as owned. Left set, the flag would make the first SetImage
      // of another look release it while normal_image still points at it.
      image_owned = 0;  // kept and released by the button
      normal_image = Keep(image);
    }
    if (qTwoDPair(bitmap, 2, &dx, &dy)) ax = base_x + dx, ay = base_y + dy;
  }
  // The anchor must be set before the rectangle below is taken, since ComputeRect starts from x
  // and y. The normal labels are read further down, so on a first load that rectangle can come
  // from the image alone.
  SetPosition(ax, ay);
  // The button's own rectangle: a variant's is not computed yet.
  if (screen && screen->page)
    if (const QVidRect* r = CTwoDButton::GetHitRect()) SetBackground(screen->page, r);
  ReadLook(qTwoDOwnKey(entry, "ROLLOVER"), &rollover_image, &rollover_sound, &rollover_volume, &rollover_labels);
  ReadLook(qTwoDOwnKey(entry, "DISABLE"), &disabled_image, &disable_sound, &disable_volume, &disabled_labels);
  ReadLook(qTwoDOwnKey(entry, "ACTIVATE"), &activate_image, &activate_sound, &activate_volume, &activate_labels);
  ReadLabels(qTwoDOwnKey(entry, "LABEL"), &normal_labels, 1);
  ReadFlash(qTwoDOwnKey(entry, "FLASH"), &normal_labels);
  return 1;
}

void CTwoDButton::OnLoaded() {}

void CTwoDButton::Render() {
  if (!image) {
    DrawBackground();
    return;
  }
  CTwoDControl::Render();
}

void CTwoDButton::MarkDirty() {
  CTwoDControl::MarkDirty();
  // The labels are separate elements lying over the button and redraw on dirty, so a button that
  // erases or redraws itself has to bring them along.
  for (auto& label : normal_labels) label->MarkDirty();
}

bool CTwoDButton::ComputeRect(QVidRect* out) {
  if (image) {
    *out = {x, y, x + image->width, y + image->height};
    return true;
  }
  // From here the labels give the rectangle. The first one sets the alignment and the top, and the
  // heights are summed as if the labels were stacked without gaps. Two left-aligned labels at x
  // 100, the first at y 50, with widths 80 and 60 and height 20 each, give {100, 50, 180, 90}.
  if (normal_labels.empty()) return false;
  const CTwoDFlashText& head = *normal_labels.front();
  int height = 0, low = INT_MAX, high = INT_MIN;
  for (auto& label : normal_labels) {
    height += label->GetHeight();
    const int w = label->rendered_width;
    // A label's x is its middle, right edge or left edge depending on the alignment, so the loop
    // measures just the sides that vary. Right-aligned labels at x 300 with widths 80 and 60 reach
    // from 220 to 300.
    if (head.alignment == QTWOD_ALIGN_CENTRE) {
      low = std::min(low, label->x - w / 2);
      high = std::max(high, label->x + w / 2);
    } else if (head.alignment == QTWOD_ALIGN_RIGHT) {
      low = std::min(low, label->x - w);
    } else {
      high = std::max(high, label->x + w);
    }
  }
  if (head.alignment == QTWOD_ALIGN_RIGHT) high = head.x;
  else if (head.alignment != QTWOD_ALIGN_CENTRE) low = head.x;
  *out = {low, head.y, high, head.y + height};
  return true;
}

const QVidRect* CTwoDButton::GetHitRect() {
  if (!enabled) return nullptr;
  // The rectangle is worked out anew on each call, so it follows the image now shown. The pointer
  // leads to the member, and the next call overwrites what it shows.
  return ComputeRect(&hit_rect) ? &hit_rect : nullptr;
}

void CTwoDButton::OnEnter() {
  if (rollover_image) {
    // Without a BITMAP in the entry there is no image to return to, so the one now shown is
    // remembered for OnLeave.
    if (!normal_image) normal_image = image;
    SetImage(rollover_image);
  }
  // The voice is kept so that OnClick can cut the rollover sound short before the activate sound
  // starts.
  if (rollover_sound) rollover_voice = qSndPlay(rollover_sound, rollover_volume);
  if (!rollover_labels.empty()) {
    ShowAll(normal_labels, 0);
    ShowAll(activate_labels, 0);
    ShowAll(rollover_labels, 1);
  } else {
    ShowAll(normal_labels, 1);
    ShowAll(activate_labels, 0);
  }
}

void CTwoDButton::OnLeave() {
  // This also ends the pressed look, since OnClick leaves the activate image in place until a
  // later reaction changes it.
  if (normal_image) SetImage(normal_image);
  rollover_voice = nullptr;  // the sound plays on
  ShowAll(rollover_labels, 0);
  ShowAll(activate_labels, 0);
  ShowAll(normal_labels, 1);
}

void CTwoDButton::OnClick() {
  qInFlush();
  if (activate_image) SetImage(activate_image);
  if (rollover_voice) qSndStop(rollover_voice);
  rollover_voice = nullptr;
  if (activate_sound) activate_voice = qSndPlay(activate_sound, activate_volume);
  ShowAll(rollover_labels, 0);
  if (!activate_labels.empty()) {
    ShowAll(activate_labels, 1);
    ShowAll(normal_labels, 0);
  } else {
    ShowAll(normal_labels, 1);
  }
}

void CTwoDButton::RefreshEnabled() {
  ShowAll(rollover_labels, 0);
  ShowAll(activate_labels, 0);
  ShowAll(normal_labels, enabled ? 1 : 0);
  ShowAll(disabled_labels, enabled ? 0 : 1);
  // The image is set even when it is null: with no DISABLE bitmap a disabled button has no image,
  // and Render then just draws the background.
  SetImage(enabled ? normal_image : disabled_image);
  MarkDirty();
}

// ---- CTwoDToggleButton ----

int CTwoDToggleButton::SetState(int s) {
  const int old = state;
  state = s;
  if (s) {
    SetImage(loaded_image);
    if (state_text) state_text->Show(0);
  } else {
    if (checked_image) SetImage(checked_image);
    if (state_text) state_text->Show(1);
  }
  MarkDirty();
  return old;
}

const QVidRect* CTwoDToggleButton::GetHitRect() { return has_rect ? &hit_rect : nullptr; }

void CTwoDToggleButton::OnClick() {
  if (!enabled) return;
  SetState(!state);
  // The base click runs after SetState, so an activate image, when there is one, replaces the
  // image SetState has just chosen.
  CTwoDButton::OnClick();
}

void CTwoDToggleButton::OnEnter() {
  if (enabled && state == 0) CTwoDButton::OnEnter();
}

void CTwoDToggleButton::OnLeave() {
  // In a non-zero state neither enter nor leave does anything, so the look left by the click stays
  // while the mouse moves on and off.
  if (!enabled || state != 0) return;
  // Unlike the base button, a toggle silences its rollover sound when the mouse leaves.
  if (rollover_voice) qSndStop(rollover_voice);
  rollover_voice = nullptr;
  CTwoDButton::OnLeave();
}

void CTwoDToggleButton::RefreshEnabled() {
  ShowAll(rollover_labels, 0);
  ShowAll(activate_labels, 0);
  ShowAll(normal_labels, enabled ? 1 : 0);
  ShowAll(disabled_labels, enabled ? 0 : 1);
  if (state) {
    if (enabled) SetImage(checked_image ? checked_image : normal_image);
    else SetImage(disable_sel_image ? disable_sel_image : disable_unsel_image);
  }
  MarkDirty();
}

int CTwoDToggleButton::Load(QRdrNode* entry, CTwoDScreen* screen) {
  CTwoDButton::Load(entry, screen);
  loaded_image = normal_image;
  auto look = [&](const char* key, QImgImage** into) {
    QRdrNode* value = qTwoDOwnKey(entry, key);
    if (qTwoDListCount(value) < 0) return false;
    if (const char* name = qTwoDName(qTwoDOwnKey(value, "BITMAP"))) *into = FindImage(name);
    if (QRdrNode* text = qTwoDOwnKey(value, "TEXT"))
      if (auto made = MakeText(text, 0)) {
        // state_texts_ owns the text and state_text merely points at it. Moving the unique_ptr
        // into the vector does not move the text, so the pointer stays good.
        state_text = made.get();
        state_texts_.push_back(std::move(made));
      }
    return true;
  };
  look("CHECKED", &checked_image);
  // The lambda returns true when the key holds a list, whether or not an image was found. The
  // button's own LABEL is then read a second time, so the wording stays when RefreshEnabled hides
  // the normal labels.
  if (look("DISABLE_UNSEL", &disable_unsel_image)) ReadLabels(qTwoDOwnKey(entry, "LABEL"), &disabled_labels, 1);
  look("DISABLE_SEL", &disable_sel_image);
  // The rectangle needs the image or labels read by the base Load. It is not recomputed when the
  // image changes, and with neither image nor labels has_rect is 0 and the toggle has no hit
  // rectangle.
  has_rect = ComputeRect(&hit_rect);
  return 1;
}

// ---- CTwoDCycleButton ----

bool CTwoDCycleButton::ItemNumber(int i) {
  if (i >= 0 && i < kItems) return true;
  qErrReport(QERR_DATA, __FILE__, __LINE__, "Cycle item %d is not 0..%d", i, kItems - 1);
  return false;
}

int CTwoDCycleButton::SetIndex(int i) {
  const int old = index;
  // Later clamps win over earlier ones. With first_allowed 3, count 2 and limit 20, index 0 is
  // raised to 3 and then cut to 1; with no items the result is 0.
  if (i < first_allowed) i = first_allowed;
  if (i >= count) i = count - 1;
  if (i >= limit) i = limit - 1;
  index = std::max(i, 0);
  return old;
}

void CTwoDCycleButton::SetItemText(int i, const char* text, int px, int py) {
  if (!ItemNumber(i)) return;
  auto& t = item_texts[i];
  if (!t) t = std::make_unique<CTwoDFlashText>();
  t->display_flags = QTWOD_REDRAW_ON_DIRTY;
  t->SetText(text);
  t->SetPosition(px + text_offset_x, py + text_offset_y);
  // The text stays hidden until Update shows the item at the current index.
  t->Show(0);
  if (owner) owner->Add(t.get());
  if (i >= count) count = std::min(i + 1, static_cast<int>(kItems));
  // The limit is lifted to the count even when the count did not change: with count 5 and limit 3,
  // setting item 0 makes the limit 5. A page that wants a lower limit must set it after its items.
  limit = std::max(limit, count);
}

void CTwoDCycleButton::SetItemFont(int i, int font) {
  if (ItemNumber(i) && item_texts[i] && owner) owner->ApplyFont(item_texts[i].get(), font);
}

void CTwoDCycleButton::SetItemBitmap(int i, const char* name, int px, int py) {
  if (!ItemNumber(i)) return;
  auto& c = item_images[i];
  // The item's control owns the image it loads and releases it itself, so the image does not go
  // through Keep.
  if (!c) c = std::make_unique<CTwoDControl>();
  c->LoadImage(name);
  c->SetPosition(px, py);
  c->display_flags = QTWOD_REDRAW_ON_DIRTY | QTWOD_HIDDEN;
  if (owner) owner->Add(c.get());
  if (i >= count) count = std::min(i + 1, static_cast<int>(kItems));
  limit = std::max(limit, count);
}

void CTwoDCycleButton::Update(float dt) {
  for (int i = 0; i < count; ++i) {
    MarkDirty();
    const int shown = i == index;
    if (item_texts[i]) item_texts[i]->Show(shown);
    // The test below holds when visibility is about to change either way: shown with the hidden
    // flag set, or not shown with it clear.
    if (CTwoDControl* c = item_images[i].get()) {
      // A picture going away is erased once.
      if (shown == ((c->display_flags & QTWOD_HIDDEN) != 0)) c->MarkDirty();
      c->Show(shown);
    }
  }
  CTwoDButton::Update(dt);
}

void CTwoDCycleButton::OnClick() {
  // The index wraps to first_allowed, not to 0. With count 4, limit 3 and first_allowed 1, clicks
  // go 1, 2, 1.
  if (++index >= std::min(limit, count)) index = first_allowed;
  CTwoDButton::OnClick();
}

int CTwoDCycleButton::Load(QRdrNode* entry, CTwoDScreen* screen) {
  CTwoDButton::Load(entry, screen);
  qTwoDInt(qTwoDOwnKey(entry, "FONT"), &font_index);
  // SetItemText adds this offset to each position, so it must be read before the items.
  qTwoDPair(qTwoDOwnKey(entry, "TEXTOFFSET"), 1, &text_offset_x, &text_offset_y);
  QRdrNode* cycle = qTwoDOwnKey(entry, "CYCLE");
  const int n = std::min(qTwoDListCount(cycle), static_cast<int>(kItems));
  // An absent or empty cycle leaves count and limit as they were; entries past kItems are dropped
  // by the min above.
  if (n > 0) {
    count = n;
    limit = std::max(limit, count);
  }
  for (int i = 0; i < n; ++i) {
    QRdrNode* item = qTwoDListAt(cycle, i + 1);
    if (QRdrNode* text = qTwoDOwnKey(item, "TEXT")) {
      const char* english = qTwoDName(qTwoDListAt(text, 1));
      int dx = 0, dy = 0, font = 0;
      qTwoDPair(text, 2, &dx, &dy);
      SetItemText(i, english ? QLocString(english) : "", base_x + dx, base_y + dy);
      // The font comes after the text because SetItemFont ignores an item that has no text yet.
      if (qTwoDInt(qTwoDListAt(text, 5), &font)) SetItemFont(i, font);
    }
    if (QRdrNode* bitmap = qTwoDOwnKey(item, "BITMAP")) {
      int dx = 0, dy = 0;
      qTwoDPair(bitmap, 2, &dx, &dy);
      SetItemBitmap(i, qTwoDName(bitmap), base_x + dx, base_y + dy);
    }
  }
  return 1;
}

// ---- CTwoDFillButton ----

void CTwoDFillButton::UpdateFill(float f) {
  // Without a fill image nothing changes, not even the fraction. A NaN fails the test below and
  // counts as 0.
  if (!fill_image) return;
  // Outside 0..1 the rectangles would reach past the images.
  fraction = f >= 0.0f ? std::min(f, 1.0f) : 0.0f;
  MarkDirty();
  const int filled = std::clamp(static_cast<int>(static_cast<float>(fill_image->width) * fraction), 0,
                                static_cast<int>(fill_image->width));
  filled_rect = {0, 0, filled, fill_image->height};
  filled_dx = filled_dy = 0;
  // Both images are split at the same column. A fill image 200 wide at 0.25 shows its columns 0 to
  // 50, and the own image continues from column 50, drawn 50 to the right of the anchor.
  if (own_image) {
    remaining_rect = {filled, 0, own_image->width, own_image->height};
    remaining_dx = filled;
    remaining_dy = 0;
  }
}

void CTwoDFillButton::SetFraction(float f) {
  // The value is stored unclamped and the two rectangles stay as they are; UpdateFill computes
  // those.
  fraction = f;
  MarkDirty();
}

void CTwoDFillButton::ClickToFraction() {
  // The width test keeps the division from a zero divisor. With the mouse at 150, the button at
  // 100 and a width of 200 the fraction is 0.25.
  if (own_image && own_image->width > 0 && owner)
    SetFraction(static_cast<float>(owner->mouse.x - GetX()) / static_cast<float>(own_image->width));
  // The base click: the page's click override is what calls this.
  CTwoDButton::OnClick();
}

void CTwoDFillButton::Render() {
  // With both images present the base Render is bypassed, so rollover and activate images are not
  // drawn on a fill button.
  if (!fill_image || !own_image) {
    CTwoDButton::Render();
    return;
  }
  DrawBackground();
  if (filled_rect.right > filled_rect.left && filled_rect.bottom > filled_rect.top)
    qRndrBlit(fill_image, x + filled_dx, y + filled_dy, 0, &filled_rect);
  if (remaining_rect.right > remaining_rect.left && remaining_rect.bottom > remaining_rect.top)
    qRndrBlit(own_image, x + remaining_dx, y + remaining_dy, 0, &remaining_rect);
}

int CTwoDFillButton::Load(QRdrNode* entry, CTwoDScreen* screen) {
  CTwoDButton::Load(entry, screen);
  if (QRdrNode* fill = qTwoDOwnKey(entry, "FILLBITMAP")) {
    fill_image = FindImage(qTwoDName(fill));
    int dx = 0, dy = 0;
    qTwoDPair(fill, 2, &dx, &dy);
    // This replaces the anchor taken from BITMAP, and both parts are drawn from it.
    SetPosition(base_x + dx, base_y + dy);
  }
  own_image = image;
  SetFraction(0.0f);
  return 1;
}

// ---- CTwoDRadioItem and CTwoDRadioGroup ----

void CTwoDRadioItem::SetSelected(int flag) {
  selected = flag;
  if (!enabled) return;
  // Selection swaps what normal_image and rollover_image point at, so the inherited OnEnter and
  // OnLeave work unchanged for either state.
  normal_image = flag ? selected_image : unselected_image;
  rollover_image = flag ? selected_rollover : unselected_rollover;
  SetImage(normal_image);
}

const QVidRect* CTwoDRadioItem::GetHitRect() {
  // A disabled item is never selected by a click.
  if (!enabled) return nullptr;
  return has_mouse_rect ? &mouse_rect : CTwoDButton::GetHitRect();
}

void CTwoDRadioItem::OnClick() {
  if (group) {
    // Select comes first so that the group's OnClick already sees the new selected_index.
    group->Select(item_index);
    group->OnClick();
  }
  CTwoDButton::OnClick();
  // This takes the items that lost the selection back to their normal look. The selected item's
  // OnLeave does nothing, so its pressed look stays.
  if (group)
    for (int i = 0; i < group->count; ++i) group->items[i]->OnLeave();
}

void CTwoDRadioItem::OnEnter() {
  if (!selected) CTwoDButton::OnEnter();
}

void CTwoDRadioItem::OnLeave() {
  if (!selected) CTwoDButton::OnLeave();
}

int CTwoDRadioItem::Load(QRdrNode* entry, CTwoDScreen* screen) {
  CTwoDButton::Load(entry, screen);
  unselected_image = image;
  unselected_rollover = rollover_image;
  // The ACTIVATE bitmap serves as the selected picture, with or without the mouse over it.
  selected_image = selected_rollover = activate_image;
  QVidRect r = {};
  if (!ComputeRect(&r)) return 1;  // no image, no labels: no mouse
  mouse_rect = r;
  has_mouse_rect = 0;
  QRdrNode* m = qTwoDOwnKey(entry, "MOUSERECT");
  int dy = 0, dx = 0, h = 0, w = 0;
  // The order is down, right, height, width: the first pair shifts the computed corner, the second
  // is the full size. From {100, 50, 180, 90}, the values 5, 10, 30, 60 give {110, 55, 170, 85}.
  // Unless both pairs are read, the button's own rectangle is used.
  if (qTwoDPair(m, 1, &dy, &dx) && qTwoDPair(m, 3, &h, &w)) {
    mouse_rect.top += dy;
    mouse_rect.left += dx;
    mouse_rect.bottom = mouse_rect.top + h;
    mouse_rect.right = mouse_rect.left + w;
    has_mouse_rect = 1;
  }
  return 1;
}

void CTwoDRadioGroup::Select(int n) {
  selected_index = n;
  // A number that matches no item deselects them all and is still stored.
  for (int i = 0; i < count; ++i) items[i]->SetSelected(i == n);
}

void CTwoDRadioGroup::EnableItem(int n, int flag) {
  if (n < 0 || n >= count) return;
  items[n]->enabled = flag;
  items[n]->RefreshEnabled();
}

int CTwoDRadioGroup::Load(QRdrNode* entry, CTwoDScreen* screen) {
  owner = screen;
  QRdrNode* radio = qTwoDOwnKey(entry, "RADIO");
  const int n = std::min(qTwoDListCount(radio), static_cast<int>(kItems));
  count = 0;
  for (int i = 0; i < n; ++i) {
    auto item = std::make_unique<CTwoDRadioItem>();
    // Loading adds the item to the screen by raw pointer while the group owns it, so the group
    // must live as long as the screen uses its items.
    item->Load(qTwoDListAt(radio, i + 1), screen);
    item->group = this;
    item->item_index = i;
    // count grows with each stored item, so items below count are non-null, which the loops over
    // them rely on.
    items[count++] = std::move(item);
  }
  Select(0);
  return 1;
}
