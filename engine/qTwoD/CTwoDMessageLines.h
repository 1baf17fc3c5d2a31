// The four centred message lines near the top of the screen: a new message
// takes the top line and pushes the older ones down.
#pragma once

#include "qTwoD/CTwoDText.h"

class CTwoDMessageLines : public CTwoDGroup {
 public:
  enum { kLines = 4 };

  CTwoDMessageLines();

  // Activates the group. A different text than the shown top line moves the
  // shown lines down, each with its time left and colours (the fourth line's
  // message is lost); the top line then shows the text for that time.
  void AddMessage(const char* text, float seconds);
  // On all four lines: not italic, character set 0, pitch and family 2.
  void SetFont(const char* face, int height, int weight, int width);
  void SetColors(uint32_t top, uint32_t bottom);
  // Every line empty and hidden.
  void Clear();

  CTwoDText lines[kLines];
};

// The program's message lines, built on first use. Nothing updates their
// group, so they are kept but never drawn.
CTwoDMessageLines* qTwoDGetMessageLines();
// AddMessage on the program's message lines.
void qTwoDShowMessage(const char* text, float seconds);
