// The loadout page: its choices table, the station changes' fade, the
// refills, the presets and the takeoff, and the state that draws the live
// preview of the aircraft beside the page.
#include "game/frontend/Loadout.h"

#include <cmath>
#include <cstdio>

#include "app/shell/CQGameApp.h"
#include "game/hud/CHudInset.h"
#include "game/hud/Hud.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionTimer.h"
#include "game/settings/Settings.h"
#include "game/vehicles/CameraViews.h"
#include "game/vehicles/PlayerPlacement.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/mission/VehicleDriver.h"
#include "game/vehicles/Vehicles.h"
#include "game/weapons/Weapons.h"
#include "game/world/FlightShared.h"
#include "game/world/World.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwWindow.h"
#include "qEffect/qEffAnim.h"
#include "qInput/qInput.h"
#include "qModel/kModRegionCulling.h"
#include "qReader/qRdr.h"
#include "qRender/qRender.h"
#include "qSound/qSound.h"
#include "qTwoD/CTwoDEffectLayer.h"
#include "qTwoD/CTwoDScreenFile.h"
#include "qUtil/qLoc.h"
#include "qUtil/qUtlTimer.h"
#include "qVideo/qVideo.h"

// PushLoadoutState pushes this state, Enter sets up the orbit view, Tick runs the page and then
// the preview, Takeoff loads what is pending and pops, and Exit restores the flight's display. The
// free functions here find the page through it.
CLoadoutState g_loadout_state;

