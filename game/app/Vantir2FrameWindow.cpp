// The frame window: its construction, its keys, and the menu it draws over
// the splash while the engine does not run (there is no menu bar): the
// popups' titles in a bar along the top, the open popup's items as rows
// below it, checks and greys shown, chosen with the arrow keys and Enter or
// the mouse.
#include <cstring>
#include <string>
#include <vector>

#include "game/app/Vantir2App.h"
#include "game/app/Vantir2Frame.h"
#include "platform/plat_paint.h"
#include "platform/plat_text.h"
#include "platform/plat_window.h"
#include "qError/qError.h"
#include "qUtil/qUtlRunning.h"

namespace {

// USB HID usages of the keys the frame handles.
constexpr int64_t kKeyEnter = 40, kKeyEscape = 41, kKeyF1 = 58, kKeyRight = 79, kKeyLeft = 80, kKeyDown = 81,
                  kKeyUp = 82, kKeyPadEnter = 88, kKeyPause = 72;

// The layout, in client pixels of the 640 x 480 window.
constexpr int kWidth = 640, kHeight = 480;
constexpr int kBarHeight = 20, kTitleWidth = 110, kRowHeight = 18, kPopupWidth = 300, kIndent = 16;

constexpr uint16_t rgb(unsigned r, unsigned g, unsigned b) {
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
constexpr uint16_t kFace = rgb(192, 192, 192), kHighlight = rgb(0, 0, 128), kShadow = rgb(0, 0, 0);
constexpr uint32_t kTextColour = 0x000000, kGreyColour = 0x808080, kHighlightText = 0xFFFFFF;

// One row of the open popup: an item, or the title of a popup inside it,
// whose items follow indented.
struct Row {
  const MenuItem* item;
  int depth;
};

std::vector<Row> rowsOf(const MenuItem& popup) {
  std::vector<Row> rows;
  for (const MenuItem& i : popup.items) {
    rows.push_back({&i, 0});
    for (const MenuItem& sub : i.items) rows.push_back({&sub, 1});
  }
  return rows;
}

bool choosable(const Row& row) { return row.item->id != 0 && !row.item->grayed; }

std::string withoutAmpersands(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '&') out += c;
  return out;
}

int popupLeft(int popup) { return 4 + popup * kTitleWidth; }

void fill(uint16_t* bits, int pitch, int x, int y, int w, int h, uint16_t colour) {
  for (int row = y; row < y + h && row < kHeight; ++row)
    for (int col = x; col < x + w && col < kWidth; ++col)
      if (row >= 0 && col >= 0) bits[row * pitch + col] = colour;
}

void text(PlatTextDC* dc, const std::string& s, int x, int y, int w, uint32_t colour) {
  platTextSetColor(dc, colour);
  PlatTextRect r{x, y, x + w, y + kRowHeight};
  platTextDraw(dc, s.c_str(), static_cast<int>(s.size()), &r, PLAT_DT_LEFT | PLAT_DT_VCENTER | PLAT_DT_SINGLELINE);
}

// The next choosable row from `from` in direction `step`; `from` when none.
int nextRow(const std::vector<Row>& rows, int from, int step) {
  const int n = static_cast<int>(rows.size());
  for (int k = 1; k <= n; ++k) {
    const int i = ((from + step * k) % n + n) % n;
    if (choosable(rows[i])) return i;
  }
  return from;
}

}  // namespace

Vantir2Frame::Vantir2Frame() : CQGameFrame("kelvo") {
  if (!Create(GetTitle().c_str(), kWidth, kHeight)) return;
  qErrInit(GetSafeHwnd(), 0, "vantir.err");
  InitMenu();
  qutl_main_window = GetSafeHwnd();
  if (const char* title = Vantir2Message(1); *title) platWindowSetTitle(GetSafeHwnd(), title);
}

void Vantir2Frame::OnCommand(int id) {
  CloseMenu();
  Vantir2Commands::OnCommand(id);
}

