// The game's weapon layer, targets, decoys and turrets as the application
// and the flying frame call them.
#pragma once

// The turrets of the "TURRET" section of "ai.qrd" made again; 0 on success.
int ResetTurrets();
void FreeTurrets();
// The frame's list of what can be targeted, built again.
void BuildTargetList();
// Decoys whose time is up are removed.
void ExpireDecoys();
