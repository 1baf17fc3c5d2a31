// The player's pylons and stations: each pylon has up to three nodes named
// from "?pylon?" (side, station), the second and third lettered b and c,
// station 2 lettering its first node a as well; the stations' stores hang
// on them, and the selection moves between the stations.
#include <cstdio>

#include "game/hud/Hud.h"
#include "game/weapons/WeaponsInternal.h"
#include "game/world/WeaponShared.h"
#include "qClass/kwCopy.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwNode.h"
#include "qError/qError.h"
#include "qUtil/qLoc.h"
#include "qWeapon/qWeapon.h"

namespace {

// Turns a loadout into weapon numbers, round counts, fuel and store models on the aircraft, then
// keeps track of which gun or station is in use. FindPylonNodes has to run first, since
// LoadStation hangs stores on the nodes it finds; ApplyLoadout then loads the stations and
// InitStationSelection picks the starting ones. Loadout stations run 0-6 and selection stations
// 0-4, so the two differ by 2, and selection station s uses pylons s (left) and s + 5 (right). The
// selected station and the current weapon slot are separate state: some functions here move only
// one of them.
constexpr float kFuelTank = 1479;
constexpr int kStations = 5;  // the pylon stations, 0-4 in the selection

// The default rounds of a station (0-6) for a weapon number: left, right.
void defaultCounts(int station, int weapon, int out[2]) {
  // Every station starts from 10 rounds a side, and the cases below replace that only for the
  // weapons they list. Station 3 with weapon 15 gives 3 and 3, while station 3 with weapon 8 stays
  // at 10 and 10.
  auto set = [out](int left, int right) { out[0] = left, out[1] = right; };
  set(10, 10);
  switch (station) {
    case 0: set(weapon == 0 ? 1800 : weapon == 1 ? 600 : 1000, 0); break;
    case 1: set(weapon == 2 ? 400 : weapon == 3 ? 300 : 1000, 0); break;
    case 2:
      if (weapon == 4 || weapon == 25) set(1, 1);
      break;
    case 3:
      if (weapon == 4 || weapon == 7) set(2, 2);
      else if (weapon == 14) set(1, 1);
      else if (weapon == 15) set(3, 3);
      break;
    case 4:
      if (weapon == 8) set(8, 8);
      else if (weapon == 15) set(5, 5);
      else if (weapon == 18) set(1, 1);
      else if (weapon == 25) set(3, 3);
      break;
    case 5:
      if (weapon == 4 || weapon == 27) set(2, 2);
      else if (weapon == 5) set(5, 5);
      else if (weapon == 10) set(4, 4);
      else if (weapon == 14) set(1, 1);
      break;
    // The centre station has a left-hand pylon only, so its right count is 0.
    case 6: set(weapon == 6 || weapon == 11 || weapon == 18 || weapon == 20 ? 1 : 10, 0); break;
    default: break;
  }
}

// The definition the vehicle's slot of that number holds (its type's
// "weapons"): null when it has none.
WeaponDef* definitionOf(const CVehicle* v, int weapon_number) {
  if (weapon_number < 0 || weapon_number >= VEHICLE_WEAPON_SLOTS) return nullptr;
  return v->weapon_slots[weapon_number].weapon;
}

// The weapon of a selection station (0-4) and whether a pylon holds a round.
WeaponDef* selectionWeapon(const CVehicle* v, int s) {
  if (s < 0 || s >= kStations) return nullptr;
  // The left pylon decides and the right one is asked only when the left has no weapon. Station 4
  // is the centre one and has no right-hand partner, hence the s < 4 test.
  return v->pylons[s].weapon ? v->pylons[s].weapon : s < 4 ? v->pylons[s + 5].weapon : nullptr;
}
bool loaded(const CVehicle* v, int s) { return s >= 0 && s < kStations && StationRounds(v, s + 2) > 0; }
// Zero means neither class, as for a gun or a fuel tank without these bits; callers use that to
// skip the weapon.
uint32_t classOf(const WeaponDef* w) { return WeaponTraitFlags(w) & (WEAPON_AAM | WEAPON_AGM); }

void emptyPylon(CVehicle* v, Pylon* p) {
  // The fuel has to go before the weapon pointer is cleared, because the pointer is what tells
  // that a tank hung here.
  if (WeaponTraitFlags(p->weapon) & WEAPON_ADDS_FUEL) DropFuelTank(v);
  for (int k = 0; k < 3; ++k) DeleteStoreNode(p, k);
  p->weapon = nullptr;
  p->rack = false;
  p->rounds = 0;
}

// Expects a pylon already emptied by emptyPylon and a non-null weapon. Weapon, rounds and fuel are
// set before the model is looked at, so a store without a model still counts.
void hang(CVehicle* v, Pylon* p, int station, WeaponDef* w, int rounds) {
  p->weapon = w;
  p->rounds = rounds;
  const bool tank = WeaponTraitFlags(w) & WEAPON_ADDS_FUEL;
  if (tank) {
    // One tank's fuel is added per pylon, whatever the round count. With a capacity of 12000, no
    // external fuel and 12000 aboard, the maximum and the fuel both become 13479.
    v->external_fuel += kFuelTank;
    v->fuel_max = v->external_fuel + v->fuel_capacity;
    v->fuel = v->fuel + kFuelTank < v->fuel_max ? v->fuel + kFuelTank : v->fuel_max;
  }
  Node* model = w->flyout.model;
  // Stations 3 and 4 show a rack model, at index 0 and 1, in place of the weapon's own; a tank
  // there keeps its own model.
  if ((station == 3 || station == 4) && !tank) {
    model = g_rack_models[station - 3];
    p->rack = true;
  }
  if (!model) return;
  // A pylon has three nodes, so 8 rounds still hang only 3 copies; p->rounds keeps the full 8.
  const int copies = rounds < 3 ? rounds : 3;
  for (int k = 0; k < copies; ++k) {
    // A missing node skips just its own copy, and the other nodes are still filled.
    if (!p->pylon_nodes[k]) continue;
    Node* copy = kwNodeCopyTree(model, 0, 0);
    if (!copy) break;
    kwNodeSetActive(copy, 1);
    kwNodeAddChild(p->pylon_nodes[k], copy);
    p->store_nodes[k] = copy;
  }
}

// Takes a loadout station (0-6) and the rounds of both sides together. A station without a
// definition or without rounds shows the two fixed texts and a count of 0.
void showStation(CVehicle* v, int station, int total) {
  if (v != g_player_vehicle) return;
  const int number = v->loadout[station];
  WeaponDef* w = definitionOf(v, number);
  if (w && total > 0) {
    HudSetStationNames(station, w->description.c_str(), w->name, w->traits ? w->traits->military_name : "",
                       (WeaponTraitFlags(w) & WEAPON_AAM) ? 1 : 0);
    HudSetStationCount(station, total);
  } else {
    HudSetStationNames(station, QLocMessage(36992), QLocMessage(36991), "", 0);
    HudSetStationCount(station, 0);
  }
}

// Records s as the last station used for its class. A weapon with both bits counts as AAM, and one
// with neither leaves both records alone.
void rememberClass(CVehicle* v, int s) {
  const uint32_t c = classOf(selectionWeapon(v, s));
  if (c & WEAPON_AAM) v->selected_station_aa = s;
  else if (c & WEAPON_AGM) v->selected_station_ag = s;
}

// Moves the selection only; the current slot is left as it is, so callers that want the weapon
// itself switched call SelectStation first.
void selectAndShow(CVehicle* v, int s) {
  v->selected_station = s;
  rememberClass(v, s);
  HudSetWepsModeLamp((classOf(selectionWeapon(v, s)) & WEAPON_AAM) ? 0 : 1);
  if (v == g_player_vehicle) HudSelectStation(s + 2);
}

}  // namespace

