// The shape every HUD element shares: an element that holds its widgets in
// a child group, reads its layout block, and builds its widgets once per
// mission.
#pragma once
#include <cstdint>

#include "qTwoD/CTwoDElement.h"

struct QRdrNode;

// The HUD's current colours, as the elements take them.
struct HudColors {
  uint32_t pixel = 0;         // qVidPackColor
  uint32_t bright_pixel = 0;
  uint32_t rgb = 0;           // red in the low byte
  uint32_t bright_rgb = 0;
};

class CHudElement : public CTwoDElement {
 public:
  using CTwoDElement::Show;

  // The element's keys from its block, then its mode blocks.
  virtual void Read(QRdrNode* block);
  // Builds the widgets into the group; a second call does nothing.
  virtual void Attach();
  // Takes the widgets out of the group.
  virtual void Detach();
  // Activate / deactivate the child group.
  virtual void Show();
  virtual void Hide();
  // Ticks the child group.
  void Update(float dt) override;
  // The current colours, where the element uses them.
  virtual void RefreshColors(const HudColors& colors);

  CTwoDGroup group;
  int32_t attached = 0;
  // How often the element was ticked and recoloured; the HUD's tests read
  // it.
  int32_t ticks = 0;
  int32_t recolours = 0;
  HudColors colors;
};
