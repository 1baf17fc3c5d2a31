// The terrain features' state: one struct, reset in one place, and the
// feature records the builder, the removal and the save chunk share.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qDEClient/qDEClient.h"
#include "qMath/qMath.h"

struct KWCell;
struct QGeoPatch;
struct Animation;

// One entry of the crater texture table; entry 0 is the default.
struct QDecTexture {
  Material* surface;  // the ground's material (entry 0: none)
  Material* material; // null: the crater takes the hit surface's material
  // Kept as a name: animations load after qDecInit, so it is found when a
  // crater is made. Empty for none.
  std::string anim;
};

// A feature being built or standing: the node's environment_data points at it.
struct QDecFeature {
  int32_t kind;
  QDecCraterParams crater;       // kind 1
  QDecQuickSandParams quicksand; // kind 3
  std::vector<Vec3> outline;
  float min_x, min_z, max_x, max_z;
  KWCell* cell;
  QGeoPatch* patch;  // until applied
  const QDecTexture* texture;  // a crater's table entry
  Node* node;  // its "QDEC_FEATURE" node
};

// What the save keeps of a feature.
struct QDecRecord {
  int32_t kind;
  QDecCraterParams crater;
  QDecQuickSandParams quicksand;
};

struct QDecState {
  Node* world = nullptr;
  QDecCraterParams crater{QDEC_CRATER_DEFAULT_FLAGS, 7, nullptr, 0.0f, 4.0f, 20.0f, 0, 0, 0, nullptr};
  QDecQuickSandParams quicksand{QDEC_QUICKSAND_DEFAULT_FLAGS, 7, nullptr, nullptr, 40.0f, 4.0f, 20.0f, 0, 0, 0, nullptr};
  std::vector<QDecTexture> textures = std::vector<QDecTexture>(1);  // the crater texture table
  Material* floor_material = nullptr;
  Material* side_material = nullptr;
  std::vector<std::string> quicksand_names;
  int32_t enabled = 0;       // the quicksand section was read
  int32_t save_enabled = 1;  // survives qDecShutdown: the game sets it once
  std::vector<QDecRecord> records;
  std::vector<Node*> patched;  // ground nodes whose models were replaced, each once
  std::vector<std::unique_ptr<QDecFeature>> features;  // standing features
};

extern QDecState qdec;

// The defaults before any file is read.
void _qDecResetDefaults();
// Builds a feature of either kind; animate: start a crater's animation.
int _qDecBuild(int32_t kind, const QDecCraterParams* crater, const QDecQuickSandParams* quicksand, int animate);
