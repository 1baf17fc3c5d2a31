// The link tables through which the rooms call upward, filled in one place
// at start and checked there: a missing entry ends the program, named.
#pragma once
#include <string>
#include <vector>

#include "game/ai/Ai.h"
#include "game/app/Vantir2Calls.h"
#include "game/frontend/MultiplayerDialogs.h"
#include "game/hud/CHudInset.h"
#include "game/hud/Hud.h"
#include "game/hud/CHudMapPage.h"
#include "game/hud/CHudMarkers.h"
#include "game/hud/CHudMessages.h"
#include "game/hud/CHudObjectives.h"
#include "game/hud/CHudRadar.h"
#include "game/hud/CHudTargets.h"
#include "game/hud/CHudTimer.h"
#include "game/mission/EnemySpawns.h"
#include "game/mission/MissionCalls.h"
#include "game/mission/ScriptCommands.h"
#include "game/mission/Voices.h"
#include "game/netgame/Netgame.h"
#include "game/vehicles/CameraViews.h"
#include "game/vehicles/LandingApproach.h"
#include "game/vehicles/PlayerPlacement.h"
#include "game/vehicles/VehicleMotion.h"
#include "game/world/FlightShared.h"
#include "game/world/WeaponShared.h"

// Every table, by the global it is installed into.
struct GameLinks {
  Vantir2Calls app;
  MissionCalls mission;
  FlightCalls flight;
  WeaponCalls weapon;
  PlayerEventCalls events;
  MotionCalls motion;
  WindowCameraMission window_camera;
  AiCalls ai;
  VoiceCalls voice;
  GameInterpCalls interp;
  NetGameCalls net;
  WindowCameraCalls hud_window_camera;
};

// The program's links: a single-player game's ("no network": its entries
// answer that no peer exists), or a network game's.
enum class GameLinkSet { kNoNetwork, kNetwork };
GameLinks ProgramLinks(GameLinkSet set = GameLinkSet::kNoNetwork);
// Every table replaced by the links' own.
void InstallGameLinks(const GameLinks& links);
// The installed entries left null, as "TABLE.entry not installed" each;
// each one is reported through qErrReport too.
std::vector<std::string> CheckGameLinks();
// The start: the links installed and checked; a missing entry is said on
// standard error and the program ends with code 1.
void StartGameLinks(const GameLinks& links);