// Fills pylons 0-4 from the left side and 5-9 from the right: side r, station 2 is index 6 and
// looks for "rpylon2a", "rpylon2b" and "rpylon2c". Nodes found earlier are kept. Store pointers
// are cleared without deleting their nodes, so hung stores must be removed before another call.
void FindPylonNodes(CVehicle* v) {
  if (!v || !v->node) return;
  int index = 0;
  for (char side : {'l', 'r'})
    for (int station = 1; station <= 5; ++station, ++index) {
      Pylon& p = v->pylons[index];
      for (int k = 0; k < 3; ++k) {
        if (!p.pylon_nodes[k]) {
          char name[16];
          const char* letter = k == 1 ? "b" : k == 2 ? "c" : station == 2 ? "a" : "";
          std::snprintf(name, sizeof name, "%cpylon%d%s", side, station, letter);
          p.pylon_nodes[k] = kwNodeFindSubNodeEx(v->node, name, 0, 0);
        }
        p.store_nodes[k] = nullptr;
      }
      p.weapon = nullptr;
      p.rack = false;
      p.rounds = 0;
    }
}

void DeleteStoreNode(Pylon* p, int index) {
  if (!p || index < 0 || index >= 3 || !p->store_nodes[index]) return;
  kwNodeDetach(p->store_nodes[index]);
  kwNodeDeleteTree(p->store_nodes[index]);
  // Clearing the pointer makes a second call for the same index return early instead of deleting
  // the tree twice.
  p->store_nodes[index] = nullptr;
}

// Undoes the fuel part of hang for one tank. The fuel stops at 0: 5000 becomes 3521, and 1000
// becomes 0.
void DropFuelTank(CVehicle* v) {
  v->external_fuel -= kFuelTank;
  v->fuel_max = v->external_fuel + v->fuel_capacity;
  v->fuel = v->fuel > kFuelTank ? v->fuel - kFuelTank : 0;
}

