// The dialog base, its modal loop and drawing, the plain controls and the
// message box. There is no native toolkit: a dialog is drawn into a surface
// of its own, laid over a snapshot of the last frame and presented through
// the video layer (or straight into the window before the video opens).
#include "game/frontend/Dialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/frontend/Briefing.h"
#include "platform/plat_cursor.h"
#include "platform/plat_paint.h"
#include "platform/plat_text.h"
#include "platform/plat_time.h"
#include "platform/plat_window.h"
#include "qError/qError.h"
#include "qInput/qInput.h"
#include "qUtil/qLoc.h"
#include "qUtil/qUtlTimer.h"
#include "qVideo/qVideo.h"

// A modal dialog lives inside DoModal, which claims g_running, copies the screen, builds the
// controls through Create, then repeats passes that drain messages, fire due timers and present,
// until EndDialog sets ended. HandleMessage offers a key to the focused control before the dialog,
// and gives a mouse release to the control that took the press. Controls answer through OnCommand
// and OnNotify, so the dialog decides what a click means. Painting happens in 5-6-5 on a CDlgDC in
// Render; Present lays that over the snapshot and converts it if the screen is 5-5-5.
// GameMessageBox runs the same loop with a small dialog built in code.
DialogHost g_dialog_host;

namespace {

// USB HID usages of the keys the dialogs take.
constexpr int kKeyEnter = 40, kKeyEscape = 41, kKeyBackspace = 42, kKeyTab = 43, kKeySpace = 44, kKeyDown = 81,
              kKeyUp = 82, kKeyPadEnter = 88;

// The classic face colours.
constexpr uint32_t kFace = 0xC0C0C0, kLight = 0xFFFFFF, kShadow = 0x808080, kDark = 0x000000, kWindow = 0xFFFFFF,
                   kCaption = 0x800000, kCaptionText = 0xFFFFFF, kGrey = 0x808080;

// The screen a dialog lies on before the video layer opens.
constexpr int kDefaultWidth = 640, kDefaultHeight = 480;
// How long the loop waits for the keys and buttons still held at its end.
constexpr uint64_t kReleaseWaitMs = 300;
// A pass of the loop when nothing is queued.
constexpr uint32_t kPassMs = 10;

// One modal loop at a time.
CDlgCmn* g_running = nullptr;

// PLAT_WM_COMMAND is not counted as input, so a menu command queued before or during a dialog
// survives dropQueuedInput.
bool isInput(uint32_t m) {
  return m == PLAT_WM_KEYDOWN || m == PLAT_WM_KEYUP || m == PLAT_WM_CHAR || m == PLAT_WM_MOUSEMOVE ||
         m == PLAT_WM_MOUSEDOWN || m == PLAT_WM_MOUSEUP || m == PLAT_WM_MOUSEWHEEL;
}

// Drops the queued input messages and keeps the rest in order. A window close
// or a quit stays: the main loop, or the dialog, still hears it.
void dropQueuedInput() {
  // The queue is emptied completely before anything is posted back. Posting inside the peek loop
  // would make it meet its own messages again and not end.
  std::vector<PlatMessage> kept;
  PlatMessage m;
  while (platPeekMessage(&m, true))
    if (!isInput(m.message)) kept.push_back(m);
  for (const PlatMessage& k : kept) {
    // A quit goes back by its own call, which carries the exit code and no window.
    if (k.message == PLAT_WM_QUIT) platPostQuitMessage(static_cast<int>(k.wparam));
    else platPostMessage(k.window, k.message, k.wparam, k.lparam);
  }
}

uint64_t nowMs() { return platTimeMicros() / 1000; }

void waitPass() {
  if (platClockIsManual()) platSleep(kPassMs);
  else platWaitMessage(kPassMs);
}

// The four kinds that can be pressed. Mouse presses, the space key and WantsFocus all rest on this
// test.
bool isButton(DlgKind k) {
  return k == DlgKind::PushButton || k == DlgKind::DefPushButton || k == DlgKind::CheckBox ||
         k == DlgKind::RadioButton;
}

// A pixel format of the screen: 5-5-5 when green has five bits.
bool screenIs555() {
  // The mask 0x03E0 covers bits 5 to 9, five bits of green; a 5-6-5 screen has 0x07E0 instead.
  uint32_t r = 0, g = 0, b = 0;
  qVidGetPixelMasks(&r, &g, &b);
  return g == 0x03E0;
}

// Red and green move down one bit and green loses its lowest. The mask 0x7FE0 clears that lost
// bit, which would otherwise land in blue: pure green 0x07E0 shifts to 0x03F0 and is masked to
// 0x03E0.
uint16_t to555(uint16_t p) { return static_cast<uint16_t>(((p >> 1) & 0x7FE0) | (p & 0x1F)); }
// Green's new lowest bit is left 0, so white 0x7FFF becomes 0xFFDF. to555 turns that back into
// 0x7FFF, so a 5-5-5 snapshot returns to the screen unchanged.
uint16_t from555(uint16_t p) { return static_cast<uint16_t>(((p & 0x7FE0) << 1) | (p & 0x1F)); }

// Draws a border one pixel thick just inside r. The bottom and right edges come last and so own
// the two corners they share with the top and left.
void bevel(CDlgDC& dc, const DlgRect& r, uint32_t top_left, uint32_t bottom_right) {
  dc.Fill({r.left, r.top, r.right, r.top + 1}, top_left);
  dc.Fill({r.left, r.top, r.left + 1, r.bottom}, top_left);
  dc.Fill({r.left, r.bottom - 1, r.right, r.bottom}, bottom_right);
  dc.Fill({r.right - 1, r.top, r.right, r.bottom}, bottom_right);
}

DlgRect inset(DlgRect r, int by) { return {r.left + by, r.top + by, r.right - by, r.bottom - by}; }

unsigned alignmentOf(DlgKind k) {
  if (k == DlgKind::CText) return PLAT_DT_CENTER;
  if (k == DlgKind::RText) return PLAT_DT_RIGHT;
  return PLAT_DT_LEFT;
}

}  // namespace

bool DialogIsRunning() { return g_running != nullptr; }

// ---- Region ----

bool CDlgRegion::Set(const std::vector<DlgPoint>& p) {
  // Fewer than three points enclose nothing. The former outline is dropped as well, so a failed
  // Set does not leave the old shape in force.
  if (p.size() < 3) {
    points.clear();
    return false;
  }
  points = p;
  return true;
}

// Counts signed crossings of the outline (the winding number). A nonzero total is inside, so the
// points may run in either direction and parts that overlap stay inside.
bool CDlgRegion::Contains(int x, int y) const {
  if (points.size() < 3) return false;
  // Doubled coordinates put the pixel's centre on whole numbers.
  const int64_t px = 2 * int64_t{x} + 1, py = 2 * int64_t{y} + 1;
  int winding = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const DlgPoint& a = points[i];
    const DlgPoint& b = points[(i + 1) % points.size()];
    const int64_t ax = 2 * int64_t{a.x}, ay = 2 * int64_t{a.y}, bx = 2 * int64_t{b.x}, by = 2 * int64_t{b.y};
    // The cross product tells on which side of the edge the pixel's centre lies. For the square
    // (0,0) (4,0) (4,4) (0,4) and pixel (1,1), px and py are 3; the edge down from (4,0) gives 0 *
    // 3 - (3 - 8) * 8 = 40, so winding becomes 1. The edge up from (0,4) gives 24, which is not
    // negative, and winding stays 1.
    const int64_t side = (bx - ax) * (py - ay) - (px - ax) * (by - ay);
    // py is odd and the doubled corners are even, so a centre never lies level with a corner.
    // Horizontal edges therefore count for nothing and no corner is counted twice.
    if (ay <= py) {
      if (by > py && side > 0) ++winding;
    } else if (by <= py && side < 0) {
      --winding;
    }
  }
  return winding != 0;
}