void Vantir2Frame::OpenMenu() {
  if (qUtlIsRunning()) return;
  UpdateMenu();
  menu_open = 1;
  if (menu_popup < 0 || menu_popup >= static_cast<int>(menu.popups.size())) menu_popup = 0;
  const std::vector<Row> rows = rowsOf(menu.popups[menu_popup]);
  menu_row = rows.empty() ? 0 : nextRow(rows, -1 + static_cast<int>(rows.size()), 1);
  OnPaint();
}

void Vantir2Frame::CloseMenu() {
  if (!menu_open) return;
  menu_open = 0;
  OnPaint();
}

void Vantir2Frame::OnPaint() {
  if (!menu_open || qUtlIsRunning() || menu.popups.empty()) {
    CQGameFrame::OnPaint();
    return;
  }
  PlatTextDC* dc = platTextDCCreate(kWidth, kHeight, 0xF800, 0x07E0, 0x001F);
  if (!dc) return;
  int pitch_bytes = 0, w = 0, h = 0;
  uint16_t* bits = platTextDCBits(dc, &pitch_bytes, &w, &h);
  const int pitch = pitch_bytes / 2;
  for (int y = 0; y < splash.height && y < kHeight; ++y)
    std::memcpy(bits + y * pitch, &splash.pixels[static_cast<size_t>(y) * splash.width],
                sizeof(uint16_t) * static_cast<size_t>(splash.width < kWidth ? splash.width : kWidth));
  PlatFont* font = platTextCreateFont("Arial", -13, 400, false);
  PlatFont* old = font ? platTextSelectFont(dc, font) : nullptr;

  fill(bits, pitch, 0, 0, kWidth, kBarHeight, kFace);
  fill(bits, pitch, 0, kBarHeight - 1, kWidth, 1, kShadow);
  for (int p = 0; p < static_cast<int>(menu.popups.size()); ++p) {
    const bool open = p == menu_popup;
    if (open) fill(bits, pitch, popupLeft(p), 1, kTitleWidth - 8, kBarHeight - 3, kHighlight);
    text(dc, withoutAmpersands(menu.popups[p].text), popupLeft(p) + 6, 1, kTitleWidth - 12, open ? kHighlightText : kTextColour);
  }

  const std::vector<Row> rows = rowsOf(menu.popups[menu_popup]);
  const int left = popupLeft(menu_popup), top = kBarHeight;
  const int height = static_cast<int>(rows.size()) * kRowHeight + 4;
  fill(bits, pitch, left, top, kPopupWidth, height, kShadow);
  fill(bits, pitch, left + 1, top, kPopupWidth - 2, height - 1, kFace);
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const MenuItem& item = *rows[i].item;
    const int y = top + 2 + i * kRowHeight;
    if (item.id == 0 && item.items.empty()) {  // a separator
      fill(bits, pitch, left + 4, y + kRowHeight / 2, kPopupWidth - 8, 1, kShadow);
      continue;
    }
    const bool chosen = i == menu_row;
    if (chosen) fill(bits, pitch, left + 2, y, kPopupWidth - 4, kRowHeight, kHighlight);
    const uint32_t colour = item.grayed ? kGreyColour : chosen ? kHighlightText : kTextColour;
    const int x = left + 18 + rows[i].depth * kIndent;
    if (item.checked) fill(bits, pitch, x - 12, y + 6, 6, 6, chosen ? rgb(255, 255, 255) : kShadow);
    std::string label = withoutAmpersands(item.text);
    if (!item.items.empty()) label += ":";
    text(dc, label, x, y, kPopupWidth - (x - left) - 4, colour);
  }

  if (old) platTextSelectFont(dc, old);
  if (font) platTextDeleteFont(font);
  platWindowPaint(GetSafeHwnd(), bits, kWidth, kHeight, pitch_bytes);
  platTextDCDelete(dc);
}

