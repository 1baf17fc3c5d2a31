// The OBJECTIVES element: the navigation markers drawn over the 3D view (a
// label on the screen, a health bar for a target with a damage-triggered
// animation, an arrow at the clip rectangle's edge for one outside it), and
// the ILS lamp, lit while the player flies a landing approach.
#pragma once
#include <cstdint>

#include "game/hud/CHudElement.h"
#include "game/hud/HudFacts.h"
#include "qMath/qMath.h"
#include "qVideo/qVideo.h"

struct CHudMarker;
struct Node;

// The ILS lamp. Its owner above decides the approach from the landing sites
// and the player's flight, and tells it just before the frame tick; the
// radar altitude is the HUD's own reading, taken at the lamp's update. What
// the lamp did is kept for the owner to settle the approach after the tick.
struct HudIlsLamp {
  int32_t approach = 0;  // told for the next update only
  int32_t ran = 0;
  int32_t lit = 0;  // 2 on, 0 off
};
extern HudIlsLamp g_hud_ils_lamp;
// 1: the player flies an approach the lamp lights for, the radar altitude
// apart.
void HudSetIlsApproach(int approach);
// True when the frame tick will update the current view's lamp.
bool HudIlsLampDue();
// The current view's lamp asks for the landing sites made anew: at its first
// run after an attach. The ask is taken.
bool HudTakeLandingSitesAsk();
// Whether a lamp ran since the last take, and what it showed.
bool HudTakeIlsLampRun(int* lit);

// The objective node table: ten slots per objective index.
enum { HUD_OBJECTIVE_NODE_SLOTS = 10, HUD_OBJECTIVE_INDICES = 25 };
struct HudObjectiveNodes {
  Node* slots[HUD_OBJECTIVE_INDICES][HUD_OBJECTIVE_NODE_SLOTS] = {};
  int32_t last_objective = -1;
  int32_t node_count = 0;
};
extern HudObjectiveNodes g_hud_objective_nodes;

class CHudObjectives : public CHudElement {
 public:
  // PRIMARY_TEXT_COLOR and PRIMARY_TEXT_FONT into the marker list's
  // settings, CLIP_RECT, then the mode block.
  void Read(QRdrNode* block) override;
  // The landing sites are asked for anew and the marker images taken anew
  // at the first update: once per mission.
  void Attach() override;
  void Show() override;
  void Hide() override;
  void Update(float dt) override;

  // The lamp's state this frame: 2 on, 0 off.
  int IlsLampState() const;
  // One marker's widgets for this frame.
  void PlaceMarker(CHudMarker& marker, bool forward);

  QVidRect clip_rect = {0, 0, 639, 479};  // inclusive
  QVidRect draw_clip = {0, 0, 640, 480};  // the same, right and bottom exclusive
  int32_t active = 0;
  int32_t sites_pending = 1;
  // A world point to the screen with its edge bits; null: the model view's.
  int (*project)(const Vec3* world, Vec3* screen) = nullptr;
};

// On the current view's OBJECTIVES: 1 shows it, 0 hides it.
void HudShowObjectives(int flag);
// An objective's event; the element does nothing with it.
void HudObjectiveEvent(int index, int event);
// Records a node under an objective index (the table nothing reads).
void HudAddObjectiveNode(int index, Node* node);
// The marker images from the TARGET element's current set.
class CHudTargets;
void HudTakeMarkerImages(const CHudTargets& targets);