namespace {

constexpr char kDialogFile[] = "dialog.qrd";
constexpr int kFlapsRepairedMessage = 4109;
constexpr int kOutOfFuelMessage = 4120;
constexpr float kPreviewTurnRate = 0.3f;  // radians a second: a turn in 21 s
// A bit of g_control_mode, which Tick takes out while it runs.
constexpr int kMouseSteering = 2;
constexpr int kPreviewX = 6, kPreviewY = 5, kPreviewWidth = 320, kPreviewHeight = 240;
constexpr int kWeaponSlots = VEHICLE_WEAPON_SLOTS;
// A weapon number like those in the tables below, and the only store a guns-only mission lets the
// pilot choose.
constexpr int kFuelTank = 18;

// Items 1 on of each position's group; item 0 is always the empty choice.
constexpr int kItemsMax = 5;
// Each entry is weapon, left count, right count. The -2 entries are filler: kPylonItemCounts stops
// lookups before them, and layerWeapon would refuse them too. The last position has a single
// pylon, hence its right counts of 0.
constexpr LoadoutChoice kPylonChoices[LOADOUT_POSITIONS][kItemsMax] = {
    {{4, 1, 1}, {25, 1, 1}, {-2, 0, 0}, {-2, 0, 0}, {-2, 0, 0}},
    {{15, 3, 3}, {4, 2, 2}, {7, 2, 2}, {14, 1, 1}, {-2, 0, 0}},
    {{8, 8, 8}, {15, 5, 5}, {25, 3, 3}, {18, 1, 1}, {-2, 0, 0}},
    {{4, 2, 2}, {14, 1, 1}, {10, 4, 4}, {5, 5, 5}, {27, 2, 2}},
    {{6, 1, 0}, {20, 1, 0}, {11, 1, 0}, {18, 1, 0}, {-2, 0, 0}},
};
// Must equal the number of real entries in each row above. The empty item 0 is not counted, so an
// item equal to the count is still valid.
constexpr int kPylonItemCounts[LOADOUT_POSITIONS] = {2, 4, 4, 5, 4};
// There is no empty item here: a cannon's item indexes its row directly, while a position's item
// is one more than its index.
constexpr LoadoutChoice kCannonChoices[LOADOUT_CANNONS][2] = {{{0, 1800, 0}, {1, 600, 0}},
                                                              {{2, 400, 0}, {3, 300, 0}}};
// The presets' items per position.
constexpr int kAirToAirItems[LOADOUT_POSITIONS] = {1, 1, 1, 1, 1};
// Items, not weapons: the 4 for the second position picks the fourth entry of its row, {14, 1, 1}.
constexpr int kAirToGroundItems[LOADOUT_POSITIONS] = {1, 4, 2, 4, 2};

const char* const kPositionNames[LOADOUT_POSITIONS] = {"POSITION_1", "POSITION_2", "POSITION_3", "POSITION_4",
                                                       "POSITION_5"};
const char* const kCannonNames[LOADOUT_CANNONS] = {"CANNON_1", "CANNON_2"};

void push(CQGameState* s) {
  if (g_frontend.app && s) g_frontend.app->PushState(s, 0);
}

// The weapon number the layer takes: 255 is the empty station (-1); a
// number outside the weapon slots is none (false).
bool layerWeapon(int weapon, int* out) {
  if (weapon == LOADOUT_EMPTY_WEAPON) weapon = -1;
  // The output is written only on success, so callers must test the result.
  if (weapon < -1 || weapon >= kWeaponSlots) return false;
  *out = weapon;
  return true;
}

// A choice the aircraft can take: the empty one, or a weapon its type
// carries (a cannon for the cannon groups).
bool carries(const CVehicle* v, const LoadoutChoice& c, bool cannon) {
  int w = 0;
  if (!layerWeapon(c.weapon, &w)) return false;
  // The empty choice passes even without an aircraft; a real weapon needs one that has it in its
  // slots.
  if (w < 0) return true;
  if (!v || !v->weapon_slots[w].weapon) return false;
  return !cannon || (WeaponTraitFlags(v->weapon_slots[w].weapon) & WEAPON_CANNON);
}

// The station's store nodes now: three on the left pylon, three on the right.
void stationNodes(const CVehicle* v, int station, Node* out[LOADOUT_CHANGE_NODES]) {
  // Cleared first, so a bad station, a missing aircraft or the absent right pylon of the last
  // station all read as null.
  for (int k = 0; k < LOADOUT_CHANGE_NODES; ++k) out[k] = nullptr;
  if (!v || station < 0 || station >= LOADOUT_POSITIONS) return;
  for (int k = 0; k < 3; ++k) {
    out[k] = v->pylons[station].store_nodes[k];
    // The right pylon of a station sits five further on: station 1 uses pylons 1 and 6. Station 4
    // has no partner, so its last three nodes stay null.
    if (station < 4) out[3 + k] = v->pylons[station + 5].store_nodes[k];
  }
}

// The held nodes that still hang on the station; the others forgotten.
void liveNodes(const CVehicle* v, StationChange* c) {
  // Held pointers are compared but not followed, because a store may have left the aircraft since
  // they were taken. Run this before touching nodes kept from an earlier frame.
  Node* now[LOADOUT_CHANGE_NODES];
  stationNodes(v, c->station, now);
  for (Node*& held : c->nodes) {
    bool found = false;
    for (Node* n : now) found = found || (held && n == held);
    if (!found) held = nullptr;
  }
}

template <class F>
void eachNode(StationChange* c, F f) {
  for (Node* n : c->nodes)
    if (n) f(n);
}

CLoadoutScreen* page() { return g_loadout_state.Page(); }

// The first test keeps two null pointers from counting as a match.
bool playerIsViewed() { return g_player_vehicle && g_viewed_vehicle == g_player_vehicle; }

void viewForFlight(bool default_view) {
  // The view type and the HUD view change as a pair: cockpit goes with 2, chase with 1.
  SetViewType(default_view ? VIEW_COCKPIT : VIEW_CHASE);
  HudSelectView(default_view ? 2 : 1);
}

// The running mode's rectangles, and "window1" on its whole render view
// whether or not it is bound to it.
void restoreWholeView() {
  // Reset first, because the size read from GetRender below has to be the flight's. This undoes
  // the small resolution and shifted origin Enter gave the window.
  ResetViewRects();
  if (Node* window = kwListFindNode(KW_LIST_WINDOWS, "window1")) {
    const ViewRect* r = GetRender();
    kwWindowSetResolution(window, r->width, r->height);
    kwWindowSetOrigin(window, 0, 0);
  }
}

void takeoffClick(CTwoDButton* b) {
  // True asks for the launch; Tick passes false when death or the mission's end closes the page.
  if (CLoadoutScreen* p = page()) p->Takeoff(true);
  PlainButtonClick(b);
}

}  // namespace

// ---- The choices ----

bool LoadoutPositionChoice(int position, int item, LoadoutChoice* out) {
  // The upper test is > and not >= because item 0 comes on top of the counted entries. Position 0
  // takes items 0, 1 and 2, and item 2 is {25, 1, 1}.
  if (position < 0 || position >= LOADOUT_POSITIONS || item < 0 || item > kPylonItemCounts[position]) return false;
  *out = item == 0 ? LoadoutChoice{LOADOUT_EMPTY_WEAPON, 0, 0} : kPylonChoices[position][item - 1];
  return true;
}

bool LoadoutCannonChoice(int cannon, int item, LoadoutChoice* out) {
  if (cannon < 0 || cannon >= LOADOUT_CANNONS || item < 0 || item > 1) return false;
  *out = kCannonChoices[cannon][item];
  return true;
}

int LoadoutPositionItemCount(int position) {
  return position >= 0 && position < LOADOUT_POSITIONS ? kPylonItemCounts[position] : 0;
}

bool LoadoutItemAllowedGunsOnly(int position, int item) {
  LoadoutChoice c{};
  if (!LoadoutPositionChoice(position, item, &c)) return false;
  // In the third position, item 4 holds weapon 18 and passes; items 1 to 3 do not.
  return c.weapon == LOADOUT_EMPTY_WEAPON || c.weapon == kFuelTank;
}

