// No vehicles or camera views yet: the main view is the world's "camera1"
// where the world script put it, drawn on the video mode's path.
#include "game/vehicles/Vehicles.h"

#include "qClass/kwList.h"
#include "qClass/kwRender.h"
#include "qVideo/qVideo.h"

PlayerCockpitNodes g_player_cockpit = {};
float g_cockpit_look_pitch = 0;
float g_cockpit_look_heading = 0;

void LoadCameraParams() {}
void BuildDefaultCommands() {}
void UpdateGunAimPoint() {}
int GetViewType() { return 0; }

void DrawViewEffects(int) {
  Node* camera = kwListFindNode(KW_LIST_CAMERAS, "camera1");
  if (!camera) return;
  if (qVidHardwareMode) kwCameraRenderHardware(camera, 0);
  else kwCameraRender(camera, 0);
}

void ReadIlsSettings() {}
void UpdateVehicles() {}
void LoadPlayerStations(CVehicle*) {}
void RegisterPlayerCommands() {}
void ResetWindowCamera() {}
void CycleObjectiveView() {}
void SetScore(int) {}
void SetPlayerLives(int) {}
void SetDoubleSpeed(int) {}