// ---- Surface ----

uint16_t DlgPixel(uint32_t c) {
  // Colours hold red in the low byte and blue in the third, as 0xBBGGRR. The face grey 0xC0C0C0
  // gives 24, 48 and 24, packed as 0xC618; the caption's 0x800000 is a dark blue, 0x0010.
  const unsigned r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// The masks ask for 5-6-5 whatever the screen uses, to match DlgPixel and the snapshot. If
// creation fails dc stays null, and the drawing methods test for that or for null bits.
CDlgDC::CDlgDC(int w, int h) {
  dc = platTextDCCreate(w, h, 0xF800, 0x07E0, 0x001F);
  if (!dc) return;
  int pitch_bytes = 0;
  bits = platTextDCBits(dc, &pitch_bytes, &width, &height);
  // The text layer reports the row length in bytes; pitch counts 16-bit pixels, so rows can be
  // stepped with plain pixel arithmetic.
  pitch = pitch_bytes / 2;
}

CDlgDC::~CDlgDC() { platTextDCDelete(dc); }

// Takes surface coordinates: the origin is not added here, so callers that draw in client
// coordinates add it themselves. Null means outside the surface, which is how the bitmap loops
// clip.
uint16_t* CDlgDC::Pixel(int x, int y) {
  if (!bits || x < 0 || y < 0 || x >= width || y >= height) return nullptr;
  return bits + static_cast<size_t>(y) * pitch + x;
}

// Adds the origin, then clips to the surface. A rectangle that is empty, inverted or wholly
// outside leaves the loops with nothing to do.
void CDlgDC::FillPixel(const DlgRect& r, uint16_t pixel) {
  if (!bits) return;
  const int x0 = std::max(0, r.left + origin_x), x1 = std::min(width, r.right + origin_x);
  const int y0 = std::max(0, r.top + origin_y), y1 = std::min(height, r.bottom + origin_y);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) bits[static_cast<size_t>(y) * pitch + x] = pixel;
}

void CDlgDC::Fill(const DlgRect& r, uint32_t c) { FillPixel(r, DlgPixel(c)); }

void CDlgDC::Frame(const DlgRect& r, uint32_t c) { bevel(*this, r, c, c); }

// The text layer knows nothing of the origin, so it is added here. The former font is selected
// again afterwards, which lets a caller delete its font as soon as this returns, as the message
// box does with its icon font.
void CDlgDC::Text(const std::string& text, const DlgRect& r, unsigned format, uint32_t c, PlatFont* font) {
  if (!dc || text.empty()) return;
  PlatFont* old = font ? platTextSelectFont(dc, font) : nullptr;
  platTextSetColor(dc, c);
  PlatTextRect pr{r.left + origin_x, r.top + origin_y, r.right + origin_x, r.bottom + origin_y};
  platTextDraw(dc, text.c_str(), static_cast<int>(text.size()), &pr, format);
  if (font) platTextSelectFont(dc, old);
}

// Only measures: the calc flag makes the draw call shrink or grow the rectangle instead of
// painting. The origin is left out, so the result is relative to r; without a surface r comes back
// unchanged.
DlgRect CDlgDC::MeasureText(const std::string& text, const DlgRect& r, unsigned format, PlatFont* font) {
  DlgRect out = r;
  if (!dc) return out;
  PlatFont* old = font ? platTextSelectFont(dc, font) : nullptr;
  PlatTextRect pr{r.left, r.top, r.right, r.bottom};
  platTextDraw(dc, text.c_str(), static_cast<int>(text.size()), &pr, format | PLAT_DT_CALCRECT);
  if (font) platTextSelectFont(dc, old);
  out = {pr.left, pr.top, pr.right, pr.bottom};
  return out;
}

// ---- Skin bitmaps ----

void CSkinBitmap::Release() {
  image = QAppBitmap();
  mask = QAppBitmap();
}

// Draw and DrawMasked hand over to each other, but both ask HasMask, so at most one handover
// happens. Either may be called without knowing whether a mask was loaded.
void CSkinBitmap::Draw(CDlgDC& dc, int x, int y) {
  if (HasMask()) {
    DrawMasked(dc, x, y);
    return;
  }
  for (int row = 0; row < image.height; ++row)
    for (int col = 0; col < image.width; ++col)
      if (uint16_t* d = dc.Pixel(x + col + dc.origin_x, y + row + dc.origin_y))
        *d = image.pixels[static_cast<size_t>(row) * image.width + col];
}

void CSkinBitmap::DrawMasked(CDlgDC& dc, int x, int y) {
  if (!HasMask()) {
    Draw(dc, x, y);
    return;
  }
  for (int row = 0; row < image.height; ++row)
    for (int col = 0; col < image.width; ++col)
      if (uint16_t* d = dc.Pixel(x + col + dc.origin_x, y + row + dc.origin_y)) {
        // Mask bits set to 1 keep the destination and bits set to 0 take the image. With mask
        // 0xFFFF the two XORs with the image cancel and *d stays; with mask 0 the first term
        // vanishes and the image pixel is left.
        const size_t i = static_cast<size_t>(row) * image.width + col;
        *d = static_cast<uint16_t>(((*d ^ image.pixels[i]) & mask.pixels[i]) ^ image.pixels[i]);
      }
}

// Loads name.bmp and its optional partner nameM.bmp. Only a missing image is a failure; without a
// usable mask the bitmap is drawn as a full rectangle. The old pair is released first, so a failed
// load leaves it empty.
bool CMaskedBitmap::Load(const std::string& name) {
  Release();
  image = qAppLoadBitmap((name + ".bmp").c_str());
  if (image.empty()) return false;
  mask = qAppLoadBitmap((name + "M.bmp").c_str());
  // A mask of another size would address pixels the image does not have.
  if (!mask.empty() && (mask.width != image.width || mask.height != image.height)) mask = QAppBitmap();
  return true;
}

// ---- Controls ----

