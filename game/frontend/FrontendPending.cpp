// Pages not built yet.
#include "game/frontend/Frontend.h"

void ShowMultiplayerScreen() {}

void PushPilotLogState() {}
