// The first demo world, read from the world file that the scripts of
// data/scripts/worlds/demo write at build time: a textured ground of 16 x 16
// tiles (grass, with a sea along the east) ringed by open sea out to the
// fog, towers with two levels of detail, a carrier with a jet on its deck,
// the sun, and the cameras, window and display that show it, named as the
// game looks them up ("world1", "camera1", "camera2", "window1", "display",
// "acarrier_01", "pilotjet_00" and their parts).
#pragma once

struct Node;

struct DemoWorld {
  Node* world = nullptr;
  Node* camera = nullptr;
  Node* window = nullptr;
  Node* display = nullptr;
  Node* sun = nullptr;
};

// In the run tree.
inline constexpr char kDemoWorldFile[] = "qbd\\demo.qbd";

// World units are 10 metres: the ground spans 4000 units each way.
inline constexpr float kDemoGroundSize = 4000.0f;
// The flight path's loop, seconds.
inline constexpr float kDemoLoopSeconds = 60.0f;

// After the video mode is open, the node array and the model pools exist
// (at their default sizes, which the file's pools have): the world file
// read, the textures loaded (from the texture library, the default texture
// for any it lacks), the view sized to the screen, the boxes up to date,
// the camera at the start of its path. 0, or -1 (reported) when the file
// cannot be read or lacks a node the demo shows.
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
