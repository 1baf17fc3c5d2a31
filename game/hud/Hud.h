// The head-up display as the flying frame drives it.
#pragma once

// First in every flying frame: the cockpit-display textures drawn in the
// frame before are uploaded.
void HudTickTextures();
// After the 3D view: the current view and its elements tick and draw.
void HudFrameTick();
// The HUD becomes visible (the full HUD setting is on).
void HudShow();
// The current HUD view: 3 is the virtual cockpit.
int HudGetViewId();
enum { HUD_VIEW_VIRTUAL_COCKPIT = 3 };
