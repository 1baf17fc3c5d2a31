// The HUD's readings of the mission: the countdown the timer shows, the
// mission whose theatre the map page zooms by, and the window camera the
// inset switches.
#pragma once

// Fills the HUD's tables with the mission's answers; once the world is up.
void InstallHudLinks();
