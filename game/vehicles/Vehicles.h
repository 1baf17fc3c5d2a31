// The vehicles and their camera views as the application and the flying
// frame call them.
#pragma once

struct Node;
struct Vec3;

// "camparam.qrd": the camera views' parameters.
void LoadCameraParams();
// Registers the flying commands with their default keys, before the
// settings read the stored bindings.
void BuildDefaultCommands();
struct CVehicle;
// Removes one vehicle from the list and frees it; nothing is left that names
// it (other vehicles' targets, the global pointers, its target reference).
void DestroyVehicle(CVehicle* vehicle);
// At mission unload, restart and exit: the jammers, every vehicle, every
// type, the target references.
void FreeVehicles();
// Where the gun's aim point lies this frame.
void UpdateGunAimPoint();
// Where the gun ray met something in the last frame; false when it met
// nothing.
bool GunAimPoint(Vec3* out);
// The main 3D view (main_view 1), its tint and the picture-in-picture views
// into the renderer's target.
void DrawViewEffects(int main_view);
// The main camera view (0 to 10); 8 shows no cockpit.
int GetViewType();
enum { VIEW_NO_COCKPIT = 8 };

// The player's aircraft nodes the cockpit pass switches, found at set-up;
// null until a player vehicle exists.
struct PlayerCockpitNodes {
  Node* healthy;
  Node* cockpit1;
  Node* g372;
};
extern PlayerCockpitNodes g_player_cockpit;
// The virtual cockpit's head-look offsets, radians.
extern float g_cockpit_look_pitch;
extern float g_cockpit_look_heading;

// The mission's load, restart and flight start.
// "ILS.qrd": the carrier approach limits.
void ReadIlsSettings();
// The cockpit's instruments from the viewed vehicle.
void UpdateCockpitInstruments(CVehicle* vehicle, int active_count);
// The player's weapon stations from the mission's loadout.
void LoadPlayerStations(CVehicle* player);
// The HUD's mode follows the main view.
void SyncHudModeWithView();
// The flying commands' callbacks bound, at the player's set-up.
void RegisterPlayerCommands();
// The window camera back to free look, no padlock, no tracked weapon.
void ResetWindowCamera();
// The window camera's objective view moves on to the next objective.
void CycleObjectiveView();
// The vehicle becomes the viewed one (null: nothing): the map follows it,
// the camera is reset for it, the HUD mode follows the view; the player's
// aircraft becomes live and the current vehicle again.
void MakeViewedVehicle(CVehicle* vehicle);
// The player's lives left, shown on the HUD.
void SetPlayerLives(int count);
// The player's double-speed switch (the frame timer at scale 2 while on).
void SetDoubleSpeed(int on);
