// The landing-site table made for each mission from its landing zones, and
// the HUD's lamp calls over it.
#pragma once
#include "game/hud/CHudObjectives.h"

// Every record of the table emptied.
void ResetLandingSites();
// A record for each landing zone whose site node is found, in the zones'
// order: the node's box centre and its landing vectors.
void FindLandingVectors();
// What the HUD's landing lamp asks for: the table made anew, its site (false
// at its end), the approach forgotten; and what the flying frame tells it:
// the limits of "ILS.qrd" and the friendly-fire standing (2: the player has
// turned rogue).
void HudFindLandingSites();
bool HudLandingSiteAt(int index, HudLandingSite* out);
HudIlsLimits HudLandingLimits();
void ClearIlsApproach();
int FriendlyFireLevel();
