// Pages not built yet.
#include "game/frontend/Frontend.h"

void ShowMultiplayerScreen() {}

// No confirmation page yet: the answer is yes.
void ShowMultiExit(const char*) { LeaveToMainMenu(); }
