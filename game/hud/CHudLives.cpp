// The lives counter.
#include "game/hud/CHudLives.h"

// Shows one icon per life, or all four icons and a number once the count passes icon_count; icons
// and number start hidden and change when SetCount is called.
CHudLives::CHudLives() {
  count_text.CreateFont("verdana", 11, 550, 0, 0, 0, 0);
  count_text.SetAlignment(QTWOD_ALIGN_CENTRE);
  count_text.Show(0);
  for (CTwoDControl& icon : icons) {
    icon.Show(0);
    group.Add(&icon);
  }
  group.Add(&count_text);
}

void CHudLives::SetCount(int n) {
  lives = n;
  if (n > icon_count) {
    count_text.Printf("%d", n - icon_count + 1);
    count_text.Show(1);
    for (CTwoDControl& icon : icons) icon.Show(1);
    return;
  }
  count_text.Show(0);
  for (int i = 0; i < kIcons; ++i) icons[i].Show(i < n ? 1 : 0);
}
