// The landing-site table made for each mission from its landing zones, and
// the HUD's lamp calls over it.
#pragma once

// Every record of the table emptied.
void ResetLandingSites();
// A record for each landing zone whose site node is found, in the zones'
// order: the node's box centre and its landing vectors.
void FindLandingVectors();
// The HUD's landing calls: the table, the approach test and the
// friendly-fire standing.
void InstallHudLandingCalls();