bool PositionItemCarried(int position, int item) {
  LoadoutChoice c{};
  // Goes by the present player aircraft; without one only item 0 counts as carried.
  return LoadoutPositionChoice(position, item, &c) && carries(g_player_vehicle, c, false);
}

float LoadoutPreviewAngle(int position) {
  // Radians. Positions 0 to 3 give 90, 67.5, 45 and 22.5 degrees, and the last position, like any
  // number out of range, gives -45.
  return position >= 0 && position < 4 ? static_cast<float>(4 - position) * 0.3926991f : -0.7853982f;
}

std::string LoadoutTimerText(float remaining) {
  // Rounded to whole seconds before the split, so the seconds never read 60: 59.6 shows 00:01:00
  // and 3725.4 shows 01:02:05. A negative remainder shows as zero.
  const long total = remaining > 0 ? std::lround(remaining) : 0;
  char text[32];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  return text;
}

// ---- The station changes ----

void CStationChanges::Queue(CVehicle* v, int station, int weapon, int left, int right) {
  // The list holds at most one change per station, so a new choice takes the place of one still
  // running. Nothing is loaded here; Step does that later.
  if (station < 0 || station >= LOADOUT_POSITIONS) return;
  StationChange c{station, weapon, left, right, 0.0f, 0, {}};
  bool replaced = false;
  for (auto it = list_.begin(); it != list_.end(); ++it) {
    if (it->station != station) continue;
    liveNodes(v, &*it);
    // The change being dropped may have left its stores half faded or tinted, so they are switched
    // off at once.
    eachNode(&*it, [](Node* n) { kwNodeSetActive(n, 0); });
    list_.erase(it);
    replaced = true;
    break;
  }
  // A replacing change holds no nodes, as there is nothing left to fade out. From -0.5 it takes a
  // full second to reach the loading point at 0.5, against half a second for a first choice, so
  // quick clicks through the items do not load each one.
  if (replaced) c.clock = -0.5f;
  else stationNodes(v, station, c.nodes);
  list_.push_back(c);
}

void CStationChanges::Step(CVehicle* v, StationChange* c, float t) {
  // The clock drives the whole change: old stores fade out until 0.5, the station is loaded, new
  // stores fade in red until 1, and the red drains until 2. The steps are separate tests, not an
  // else chain, so one large t runs through them all; Takeoff depends on that.
  c->clock += t;
  liveNodes(v, c);
  if (c->step == 0) {
    // At 0.25 the old stores are half faded. A negative clock would give more than 1, but a change
    // that starts there has no nodes to apply it to.
    const float opacity = c->clock < 0.5f ? 1.0f - 2.0f * c->clock : 0.0f;
    eachNode(c, [&](Node* n) {
      kwObject3DSetOpacityIsSet(n, 1);
      kwObject3DSetOpacity(n, opacity);
    });
    if (c->clock < 0.5f) return;
    c->step = 1;
    const int counts[2] = {c->left, c->right};
    // Stations 0 and 1 are the cannons, so the page's positions begin at 2.
    LoadStation(v, c->station + 2, c->weapon, counts);
    // The nodes are taken again because the later steps must act on the newly loaded stores, not
    // on the old ones.
    stationNodes(v, c->station, c->nodes);
  }
  if (c->step == 1) {
    // Runs from 0 at the loading point to 1 at a clock of 1; at 0.75 the stores are half visible.
    const float opacity = c->clock < 1.0f ? 2.0f * c->clock - 1.0f : 1.0f;
    const Vec3 red = {1.0f, 0.2f, 0.2f};
    eachNode(c, [&](Node* n) {
      kwObject3DSetOpacityIsSet(n, 1);
      kwObject3DSetOpacity(n, opacity);
      kwObject3DSetTintIsSet(n, 1);
      kwObject3DSetTint(n, &red, 1.0f);
    });
    if (c->clock < 1.0f) return;
    c->step = 2;
    // Once fully visible the stores drop the opacity override; the tint stays for the next step.
    eachNode(c, [](Node* n) { kwObject3DSetOpacityIsSet(n, 0); });
  }
  if (c->step == 2) {
    // The red weighs 1 at a clock of 1, 0.5 at 1.5 and nothing at 2, where the tint override goes
    // too.
    const float weight = c->clock < 2.0f ? 2.0f - c->clock : 0.0f;
    eachNode(c, [&](Node* n) { kwObject3DSetTint(n, nullptr, weight); });
    if (c->clock < 2.0f) return;
    c->step = 3;
    eachNode(c, [](Node* n) { kwObject3DSetTintIsSet(n, 0); });
  }
}

void CStationChanges::Advance(CVehicle* v, float t) {
  if (!v) {
    // Without an aircraft there is nothing to load, so waiting changes are dropped and not kept
    // for the next one.
    list_.clear();
    return;
  }
  for (StationChange& c : list_) Step(v, &c, t);
  // Finished changes are removed after the loop, so the list is not altered while it is being
  // walked.
  std::erase_if(list_, [](const StationChange& c) { return c.step >= 3; });
}

