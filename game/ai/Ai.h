// The computer-controlled pilots and their route networks as the mission's
// load, restart and unload call them.
#pragma once
#include <vector>

#include "game/world/Placement.h"

// The mission's vehicle placement and route records; with_routes 1 also
// the route nets, net types, nodes and the nets' graphs. id: theatre x 100
// + mission.
void LoadMissionRecords(int with_routes, int id);
void FreeMissionRecords(int with_routes);
// Every AI pilot waits until the mission's animations wake it.
void AIDisableAll();

// The mission's vehicle placements, in file order, until the records are
// freed.
const std::vector<CCEVeh>& MissionPlacements();
// The AI's groups of the vehicles on each route net.
void AIBuildGroups();
