// Pages not built yet.
#include "game/frontend/Frontend.h"

void ShowMultiplayerScreen() {}

void PushPilotLogState() {}

// No confirmation page yet: the answer is yes.
void ShowMultiExit(const char*) { LeaveToMainMenu(); }