// ---- The refills ----

void LoadoutRefillStep(LoadoutRefill* r, CVehicle* v, float t) {
  // The time on the page counts even without an aircraft; Setup starts it from zero.
  r->seconds += t;
  if (!v) return;
  // Rates are shares of the maximum per second, independent of the frame rate: 5% for health,
  // about 20 seconds from nothing to full, and 3% for fuel, about 33 seconds.
  if (v->health < v->health_max) AddHealth(v, v->health_max * t * 0.05f, false);
  if (v->fuel < v->fuel_max) {
    v->fuel += v->fuel_max * t * 0.03f;
    if (v->fuel > v->fuel_max) v->fuel = v->fuel_max;
  }
  if (v->airframe_condition < 1.0f) {
    // A tenth per second: from 0.5 the repair takes five seconds. The fmin makes the end exactly
    // 1, which Takeoff compares against.
    v->airframe_condition = std::fmin(v->airframe_condition + t * 0.1f, 1.0f);
    r->flaps_repaired = true;
  }
  // Chaff and flares come back all at once after five seconds, and the flag makes it happen once
  // per visit. The HUD is given the new counts here.
  if (r->seconds >= 5.0f && !r->decoys_refilled) {
    r->decoys_refilled = true;
    v->chaff = v->chaff_max;
    v->flares = v->flares_max;
    HudSetStationCount(7, v->chaff);
    HudSetStationCount(8, v->flares);
  }
}

// ---- The page ----

void CLoadoutRadioGroup::OnClick() {
  // A choice made by hand departs from the preset, so both preset lights go out. Position groups
  // queue their change at once; a cannon's choice waits until Takeoff loads it.
  if (!page) return;
  page->air_to_air.SetState(0);
  page->air_to_ground.SetState(0);
  if (position < LOADOUT_POSITIONS) SelectLoadoutPosition(position);
}

// The chosen preset stays lit: the click is the feedback, not a flip back.
void CLoadoutToggle::OnClick() {
  if (page) air_to_ground ? page->PresetAirToGround() : page->PresetAirToAir();
  CTwoDButton::OnClick();
}

int CLoadoutFill::Load(QRdrNode* entry, CTwoDScreen* screen) {
  CTwoDFillButton::Load(entry, screen);
  screen->ApplyFont(&label, 1);
  label.SetPosition(x + 8, y + 4);
  // The name must be set by now, since a string cannot be built from null. The page's constructor
  // sets both names before it loads anything.
  label.SetText((std::string(name) + " 000%").c_str());  // sizes the label
  screen->Add(&label);
  return 1;
}

void CLoadoutFill::Show(float f) {
  // The image is updated only when the fraction moves or there is none yet; the text is written on
  // each call.
  if (f != fraction || !fill_image) UpdateFill(f);
  char text[32];
  // The percentage is cut, not rounded, so 0.999 shows 99% and 100% appears only at full.
  std::snprintf(text, sizeof text, "%s %d%%", name, static_cast<int>(f * 100.0f));
  label.SetText(text);
}

CLoadoutScreen::CLoadoutScreen(int vmode) : CTwoDScreen(vmode), takeoff(takeoffClick) {
  armor.name = "Armor";
  fuel.name = "Fuel";
  air_to_ground.air_to_ground = 1;
  for (CLoadoutToggle* t : {&air_to_air, &air_to_ground}) t->page = this;
  if (Load(kDialogFile, "LOADOUT", 0)) {
    for (int p = 0; p < LOADOUT_POSITIONS; ++p) {
      positions[p].page = this;
      positions[p].position = p;
      BindButton(&positions[p], kPositionNames[p]);
    }
    for (int c = 0; c < LOADOUT_CANNONS; ++c) {
      cannons[c].page = this;
      // Numbered after the positions, which is how CLoadoutRadioGroup::OnClick tells the two kinds
      // apart.
      cannons[c].position = LOADOUT_POSITIONS + c;
      BindButton(&cannons[c], kCannonNames[c]);
    }
    BindButton(&air_to_air, "AIR_TO_AIR");
    BindButton(&air_to_ground, "AIR_TO_GROUND");
    BindButton(&armor, "ARMOR");
    BindButton(&fuel, "FUEL");
    BindButton(&takeoff, "TAKEOFF");
    BindPrimitive(&mission_timer, "MISSTIMER");
    BindPrimitive(&notice, "NOTICE");
  }
  EndLoad();
  SetChildFlags(0);
  SetCursor(&screen_cursor);
}

