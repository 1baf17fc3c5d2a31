// The game's settings: the values the rooms read through their accessors,
// kept in the engine's settings store, with the detail rules of
// "detail.qrd" that choose their defaults by machine.
#pragma once
#include <cstdint>

struct Node;
struct QRdrNode;
struct QSysInfo;

// The Render, Display and Window rectangles: right and bottom are left +
// width and top + height, the last column and row one less.
struct ViewRect {
  int32_t left, top, right, bottom;
  int32_t width, height;
  int32_t last_column, last_row;
  int32_t depth;  // colour depth in bits
  Node* node;     // window node (Render), display node (Display), none (Window)
};

// A point on the screen, in pixels.
struct ViewPoint {
  float x, y;
};

// Registers the settings with their defaults and reads the stored ones. 0,
// with nothing registered, when "detail.qrd" cannot be opened. The default
// command table is built (build_default_commands, when given) before the
// registry is read, so that stored key bindings override it.
int LoadSettings(void (*build_default_commands)());
// Network is forced off, then the store writes the registry; its result
// (0 when the registry could not be written; the old file then stays).
int SaveSettings();

// The detail rules: the value of the key's first pair whose condition holds
// on this machine, else fallback (also when the tree or the key is missing).
int DetailLookup(QRdrNode* tree, const QSysInfo& machine, const char* key, int fallback);
// An integer as it is, a float toward zero, a text through the symbol table
// (an unknown one is 0), anything else 0.
int DetailValueAsInt(const QRdrNode* value);

// The hardware selector: 1 makes the family setters below write the _HW
// settings, 0 the _SW ones.
void SetHWCardFlag(int flag);
int GetHWCardFlag();
// 0 high, 1 medium, 2 low; also sets the effects display level (2, 1, 0).
void SetEffectsLevel(int level);
// GFX_... bits; GFX_GLOBAL_LIGHT also switches the "sunlight" node.
void SetGfxFlags(int flags);
enum : int {
  GFX_LIGHTING = 1,
  GFX_TRANSPARENCY = 2,
  GFX_MMX = 4,
  GFX_PERSPECTIVE = 8,
  GFX_GLOBAL_LIGHT = 16,
  GFX_ALL_VIDEO_BUFFER = 0x10000
};
// 0, 1, 2; the bound camera's LOD multiplier follows (1.0, 0.75, 0.5).
void SetObjectLOD(int level);
void SetTextureMemory(int level);
void SetGameCtlOptions(int options);
void SetGameIntensity(int intensity);
// Non-zero mutes; the sound module is told only when the value changes.
void SetMuteSound(int on);
void SetSoundVolume(float volume);
void SetSoundLOD(int level);
// The name the pilot flies under: at most PLAYER_NAME_MAX characters kept.
enum { PLAYER_NAME_SIZE = 20, PLAYER_NAME_MAX = PLAYER_NAME_SIZE - 1 };
void SetPlayerName(const char* name);
const char* GetPlayerName();
// 1 (the default): the 3D driver draws; 0 before the settings are loaded.
void SetD3DFlag(int on);
int GetD3DFlag();
// 0 off, 1 to 10 the CD track.
void SetCDAudio(int track);
int GetCDAudio();
int GetFullScreen();
void SetFullScreen(int on);
// 1: the full HUD.
int GetHUDFlag();
void SetHUDFlag(int on);
void SetHWAPI(int api);
int GetJoystick();
// Once input is open, kept only when a joystick is present.
void SetJoystick(int on);
void SetJoystickNumAxes(int count);
void SetJoystickNumButtons(int count);
void SetNetwork(int on);
int GetNetwork();
void SetNetListen(int on);
// The network session's port and the LAN discovery port (UDP both); the
// defaults work on the loopback and on a LAN alike.
enum : int { NET_DEFAULT_SESSION_PORT = 47624, NET_DEFAULT_DISCOVERY_PORT = 47625 };
void SetNetSessionPort(int port);
int GetNetSessionPort();
void SetNetDiscoveryPort(int port);
int GetNetDiscoveryPort();
void SetBRS(int value);
int GetBRS();
void SetAmmo(int value);
int GetAmmo();
void SetFuel(int value);
int GetFuel();
void SetAutoChaffFlares(int on);
int GetAutoChaffFlares();
void SetAutoGear(int on);
int GetAutoGear();
void SetDefaultView(int view);
int GetDefaultView();
void SetEnemySkill(int skill);
int GetEnemySkill();
void SetPlayerSpeed(int speed);
int GetPlayerSpeed();

// The main camera (camera list) by name: its horizontal field of view
// follows the Render shape and it becomes the 3D-sound listener.
void BindCameraNode(const char* name);
// The main camera bound by the camera views; null while none is.
Node* GetCameraNode();
// The window node (window list) that shows the Render rectangle.
void BindRenderNode(const char* name);
// The display node (display list) that shows the Display rectangle.
void BindDisplayNode(const char* name);
void SetRenderOrigin(int x, int y);
void SetRenderSize(int width, int height);
ViewRect* GetRender();
void SetDisplayOrigin(int x, int y);
void SetDisplaySize(int width, int height);
ViewRect* GetDisplay();
int GetDisplayWidth();
int GetDisplayHeight();
void SetDisplayDepth(int bits);
int GetDisplayDepth();
void SetWindowOrigin(int x, int y);
void SetWindowSize(int width, int height);
ViewRect* GetWindow();
int GetWindowWidth();
int GetWindowHeight();
// 1: the render buffer is half size and shown pixel-doubled.
void SetReplicate(int on);
int GetReplicate();
// The video mode: 3, 5, 6 and 7 size the three rectangles and Replicate
// (the bound window and display nodes with them) and store VMode; any other
// mode leaves them and stores VMode 0.
void SetVideoMode(int mode);
// The rectangles sized for the mode they are in, VMode left as it is: the
// whole screen back after a view took part of it.
void ResetViewRects();
// The mode the rectangles are sized for, which the video runs (5 before
// any is set).
int GetVMode();
// The player's choice for the next flight: VMode stored (kept for the next
// start) when the mode is 3, 5, 6 or 7, the rectangles left to the running
// mode; any other mode changes nothing.
void ChooseVideoMode(int mode);
// The stored VMode when it is one of the four modes, else the running one.
int GetChosenVideoMode();
int GetVStride();

// The common rectangle steps: move keeping the size, resize keeping the
// origin, and clamp a point to left .. last column, top .. last row.
void ViewRectSetOrigin(ViewRect* rect, int x, int y);
void ViewRectSetSize(ViewRect* rect, int width, int height);
ViewPoint ViewRectClampPoint(const ViewRect* rect, ViewPoint point);
// A point of the Display into the Render rectangle (halved with Replicate).
ViewPoint MapDisplayPointToRender(ViewPoint point);
