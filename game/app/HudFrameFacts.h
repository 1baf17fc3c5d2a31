// What the flying frame tells the HUD of the rooms above it, just before
// the HUD ticks.
#pragma once

// The frame's facts (HudFacts) and every navigation marker's health.
void TellHudFrameFacts();
