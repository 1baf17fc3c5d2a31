// What the flying frame tells the HUD of the rooms above it, just before
// the HUD ticks, and does for it just after.
#pragma once

// The frame's facts (HudFacts), every navigation marker's health and the
// landing lamp's approach.
void TellHudFrameFacts();
// What the HUD's tick left to the rooms above: the landing approach settled.
void SettleHudFrame();
