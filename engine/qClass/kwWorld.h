// World nodes: the root of a scene, with its area partition (a grid of
// cells over x and z into which the world's descendants are sorted by their
// boxes), its fog handed to the model library, the lights and sounds
// attached to it, and the "KWWorld" save chunk of its fog. The world record
// and its cells are written field by field into world files, in this order.
#pragma once
#include <cstdint>

#include "app/CQSaveRegistry.h"
#include "qClass/kwNode.h"
#include "qMath/qMath.h"

struct Light;
struct Sound;

// World::dirty: what the next world update must do.
enum : uint32_t {
  KW_WORLD_FOG_STATE = 0x01,
  KW_WORLD_FOG_COLOUR = 0x02,
  KW_WORLD_FOG_RANGE = 0x04,
  KW_WORLD_FOG_DENSITY = 0x08,
  KW_WORLD_CELLS = 0x10,  // cells on the dirty list
  KW_WORLD_FOG_ALTITUDE = 0x20,
  KW_WORLD_FOG_ALL = 0x2F
};

// KWCell::cell_flags.
enum : uint32_t { KW_CELL_DIRTY = 0x001, KW_CELL_HEIGHTS_VALID = 0x100 };

enum {
  KW_CELL_MAX_NODES = 32767,  // node_count is 16 bits: a full cell sends nodes to the world itself
  // A grid of 256 x 256 cells, far more than a world needs (the demo world
  // has 16 x 16); a cell size that would give more is refused, as is a world
  // file's grid: building and freeing a grid takes time by its cells.
  KW_WORLD_MAX_CELLS = 1 << 16,
  KW_WORLD_MAX_DEC_FEATURES = 255
};

// The name of the groups that gather the border cells' nodes of a virtual partition.
inline constexpr char KW_VAP_STATICS[] = "VAP_statics";

struct KWCell {
  uint32_t cell_flags;
  uint32_t visibility_mask;  // drawn only when it shares a bit with the camera cell's
  float x0;                  // the cell's smallest x
  float z0;                  // the cell's largest z
  float box[6];              // x and z from the grid, y the height range of its nodes
  Vec3 sphere_centre;
  float sphere_radius;
  uint8_t reserved;
  uint8_t dec_feature_count;  // terrain-feature patches cut into the cell
  int16_t node_count;
  Node** nodes;
};

struct World {
  uint32_t dirty;  // 1 after creation
  int32_t dirty_count;
  int32_t dirty_capacity;
  KWCell** dirty_cells;
  int32_t fog_state;  // 0 none, 1 linear, other exponential
  Vec3 fog_colour;
  float fog_near;
  float fog_far;
  float fog_top;  // the height-fog band
  float fog_bottom;
  float fog_density;
  float origin_x;  // the partition's smallest x
  float origin_z;  // its largest z
  float extent_x;
  float extent_z;  // negative: the grid runs towards smaller z
  float max_x;     // origin_x + extent_x
  float min_z;     // origin_z + extent_z
  int32_t max_dec_features;  // 16 after creation
  int32_t virtual_partition;
  float cell_size_x;
  float cell_size_z;  // negative like extent_z
  float half_cell_x;
  float half_cell_z;
  float inv_cell_x;
  float inv_cell_z;
  float cell_radius_neg;  // minus half the cell diagonal
  float tolerance_x;      // how far a box may reach beyond its cell
  float tolerance_z;
  int32_t columns;
  int32_t rows;
  KWCell** cells;  // rows of columns cells; null without a grid
  float reserved[3];  // 1.0
  int32_t light_count;
  Node** light_nodes;
  Light** light_records;
  int32_t sound_count;
  Node** sound_nodes;
  Sound** sound_records;
  int32_t partition_shared;  // the rows are someone else's: freeing the grid leaves them
};

// The 36 bytes of a world's "KWWorld" save entry.
enum { KW_WORLD_SAVE_BYTES = 36 };

// Installs the world's hooks into the class table and the partition table;
// every constructor does it.
void kwWorldInstallClass();

