// The HUD's calls whose instruments are not built yet: each does nothing.
#include "game/hud/Hud.h"

void LoadMissionMap(int) {}
void SetMapPageWorld(Node*) {}
void HudMapSetWorld(Node*) {}
void FitBounds() {}
void HudTimerCommand(int) {}

void HudSetInsetMode(int) {}
