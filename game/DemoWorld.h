// The first demo world, built by engine calls until the world file and the
// script keywords take it over: a textured ground of 16 x 16 tiles (grass,
// with a sea along the east), towers with two levels of detail, a carrier
// with a jet on its deck, the sun, and the camera, window and display that
// show it, named as the game looks them up ("world1", "camera1", "window1",
// "display", "acarrier_01", "f18_00", each with "healthy" under it).
#pragma once

struct Node;

struct DemoWorld {
  Node* world = nullptr;
  Node* camera = nullptr;
  Node* window = nullptr;
  Node* display = nullptr;
  Node* sun = nullptr;
};

// World units are 10 metres: the ground spans 4000 units each way.
inline constexpr float kDemoGroundSize = 4000.0f;
// The flight path's loop, seconds.
inline constexpr float kDemoLoopSeconds = 60.0f;

// After the video mode is open, the node array and the model pools exist:
// the textures (from the texture library, the default texture for any it
// lacks), the nodes with their boxes up to date, the camera at the start of
// its path. 0, or -1 (reported) when the pools cannot hold it.
int DemoWorldBuild(DemoWorld* out);
// The camera where the fixed flight path has it t seconds in.
void DemoWorldFly(const DemoWorld& demo, float t);
// After the video mode opens: the renderer's fills for the screen's format,
// the span buffer for its rows, the clear switched on.
void DemoWorldOpenRenderer();
// One frame of the camera's view into the render buffer on the path the
// video mode chose (cleared first), with the light points; not presented.
void DemoWorldDraw(const DemoWorld& demo);
// Shows the render buffer: through the back buffer on the software path.
void DemoWorldPresent();