void CLoadoutScreen::Setup() {
  std::snprintf(mission_label, sizeof mission_label, "C%d-M%d", g_mission.theatre, g_mission.mission);
  // Each visit starts its own refill, with its own wait for the decoys and its own record of a
  // flap repair.
  refill = LoadoutRefill{};
  const bool guns_only = g_mission.game_setup.guns_only != 0;
  const CVehicle* v = g_player_vehicle;
  // An empty tank on the deck opens the page without the pilot asking.
  const bool out_of_fuel = v && v->fuel <= 0 && !g_flight_options.unlimited_fuel;
  notice.SetText(out_of_fuel ? QLocMessage(kOutOfFuelMessage) : "");
  notice.Show(out_of_fuel ? 1 : 0);
  // A weapon the aircraft does not carry is no choice: its plate is not
  // shown at all. Guns only leaves the carried ones shown but disabled.
  for (int p = 0; p < LOADOUT_POSITIONS; ++p) {
    CLoadoutRadioGroup& g = positions[p];
    // Item 0 is the fallback: it stays selected when the station is empty, or holds a weapon that
    // is not on the list or is disabled. The loops below therefore start at 1.
    g.Select(0);
    for (int i = 1; i < g.count; ++i) {
      const bool carried = PositionItemCarried(p, i);
      g.EnableItem(i, carried && (!guns_only || LoadoutItemAllowedGunsOnly(p, i)) ? 1 : 0);
      g.items[i]->Show(carried ? 1 : 0);
    }
    // With no aircraft there is no present load to match, so the group stays on the empty item.
    if (!v) continue;
    for (int i = 1; i < g.count; ++i) {
      LoadoutChoice c{};
      // Matched by weapon alone, not by counts. The page's positions lie two places on in the
      // aircraft's loadout, after the cannons.
      if (LoadoutPositionChoice(p, i, &c) && c.weapon == v->loadout[p + 2] && g.items[i]->enabled) g.Select(i);
    }
  }
  for (int c = 0; c < LOADOUT_CANNONS; ++c) {
    CLoadoutRadioGroup& g = cannons[c];
    for (int i = 0; i < g.count; ++i) {
      LoadoutChoice choice{};
      // Unlike the positions, item 0 gets no exception here, since each cannon item is a real
      // weapon. Without an aircraft both are hidden. Guns only plays no part.
      const bool allowed = LoadoutCannonChoice(c, i, &choice) && carries(v, choice, true);
      g.EnableItem(i, allowed ? 1 : 0);
      g.items[i]->Show(allowed ? 1 : 0);
      if (allowed && v && choice.weapon == v->loadout[c]) g.Select(i);
    }
  }
}

void CLoadoutScreen::Update(float t) {
  // Refills and station changes stand still while the page is inactive; the base update still
  // runs.
  if (active) {
    CVehicle* v = g_player_vehicle;
    if (g_mission_timer.IsRunning()) {
      mission_timer.Show(1);
      mission_timer.SetText(LoadoutTimerText(g_mission_timer.GetRemaining()).c_str());
    } else {
      mission_timer.Show(0);
    }
    // Before the two gauges, so they show this frame's values.
    LoadoutRefillStep(&refill, v, t);
    if (v) {
      // A maximum of zero shows an empty gauge instead of dividing by it.
      armor.Show(v->health_max > 0 ? v->health / v->health_max : 0.0f);
      fuel.Show(v->fuel_max > 0 ? v->fuel / v->fuel_max : 0.0f);
    }
    changes.Advance(v, t);
  }
  // Last, so the base class works from the texts and gauges just set.
  CTwoDScreen::Update(t);
}

void CLoadoutScreen::ApplyPreset(int air_to_ground_on, int cannon_item, const int* items) {
  air_to_air.SetState(air_to_ground_on ? 0 : 1);
  air_to_ground.SetState(air_to_ground_on ? 1 : 0);
  for (CLoadoutRadioGroup& g : cannons)
    if (cannon_item < g.count && g.items[cannon_item]->enabled) g.Select(cannon_item);
  // A station whose preset weapon the aircraft does not carry is left
  // empty, so a preset gives its own kind of stores and nothing the other
  // one hung there.
  for (int p = 0; p < LOADOUT_POSITIONS; ++p) {
    CLoadoutRadioGroup& g = positions[p];
    // Three outcomes: an enabled item is selected, an item the aircraft does not carry falls back
    // to empty, and a carried item that guns only has disabled leaves the present choice alone.
    if (items[p] < g.count && g.items[items[p]]->enabled) g.Select(items[p]);
    else if (!PositionItemCarried(p, items[p])) g.Select(0);
  }
  // Queues a change for each position, including those whose choice stayed the same.
  ApplyLoadoutPositions();
}

void CLoadoutScreen::PresetAirToAir() { ApplyPreset(0, 0, kAirToAirItems); }
void CLoadoutScreen::PresetAirToGround() { ApplyPreset(1, 1, kAirToGroundItems); }