// Operations answer 0, 3 for a node of another class, 5 for a null node or record.
// Lists 6 and 13, no grid. Null when the pool is full.
Node* kwWorldNew();
// Detaches its lights, sounds, children and cell nodes, frees the grid and
// arrays, then deletes the node.
int kwWorldFree(Node* world);
int kwWorldSetOrigin(Node* world, float x, float z);
int kwWorldSetExtents(Node* world, float x, float z);
// Builds the grid over the origin and extents; the nodes of an earlier grid
// and the world's direct children are placed in the new one. 1 (reported,
// nothing changed) for a cell size of 0, of the other sign than its extent,
// or one giving an empty grid or more than KW_WORLD_MAX_CELLS cells.
int kwWorldSetPartition(Node* world, float cell_x, float cell_z);
// Frees the grid; the nodes it held are no longer the world's (their cell
// and the world as parent are forgotten).
int kwWorldFreePartition(Node* world);
int kwWorldSetInclusionTolerance(Node* world, float x, float z);
// Above 255 (reported) stores 255.
int kwWorldSetMaxDECFeatureCount(Node* world, int count);
// With on, gathers each border cell's nodes under a new "VAP_statics" node;
// 5 (reported, the flag stored) without a grid.
int kwWorldSetVirtualPartition(Node* world, int on);

// The cell of a point clamped into the grid (0.1 inside its edges).
int kwWorldGetCellIndex(Node* world, int* col, float x, float z, int* row);
// col, row: the cell in an unbounded grid; clamped_*: the cell as above;
// inside: 1 when the point lay within the margins, where the two agree.
int kwWorldGetCellIndexWrap(Node* world, int* col, float x, float z, int* row, int* clamped_col, int* clamped_row,
                            int* inside);
// Null (reported) for a null world or record and outside the grid.
KWCell* kwWorldGetCell(Node* world, int col, int row);
// The cell that holds a box's x and z extent (in the world's space) within
// the inclusion tolerance; (-1, -1) when none.
int kwWorldFindCellForBBox(Node* world, int* col, float min_x, float max_x, float min_z, float max_z, int* row);

// A landmark stays a direct child; another node goes into the cell of its
// box, or stays a direct child when no cell holds it.
int kwWorldAddChild(Node* world, Node* node);
// 1 (reported) when the node is not the world's.
int kwWorldDeleteChild(Node* world, Node* node);
// (-1, -1), or a full cell: a direct child.
int kwWorldInsertInCell(Node* world, Node* node, int col, int row);
// The cell's heights are recomputed at the world's next update.
int kwWorldCellTouch(Node* world, int col, int row);
int kwWorldCellMarkDirty(Node* world, World* record, KWCell* cell);
int kwWorldCellUpdateBBox(KWCell* cell);
// From the node update: the fog the setters changed (all of it while more
// than one world exists) goes to the model library, and the dirty cells'
// heights are recomputed.
int kwWorldUpdate(Node* world);

int kwWorldSetFogState(Node* world, int state);
int kwWorldSetFogColor(Node* world, float r, float g, float b);
int kwWorldSetFogAltitude(Node* world, float bottom, float top);
int kwWorldSetFogRange(Node* world, float near_distance, float far_distance);
int kwWorldSetFogDensity(Node* world, float density);
int kwWorldGetFogState(Node* world, int* state);
int kwWorldGetFogColor(Node* world, float* r, float* g, float* b);
int kwWorldGetFogAltitude(Node* world, float* bottom, float* top);
int kwWorldGetFogRange(Node* world, float* near_distance, float* far_distance);
int kwWorldGetFogDensity(Node* world, float* density);

int kwWorldAddLight(Node* world, Node* light);
// As a light's or sound's record goes, however the node was deleted: it
// leaves every world it was attached to. Their classes' release hooks call it.
void kwWorldReleaseMember(Node* node);
// 5 (reported, nothing changed) when the two are not attached.
int kwWorldDeleteLight(Node* world, Node* light);
int kwWorldAddSound(Node* world, Node* sound);
int kwWorldDeleteSound(Node* world, Node* sound);
// At the start of each render of the world.
int kwWorldSetupLights(Node* world);
int kwWorldUpdateLights(Node* world);
int kwWorldUpdateSounds(Node* world);

// The "KWWorld" chunk: one entry per world, keyed by its name.
int kwWorldSaveChunk(QSaveContext* context, void* user);
int kwWorldLoadChunk(QSaveContext* context, const char* key, const void* data, int size, void* user);
