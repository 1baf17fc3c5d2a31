// The message lines' look and the shift of their texts.
#include "qTwoD/CTwoDMessageLines.h"

#include <cstring>

namespace {

// Windows colour values: red in the low byte.
constexpr uint32_t kTopColour = 0x996A00;     // (0, 106, 153)
constexpr uint32_t kBottomColour = 0x95C7FF;  // (255, 199, 149)
constexpr int kLineX = 320, kFirstLineY = 30, kLineStep = 18;

}  // namespace

// The group starts inactive with its lines hidden at y 30, 48, 66 and 84; the first AddMessage
// switches it on.
CTwoDMessageLines::CTwoDMessageLines() {
  for (int i = 0; i < kLines; ++i) {
    CTwoDText& line = lines[i];
    line.SetColors(kTopColour, kBottomColour);
    line.CreateFont("Arial", 10, 500, 6, 0, 0, 2);
    line.shadow = 1;
    line.shadow_dx = -1;
    line.shadow_dy = -1;
    line.SetAlignment(QTWOD_ALIGN_CENTRE);
    line.SetPosition(kLineX, kFirstLineY + kLineStep * i);
    line.Show(0);
    Add(&line);
  }
  active = 0;
}

void CTwoDMessageLines::AddMessage(const char* text, float seconds) {
  if (!text) text = "";
  SetActive(1);
  CTwoDText& top = lines[0];
  const bool top_shown = !(top.display_flags & QTWOD_HIDDEN);
  // Repeating the text already on the top line pushes nothing down: it only restarts that line's
  // timer.
  if (top_shown && std::strcmp(top.Text(), text) != 0) {
    for (int i = kLines - 2; i >= 0; --i) {
      CTwoDText& from = lines[i];
      if (from.display_flags & QTWOD_HIDDEN) continue;
      CTwoDText& to = lines[i + 1];
      from.Show(0);
      to.Printf("%s", from.Text());
      to.SetTimer(from.display_timer);
      to.SetColors(from.top_color, from.bottom_color);
      to.Show(1);
    }
  }
  top.SetTimer(seconds);
  top.Printf("%s", text);
  top.Show(1);
}

void CTwoDMessageLines::SetFont(const char* face, int height, int weight, int width) {
  for (CTwoDText& line : lines) line.CreateFont(face, height, weight, width, 0, 0, 2);
}

void CTwoDMessageLines::SetColors(uint32_t top, uint32_t bottom) {
  for (CTwoDText& line : lines) line.SetColors(top, bottom);
}

// Leaves the group active, with timers and colours untouched.
void CTwoDMessageLines::Clear() {
  for (CTwoDText& line : lines) {
    line.SetText("");
    line.Show(0);
  }
}

// The object is never deleted, so the pointer stays valid until the program ends, even for code
// that runs during shutdown.
CTwoDMessageLines* qTwoDGetMessageLines() {
  static CTwoDMessageLines* lines = new CTwoDMessageLines;
  return lines;
}

void qTwoDShowMessage(const char* text, float seconds) { qTwoDGetMessageLines()->AddMessage(text, seconds); }
