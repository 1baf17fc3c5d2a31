// The loadout page: the rearming stop of a sortie over the running mission.
// The aircraft is shown live in a small window while its armour, fuel and
// flaps are restored and its decoys refilled; the player picks a weapon for
// each of the five pylon stations and the two cannons, by hand or with a
// preset; each pylon change fades out, is hung, and fades in red.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/frontend/FrontendScreens.h"
#include "qTwoD/CTwoDButton.h"
#include "qTwoD/CTwoDText.h"
#include "qVideo/qVideo.h"

struct CVehicle;
struct Node;

enum { LOADOUT_POSITIONS = 5, LOADOUT_CANNONS = 2, LOADOUT_EMPTY_WEAPON = 255, LOADOUT_CHANGE_NODES = 6 };

// One radio item's load: weapon number (255 empty) and the rounds a side.
struct LoadoutChoice {
  int32_t weapon, left, right;
};
// Item of the group of position p (0 to 4) or of cannon c (0, 1); false
// outside the table.
bool LoadoutPositionChoice(int position, int item, LoadoutChoice* out);
bool LoadoutCannonChoice(int cannon, int item, LoadoutChoice* out);
// The items a position's group has beside its empty item 0.
int LoadoutPositionItemCount(int position);
// Whether the item may be chosen with guns only: the empty item and the fuel
// tanks.
bool LoadoutItemAllowedGunsOnly(int position, int item);
// Whether the player's aircraft carries the weapon of a position's item (the
// empty item always); false outside the table.
bool PositionItemCarried(int position, int item);
// The preview's turn for a pylon position, radians.
float LoadoutPreviewAngle(int position);
// The remaining time as hours, minutes and seconds, rounded to the second.
std::string LoadoutTimerText(float remaining_seconds);

// A pylon station's change in progress: fade out, hang the new stores, fade
// them in red, let the red go.
struct StationChange {
  int32_t station;  // 0 to 4
  int32_t weapon;   // 0 to 29, -1 empty
  int32_t left, right;
  float clock;
  int32_t step;  // 0 fade out, 1 fade in red, 2 tint fading, 3 done
  Node* nodes[LOADOUT_CHANGE_NODES];
};

// The changes on one aircraft, at most one per station. Store nodes are held
// only while they still hang on the station's pylons: the layer deletes them
// when it loads the station again, and a node no longer there is never touched.
class CStationChanges {
 public:
  void Queue(CVehicle* vehicle, int station, int weapon, int left, int right);
  // Every change moves on by t seconds; finished ones are removed.
  void Advance(CVehicle* vehicle, float t);
  // Forgets every change without touching the aircraft (it may be gone).
  void Clear() { list_.clear(); }
  const std::vector<StationChange>& List() const { return list_; }

 private:
  void Step(CVehicle* vehicle, StationChange* change, float t);
  std::vector<StationChange> list_;
};

// The restoration while the page is open.
struct LoadoutRefill {
  float seconds = 0;  // since the page opened
  bool decoys_refilled = false;
  bool flaps_repaired = false;
};
// Armour 5 % and fuel 3 % of the maximum a second, flaps a tenth a second,
// each stopping at its maximum; the decoys once, at 5 seconds.
void LoadoutRefillStep(LoadoutRefill* refill, CVehicle* vehicle, float t);

class CLoadoutScreen;

// A position's or cannon's group; its click reaches the page.
class CLoadoutRadioGroup : public CTwoDRadioGroup {
 public:
  void OnClick() override;
  CLoadoutScreen* page = nullptr;
  int32_t position = 0;  // 0-4 pylon positions, 5 and 6 the cannons
};

class CLoadoutToggle : public CTwoDToggleButton {
 public:
  void OnClick() override;
  CLoadoutScreen* page = nullptr;
  int32_t air_to_ground = 0;
};

// A fill with its percentage label.
class CLoadoutFill : public CTwoDFillButton {
 public:
  int Load(QRdrNode* entry, CTwoDScreen* screen) override;
  using CTwoDFillButton::Show;  // showing or hiding the element stays as it was
  void Show(float fraction);
  CTwoDText label;
  const char* name = "";  // the label's word before the percentage
};

class CLoadoutScreen : public CTwoDScreen {
 public:
  explicit CLoadoutScreen(int vmode);
  // The page's set-up at every opening.
  void Setup();
  void Update(float t) override;
  void PresetAirToAir();
  void PresetAirToGround();
  // The toggles' states, both cannons' item and each position's item (each
  // when enabled), then every position queued.
  void ApplyPreset(int air_to_ground_on, int cannon_item, const int* items);
  // Apply the choices and leave; launch false: leaving on death or the end.
  void Takeoff(bool launch);

  CLoadoutRadioGroup positions[LOADOUT_POSITIONS];
  CLoadoutRadioGroup cannons[LOADOUT_CANNONS];
  CLoadoutToggle air_to_air, air_to_ground;
  CLoadoutFill armor, fuel;
  CTwoDActionButton takeoff;
  CTwoDText mission_timer;
  CTwoDText notice;  // why the page opened, when the flight did not ask for it
  CStationChanges changes;
  LoadoutRefill refill;
  char mission_label[16] = {};
};

class CLoadoutState : public CScreenState {
 public:
  CLoadoutState() { loads_sounds = 1; }
  int Enter() override;
  int Tick() override;
  void Exit() override;
  CLoadoutScreen* Page() const { return static_cast<CLoadoutScreen*>(screen); }

  // The preview's place on the screen: the screen origin + (6, 5), 320 x 240.
  QVidRect PreviewRect() const;
  // Where "window1" draws the preview in the buffer it renders into: the
  // half-size render buffer's top left in display mode 3, else the
  // preview's place.
  QVidRect PreviewSource() const;

  int32_t saved_vmode = 0;
  bool mouse_steering = false;
  bool leaving = false;  // the pop is queued
  bool inset_was_shown = false;
  // Seconds of the preview's fade-in from black still to run; set when the
  // page is pushed.
  float fade_left = 0;

 protected:
  CTwoDScreen* Build() override;

 private:
  // The aircraft through the orbiting camera into "window1".
  void DrawPreview(const QVidRect& preview, float dt);
  // The picture drawn after the page goes over its cursor, which is drawn
  // again; on the Direct3D path the picture is on the render buffer, under
  // the page that the present lays over it, and is first copied in.
  void PutPreviewInPage(const QVidRect& preview);
};
extern CLoadoutState g_loadout_state;

// The preview's fade-in from black.
inline constexpr float kLoadoutFadeSeconds = 1.0f;

// Opens the page over the mission, unless the carrier the aircraft sits on
// is destroyed or the page is open already.
void PushLoadoutState();
// Queues the change of the position's chosen item and turns the preview to it.
void SelectLoadoutPosition(int position);
void ApplyLoadoutPositions();
void ApplyLoadoutCannons();

