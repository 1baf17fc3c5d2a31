// The static polylines drawn behind the HUD, read from BACKGROUND_GRAPHICS.
#pragma once
#include <memory>
#include <vector>

#include "game/hud/CHudElement.h"
#include "qTwoD/CTwoDPrimitives.h"

class CHudBackground : public CHudElement {
 public:
  // The section's polylines, each clipped to the window, in place of those
  // the last read made.
  void Read(QRdrNode* section) override;

  QVidRect screen_rect = {};
  std::vector<std::unique_ptr<CTwoDPolyline>> polylines;

 private:
  void ReadPolyline(QRdrNode* list);
  void ReadEntries(QRdrNode* list, int depth);
};
