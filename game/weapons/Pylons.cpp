// The pylons of a vehicle: left stations 1 to 5, then right, each with up to
// three nodes named from "?pylon?" (side, station), the second and third
// lettered b and c; station 2 letters its first node a as well.
#include <cstdio>

#include "game/weapons/Weapons.h"
#include "game/world/Vehicle.h"
#include "qClass/kwCopy.h"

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
