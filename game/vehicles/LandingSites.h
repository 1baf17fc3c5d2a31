// The landing-site table made for each mission from its landing zones, and
// the HUD's ILS lamp test over it.
#pragma once

struct LandingSite;
struct Node;

// Every record of the table emptied.
void ResetLandingSites();
// A record for each landing zone whose site node is found, in the zones'
// order: the node's box centre and its landing vectors.
void FindLandingVectors();
// The table made anew: emptied, then filled from the zones.
void MakeLandingSites();
// The table's site; null at its end.
const LandingSite* LandingSiteAt(int index);
// The first site whose approach lights the lamp, all but the radar
// altitude; -1 for none. A rogue player (friendly-fire standing 2) gets
// none.
int IlsLampSite(int standing, Node** target);
// Just before the HUD ticks, while its lamp will run: the site table made
// when the lamp asks for it, and the lamp told whether the player flies an
// approach.
void TellIlsLamp();
// After the HUD's tick: a lamp that ran keeps the approach it lit as the
// last valid one and forgets any other.
void SettleIlsApproach();
