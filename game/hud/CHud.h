// The head-up display: built once per mission from "hud_v2.qrd", drawn over
// the 3D view every flying frame, torn down when the mission ends. It owns
// the three views and the pieces that exist once: decorations, the alert
// texts, the cockpit-texture list, the scoreboard, the debug text, the
// colour sets and the warning lamps' states. The program has one
// (HudInstance); a test may make its own.
#pragma once
#include <cstdint>

#include "game/hud/CHudAlert.h"
#include "game/hud/CHudLives.h"
#include "game/hud/CHudMessages.h"
#include "game/hud/CHudTextures.h"
#include "game/hud/CHudView.h"

struct Node;
struct ViewRect;

class CHud : public CTwoDGroup {
 public:
  CHud();
  ~CHud() override;

  // Once per mission; later calls do nothing until Shutdown. Each answers 1
  // when it built or tore down the HUD, 0 when it did nothing.
  int Init(const ViewRect* display, const ViewRect* window, Node* world);
  int Shutdown();
  void Show();
  void Hide();
  // 1 the light set, 0 the dark set.
  void SetColorMode(int light);
  // 0 none (the HUD hides), 1 third person, 2 the 2D cockpit with
  // Replicate on and the virtual cockpit otherwise, 3 the virtual cockpit;
  // any other id keeps the current view. The previous view's id.
  int SelectView(int id);
  int GetViewId() const;
  void FrameTick(float dt);
  // 0, or -1 when the file cannot be read (reported once per HUD).
  int ReadLayout(const char* file_name);
  // The sections of a layout tree.
  void ReadLayoutTree(QRdrNode* root);
  void ReadColors(QRdrNode* block);
  // The lamp's state, kept for the views activated later.
  void SetLamp(int lamp, int state);

  CHudNetplay scoreboard;
  int32_t initialised = 0;
  CHudView* current_view = nullptr;
  CHudThirdPersonView third_person_view;
  CHudFirstPersonView cockpit_2d_view;
  CHudVirtualCockpitView virtual_cockpit_view;
  Node* world = nullptr;
  int32_t cockpit_2d_built = 0;  // display mode 3 at Init
  CHudDebugText debug;
  CHudMessages messages;
  int32_t lamp_states[HUD_LAMP_COUNT] = {};
  CHudLives lives;  // never drawn
  CHudBackground background;
  CHudAlert alert;
  CHudAlert weapon_choice;
  CHudMapPage map_page;
  CHudTextures textures;
  int32_t dark_mode = 0;
  int32_t gb_cross = 0;        // the GBMARKER cross is shown
  QVidRect marker_clip = {};   // the marker labels' clip rectangle
  int32_t layout_reported = 0;
  const void* locked_given = nullptr;  // the target last given to HudSetLockedTarget; never followed

  // The colour sets.
  struct ColorSet {
    uint32_t rgb = 0, pixel = 0;
  };
  ColorSet light_norm, light_bright, dark_norm, dark_bright;
  uint32_t red_rgb = 0, blue_rgb = 0;
  HudColors current;
  // Shared by every view's radar.
  RadarContactTable radar_table;
};

// The program's HUD, made on first use.
CHud& HudInstance();