std::string DlgWithoutMnemonic(const std::string& text) {
  // Removes single ampersands and turns a double one into one: "&Yes" gives "Yes" and "A && B"
  // gives "A & B". An ampersand at the very end is dropped.
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

// A control's own font wins, then the dialog's. With null the text is drawn in whatever font the
// surface already has selected.
PlatFont* CDlgControl::Font() const { return font ? font : dialog ? dialog->dialog_font : nullptr; }

// Visibility is not part of this test. Create and the Tab key check it separately, and a mouse
// press has already passed HitTest.
bool CDlgControl::WantsFocus() const {
  return enabled && (isButton(kind) || kind == DlgKind::Edit || kind == DlgKind::ListBox || kind == DlgKind::ComboBox);
}

// rect is in client coordinates but the region is in the control's own, measured from its corner,
// so moving a control needs no new region.
bool CDlgControl::HitTest(int x, int y) const {
  if (!visible || !rect.Contains(x, y)) return false;
  return region.Empty() || region.Contains(x - rect.left, y - rect.top);
}

void CDlgControl::OnMouseDown(int x, int y) {
  if (!isButton(kind) || !enabled) return;
  pressed = true;
  hover = HitTest(x, y);
}

// A click needs both the press and the release over this control; dragging off before letting go
// cancels it.
void CDlgControl::OnMouseUp(int x, int y) {
  const bool click = pressed && HitTest(x, y);
  // Cleared before OnCommand runs, so a handler that opens a message box or redraws does not see
  // the button still down.
  pressed = hover = false;
  if (!click || !dialog) return;
  // Plain check boxes check themselves; the owner-drawn kind leaves it to the dialog.
  if (kind == DlgKind::CheckBox && !Skin()) checked = !checked;
  // Sets just this button. Clearing its neighbours is the work of CheckRadioButton, which knows
  // the range of ids that belong together.
  if (kind == DlgKind::RadioButton && !Skin()) checked = true;
  dialog->OnCommand(id);
}

// False passes the key on to the dialog's own OnKey, which is how Enter, Escape and Tab work while
// a button has the focus.
bool CDlgControl::OnKey(int usage) {
  if (isButton(kind) && usage == kKeySpace && dialog) {
    if (kind == DlgKind::CheckBox && !Skin()) checked = !checked;
    dialog->OnCommand(id);
    return true;
  }
  return false;
}

void CDlgControl::OnChar(int) {}

void CDlgControl::MoveTo(int x, int y) {
  // The whole right side is worked out from the old rect before it is assigned, so width and
  // height are kept.
  rect = {x, y, x + rect.Width(), y + rect.Height()};
}

void CDlgControl::Resize(int w, int h) {
  rect.right = rect.left + std::max(0, w);
  rect.bottom = rect.top + std::max(0, h);
}

// Puts this object in place of the control with that id, taking over its state and rectangle. Only
// the base fields are copied: list entries or an icon's bitmap stay behind with the old object.
// The dialog keeps a plain pointer to this object and does not own it, so it must live as long as
// the dialog uses its controls.
bool CDlgControl::SubclassDlgItem(int item_id, CDlgCmn* d) {
  if (!d) return false;
  CDlgControl* old = d->GetDlgItem(item_id);
  if (!old) return false;
  if (old == this) return true;
  id = old->id, kind = old->kind, style = old->style, text = old->text, rect = old->rect;
  visible = old->visible, enabled = old->enabled, checked = old->checked;
  // A font set before subclassing is kept.
  if (!font) font = old->font;
  dialog = d;
  d->ReplaceControl(old, this);
  return true;
}

void CDlgControl::Draw(CDlgDC& dc) {
  const DlgCtlColor colour = dialog ? dialog->OnCtlColor(this) : DlgCtlColor{};
  const uint32_t text_colour = enabled ? colour.text : kGrey;
  const std::string label = DlgWithoutMnemonic(text);
  switch (kind) {
    case DlgKind::PushButton:
    case DlgKind::DefPushButton: {
      // The button looks pressed only while the pointer is over it, which shows that letting go
      // elsewhere will not click.
      const bool down = pressed && hover;
      const bool is_default = kind == DlgKind::DefPushButton;
      dc.Fill(rect, kFace);
      DlgRect r = rect;
      if (is_default || (dialog && dialog->GetFocus() == this)) {
        dc.Frame(r, kDark);
        // The black frame takes the outermost pixel, so the bevel moves inward by one instead of
        // covering it.
        r = inset(r, 1);
      }
      if (down) bevel(dc, r, kShadow, kShadow);
      else bevel(dc, r, kLight, kDark);
      DlgRect t = inset(r, 2);
      // Shifting the label one pixel right and down makes it sink with the button.
      if (down) t.left += 1, t.top += 1, t.right += 1, t.bottom += 1;
      dc.Text(label, t, PLAT_DT_CENTER | PLAT_DT_VCENTER | PLAT_DT_SINGLELINE, text_colour, Font());
      break;
    }
    case DlgKind::CheckBox:
    case DlgKind::RadioButton: {
      if (colour.opaque) dc.Fill(rect, colour.back);
      // The 13 pixel box is centred in height: a control 17 high puts it 2 below the top. The
      // inset of 3 then leaves a check mark 7 pixels square.
      const int box = 13, top = rect.top + (rect.Height() - box) / 2;
      const DlgRect b{rect.left, top, rect.left + box, top + box};
      dc.Fill(b, kWindow);
      bevel(dc, b, kShadow, kLight);
      if (checked) dc.Fill(inset(b, 3), kDark);
      dc.Text(label, {rect.left + box + 4, rect.top, rect.right, rect.bottom},
              PLAT_DT_LEFT | PLAT_DT_VCENTER | PLAT_DT_SINGLELINE, text_colour, Font());
      break;
    }
    case DlgKind::GroupBox: {
      // The frame starts 7 pixels below the top so that the label can straddle its upper line.
      const int mid = rect.top + 7;
      bevel(dc, {rect.left, mid, rect.right, rect.bottom}, kShadow, kShadow);
      // A light frame one pixel right and down of the dark one gives the etched look. It reaches
      // one pixel outside rect.
      bevel(dc, {rect.left + 1, mid + 1, rect.right + 1, rect.bottom + 1}, kLight, kLight);
      if (!label.empty()) {
        const DlgRect m = dc.MeasureText(label, {0, 0, 1000, 100}, PLAT_DT_SINGLELINE, Font());
        // The patch begins 8 pixels in and is 4 wider than the text, 2 on each side. Filling it
        // with the background opens a gap in the frame for the label.
        const DlgRect t{rect.left + 8, rect.top, rect.left + 12 + m.Width(), rect.top + m.Height()};
        if (colour.opaque) dc.Fill(t, colour.back);
        dc.Text(label, {t.left + 2, t.top, t.right, t.bottom}, PLAT_DT_LEFT | PLAT_DT_SINGLELINE, text_colour, Font());
      }
      break;
    }
    case DlgKind::LText:
    case DlgKind::CText:
    case DlgKind::RText:
      if (colour.opaque) dc.Fill(rect, colour.back);
      dc.Text(label, rect, alignmentOf(kind) | PLAT_DT_WORDBREAK, text_colour, Font());
      break;
    default: break;
  }
}

void CDlgIcon::Draw(CDlgDC& dc) {
  if (bitmap.Loaded()) bitmap.Draw(dc, rect.left, rect.top);
}

void CDlgEdit::Draw(CDlgDC& dc) {
  const DlgCtlColor colour = dialog ? dialog->OnCtlColor(this) : DlgCtlColor{};
  dc.Fill(rect, colour.opaque ? colour.back : kWindow);
  bevel(dc, rect, kShadow, kLight);
  const DlgRect t{rect.left + 3, rect.top + 1, rect.right - 3, rect.bottom - 1};
  dc.Text(text, t, PLAT_DT_LEFT | PLAT_DT_VCENTER | PLAT_DT_SINGLELINE, colour.text, Font());
  if (dialog && dialog->GetFocus() == this) {
    // With no text a "W" is measured, but just for the height of the caret; its x then ignores the
    // width and stays at the left.
    const DlgRect m = dc.MeasureText(text.empty() ? std::string("W") : text, {0, 0, 1000, 100}, PLAT_DT_SINGLELINE, Font());
    const int x = t.left + (text.empty() ? 0 : m.Width()) + 1;
    const int h = std::min(m.Height(), t.Height());
    const int y = t.top + (t.Height() - h) / 2;
    // When the text already fills the box the caret falls past the edge and is left out.
    if (x < t.right) dc.Fill({x, y, x + 1, y + h}, colour.text);
  }
}

bool CDlgEdit::OnKey(int usage) {
  // Backspace is taken even when the text is empty, so it does not travel on to the dialog. The
  // change notice is sent only when a character really went.
  if (usage != kKeyBackspace) return false;
  if (!text.empty()) {
    text.pop_back();
    if (dialog) dialog->OnNotify(id, DLG_EN_CHANGE);
  }
  return true;
}

// Printable ASCII only, up to the limit: the name may later name a file,
// and the font draws these.
void CDlgEdit::OnChar(int c) {
  if (c < 0x20 || c > 0x7E || static_cast<int>(text.size()) >= limit) return;
  text += static_cast<char>(c);
  if (dialog) dialog->OnNotify(id, DLG_EN_CHANGE);
}

void CDlgEdit::OnKillFocus() {
  if (dialog) dialog->OnNotify(id, DLG_EN_KILLFOCUS);
}

// Rows are at least 8 high, which also keeps the divisions by this value from meeting zero.
// Without a font, or without its metrics, 16 is used.
int CDlgListBox::RowHeight() const {
  PlatTextMetrics m{};
  if (PlatFont* f = Font(); f && platTextGetMetrics(f, &m)) return std::max(8, m.height);
  return 16;
}

int CDlgListBox::AddString(const std::string& s, uintptr_t data) {
  items.emplace_back(s, data);
  return static_cast<int>(items.size()) - 1;
}

// An index outside the list means no selection and is stored as -1. Otherwise top moves just far
// enough to show the row: a box 60 high with rows of 13 holds 4, so choosing row 6 with top at 0
// sets top to 3 and rows 3 to 6 are seen.
void CDlgListBox::SetCurSel(int i) {
  selection = i >= 0 && i < static_cast<int>(items.size()) ? i : -1;
  const int rows = std::max(1, rect.Height() / RowHeight());
  if (selection >= 0 && selection < top) top = selection;
  if (selection >= top + rows) top = selection - rows + 1;
}

// An index outside the list gives 0, which cannot be told from an item stored with 0; check the
// selection where that matters.
uintptr_t CDlgListBox::GetItemData(int i) const {
  return i >= 0 && i < static_cast<int>(items.size()) ? items[static_cast<size_t>(i)].second : 0;
}

void CDlgListBox::Draw(CDlgDC& dc) {
  dc.Fill(rect, kWindow);
  bevel(dc, rect, kShadow, kLight);
  DrawRows(dc, rect);
}

// Draws whole rows only, from top downward. The area is a parameter because a combo box draws its
// dropped list below its own rect.
void CDlgListBox::DrawRows(CDlgDC& dc, const DlgRect& area) const {
  const int h = RowHeight();
  for (int i = top, y = area.top + 2; i < static_cast<int>(items.size()) && y + h <= area.bottom - 1; ++i, y += h) {
    const DlgRect row{area.left + 2, y, area.right - 2, y + h};
    if (i == selection) dc.Fill(row, kCaption);
    dc.Text(items[static_cast<size_t>(i)].first, {row.left + 2, row.top, row.right, row.bottom},
            PLAT_DT_LEFT | PLAT_DT_VCENTER | PLAT_DT_SINGLELINE, i == selection ? kCaptionText : kDark, Font());
  }
}

void CDlgListBox::OnMouseDown(int, int y) {
  const int i = top + (y - rect.top - 2) / RowHeight();
  // Integer division rounds toward zero, so a click on the border above the first row would come
  // out as row top. The test on y turns such a click away.
  if (y < rect.top + 2 || i >= static_cast<int>(items.size())) return;
  SetCurSel(i);
  if (dialog) dialog->OnNotify(id, DLG_LBN_SELCHANGE);
}

bool CDlgListBox::OnKey(int usage) {
  if (usage != kKeyUp && usage != kKeyDown) return false;
  const int n = static_cast<int>(items.size());
  // The arrow keys are swallowed even by an empty list. It also keeps clamp from getting an upper
  // bound below its lower one.
  if (n == 0) return true;
  // From no selection (-1) either arrow lands on row 0. At an end the row stays the same, and the
  // notice is still sent.
  SetCurSel(std::clamp(selection + (usage == kKeyDown ? 1 : -1), 0, n - 1));
  if (dialog) dialog->OnNotify(id, DLG_LBN_SELCHANGE);
  return true;
}

// Shows one to eight rows. The 4 extra pixels are the borders DrawRows leaves, so three rows of 13
// make a list 43 high and the last row still fits.
DlgRect CDlgComboBox::ListRect() const {
  const int rows = std::min<int>(8, std::max<int>(1, static_cast<int>(items.size())));
  return {rect.left, rect.bottom, rect.right, rect.bottom + rows * RowHeight() + 4};
}

// While the list is open it belongs to the hit area, although it hangs below rect.
bool CDlgComboBox::HitTest(int x, int y) const {
  return CDlgControl::HitTest(x, y) || (visible && open && ListRect().Contains(x, y));
}

void CDlgComboBox::Draw(CDlgDC& dc) {
  dc.Fill(rect, kWindow);
  bevel(dc, rect, kShadow, kLight);
  const int arrow = rect.Height();
  const DlgRect a{rect.right - arrow, rect.top + 1, rect.right - 1, rect.bottom - 1};
  dc.Fill(a, kFace);
  bevel(dc, a, kLight, kDark);
  // Four lines, each one pixel high, 8, 6, 4 and 2 pixels wide, make the arrow pointing down.
  for (int k = 0; k < 4; ++k)
    dc.Fill({a.left + arrow / 2 - 4 + k, a.top + a.Height() / 2 - 2 + k, a.left + arrow / 2 + 4 - k,
             a.top + a.Height() / 2 - 1 + k},
            kDark);
  if (selection >= 0)
    dc.Text(items[static_cast<size_t>(selection)].first, {rect.left + 3, rect.top, a.left, rect.bottom},
            PLAT_DT_LEFT | PLAT_DT_VCENTER | PLAT_DT_SINGLELINE, kDark, Font());
  if (!open) return;
  const DlgRect list = ListRect();
  dc.Fill(list, kWindow);
  dc.Frame(list, kDark);
  DrawRows(dc, list);
}

// A click on the open list closes it and picks the row under the pointer; one that hits no row
// closes it without a notice. A click on the box itself opens or closes the list.
void CDlgComboBox::OnMouseDown(int x, int y) {
  if (open && ListRect().Contains(x, y)) {
    const int i = top + (y - ListRect().top - 2) / RowHeight();
    open = false;
    if (i < 0 || i >= static_cast<int>(items.size())) return;
    SetCurSel(i);
    if (dialog) dialog->OnNotify(id, DLG_CBN_SELENDOK);
    return;
  }
  open = !open;
}

// Saves the chosen item's data as the dialog ends, for reading after the loop. kept tells a stored
// 0 from no choice at all.
void CItemDataComboBox::OnDestroy() {
  kept = selection >= 0;
  kept_data = kept ? GetItemData(selection) : 0;
}

// ---- The dialog ----

CDlgCmn::CDlgCmn(int id, PlatWindow* p) : template_id(id), parent(p) {}

CDlgCmn::~CDlgCmn() {
  // A dialog destroyed while it is marked as running must not leave g_running pointing at it.
  if (g_running == this) g_running = nullptr;
  if (dialog_font) platTextDeleteFont(dialog_font);
}

int CDlgCmn::ParentWidth() const {
  // Without back buffer pixels the size counts as 0 and the default of 640 is used; the height
  // follows the same rule.
  const int w = qVidGetBackPixels() ? qVidGetBackWidth() : 0;
  return w > 0 ? w : kDefaultWidth;
}

int CDlgCmn::ParentHeight() const {
  const int h = qVidGetBackPixels() ? qVidGetBackHeight() : 0;
  return h > 0 ? h : kDefaultHeight;
}

// Keeps the size and moves the corner: a window 300 wide on a 640 screen starts at 170. One larger
// than the screen gets a negative corner, and Present skips the pixels that fall outside.
void CDlgCmn::CentreOnParent() {
  const int w = window.Width(), h = window.Height();
  window.left = (ParentWidth() - w) / 2;
  window.top = (ParentHeight() - h) / 2;
  window.right = window.left + w;
  window.bottom = window.top + h;
}

bool CDlgCmn::HitTest(int x, int y) const {
  if (!window.Contains(x, y)) return false;
  return region.Empty() || region.Contains(x - window.left, y - window.top);
}

// owned_ keeps the object alive while controls holds the order for drawing, Tab and hit testing.
// They are separate because a subclassed control stands in controls without being owned here.
CDlgControl* CDlgCmn::AddControl(std::unique_ptr<CDlgControl> control) {
  CDlgControl* c = control.get();
  c->dialog = this;
  owned_.push_back(std::move(control));
  controls.push_back(c);
  return c;
}

// The newcomer takes the old one's place in the list, and with it the drawing and Tab order, and
// the focus. A mouse press in progress is dropped, since the new control did not see it begin. The
// old object stays in owned_.
void CDlgCmn::ReplaceControl(CDlgControl* old_control, CDlgControl* new_control) {
  std::replace(controls.begin(), controls.end(), old_control, new_control);
  if (focus_ == old_control) focus_ = new_control;
  if (capture_ == old_control) capture_ = nullptr;
}

// The first match in list order wins, which matters for the static id -1 that several controls may
// share.
CDlgControl* CDlgCmn::GetDlgItem(int id) const {
  for (CDlgControl* c : controls)
    if (c->id == id) return c;
  return nullptr;
}

// Ids in the range without a control are skipped. An id outside the range clears the whole group.
void CDlgCmn::CheckRadioButton(int first, int last, int id) {
  for (int i = first; i <= last; ++i)
    if (CDlgControl* c = GetDlgItem(i)) c->checked = i == id;
}

int CDlgCmn::GetCheckedRadioButton(int first, int last) const {
  for (int i = first; i <= last; ++i)
    if (const CDlgControl* c = GetDlgItem(i); c && c->checked) return i;
  return 0;
}

void CDlgCmn::LocaliseTexts() {
  if (!caption.empty()) caption = QLocString(caption.c_str());
  for (CDlgControl* c : controls)
    if (!c->text.empty()) c->text = QLocString(c->text.c_str());
}

// May be called before DoModal, whose own call then returns at once. A template id of 0 reads no
// template and leaves window, font and controls to OnInitDialog. If the template cannot be loaded,
// created stays false.
bool CDlgCmn::Create() {
  if (created) return true;
  if (template_id) {
    if (!DlgTemplateLoad(template_id, &tmpl)) return false;
    caption = tmpl.caption;
    // Adding 36, half of 72, rounds to the nearest pixel: 8 points give -(768 + 36) / 72 = -11.
    // The minus sign asks for the height of the characters rather than of the whole line.
    const int points = tmpl.font_points;
    // Points at the screen's 96 dots an inch.
    dialog_font = platTextCreateFont(tmpl.font_face.c_str(), -(points * 96 + 36) / 72, 400, false);
    // The template's size is the client area; the frame on both sides and the caption bar are
    // added around it.
    window = {0, 0, tmpl.width + 2 * frame, tmpl.height + 2 * frame + caption_height};
    for (const DlgControlTemplate& t : tmpl.controls) {
      std::unique_ptr<CDlgControl> c;
      switch (t.kind) {
        case DlgKind::Icon: {
          auto icon = std::make_unique<CDlgIcon>();
          // For an icon the template's text names its bitmap file, so the text is blanked below
          // rather than kept as a label.
          icon->bitmap.Load("resources\\" + t.text);
          c = std::move(icon);
          break;
        }
        case DlgKind::Edit: c = std::make_unique<CDlgEdit>(); break;
        case DlgKind::ListBox: c = std::make_unique<CDlgListBox>(); break;
        case DlgKind::ComboBox: c = std::make_unique<CItemDataComboBox>(); break;
        default: c = std::make_unique<CDlgControl>(); break;
      }
      c->id = t.id, c->kind = t.kind, c->text = t.kind == DlgKind::Icon ? "" : t.text, c->style = t.style;
      c->rect = {t.x, t.y, t.x + t.width, t.y + t.height};
      c->enabled = (t.style & DLG_WS_DISABLED) == 0;
      AddControl(std::move(c));
    }
    CentreOnParent();
  }
  created = true;
  OnInitDialog();
  // OnInitDialog may already have chosen a focus. Otherwise the first visible control that accepts
  // it gets it.
  if (!focus_)
    for (CDlgControl* c : controls)
      if (c->WantsFocus() && c->visible) {
        focus_ = c;
        break;
      }
  return true;
}

int CDlgCmn::OnInitDialog() {
  UpdateData(0);
  return 1;
}

// Just records the answer; the loop ends after the current handler returns, so the dialog and its
// controls are still valid there. A later call replaces the answer.
void CDlgCmn::EndDialog(int r) {
  result = r;
  ended = true;
}

// Ids other than these two do nothing here; dialogs with more buttons override this.
void CDlgCmn::OnCommand(int id) {
  if (id == IDOK) OnOK();
  else if (id == IDCANCEL) OnCancel();
}

void CDlgCmn::OnDestroy() {
  for (CDlgControl* c : controls) c->OnDestroy();
}

void CDlgCmn::SetFocus(CDlgControl* c) {
  if (c == focus_) return;
  CDlgControl* old = focus_;
  // Moved before the old control is told, so a handler for the lost focus that asks GetFocus sees
  // the new one. Focusing the same control again sends no notice.
  focus_ = c;
  if (old) old->OnKillFocus();
}

// Setting an id again restarts it with the new period; the first call comes one full period from
// now.
void CDlgCmn::SetTimer(int id, unsigned ms) { timers_[id] = {ms, nowMs() + ms}; }

void CDlgCmn::KillTimer(int id) { timers_.erase(id); }

void CDlgCmn::RunTimers(uint64_t now) {
  // A copy: a handler may kill or set timers.
  const auto due = timers_;
  for (const auto& [id, t] : due) {
    // The timer is looked up again in the live map because an earlier handler in this pass may
    // have killed it or set it later.
    auto it = timers_.find(id);
    if (it == timers_.end() || now < it->second.second) continue;
    // The next time counts from now, not from the missed moment, so a 50 ms timer that is 200 ms
    // late fires once instead of four times. It is set before OnTimer, so a handler can still kill
    // or change the timer.
    it->second.second = now + std::max(1u, t.first);
    OnTimer(id);
  }
}

// A plain dialog paints its controls on its face colour.
DlgCtlColor CDlgCmn::OnCtlColor(CDlgControl* c) {
  DlgCtlColor out;
  out.opaque = true;
  out.back = c && c->kind == DlgKind::Edit ? kWindow : kFace;
  if (c && c->Skin()) out.text = c->Skin()->GetTextColor();
  return out;
}

int CDlgCmn::OnEraseBkgnd(CDlgDC& dc) {
  const DlgRect all{0, 0, window.Width(), window.Height()};
  dc.Fill(all, kFace);
  bevel(dc, all, kLight, kDark);
  bevel(dc, inset(all, 1), kFace, kShadow);
  if (caption_height > 0) {
    const DlgRect bar{frame, frame, window.Width() - frame, frame + caption_height};
    dc.Fill(bar, kCaption);
    dc.Text(caption, {bar.left + 4, bar.top, bar.right - 4, bar.bottom},
            PLAT_DT_LEFT | PLAT_DT_VCENTER | PLAT_DT_SINGLELINE, kCaptionText, dialog_font);
  }
  return 1;
}

void CDlgCmn::Render(CDlgDC& dc) {
  // The background is drawn from the window's corner. The origin then moves to the client area, so
  // controls can use their template coordinates unchanged.
  dc.origin_x = dc.origin_y = 0;
  OnEraseBkgnd(dc);
  dc.origin_x = ClientLeft() - window.left;
  dc.origin_y = ClientTop() - window.top;
  // An open drop-down list lies over the controls after it.
  CDlgControl* on_top = nullptr;
  for (CDlgControl* c : controls) {
    if (!c->visible) continue;
    if (auto* combo = dynamic_cast<CDlgComboBox*>(c); combo && combo->open) on_top = c;
    else c->Draw(dc);
  }
  if (on_top) on_top->Draw(dc);
  dc.origin_x = dc.origin_y = 0;
}

void CDlgCmn::takeSnapshot() {
  snap_w_ = ParentWidth();
  snap_h_ = ParentHeight();
  // Filled with black first, so if the back buffer is absent or cannot be locked the dialog still
  // has a background of the right size.
  snapshot_.assign(static_cast<size_t>(snap_w_) * snap_h_, 0);
  if (!qVidGetBackPixels() || qVidLockBack() != 0) return;
  const uint16_t* back = qVidGetBackPixels();
  const int pitch = qVidGetBackPitch() / 2;
  // The snapshot is kept in 5-6-5 like the dialog's surface, so Present can mix the two without
  // looking at the screen's format.
  const bool is555 = screenIs555();
  for (int y = 0; y < snap_h_; ++y)
    for (int x = 0; x < snap_w_; ++x) {
      const uint16_t p = back[static_cast<size_t>(y) * pitch + x];
      snapshot_[static_cast<size_t>(y) * snap_w_ + x] = is555 ? from555(p) : p;
    }
  qVidUnlockBack();
}

void CDlgCmn::Present() {
  // Covers a Present made before DoModal has taken its snapshot.
  if (snapshot_.empty()) takeSnapshot();
  CDlgDC own(std::max(1, window.Width()), std::max(1, window.Height()));
  if (!own.Ok()) return;
  Render(own);
  // Each pass starts from a fresh copy, so a dialog that moved, shrank or closed a dropped list
  // leaves no trace of its last drawing.
  std::vector<uint16_t> screen = snapshot_;
  for (int y = 0; y < own.height; ++y)
    for (int x = 0; x < own.width; ++x) {
      const int sx = window.left + x, sy = window.top + y;
      if (sx < 0 || sy < 0 || sx >= snap_w_ || sy >= snap_h_) continue;
      // Pixels outside the region keep the snapshot, which gives a dialog its shaped outline.
      if (!region.Empty() && !region.Contains(x, y)) continue;
      screen[static_cast<size_t>(sy) * snap_w_ + sx] = own.bits[static_cast<size_t>(y) * own.pitch + x];
    }
  if (qVidGetBackPixels()) {
    if (qVidLockBack() != 0) return;
    uint16_t* back = qVidGetBackPixels();
    const int pitch = qVidGetBackPitch() / 2;
    const bool is555 = screenIs555();
    for (int y = 0; y < snap_h_; ++y)
      for (int x = 0; x < snap_w_; ++x) {
        const uint16_t p = screen[static_cast<size_t>(y) * snap_w_ + x];
        back[static_cast<size_t>(y) * pitch + x] = is555 ? to555(p) : p;
      }
    qVidUnlockBack();
    qVidPresent(nullptr, nullptr, 1, 1);
  } else if (PlatWindow* main = platMainWindow()) {
    platWindowPaint(main, screen.data(), snap_w_, snap_h_, snap_w_ * 2);
  }
}

bool CDlgCmn::OnKey(int usage) {
  switch (usage) {
    case kKeyEnter:
    case kKeyPadEnter: {
      // Enter presses a focused push button first, then the first enabled default button, and
      // failing both acts as OK. A focused check box or radio button does not take Enter.
      if (focus_ && isButton(focus_->kind) && (focus_->kind == DlgKind::PushButton || focus_->kind == DlgKind::DefPushButton)) {
        OnCommand(focus_->id);
        return true;
      }
      for (CDlgControl* c : controls)
        if (c->kind == DlgKind::DefPushButton && c->enabled) {
          OnCommand(c->id);
          return true;
        }
      OnCommand(IDOK);
      return true;
    }
    case kKeyEscape: OnCommand(IDCANCEL); return true;
    case kKeyTab: {
      std::vector<CDlgControl*> stops;
      for (CDlgControl* c : controls)
        if (c->WantsFocus() && c->visible) stops.push_back(c);
      if (stops.empty()) return true;
      // Moves to the next stop and wraps from the last to the first. If the focused control is no
      // longer a stop, for instance because it was disabled, Tab starts again at the first.
      auto it = std::find(stops.begin(), stops.end(), focus_);
      SetFocus(it == stops.end() || ++it == stops.end() ? stops.front() : *it);
      return true;
    }
    default: return false;
  }
}

void CDlgCmn::mouseDown(int x, int y) {
  const int cx = x - ClientLeft(), cy = y - ClientTop();
  if (!HitTest(x, y)) return;
  // Searched backwards because later controls are drawn over earlier ones. A disabled control is
  // passed over, so the click can reach one beneath it.
  for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
    CDlgControl* c = *it;
    if (!c->enabled || !c->HitTest(cx, cy)) continue;
    if (c->WantsFocus()) SetFocus(c);
    // From here the release goes to this control wherever the pointer is by then.
    capture_ = c;
    c->OnMouseDown(cx, cy);
    return;
  }
}