// Adds both sides for loadout stations 2-6. Stations 0 and 1 give 0, as their rounds are kept in
// the weapon slot instead.
int StationRounds(const CVehicle* v, int station) {
  if (!v || station < 2 || station > 6) return 0;
  const int s = station - 2;
  return v->pylons[s].rounds + (s < 4 ? v->pylons[s + 5].rounds : 0);
}

// Replaces what a station carries and returns the rounds loaded. A null counts uses the defaults,
// a negative entry keeps the default for that side, and 0 leaves that side empty. Station 4 with
// weapon 8 and counts {-1, 2} loads 8 and 2 and returns 10.
int LoadStation(CVehicle* v, int station, int weapon_number, const int* counts) {
  if (!v || station < 0 || station >= VEHICLE_STATIONS) return 0;
  // -1 is the accepted way to ask for an empty station, so it is not reported.
  if (weapon_number < -1 || weapon_number >= VEHICLE_WEAPON_SLOTS) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Station %d: weapon number %d is not 0 to %d: the station stays empty",
               station, weapon_number, VEHICLE_WEAPON_SLOTS - 1);
    weapon_number = -1;
  }
  int rounds[2];
  defaultCounts(station, weapon_number, rounds);
  if (counts)
    for (int side = 0; side < 2; ++side)
      if (counts[side] >= 0) rounds[side] = counts[side];
  v->loadout[station] = weapon_number;
  int total = 0;
  if (station < 2) {
    if (weapon_number >= 0) {
      // Gun stations have no pylons: only the first count is used, and it goes to the slot of that
      // weapon number.
      v->weapon_slots[weapon_number].rounds = static_cast<float>(rounds[0]);
      total = rounds[0];
    }
  } else {
    WeaponDef* w = definitionOf(v, weapon_number);
    const int s = station - 2;
    for (int side = 0; side < 2; ++side) {
      if (side == 1 && station == 6) continue;  // the centre station has no right-hand pylon
      Pylon* p = &v->pylons[s + side * 5];
      // Emptied before the new weapon is checked, so that loading nothing still removes the old
      // stores and their fuel.
      emptyPylon(v, p);
      if (!w || rounds[side] <= 0) continue;
      hang(v, p, station, w, rounds[side]);
      total += rounds[side];
    }
  }
  showStation(v, station, total);
  return total;
}

void ApplyLoadout(CVehicle* v) {
  if (!v || v != g_player_vehicle) return;
  for (int station = 0; station < VEHICLE_STATIONS; ++station) {
    const int count = g_player_loadout.counts[station];
    // The same count goes to each side, so a count of 2 puts 4 rounds on a paired station.
    const int counts[2] = {count, count};
    LoadStation(v, station, g_player_loadout.weapons[station], counts);
  }
  // Comes last because it reads the pylons and loadout numbers just written.
  InitStationSelection(v);
}

// Remembers the first station of each class and prefers AAM. With AGM on station 1 and AAM on
// station 3, the records are 1 and 3, the selection is 3 and the HUD is given 5. The current slot
// starts on the gun all the same.
void InitStationSelection(CVehicle* v) {
  if (!v || v != g_player_vehicle) return;
  v->selected_station_aa = v->selected_station_ag = -1;
  for (int s = 0; s < kStations; ++s) {
    const uint32_t c = classOf(selectionWeapon(v, s));
    if ((c & WEAPON_AAM) && v->selected_station_aa < 0) v->selected_station_aa = s;
    if ((c & WEAPON_AGM) && v->selected_station_ag < 0) v->selected_station_ag = s;
  }
  v->selected_station = v->selected_station_aa >= 0 ? v->selected_station_aa : v->selected_station_ag;
  if (v->selected_station_aa < 0 && v->selected_station_ag >= 0) HudSetWepsModeLamp(1);
  const int gun = v->loadout[0];
  if (gun >= 0 && gun < VEHICLE_WEAPON_SLOTS) {
    v->current_slot = &v->weapon_slots[gun];
    v->current_slot_index = gun;
  }
  v->current_gun = 0;
  HudSelectStation(0);
  if (v->selected_station >= 0) HudSelectStation(v->selected_station + 2);
}

// Takes away the models only; weapons, rounds and fuel stay as they were.
void RemovePylonStores(CVehicle* v) {
  if (!v) return;
  for (Pylon& p : v->pylons)
    for (int k = 0; k < 3; ++k) DeleteStoreNode(&p, k);
}

