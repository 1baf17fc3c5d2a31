// The element convention's plain behaviour.
#include "game/hud/CHudElement.h"

// Gives HUD elements their defaults around one child group: Attach only sets a flag, Detach
// empties the group, and RefreshColors stores the colours without touching widgets.
void CHudElement::Read(QRdrNode*) {}

void CHudElement::Attach() { attached = 1; }

void CHudElement::Detach() {
  group.Clear();
  attached = 0;
}

void CHudElement::Show() { group.SetActive(1); }
void CHudElement::Hide() { group.SetActive(0); }

void CHudElement::Update(float dt) {
  ++ticks;
  group.Update(dt);
}

void CHudElement::RefreshColors(const HudColors& c) {
  colors = c;
  ++recolours;
}