void CLoadoutScreen::Takeoff(bool launch) {
  CLoadoutState& s = g_loadout_state;
  // Both the button and Tick can call this; the first call wins, and Enter clears the flag for the
  // next visit.
  if (s.leaving) return;
  s.leaving = true;
  CVehicle* v = g_player_vehicle;
  ApplyLoadoutCannons();
  // Five seconds outlast the longest change, which needs 2.5 from a clock of -0.5, so each waiting
  // station is loaded and its fades ended before the page goes.
  changes.Advance(v, 5.0f);
  changes.Clear();
  if (v) {
    // After the loading above, so the selection and the instruments are set up with the new stores
    // in place.
    InitStationSelection(v);
    UpdateCockpitInstruments(v, g_active_vehicle_count);
  }
  if (g_frontend.app) g_frontend.app->PopState(0);
  g_loadout_open = false;
  if (v) HudSetHealth(v->health_max > 0 ? v->health / v->health_max : 0.0f);
  if (!v) return;
  // The message needs a repair made during this visit and carried through to the end, so a pilot
  // who leaves early does not get it.
  if (refill.flaps_repaired && v->airframe_condition == 1.0f) HudAddMessage(QLocMessage(kFlapsRepairedMessage), 3);
  // A close on death or at the mission's end stops here: the stores are loaded and the page
  // closed, but no launch follows.
  if (!launch) return;
  const bool default_view = g_mission.game_setup.default_view != 0;
  // Without a start position in the mission file the aircraft takes off from where it stands: the
  // flight view comes back and the launch sound for its surface plays.
  if (!g_mission.file_values.player_init.given) {
    if (playerIsViewed()) {
      viewForFlight(default_view);
      ResetViewCamera(v);
      SyncHudModeWithView();
    }
    QSndSound* sound = v->surface_class == SURFACE_DECK ? g_setup.carrier_launch_sound : g_setup.runway_launch;
    if (sound) qSndPlay(sound, 1.0f);
    return;
  }
  // With a start position given, the mid-air start animation does the placing if the world has it;
  // otherwise RespawnPlayer does.
  if (Animation* start = qEffAnimFind("pilotjetmidair_start")) qEffAnimActivate(start, nullptr, 0, 0, 0);
  else RespawnPlayer(true, 0);
  if (playerIsViewed()) {
    // The camera is reset in the chase view first, and viewForFlight then changes to the view the
    // options ask for.
    SetViewType(VIEW_CHASE);
    ResetViewCamera(v);
    viewForFlight(default_view);
  }
}

// ---- The calls ----

void SelectLoadoutPosition(int p) {
  CLoadoutScreen* s = page();
  if (!s || p < 0 || p >= LOADOUT_POSITIONS) return;
  LoadoutChoice c{};
  int weapon = 0;
  // Nothing is queued for an item out of range or a weapon without a slot, yet the preview still
  // turns to that station.
  if (LoadoutPositionChoice(p, s->positions[p].selected_index, &c) && layerWeapon(c.weapon, &weapon))
    s->changes.Queue(g_player_vehicle, p, weapon, c.left, c.right);
  g_view.orbit_target = LoadoutPreviewAngle(p);
}

void ApplyLoadoutPositions() {
  for (int p = 0; p < LOADOUT_POSITIONS; ++p) SelectLoadoutPosition(p);
  // Each call above aimed the preview at its own station; this returns it to the start angle
  // instead of leaving it at the last one.
  g_view.orbit_target = 0;
}

void ApplyLoadoutCannons() {
  CLoadoutScreen* s = page();
  CVehicle* v = g_player_vehicle;
  if (!s || !v) return;
  for (int c = 0; c < LOADOUT_CANNONS; ++c) {
    const CLoadoutRadioGroup& g = s->cannons[c];
    LoadoutChoice choice{};
    int weapon = 0;
    // A cannon the aircraft does not carry keeps the station as it is.
    if (g.selected_index < 0 || g.selected_index >= g.count || !g.items[g.selected_index]->enabled) continue;
    if (!LoadoutCannonChoice(c, g.selected_index, &choice) || !layerWeapon(choice.weapon, &weapon)) continue;
    // The rounds stand in the left count; the right is 0 for the cannons. They are loaded at once,
    // without the fade the pylon stations go through.
    const int counts[2] = {choice.left, choice.right};
    LoadStation(v, c, weapon, counts);
  }
}

void PushLoadoutState() {
  CVehicle* v = g_player_vehicle;
  // g_loadout_open keeps a second page from being pushed over the first; Takeoff and Exit clear
  // it.
  if (!v || g_loadout_open || !g_frontend.app) return;
  Node* healthy = g_setup.carrier_healthy;
  // On a carrier's deck the page opens only while the carrier's healthy node exists and is active.
  if (v->surface_class == SURFACE_DECK && (!healthy || !(healthy->flags & KW_ACTIVE))) return;
  SetViewType(VIEW_CHASE);
  ResetViewCamera(v);
  HudSelectView(0);
  SetWindowCameraMode(GetWindowCameraMode());
  // The flash of the effect layer lasts one frame: the preview asks for it
  // every frame of the fade.
  g_loadout_state.fade_left = kLoadoutFadeSeconds;
  push(&g_loadout_state);
  g_loadout_open = true;
}

