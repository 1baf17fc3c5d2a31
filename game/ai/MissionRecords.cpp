// The mission's route records and graphs in their load and free order, and
// the placements as the vehicles' set-up takes them.
#include "game/ai/Ai.h"
#include "game/ai/RouteGraph.h"
#include "game/ai/RouteRecords.h"

namespace {
std::vector<CCEVeh> g_placements;
}

void LoadMissionRecords(int with_routes, int id) {
  const int campaign = id / 100, mission = id % 100;
  if (with_routes) {
    LoadNodes(campaign);
    LoadNetTypes();
    LoadNets(campaign);
  }
  LoadVehicleRecords(campaign, mission);
  g_placements.clear();
  for (const auto& entry : g_vehicle_records.entries) g_placements.push_back(*entry.record);
  if (with_routes) BuildRouteGraphs();
}

void FreeMissionRecords(int with_routes) {
  if (with_routes) FreeRouteGraphs();
  FreeVehicleRecords();
  g_placements = {};
  if (with_routes) {
    FreeNets();
    FreeNetTypes();
    FreeNodes();
  }
}

const std::vector<CCEVeh>& MissionPlacements() { return g_placements; }