void CDlgCmn::mouseUp(int x, int y) {
  CDlgControl* c = capture_;
  // Cleared before the control is told, because its command may open a message box or replace
  // controls.
  capture_ = nullptr;
  if (c) c->OnMouseUp(x - ClientLeft(), y - ClientTop());
}

void CDlgCmn::HandleMessage(const PlatMessage& m) {
  switch (m.message) {
    case PLAT_WM_QUIT:
      // 2 stands for a quit and 1 for a close of the main window; a close does not lower a 2.
      // DoModal posts the matching message again once the dialog is gone, so the main loop still
      // gets it.
      close_seen = 2;
      quit_code = static_cast<int>(m.wparam);
      EndDialog(IDCANCEL);
      return;
    case PLAT_WM_CLOSE:
      if (m.window == platMainWindow()) {
        if (!close_seen) close_seen = 1;
        EndDialog(IDCANCEL);
        return;
      }
      break;
    case PLAT_WM_KEYDOWN: {
      const int usage = static_cast<int>(m.wparam);
      // A held key can send several key downs; it is listed once, and endLoop waits for its
      // release.
      if (std::find(keys_down_.begin(), keys_down_.end(), usage) == keys_down_.end()) keys_down_.push_back(usage);
      // The focused control has the first say, so an edit takes Backspace and a list takes the
      // arrows before the dialog looks at the key.
      if (!(focus_ && focus_->OnKey(usage))) OnKey(usage);
      return;
    }
    case PLAT_WM_KEYUP:
      std::erase(keys_down_, static_cast<int>(m.wparam));
      return;
    case PLAT_WM_CHAR:
      if (focus_) focus_->OnChar(static_cast<int>(m.wparam));
      return;
    case PLAT_WM_MOUSEMOVE:
      mouse_x = static_cast<int>(m.wparam), mouse_y = static_cast<int>(m.lparam);
      // While a button is held its pressed look follows the pointer on and off it.
      if (capture_) capture_->hover = capture_->pressed && capture_->HitTest(mouse_x - ClientLeft(), mouse_y - ClientTop());
      return;
    case PLAT_WM_MOUSEDOWN:
    case PLAT_WM_MOUSEUP: {
      const unsigned bit = 1u << (m.wparam & 7);
      // Button messages pack both coordinates into lparam, x in the low 16 bits and y above:
      // 0x00640032 is x 50, y 100. Mouse moves carry them separately in wparam and lparam.
      mouse_x = static_cast<int>(m.lparam & 0xFFFF), mouse_y = static_cast<int>((m.lparam >> 16) & 0xFFFF);
      if (m.message == PLAT_WM_MOUSEDOWN) {
        buttons_down_ |= bit;
        // Only button 0 works the controls. The others are just tracked, so that endLoop can wait
        // for their release.
        if (m.wparam == 0) mouseDown(mouse_x, mouse_y);
      } else {
        buttons_down_ &= ~bit;
        if (m.wparam == 0) mouseUp(mouse_x, mouse_y);
      }
      return;
    }
    case PLAT_WM_MOUSEWHEEL:
      return;
    case PLAT_WM_COMMAND:
      // The frame's menu waits until the dialog is gone.
      return;
    default: break;
  }
  platDispatchMessage(&m);
}

