// Terrain features: craters that weapon impacts dig and patches of quicksand
// the game lays. Each is a circle cut into the ground models of the one
// partition cell that holds it, with a bowl of its own on a "QDEC_FEATURE"
// node under the world. Parameters come from "declient.qrd" at mission load;
// every feature made is recorded for the "qDEClient" save chunk.
#pragma once
#include <cstdint>

#include "app/CQSaveRegistry.h"

struct Node;
struct Material;

// QDecCraterParams::flags and QDecQuickSandParams::flags.
enum : uint32_t {
  QDEC_TEXTURED = 0x1008,  // any of these bits: the feature is textured
  QDEC_CRATER_DEFAULT_FLAGS = 0x100C,
  QDEC_QUICKSAND_DEFAULT_FLAGS = 0x1008
};

// QDecFeature::kind and the save record's kind.
enum : int32_t { QDEC_KIND_CRATER = 1, QDEC_KIND_QUICKSAND = 3 };

enum : int32_t {
  // An outline outside this range is refused: the feature's model holds a
  // quadrilateral and a triangle per outline point, and the model library
  // refuses vertices from 922 on.
  QDEC_MIN_POINTS = 3,
  QDEC_MAX_POINTS = 64,
  // One save chunk per feature: kind, the parameter block (a crater's 40
  // bytes and 4 zero bytes, or quicksand's 44), the reset mark. Pointer slots
  // hold pool indices (-1 for none).
  QDEC_RECORD_SIZE = 52,
  QDEC_SAVE_ORDER = 1000
};

// Filled from qDecGetCraterParams and the impact before each qDecCrater.
struct QDecCraterParams {
  uint32_t flags;
  int32_t points;     // outline vertices
  Material* surface;  // the ground material hit: chooses the crater texture
  float slope;        // carried, not used by the geometry
  float depth;
  float radius;
  float x, y, z;  // the impact point
  Node* node;     // the node hit, carried with the record
};

struct QDecQuickSandParams {
  uint32_t flags;
  int32_t points;
  Material* floor_material;  // null: the module's cycling floor and its side material
  Material* side_material;
  float slope;  // carried, not used by the geometry
  float depth;
  float radius;
  float x, y, z;  // the centre
  Node* node;
};

// At mission load, after the world is read (and before the animations are:
// animation names are resolved when a crater is made). Reads
// "declient.qrd" (missing: the numeric defaults), reseeds the engine's
// generator from the clock, registers the textures it names and loads them,
// and registers the save handler when saving is on. 0; -1 for a null world.
int qDecInit(Node* world);
// At mission unload and game shutdown: forgets the features, the patched
// ground nodes, the crater table and the quicksand materials; the features'
// nodes and models stay with the world. 0.
int qDecShutdown();
// The game clears it at start-up, before qDecInit: its saved games then
// hold no terrain features.
void qDecSetSaveEnabled(int32_t on);

// Copies of the defaults as "declient.qrd" left them; 0.
int qDecGetCraterParams(QDecCraterParams* out);
int qDecGetQuickSandParams(QDecQuickSandParams* out);

// Builds a crater and starts its texture entry's animation at the point: 0;
// -1 (reported with the stage that failed) with the scene unchanged.
int qDecCrater(const QDecCraterParams* params);
// Builds a quicksand patch: 0, or -1 as above; -1 at once when
// "declient.qrd" had no quicksand section.
int qDecQuickSand(const QDecQuickSandParams* params);

// Gives every patched ground node its model from the world file again,
// clears the feature counts of their cells, deletes every "QDEC_FEATURE"
// node with its model and forgets the feature records.
void qDecRemoveAll();

// The features kept for the save, in creation order.
int qDecFeatureCount();

// The "qDEClient" handler's callbacks: "Dummy" (the reset mark) and then
// "Crater%d" / "QSand%d", one record each; a load resets on the mark and
// rebuilds each feature (craters without their animation). A chunk that is
// not a whole record, or of an unknown kind, is reported and passed over.
int qDecSaveChunk(QSaveContext* context, void* user);
int qDecLoadChunk(QSaveContext* context, const char* key, const void* data, int size, void* user);
