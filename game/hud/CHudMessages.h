// The HUD's pilot message lines (the newest on top, the one before below
// it), and its debug text: 25 debug lines and the frames-per-second text in
// the debug panel.
#pragma once
#include <cstdint>

#include "qTwoD/CTwoDText.h"

class CHudMessages {
 public:
  enum { kLines = 2, kLineSpacing = 18 };
  CHudMessages();

  // The text is shown as it is, never read as a format. A text equal to
  // the newest visible line only renews its time. Returns line 0.
  CTwoDText* Add(const char* text, float seconds);
  void Clear();
  void SetX(int x);
  // Line i at y + 18 i.
  void SetY(int y);
  void SetFont(const char* face, int height, int weight, int width);
  CTwoDText* Line(int i) { return i >= 0 && i < kLines ? &lines[i] : nullptr; }

  CTwoDGroup group;
  CTwoDText lines[kLines];
};

class CHudDebugText {
 public:
  enum { kLines = 25 };
  CHudDebugText();

  // op 0 hides line index, 1 shows it, 2 shows text in it; index 25 or more
  // does nothing.
  void Line(int op, int index, const char* text);
  // 0 off (every line emptied), 1 on; 2 updates the lines while on.
  void UpdateLines(int op);
  void ClearLines();
  // 1 shows the fps text, 0 hides it, 2 counts a frame of dt seconds and
  // shows the last rate.
  void DrawFpsLine(int op, float dt);

  CTwoDGroup panel;
  CTwoDText lines[kLines];
  CTwoDText fps_text;
  int32_t fps_flags = 0;
  int32_t lines_on = 0;
  int32_t fps_frames = 0;
  float fps_seconds = 0;
  float fps_rate = 0;
};
