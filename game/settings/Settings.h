// The game's settings: the values the rooms read through their accessors,
// kept in the engine's settings store.
#pragma once
#include <cstdint>

struct Node;

// The Render, Display and Window rectangles: right and bottom are left +
// width and top + height, the last column and row one less.
struct ViewRect {
  int32_t left, top, right, bottom;
  int32_t width, height;
  int32_t last_column, last_row;
  int32_t depth;  // colour depth in bits
  Node* node;     // window node (Render), display node (Display), none (Window)
};

// Registers the settings with their defaults and reads the stored ones. 0,
// with nothing registered, when "detail.qrd" cannot be opened.
int LoadSettings();
// Network is forced off, then the store writes the registry; its result.
int SaveSettings();

int GetVMode();
// 3, 5, 6 and 7 size the three rectangles and Replicate; any other mode
// leaves them and sets VMode to 0.
void SetVideoMode(int mode);
int GetD3DFlag();
// 1: the hardware 3D driver opens the video; 0 the software renderer.
void SetD3DFlag(int on);
int GetFullScreen();
void SetFullScreen(int on);
int GetHUDFlag();
void SetHUDFlag(int on);
int GetJoystick();
// Once input is open, kept only when a joystick is present.
void SetJoystick(int on);
int GetNetwork();
int GetCDAudio();
// 0 off, 1 to 10 the CD track.
void SetCDAudio(int track);
int GetReplicate();
int GetVStride();
ViewRect* GetRender();
ViewRect* GetDisplay();
ViewRect* GetWindow();
// The main camera bound by BindCameraNode; null while none is.
Node* GetCameraNode();
// The scene's nodes that the rectangles and the camera stand for, found by
// name once a world is loaded. The window node (window list) takes the
// Render rectangle's origin and size, the display node (display list) the
// Display rectangle's; the camera (camera list) gets a horizontal field of
// view matching the Render rectangle and becomes the 3D-sound listener. A
// missing node is reported ("Cannot find node %s") and binds nothing.
void BindRenderNode(const char* name);
void BindDisplayNode(const char* name);
void BindCameraNode(const char* name);
