// No network game yet: nothing opens a session, so nothing arrives.
#include "game/netgame/Netgame.h"

void RequestNetGameInfo() {}
void ApplyNetGameSettings(CGameSetup*) {}
void RegisterNetHandlers() {}
void StartNetGame() {}
void FreeNetPeers() {}
void ShutdownNetGame() {}