int64_t Vantir2Frame::menuKey(int64_t key) {
  const std::vector<Row> rows = rowsOf(menu.popups[menu_popup]);
  const int popups = static_cast<int>(menu.popups.size());
  switch (key) {
    case kKeyEscape: CloseMenu(); return 0;
    case kKeyUp: menu_row = rows.empty() ? 0 : nextRow(rows, menu_row, -1); break;
    case kKeyDown: menu_row = rows.empty() ? 0 : nextRow(rows, menu_row, 1); break;
    case kKeyLeft:
    case kKeyRight: {
      menu_popup = (menu_popup + (key == kKeyLeft ? popups - 1 : 1)) % popups;
      const std::vector<Row> next = rowsOf(menu.popups[menu_popup]);
      menu_row = next.empty() ? 0 : nextRow(next, static_cast<int>(next.size()) - 1, 1);
      break;
    }
    case kKeyEnter:
    case kKeyPadEnter:
      if (menu_row >= 0 && menu_row < static_cast<int>(rows.size()) && choosable(rows[menu_row]))
        OnCommand(rows[menu_row].item->id);
      return 0;
    default: return 0;
  }
  OnPaint();
  return 0;
}

void Vantir2Frame::menuClick(int x, int y, bool press) {
  if (y < kBarHeight) {
    const int p = (x - 4) / kTitleWidth;
    if (x >= 4 && p < static_cast<int>(menu.popups.size()) && p != menu_popup) {
      menu_popup = p;
      const std::vector<Row> rows = rowsOf(menu.popups[p]);
      menu_row = rows.empty() ? 0 : nextRow(rows, static_cast<int>(rows.size()) - 1, 1);
      OnPaint();
    }
    return;
  }
  const std::vector<Row> rows = rowsOf(menu.popups[menu_popup]);
  const int left = popupLeft(menu_popup);
  const int i = (y - kBarHeight - 2) / kRowHeight;
  const bool inside = x >= left && x < left + kPopupWidth && y >= kBarHeight + 2 && i < static_cast<int>(rows.size());
  if (!inside) {
    if (press) CloseMenu();
    return;
  }
  if (!choosable(rows[i])) return;
  if (press) {
    OnCommand(rows[i].item->id);
  } else if (i != menu_row) {
    menu_row = i;
    OnPaint();
  }
}

// On the splash Escape leaves the (full-screen) program and F1 opens the
// menu, which then takes the keys and the mouse. Once the engine runs the
// game reads Escape itself (the in-flight menu, the pages), so the window
// leaves it alone.
int64_t Vantir2Frame::WindowProc(uint32_t message, int64_t wparam, int64_t lparam) {
  if (menu_open && !qUtlIsRunning()) {
    switch (message) {
      case PLAT_WM_KEYDOWN: return menuKey(wparam);
      case PLAT_WM_MOUSEMOVE: menuClick(static_cast<int>(wparam), static_cast<int>(lparam), false); return 0;
      case PLAT_WM_MOUSEDOWN:
        if (wparam == 0) menuClick(static_cast<int>(lparam & 0xFFFF), static_cast<int>((lparam >> 16) & 0xFFFF), true);
        return 0;
      default: break;
    }
  }
  // Over the running game the menu does not draw; the Pause key (no game
  // command has it) opens its About box there.
  if (message == PLAT_WM_KEYDOWN && wparam == kKeyPause && qUtlIsRunning()) {
    OnCommand(CMD_ABOUT);
    return 0;
  }
  if (message == PLAT_WM_KEYDOWN && wparam == kKeyF1 && !qUtlIsRunning()) {
    OpenMenu();
    return 0;
  }
  if (message == PLAT_WM_KEYDOWN && wparam == kKeyEscape && !qUtlIsRunning()) {
    CQGameFrame::OnClose();
    return 0;
  }
  return CQGameFrame::WindowProc(message, wparam, lparam);
}