// Waits a little for the keys and buttons held at the end, so that their
// releases stay with the dialog rather than reaching the game.
void CDlgCmn::endLoop() {
  const uint64_t until = nowMs() + kReleaseWaitMs;
  while ((!keys_down_.empty() || buttons_down_) && nowMs() < until) {
    PlatMessage m;
    while (platPeekMessage(&m, true)) {
      // New presses in this time are thrown away, while a quit or close is still noted for DoModal
      // to pass on.
      if (m.message == PLAT_WM_KEYUP) std::erase(keys_down_, static_cast<int>(m.wparam));
      else if (m.message == PLAT_WM_MOUSEUP) buttons_down_ &= ~(1u << (m.wparam & 7));
      else if (m.message == PLAT_WM_QUIT) close_seen = 2, quit_code = static_cast<int>(m.wparam);
      else if (m.message == PLAT_WM_CLOSE && m.window == platMainWindow()) close_seen = close_seen ? close_seen : 1;
      else if (!isInput(m.message) && m.message != PLAT_WM_COMMAND) platDispatchMessage(&m);
    }
    if (!keys_down_.empty() || buttons_down_) waitPass();
  }
}

int CDlgCmn::DoModal() {
  PlatWindow* main = platMainWindow();
  CDlgCmn* const outer = g_running;
  // A message box may open over an ordinary dialog, but not over another box, and an ordinary
  // dialog may not open over anything.
  const bool over = outer && !(is_box_ && !outer->is_box_);
  if (over || BriefingIsRunning() || !main) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Dialog %d refused: %s", template_id,
               !main ? "no window" : over ? "another dialog runs" : "the briefing runs");
    // -1 means the dialog did not run, here or when Create fails below.
    return -1;
  }
  g_running = this;
  ended = false;
  // The answer if something ends the loop without choosing one of its own.
  result = IDCANCEL;
  close_seen = 0;
  keys_down_.clear();
  buttons_down_ = 0;
  qVidFlipToGDI();
  // Keys and clicks queued before the dialog appeared would otherwise press its buttons.
  dropQueuedInput();
  qInFlush();
  platCursorShow(true);
  // Must come before the first Present, or the snapshot would hold the dialog itself.
  takeSnapshot();
  if (!Create()) {
    // A failed start undoes what has been claimed, so the outer dialog is again the running one.
    platCursorShow(false);
    g_running = outer;
    return -1;
  }
  for (int pass = 0; !ended; ++pass) {
    // The host is called with the pass number, from 0, ahead of the messages, so what it posts can
    // be handled in the same pass. It may also end the dialog.
    if (g_dialog_host.before_pump) g_dialog_host.before_pump(this, pass);
    PlatMessage m;
    while (!ended && platPeekMessage(&m, true)) HandleMessage(m);
    // After the end no timer fires and nothing more is drawn.
    if (ended) break;
    RunTimers(nowMs());
    Present();
    if (!ended) waitPass();
  }
  // The controls still exist here, so combo boxes can save their choice before the caller reads
  // it.
  OnDestroy();
  endLoop();
  platCursorShow(false);
  dropQueuedInput();
  qInFlush();
  // The time the dialog was up is no frame of the game's.
  qUtlTimerUpdate();
  // The frame shows the game again at its next frame; before the video
  // opens the window repaints itself.
  if (!qVidGetBackPixels()) platPostMessage(main, PLAT_WM_PAINT, 0, 0);
  // Posted after dropQueuedInput, for the main loop to act on. A quit takes precedence and keeps
  // its exit code.
  if (close_seen == 2) platPostQuitMessage(quit_code);
  else if (close_seen == 1) platPostMessage(main, PLAT_WM_CLOSE, 0, 0);
  // The dialog below runs on; its loop draws it again at its next pass.
  g_running = outer;
  return result;
}