// ---- The state ----

CTwoDScreen* CLoadoutState::Build() { return new CLoadoutScreen(GetVMode()); }

int CLoadoutState::Enter() {
  // What the flight showed, darkened under the page: the tint goes into the
  // back buffer on the software path, whichever path draws the flight.
  const ViewRect* w = GetWindow();
  const QVidRect whole = {w->left, w->top, w->right, w->bottom};
  qVidLockBack();
  // The call returns the driver it replaces, which is put back before the buffer is unlocked and
  // shown.
  const int driver = qVidSetDriverType(QVID_DRIVER_SOFTWARE);
  qRndrSetTarget(qVidGetBackPixels(), &whole, w->depth, qVidGetBackPitch());
  qRndrSetTint(0, &whole, 1.0);
  qRndrApplyTint();
  qVidSetDriverType(driver);
  qVidUnlockBack();
  qVidPresent(nullptr, nullptr, 1, 1);
  leaving = false;
  // The preview rectangles are worked out from this mode, so it must be saved before the first
  // Tick.
  saved_vmode = GetVMode();
  SetWindowCameraMode(0);
  // Remembered so that Exit brings the inset back only if the flight was showing it.
  inset_was_shown = HudHideInset() != 0;
  HudHide();
  SetViewType(VIEW_ORBIT);
  ResetViewCamera(g_player_vehicle);
  CScreenState::Enter();
  // No key command works on the page.
  qInClearCommandMap();
  // Done on each opening and not in the constructor, because it reads the stores, fuel and mission
  // options as they are now.
  if (CLoadoutScreen* p = Page()) p->Setup();
  if (Node* window = kwListFindNode(KW_LIST_WINDOWS, "window1")) {
    const QVidRect source = PreviewSource();
    // The world is rendered at the preview's size and place. Leaving this in force after the page
    // closes would squeeze the flight into that small rectangle.
    kwWindowSetResolution(window, kPreviewWidth, kPreviewHeight);
    kwWindowSetOrigin(window, source.left, source.top);
  }
  kModRegionCulling = 0;
  return 1;
}

QVidRect CLoadoutState::PreviewRect() const {
  int ox = 0, oy = 0;
  qTwoDScreenOrigin(saved_vmode, &ox, &oy);
  // The right and bottom edges lie one past the picture: with an origin of 0, 0 this is {6, 5,
  // 326, 245}.
  return {ox + kPreviewX, oy + kPreviewY, ox + kPreviewX + kPreviewWidth, oy + kPreviewY + kPreviewHeight};
}

QVidRect CLoadoutState::PreviewSource() const {
  // This is where the preview is drawn, while PreviewRect is where the page shows it. In mode 3 it
  // is drawn in the corner and brought to its place afterwards.
  return saved_vmode == 3 ? QVidRect{0, 0, kPreviewWidth, kPreviewHeight} : PreviewRect();
}

void CLoadoutState::DrawPreview(const QVidRect& preview, float dt) {
  const bool hardware = qVidHardwareMode != 0;
  const bool replicate = GetReplicate() != 0;
  // Pixels, pitch, width and height must all come from the same buffer: the render buffer when
  // replicating, the back buffer otherwise.
  uint16_t* pixels = replicate ? qVidGetRenderPixels() : qVidGetBackPixels();
  const int pitch = replicate ? qVidGetRenderPitch() : qVidGetBackPitch();
  const int width = replicate ? qVidGetRenderWidth() : qVidGetBackWidth();
  const int height = replicate ? qVidGetRenderHeight() : qVidGetBackHeight();
  const ViewRect* w = GetWindow();
  // The preview turns slowly round the aircraft; a station's choice turns
  // it to that side first.
  g_view.orbit_target += kPreviewTurnRate * dt;
  if (g_viewed_vehicle) UpdateViewedVehicleCamera(g_viewed_vehicle);
  const ViewRect* r = GetRender();
  const QVidRect render = {r->left, r->top, r->right, r->bottom};
  qRndrSetTarget(pixels, &render, w->depth, pitch);
  // The sky is the clear's colour on both paths, as in flight.
  const QVidRect source = PreviewSource();
  // Clearing is forced on for this one call and the earlier setting put back after it.
  const int clearing = qVidSetClearEnable(1);
  if (hardware || replicate) qVidClearRender(&source);
  else qVidClearBack(&source);
  qVidSetClearEnable(clearing);
  qRndrSetEffectTarget(pixels, width, height, pitch);
  qTwoDSetEffectTarget(pixels, width, height, pitch);
  qTwoDSetEffectRect(0, &source);
  if (fade_left > 0) {
    // The weight starts at 1 and falls evenly to 0. The time is taken off after use, so the first
    // frame of the preview is at full black.
    qTwoDFlashScreen(qVidPackColor(0, 0, 0), fade_left / kLoadoutFadeSeconds);
    fade_left -= dt;
  }
  DrawViewEffects(1);
  if (hardware) {
    // The Direct3D path ends here with its picture in the render buffer, where PutPreviewInPage
    // fetches it.
    qVidFlushTransparent();
    return;
  }
  // The light points go into the picture, before the doubled mode's copy
  // of it, which is not stretched.
  qRndrSetTarget(pixels, &render, w->depth, pitch);
  qRndrDrawLightPoints(0, 1.0f);
  if (replicate) qVidCopyRenderToBack(&source, &preview);
}

