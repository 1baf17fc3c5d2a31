// The HUD views: each holds its own copy of every instrument, placed by its
// own section of the layout. The third-person view draws them over the
// outside view; the virtual cockpit draws part of them into the cockpit
// model's displays and the rest over the 3D view while the pilot looks
// ahead.
#pragma once
#include <cstdint>
#include <string>

#include "game/hud/CHudInstruments.h"
#include "game/hud/CHudTextures.h"
#include "game/hud/Hud.h"

class CHud;
struct QRdrNode;

enum { HUD_VIEW_NONE = 0, HUD_VIEW_THIRD_PERSON = 1, HUD_VIEW_COCKPIT_2D = 2 };

class CHudView : public CTwoDGroup {
 public:
  CHudView(CHud* hud, int view_id);

  virtual void Tick(float dt);
  // on: Show, then the lamps take the HUD's saved states; off: Hide. 1.
  virtual int Activate(int on);
  virtual void Reserved1() {}
  virtual void Show();
  virtual void Hide();
  virtual void Reserved2() {}
  virtual void Read(QRdrNode* root);
  virtual void Teardown();
  virtual CHudRadar* GetRadar() { return &radar; }
  virtual CHudAltitude* GetAltitude() { return &altitude; }
  virtual CHudInset* GetInset() { return &inset; }
  virtual CHudAimpoint* GetAimpoint() { return &aimpoint; }
  virtual CHudSpeed* GetSpeed() { return &speed; }
  virtual CHudObjectives* GetObjectives() { return &objectives; }
  virtual CHudTargets* GetTargets() { return &targets; }
  virtual CHudStoresPage* GetStoresPage() { return &mfd.stores_page; }
  virtual CHudMfd* GetMfd() { return &mfd; }
  virtual CHudCurrentWeapons* GetCurrentWeapons() { return &current_weapons; }
  virtual CHudTimer* GetTimer() { return &timer; }
  virtual CHudArmorFuel* GetArmorFuel() { return &armor_fuel; }
  virtual CHudIdiots* GetIdiots() { return &idiots; }
  virtual CHudGbMarker* GetGbMarker() { return &gb_marker; }
  virtual CHudTape* GetTape() { return &tape; }

  // COMMON's element blocks, each only when present.
  void ReadCommon(QRdrNode* root);
  // The MESSAGES block below section: LOC, FONT, COLOR, then the mode's LOC.
  void ReadMessages(QRdrNode* section);
  // The HUD message lines take this view's font, colour and place.
  void LayOutMessages();
  // The HUD message lines take this view's font only.
  void UseMessageFont();

  CHud* hud;
  int32_t view_id;
  CHudTimer timer;
  CHudArmorFuel armor_fuel;
  CHudRadar radar;
  CHudAltitude altitude;
  CHudInset inset;
  CHudCurrentWeapons current_weapons;
  CHudAimpoint aimpoint;
  CHudSpeed speed;
  CHudMfd mfd;
  CHudGbMarker gb_marker;
  CHudTape tape;
  CHudObjectives objectives;
  CHudTargets targets;
  CHudIdiots idiots;
  int32_t msg_x = 0, msg_y = 0;
  std::string msg_font_face;
  int32_t msg_font_height = 0, msg_font_weight = 0, msg_font_width = 0;
  uint32_t msg_color = 0;

 protected:
  // The attached element, appended to group.
  static void AttachTo(CHudElement* element, CTwoDGroup* group);
  // The view's own keys and the GBMARKER cross and marker clip, at activation.
  void ActivateShared();
};

class CHudThirdPersonView : public CHudView {
 public:
  explicit CHudThirdPersonView(CHud* hud) : CHudView(hud, HUD_VIEW_THIRD_PERSON) {}
  void Attach();
  int Activate(int on) override;
  void Show() override;
  void Hide() override;
  void Read(QRdrNode* root) override;
  void Teardown() override;
};


class CHudVirtualCockpitView : public CHudView {
 public:
  explicit CHudVirtualCockpitView(CHud* hud);
  void Attach();
  void Tick(float dt) override;
  int Activate(int on) override;
  void Show() override;
  void Hide() override;
  void Read(QRdrNode* root) override;
  void Teardown() override;

  int32_t forward = 1;
  QImgTextureEntry* display_right = nullptr;
  QImgTextureEntry* display_middle = nullptr;
  QImgTextureEntry* display_left = nullptr;
  CHudDisplayGroup left_group, middle_group, right_group;
  CTwoDGroup forward_group;
  // Filled black in the left display, under the timer: it wipes the last
  // second's digits from the face.
  CTwoDPolygon blackout_bar;
  int32_t blackout_x = 0, blackout_y = 0, blackout_w = 0, blackout_h = 0;
};

// The flat cockpit, after the views it is built from.
#include "game/hud/CHudFirstPersonView.h"
