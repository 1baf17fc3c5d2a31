// The HUD's readings of the mission: the countdown the timer shows.
#pragma once

// Fills the HUD's tables with the mission's answers; once the world is up.
void InstallHudLinks();
