// The network game as the mission's load and unload and the game options
// call it. Every call does nothing outside a network game.
#pragma once

class CGameSetup;

// Asks the host for the settings of the game about to load.
void RequestNetGameInfo();
// The host's settings received so far go into the options record.
void ApplyNetGameSettings(CGameSetup* setup);
void RegisterNetHandlers();
void StartNetGame();
void FreeNetPeers();
void ShutdownNetGame();