void CLoadoutState::PutPreviewInPage(const QVidRect& preview) {
  CLoadoutScreen* p = Page();
  if (!p) return;
  const ViewRect* w = GetWindow();
  const QVidRect whole = {w->left, w->top, w->right, w->bottom};
  qVidLockBack();
  qRndrSetTarget(qVidGetBackPixels(), &whole, w->depth, qVidGetBackPitch());
  // On the software path the preview already lies in the back buffer. Here it is captured, copied
  // to its place on the page and released, as the captured image belongs to this function.
  if (qVidHardwareMode) {
    const QVidRect source = PreviewSource();
    if (QImgImage* picture = qVidCaptureRect(QVID_BUFFER_RENDER, &source, nullptr)) {
      qRndrBlit(picture, preview.left, preview.top, 0, nullptr);
      qVidFreeImage(picture);
    }
  }
  CTwoDScreenCursor& cursor = p->screen_cursor;
  // The cursor comes after the preview, or the picture would cover it. Its background is saved
  // first, so that what it later puts back includes the new preview.
  cursor.SaveUnder(cursor.x, cursor.y);
  cursor.Render();
  qVidUnlockBack();
}

int CLoadoutState::Tick() {
  qInPoll(0);
  mouse_steering = (g_control_mode & kMouseSteering) != 0;
  // Out for the length of the tick and put back at the end if it was set, so page code running in
  // between sees it off.
  g_control_mode &= ~kMouseSteering;
  qUtlTimerUpdate();
  const float dt = qutl_frame_time;
  CLoadoutScreen* p = Page();
  // Death or the mission's end close the page without the launch.
  CVehicle* v = g_player_vehicle;
  // Takeoff sets leaving, so this runs once per visit. With no aircraft left, playerIsViewed is
  // false and the camera calls below are skipped.
  if (p && !leaving && (!v || v->state == VEHICLE_DEAD || g_mission.IsEnded())) {
    p->Takeoff(false);
    if (playerIsViewed()) {
      SetViewType(VIEW_COCKPIT);
      ResetViewCamera(v);
      SyncHudModeWithView();
    }
  }
  const ViewRect* w = GetWindow();
  const QVidRect whole = {w->left, w->top, w->right, w->bottom};
  qRndrSetTarget(qVidGetBackPixels(), &whole, w->depth, qVidGetBackPitch());
  if (p) {
    // The lock covers only the page's own drawing; PutPreviewInPage takes it again for itself.
    qVidLockBack();
    p->Update(dt);
    qVidUnlockBack();
  }
  // The preview after the page, which would draw its backdrop over it.
  if (!leaving) {
    // A click during the update above may have closed the page, and the view is then the flight's
    // again, so the preview is drawn only while the page stays.
    const QVidRect preview = PreviewRect();
    DrawPreview(preview, dt);
    PutPreviewInPage(preview);
  }
  // The flag holds for a single frame.
  if (skip_present) skip_present = 0;
  else qVidPresent(nullptr, nullptr, 1, 1);
  if (mouse_steering) g_control_mode |= kMouseSteering;
  return 0;
}

void CLoadoutState::Exit() {
  // Any close frees the queue; the aircraft may be gone by now.
  if (CLoadoutScreen* p = Page()) p->changes.Clear();
  // On the software path the HUD view that every way out selects puts the
  // render view back; the Direct3D path gets the whole screen back here.
  if (qVidHardwareMode) restoreWholeView();
  // Cleared here as well as in Takeoff, because the state can also be closed without it.
  g_loadout_open = false;
  g_view.free_look = false;
  HudShow();
  if (inset_was_shown) HudShowInset();
  if (CLoadoutScreen* p = Page()) {
    qVidLockBack();
    // The page is switched off first, so its backdrop is drawn with the page already inactive.
    p->SetActive(0);
    p->DrawBackdrop();
    qVidUnlockBack();
  }
  // Last, since the steps above still use the page.
  CScreenState::ScreenStateExit();
}
