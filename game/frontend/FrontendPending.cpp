// No front-end screens yet: loading shows nothing, and without a main menu
// to go to the program ends as when its window closes.
#include "game/frontend/Frontend.h"
#include "platform/plat_window.h"

void BriefingSetProgress(float) {}
void BriefingSetLabel(const char*) {}
void BriefingStart(int, int) {}
void BriefingGo() {}
void BriefingStop(int) {}
void CreateNewGameScreen() {}

void GoToMainMenu(int) {
  if (PlatWindow* main = platMainWindow()) platPostMessage(main, PLAT_WM_CLOSE, 0, 0);
}
