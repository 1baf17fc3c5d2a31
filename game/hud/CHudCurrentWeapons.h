// The selected gun and missile with their rounds left: counts right-aligned
// in one column, names in the next. The stores page writes the texts.
#pragma once
#include <cstdint>

#include "game/hud/CHudElement.h"
#include "game/hud/HudLayout.h"
#include "qTwoD/CTwoDText.h"

class CHud;

class CHudCurrentWeapons : public CHudElement {
 public:
  ~CHudCurrentWeapons() override { group.Clear(); }
  void Read(QRdrNode* block) override;
  // Every mission: the widgets stay between missions and are placed again.
  void Attach() override;
  // Its widgets show by their own values.
  void Show() override {}
  void Hide() override {}
  void RefreshColors(const HudColors& colors) override;

  void SetGunCount(int count) { gun_count.Printf("%d", count); }
  void SetMissileCount(int count) { missile_count.Printf("%d", count); }
  void SetGunName(const char* name) { gun_name.Printf("%s", name ? name : ""); }
  void SetMissileName(const char* name) { missile_name.Printf("%s", name ? name : ""); }

  CHud* hud = nullptr;  // null: the program's HUD
  int32_t laid_out = 0;  // a block was read: without one the view has no widgets
  CTwoDText gun_count, missile_count, gun_name, missile_name;
  int32_t x = 0, y = 0;
  int32_t col0 = 0, col1 = 0;
  int32_t gun_y = 0, missile_y = 0;
  HudFont font;
};