WeaponDef* StationWeapon(const CVehicle* v) {
  if (!v || v->selected_station < 0 || v->selected_station >= kStations) return nullptr;
  const Pylon& left = v->pylons[v->selected_station];
  // The rounds of both sides count, so the left pylon's weapon is still returned when only the
  // right one has rounds left.
  return left.weapon && loaded(v, v->selected_station) ? left.weapon : nullptr;
}

// Also returns false when the slot is already current, so false does not mean that the weapon is
// unavailable.
bool SelectWeaponSlot(CVehicle* v, int slot) {
  if (!v) v = g_current_vehicle;
  if (!v || slot < 0 || slot >= VEHICLE_WEAPON_SLOTS) return false;
  WeaponSlot* s = &v->weapon_slots[slot];
  if (v->current_slot == s || s->rounds <= 0 || !s->weapon || !(s->flags & SLOT_USABLE)) return false;
  v->current_slot = s;
  v->current_slot_index = slot;
  return true;
}

// Makes the station's weapon current but leaves selected_station to the caller. The rounds are
// checked on the pylons, not in the slot.
bool SelectStation(CVehicle* v, int station, bool allow_fuel_tanks) {
  if (!v || station < 0 || station >= kStations) return false;
  const int32_t number = v->loadout[station + 2];
  if (number < 0 || number >= VEHICLE_WEAPON_SLOTS || !loaded(v, station)) return false;
  if (!allow_fuel_tanks && (WeaponTraitFlags(selectionWeapon(v, station)) & WEAPON_ADDS_FUEL)) return false;
  v->current_slot = &v->weapon_slots[number];
  v->current_slot_index = number;
  return true;
}

void NextStation(int step, CVehicle* v) {
  if (!v) return;
  int s = v->selected_station + step;
  if (s > kStations - 1) s = 0;
  if (s < 0) s = kStations - 1;
  // The selection moves even onto an empty station or a tank, where SelectStation refuses and the
  // slot and HUD stay unchanged. The next call then steps on from there.
  v->selected_station = s;
  if (SelectStation(v, s, false) && v == g_player_vehicle) HudSelectStation(s + 2);
}

void CycleWeaponInClass(CVehicle* v) {
  if (!v || !v->current_slot) return;
  // The class comes from the weapon in use, not from the selected station, so nothing happens
  // while the current weapon has no class.
  const uint32_t c = classOf(v->current_slot->weapon);
  if (!c) return;
  const int from = v->selected_station < 0 ? 0 : v->selected_station;
  // Runs up to and including the starting station: from 2 the order is 3, 4, 0, 1, 2. The only
  // loaded station of its class is therefore chosen again.
  for (int k = 1; k <= kStations; ++k) {
    const int s = (from + k) % kStations;
    if (!loaded(v, s) || !(classOf(selectionWeapon(v, s)) & c)) continue;
    if (!SelectStation(v, s, false)) continue;
    selectAndShow(v, s);
    return;
  }
}

// Handles the guns first and then the stations, each only when the one in use has run out.
void AutoAdvanceStation(CVehicle* v) {
  if (!v) return;
  const int gun = v->current_gun == 1 ? 1 : 0, other = 1 - gun;
  auto gunRounds = [v](int g) {
    const int n = v->loadout[g];
    return n >= 0 && n < VEHICLE_WEAPON_SLOTS ? v->weapon_slots[n].rounds : 0.0f;
  };
  if (gunRounds(gun) <= 0 && gunRounds(other) > 0) {
    const int n = v->loadout[gun];
    // Noted before the switch, so that an emptied gun does not pull the player off another weapon
    // in use.
    const bool was_current = n >= 0 && n < VEHICLE_WEAPON_SLOTS && v->current_slot == &v->weapon_slots[n];
    v->current_gun = other;
    if (was_current) SelectWeaponSlot(v, v->loadout[other]);
  }
  const int selected = v->selected_station;
  if (selected < 0 || selected >= kStations || loaded(v, selected)) return;
  const uint32_t c = classOf(selectionWeapon(v, selected));
  int best = -1, best_priority = 0;
  for (int s = 0; s < kStations; ++s) {
    if (s == selected || !loaded(v, s)) continue;
    WeaponDef* w = selectionWeapon(v, s);
    if (WeaponTraitFlags(w) & WEAPON_ADDS_FUEL) continue;
    // The lowest value wins, and another class costs 100: priority 30 in the same class beats
    // priority 5 in another, which becomes 105. On a tie the lower station stays.
    const int priority = WeaponPriority(w) + ((classOf(w) & c) ? 0 : 100);
    if (best < 0 || priority < best_priority) best = s, best_priority = priority;
  }
  if (best < 0) return;
  // The selection moves on either way, but the current slot follows only if it held the spent
  // station's weapon.
  const bool station_was_current = v->current_slot && v->current_slot_index == v->loadout[selected + 2];
  if (station_was_current) SelectStation(v, best, false);
  selectAndShow(v, best);
}
