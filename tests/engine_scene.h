// The engine brought up for a test, a fuzz harness or a benchmark on a screen
// of the chosen format, in the order the application starts it
// (CQGameApp::InitEngine: lists, reader, model library, scene graph, effects,
// renderer, images), each pool with its module, and taken down in the reverse
// order. Whatever a previous scene in the process left is cleared first, so
// each scene starts from empty pools.
#pragma once

// A module above the model library that takes its place in the order (the
// effects, between the scene graph and the renderer); both calls given or none.
struct EngineSceneModule {
  int (*start)() = nullptr;
  int (*stop)() = nullptr;
};

struct EngineSceneOptions {
  // The screen a video device would give: 5-6-5 or 5-5-5 pixels, and the
  // hardware (Direct3D) path or the software one.
  bool format555 = false;
  int hardware_mode = 0;
  // Pool sizes, 0 for the defaults; harnesses that rebuild a scene for every
  // input keep them small, as clearing the full pools costs more than a run.
  int node_pool = 0;
  int model_pool = 0;
  int material_pool = 0;
  // Whether the node pool registers its save chunk.
  bool node_saves = true;
  EngineSceneModule effects = {};
  // The software renderer's state (tests that only build scenes leave it be).
  bool renderer = false;
};

class EngineScene {
 public:
  explicit EngineScene(const EngineSceneOptions& options = {});
  ~EngineScene();
  EngineScene(const EngineScene&) = delete;
  EngineScene& operator=(const EngineScene&) = delete;

  // The model library and both pools made anew at the scene's sizes, the
  // rest kept: for harnesses that give every input fresh pools but build the
  // costly state once per process.
  void ResetPools();
  // Every node, model and material gone, the pools kept at their sizes: for
  // harnesses that empty the scene before each input ends, where making the
  // pools anew would free in one input what the one before allocated.
  void EmptyPools();

  // The screen's pixel format, as the video device sets it on a mode change.
  static void SetFormat(bool format555);

 private:
  void startPools();
  void stopPools();

  EngineSceneOptions options_;
};
