// No AI pilots or route nets yet: the demo mission's placements are given
// in code (the player's jet where the demo world has it, on the carrier's
// deck) and no vehicle is computer-flown.
#include "game/ai/Ai.h"

void LoadMissionRecords(int, int) {}
void FreeMissionRecords(int) {}
void AIDisableAll() {}
void AIBuildGroups() {}

const std::vector<CCEVeh>& MissionPlacements() {
  static const std::vector<CCEVeh> demo = [] {
    auto place = [](const char* name, int32_t net, Vec3 at, float yaw, int32_t team) {
      CCEVeh r;
      r.name = name;
      if (net >= 0) r.nets = {net};
      r.position = at;
      r.yaw = yaw;
      r.team = team;
      return r;
    };
    return std::vector<CCEVeh>{place("pilotjet_00", -1, {1495, 12, 40}, 10, 1),
                               place("fighter_a_01", 1, {400, 300, -2000}, 180, 2),
                               place("heli_a_01", 2, {-600, 150, -1500}, 90, 2)};
  }();
  return demo;
}
