// The glide bomb's impact cross at a world point, with a guide line from the
// velocity circle down to it.
#pragma once
#include <cstdint>

#include "game/hud/CHudAimpoint.h"
#include "game/hud/CHudSymbols.h"

class CHudGbMarker : public CHudElement {
 public:
  ~CHudGbMarker() override { group.Clear(); }
  void Read(QRdrNode* block) override;
  void Attach() override;
  void Detach() override;
  void Update(float dt) override;
  void RefreshColors(const HudColors& colors) override;
  // The cross and the guide line shown (1) or hidden (0).
  void ShowCross(int on);

  CHud* hud = nullptr;  // null: the program's HUD
  int32_t laid_out = 0;  // a block was read: without one the view has no widgets
  CHudSymbol cross;
  CHudLine guide;
  int32_t cross_size = 3;  // the symbol's own default
  QVidRect clip_rect = {};
  Vec3 point = {};
  int32_t cross_shown = 0;
};
