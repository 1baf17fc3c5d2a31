// The message lines and the debug text.
#include "game/hud/CHudMessages.h"

#include <cstring>

#include "game/hud/HudFacts.h"
#include "game/hud/HudLayout.h"
#include "qClass/kwRender.h"

CHudMessages::CHudMessages() {
  for (int i = 0; i < kLines; ++i) {
    CTwoDText& t = lines[i];
    t.CreateFont("Arial", 10, 500, 6, 0, 0, 0);
    t.SetAlignment(QTWOD_ALIGN_CENTRE);
    t.shadow = 1;
    t.shadow_dx = t.shadow_dy = -1;
    t.SetColors(HudRgb(0, 106, 153), HudRgb(255, 199, 149));
    t.SetPosition(320, 30 + kLineSpacing * i);
    t.Show(0);
    group.Add(&t);
  }
}

CTwoDText* CHudMessages::Add(const char* text, float seconds) {
  if (!text) text = "";
  group.SetActive(1);
  CTwoDText& newest = lines[0];
  // Repeating the text already shown only restarts its timer instead of filling the stack with
  // copies.
  if (!(newest.display_flags & QTWOD_HIDDEN) && std::strcmp(newest.Text(), text) != 0) {
    // Runs from the far end so that each line is copied on before its neighbour overwrites it; the
    // last line's old message is dropped.
    for (int i = kLines - 2; i >= 0; --i) {
      CTwoDText& from = lines[i];
      if (from.display_flags & QTWOD_HIDDEN) continue;
      CTwoDText& to = lines[i + 1];
      from.Show(0);
      to.SetTimer(from.display_timer);
      to.Printf("%s", from.Text());
      to.SetColors(from.top_color, from.bottom_color);
      to.Show(1);
    }
  }
  newest.SetTimer(seconds);
  newest.Printf("%s", text);
  // A negative time writes the text but leaves the line's visibility as it was.
  if (seconds >= 0.0f) newest.Show(1);
  return &newest;
}

void CHudMessages::Clear() {
  for (CTwoDText& t : lines) {
    t.Printf("%s", "");
    t.Show(0);
  }
}

void CHudMessages::SetX(int x) {
  for (CTwoDText& t : lines) t.SetPosition(x, t.y);
}

void CHudMessages::SetY(int y) {
  // Spaces the lines afresh from y and keeps each one's x, whereas SetX keeps each line's y.
  for (int i = 0; i < kLines; ++i) lines[i].SetPosition(lines[i].x, y + kLineSpacing * i);
}

void CHudMessages::SetFont(const char* face, int height, int weight, int width) {
  for (int i = kLines - 1; i >= 0; --i) lines[i].CreateFont(face ? face : "", height, weight, width, 0, 0, 0);
}

CHudDebugText::CHudDebugText() {
  panel.SetActive(1);
  for (int i = 0; i < kLines; ++i) {
    CTwoDText& t = lines[i];
    t.CreateFont("verdana", 12, 570, 0, 0, 0, 0);
    t.SetColors(HudRgb(174, 168, 142), HudRgb(218, 221, 210));
    t.shadow = 1;
    t.shadow_dx = t.shadow_dy = -1;
    t.SetPosition(5, 75 + 15 * i);
    t.Show(0);
    panel.Add(&t);
  }
  fps_text.Show(0);
}

void CHudDebugText::Line(int op, int index, const char* text) {
  // An index outside the panel is ignored.
  if (index < 0 || index >= kLines) return;
  CTwoDText& t = lines[index];
  if (op == 0) t.Show(0);
  else if (op == 1) t.Show(1);
  else if (op == 2) {
    t.Printf("%s", text ? text : "");
    t.Show(1);
  }
}

void CHudDebugText::UpdateLines(int op) {
  if (op == 0) {
    lines_on = 0;
    ClearLines();
  } else if (op == 1) {
    lines_on = 1;
  } else if (op == 2 && lines_on) {
    int zone[4] = {};
    kwCameraGetCurrentZone(zone);
    lines[0].Printf("Last Camera zones  %4d %4d %4d", zone[0], zone[1], zone[2]);
    lines[1].Printf("AI: %d/%d", HudFacts().ai_active, HudFacts().ai_visited);
  }
}

void CHudDebugText::ClearLines() {
  for (CTwoDText& t : lines) {
    t.Printf("%s", "");
    t.Show(0);
  }
}

void CHudDebugText::DrawFpsLine(int op, float dt) {
  if (op == 1) {
    fps_text.Show(1);
    fps_flags |= 1;
  } else if (op == 0) {
    fps_text.Show(0);
    fps_flags &= ~1;
  } else if (op == 2) {
    ++fps_frames;
    fps_seconds += dt;
    // The rate is averaged over at least a second: 8 frames of 0.125 s reach 1.0 and give 8.0.
    // Until the next second is full, the text repeats the last rate.
    if (fps_seconds >= 1.0f) {
      fps_rate = static_cast<float>(fps_frames) / fps_seconds;
      fps_frames = 0;
      fps_seconds = 0;
    }
    fps_text.Printf("fps %2.1f", fps_rate);
  }
}