// ---- The message box ----

namespace {

// A dialog that builds its font, size and buttons in OnInitDialog from the message and the type
// bits. is_box_ is what allows it to run over another dialog.
class CMessageBoxDialog : public CDlgCmn {
 public:
  CMessageBoxDialog(const char* text, const char* title, unsigned type) : message(text ? text : ""), type(type) {
    caption = title ? title : "";
    is_box_ = true;
  }
  int OnInitDialog() override;
  void OnCommand(int id) override {
    if (id == IDOK || id == IDCANCEL || id == IDYES || id == IDNO) EndDialog(id);
  }
  bool OnKey(int usage) override;
  int OnEraseBkgnd(CDlgDC& dc) override;

  std::string message;
  unsigned type;
  DlgRect icon_rect, text_rect;
};

constexpr int kButtonWidth = 75, kButtonHeight = 23, kGap = 8, kIcon = 32, kMaxTextWidth = 380;

int CMessageBoxDialog::OnInitDialog() {
  dialog_font = platTextCreateFont("MS Sans Serif", -11, 400, false);
  const bool icon = (type & 0xF0) != 0;
  // A surface of one pixel is enough, since it is used just for measuring.
  CDlgDC measure(1, 1);
  // An empty message is measured as one space, so the box still gets the height of a line.
  DlgRect t = measure.MeasureText(message.empty() ? std::string(" ") : message, {0, 0, kMaxTextWidth, 2000},
                                  PLAT_DT_LEFT | PLAT_DT_WORDBREAK, dialog_font);
  const int text_left = icon ? 12 + kIcon + 12 : 12;
  const int text_h = std::max(t.Height(), icon ? kIcon : 0);
  const int buttons = (type & 0xF) == MB_OK ? 1 : 2;
  const int buttons_w = buttons * kButtonWidth + (buttons - 1) * kGap;
  // The widest of text, buttons and a minimum of 160 wins. Text 100 wide with a single OK and no
  // icon needs 124, the button 99, so the client is 160 wide.
  const int client_w = std::max({text_left + t.Width() + 12, buttons_w + 24, 160});
  const int client_h = 12 + text_h + 16 + kButtonHeight + 12;
  icon_rect = {12, 12, 12 + kIcon, 12 + kIcon};
  // Text shorter than the icon is centred against it: 13 high beside 32 starts at 12 + 9 = 21.
  text_rect = {text_left, 12 + (text_h - t.Height()) / 2, text_left + t.Width() + 1, 12 + (text_h - t.Height()) / 2 + t.Height()};
  window = {0, 0, client_w + 2 * frame, client_h + 2 * frame + caption_height};
  CentreOnParent();
  struct Button {
    int id;
    const char* label;
  };
  std::vector<Button> list;
  if ((type & 0xF) == MB_YESNO) list = {{IDYES, "&Yes"}, {IDNO, "&No"}};
  else if ((type & 0xF) == MB_OKCANCEL) list = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
  else list = {{IDOK, "OK"}};
  // The flag for the second button counts only when there is one.
  const int default_index = (type & MB_DEFBUTTON2) && list.size() > 1 ? 1 : 0;
  int x = (client_w - buttons_w) / 2;
  const int y = client_h - 12 - kButtonHeight;
  for (size_t i = 0; i < list.size(); ++i, x += kButtonWidth + kGap) {
    auto b = std::make_unique<CDlgControl>();
    b->id = list[i].id;
    b->kind = static_cast<int>(i) == default_index ? DlgKind::DefPushButton : DlgKind::PushButton;
    b->text = list[i].label;
    b->rect = {x, y, x + kButtonWidth, y + kButtonHeight};
    CDlgControl* added = AddControl(std::move(b));
    // Choosing the focus here keeps Create from giving it to the first button.
    if (static_cast<int>(i) == default_index) focus_ = added;
  }
  return 1;
}

bool CMessageBoxDialog::OnKey(int usage) {
  if (usage == kKeyEscape) {
    const unsigned buttons = type & 0xF;
    // Escape means the negative answer where there is one: No, then Cancel. A box with just OK
    // answers OK.
    EndDialog(buttons == MB_YESNO ? IDNO : buttons == MB_OKCANCEL ? IDCANCEL : IDOK);
    return true;
  }
  return CDlgCmn::OnKey(usage);
}

int CMessageBoxDialog::OnEraseBkgnd(CDlgDC& dc) {
  CDlgCmn::OnEraseBkgnd(dc);
  // The base has painted in window coordinates; the icon and text rectangles are relative to the
  // client area.
  dc.origin_x = ClientLeft() - window.left;
  dc.origin_y = ClientTop() - window.top;
  const unsigned icon = type & 0xF0;
  if (icon) {
    // A disc with its mark: red for errors, yellow for warnings, blue otherwise.
    const uint32_t disc = icon == MB_ICONERROR ? 0x0000FF : icon == MB_ICONWARNING ? 0x00FFFF : 0xFF0000;
    const uint32_t mark = icon == MB_ICONWARNING ? 0x000000 : 0xFFFFFF;
    const int r = kIcon / 2, cx = icon_rect.left + r, cy = icon_rect.top + r;
    // Doubled coordinates test each pixel's centre against the circle. With r at 16 the limit is
    // 1024: the corner (-16, -16) gives 961 + 961 and is left out, while (-16, 0) gives 961 + 1
    // and is filled.
    for (int y = -r; y < r; ++y)
      for (int x = -r; x < r; ++x)
        if ((2 * x + 1) * (2 * x + 1) + (2 * y + 1) * (2 * y + 1) <= 4 * r * r) dc.Fill({cx + x, cy + y, cx + x + 1, cy + y + 1}, disc);
    const char* glyph = icon == MB_ICONERROR ? "X" : icon == MB_ICONQUESTION ? "?" : icon == MB_ICONWARNING ? "!" : "i";
    PlatFont* big = platTextCreateFont("Arial", -22, 700, false);
    dc.Text(glyph, icon_rect, PLAT_DT_CENTER | PLAT_DT_VCENTER | PLAT_DT_SINGLELINE, mark, big);
    // Text has selected the former font again by now, so the surface no longer uses this one.
    if (big) platTextDeleteFont(big);
  }
  dc.Text(message, text_rect, PLAT_DT_LEFT | PLAT_DT_WORDBREAK, kDark, dialog_font);
  dc.origin_x = dc.origin_y = 0;
  return 1;
}

}  // namespace

// The answer when no box can be shown: the button that Enter would press at first. A box with just
// OK ignores the second button flag.
int MessageBoxDefault(unsigned type) {
  const unsigned buttons = type & 0xF;
  const bool second = (type & MB_DEFBUTTON2) != 0;
  if (buttons == MB_YESNO) return second ? IDNO : IDYES;
  if (buttons == MB_OKCANCEL) return second ? IDCANCEL : IDOK;
  return IDOK;
}

int GameMessageBox(PlatWindow*, const char* text, const char* caption, unsigned type) {
  // Without a window, over another box or during the briefing the message goes to stderr and the
  // caller gets the default answer without waiting.
  if (!platMainWindow() || (g_running && g_running->IsMessageBox()) || BriefingIsRunning()) {
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    return MessageBoxDefault(type);
  }
  CMessageBoxDialog box(text, caption, type);
  const int answer = box.DoModal();
  // A refused or failed run becomes the default answer, so -1 does not reach the caller. A quit or
  // close of the main window ends the box with IDCANCEL, whichever buttons it shows.
  return answer < 0 ? MessageBoxDefault(type) : answer;
}
