// The class table: what the pool, the lists and the hierarchy do per node class,
// and the hooks through which the class modules and the model pool plug in.
// A hook left null gives the class's plain behaviour (noted per member).
#pragma once
#include <cstdio>

#include "app/CQSaveRegistry.h"
#include "qClass/kwNode.h"

struct KWClassOps {
  // kwNodeFree and the list deletion: kwWorldFree, kwLightFree, ... Null: kwNodeDeleteGeneric.
  int (*free_node)(Node* node);
  // Read for worlds (kwWorldAddChild, kwWorldDeleteChild, also used when a box
  // moves a node between cells) and sequences (kwSequenceDeleteChild); every
  // other class links and unlinks directly. Null: the raw link and unlink.
  int (*add_child)(Node* parent, Node* child);
  int (*delete_child)(Node* parent, Node* child);
  // The list deletion's removal of every child (a world's lights, sounds and cells).
  // Null: kwNodeDeleteChild on each child, stopping at the first failure.
  int (*delete_children)(Node* node);
  // kwNodeSetActive for a class that has its own (sound). Null: the active flag.
  int (*set_active)(Node* node, int value);
  // The class step of kwNodeUpdate: rebuild the local matrix when dirty (camera,
  // animate) or run kwWorldUpdate. Null: nothing.
  int (*update)(Node* node);
  // Multiplies the class's local transform onto the matrix-stack top (camera,
  // animate, light, sound). Null: no transform of its own.
  int (*multiply_local)(Node* node, int mode);
  // kwSequenceStep / kwAnimateStep of the per-frame world step. Null: nothing.
  int (*step)(Node* node);
  // Run as the record is released, however the node was deleted, for what the
  // record holds outside the pool (a sound node's reserved voice). Null: nothing.
  void (*release)(Node* node);
};

// Installs (copies) a class's hooks; null restores the plain behaviour.
void kwClassSetOps(int class_type, const KWClassOps* ops);
const KWClassOps* kwClassGetOps(int class_type);

// The node list that holds every node of the class (cameras 8 ... displays 15), or -1.
int kwClassList(int class_type);

// The world partition as the box update uses it; installed by the world node.
struct KWWorldPartitionOps {
  // kwWorldFindCellForBBox: the cell that holds the x and z extent, in the
  // world's space; (-1, -1) when none.
  int (*find_cell_for_bbox)(Node* world, int* col, float min_x, float max_x, float min_z, float max_z, int* row);
  // kwWorldInsertInCell: (-1, -1) makes the node a direct child of the world.
  int (*insert_in_cell)(Node* world, Node* node, int col, int row);
  // kwWorldCellTouch: the cell's heights must be recomputed.
  int (*cell_touch)(Node* world, int col, int row);
};
void kwSetWorldPartitionOps(const KWWorldPartitionOps* ops);
const KWWorldPartitionOps* kwGetWorldPartitionOps();

// The model pool's reference counting and bounds; installed by the model library.
struct KWModelOps {
  void (*add_ref)(Model3D* model);
  void (*release)(Model3D* model);
  int (*ref_count)(Model3D* model);
  // Fills the box (min x, y, z, max x, y, z) of the model.
  void (*bounds)(Model3D* model, float box[6]);
  // Returns an unreferenced model to its pool; non-zero when refused.
  int (*free_model)(Model3D* model);
};
void kwSetModelOps(const KWModelOps* ops);
const KWModelOps* kwGetModelOps();

// What the deep copy, the subtree utilities and the world file ask of the
// model library beyond the pool's counting; installed by the model library.
// Entries left null: copies share their prototype's models, nothing counts
// as animated or a facade, nothing is lit or reset, and the world file
// writes and reads empty material and model sections, leaving every node's
// model out.
struct KWModelLibraryOps {
  // kModModel3DIndex: the pool index, -1 for none.
  int (*index)(const Model3D* model);
  // The model in use at a pool index; null for any other index (free
  // records too), so that a file cannot attach a free record to a node.
  Model3D* (*at)(int index);
  // kModModel3DClone: a new unreferenced model, or null.
  Model3D* (*clone)(Model3D* model, int copy_materials, int special_only);
  int (*is_animated)(Model3D* model);
  // 1 for a facade (kind 1) that does not keep its own axis (flag 0x10).
  int (*is_facade)(Model3D* model);
  void (*reset_written_textures)(Model3D* model);
  void (*set_lighting)(Model3D* model, int on);
  // The world file's sections at the file's position: writers answer the
  // pool size written, readers the size read or -1. A failed write is told
  // by the file's error indicator, as an empty pool also writes 0.
  int (*write_materials)(FILE* file);
  int (*read_materials)(FILE* file);
  int (*write_models)(FILE* file);
  int (*read_models)(FILE* file);
  // kModReadModel: a new model read from the section at the file's position.
  Model3D* (*read_model)(FILE* file, int index);
};
void kwSetModelLibraryOps(const KWModelLibraryOps* ops);
const KWModelLibraryOps* kwGetModelLibraryOps();

// What the camera set-up asks of the model library's view set-up and what
// the world hands to its lighting and fog; installed by the model library.
// An entry left null skips that step.
struct Camera;
struct Light;
struct KWModelSceneOps {
  // kModSetFrustum: the camera-space frustum normals, after a field of view
  // or zoom change.
  void (*set_frustum)(Camera* camera);
  // kModTransformFrustum: the world-space normals, every set-up.
  void (*transform_frustum)(Camera* camera);
  // kModLightSetup: the rendered world's lights, once per render.
  void (*light_setup)(Node** nodes, Light** records, int count);
  // The fog setters of the model library's drawing state, in the world update.
  void (*set_fog_enable)(int on);
  void (*set_fog_linear)(int on);
  void (*set_fog_color)(const Vec3* colour);
  void (*set_fog_near)(float distance);
  void (*set_fog_far)(float distance);
  void (*set_fog_top)(float height);
  void (*set_fog_bottom)(float height);
  void (*set_fog_density)(float density);
  // kModApplyFogColor: after any of the fog setters.
  void (*apply_fog_color)();
};
void kwSetModelSceneOps(const KWModelSceneOps* ops);
const KWModelSceneOps* kwGetModelSceneOps();

// The sound module's calls that the camera's listener and the sound nodes
// make; installed by the sound module at its start-up. Null entries: no
// listener update, no sound found or played.
struct QSndSound;
struct QSndVoice;
struct KWSoundOps {
  float (*get_speed_of_sound)();
  int (*set_listener)(const Matrix34* matrix, const Vec3* velocity);
  QSndSound* (*find)(const char* name);
  QSndVoice* (*play)(QSndSound* sound, float volume);
  QSndVoice* (*play_3d)(QSndSound* sound, const Vec3* position, float volume, const Vec3* velocity);
  int (*set_3d)(QSndVoice* voice, const Vec3* position, const Vec3* velocity, int doppler);
  int (*stop)(QSndVoice* voice);
  int (*lock_voice)(QSndVoice* voice);
  int (*unlock_voice)(QSndVoice* voice);
};
void kwSetSoundOps(const KWSoundOps* ops);
const KWSoundOps* kwGetSoundOps();

// The save and load routines of the scene's save chunk "KWWorld" (the world
// node's fog), registered by kwNodeArrayInit while the save switch is on.
void kwSetWorldSaveHandlers(QSaveFunc save, QLoadFunc load);
void kwRegisterSaveChunk();
// Told of every node record as it is released, however the node went (and
// of every record still in use when the pool shuts down), before the record
// is cleared, so that a module keeping a node pointer can forget it. At most
// KW_RELEASE_WATCHERS; adding one twice keeps one. 1 when the table is full.
using KWReleaseWatcher = void (*)(Node* node);
enum { KW_RELEASE_WATCHERS = 8 };
int kwAddReleaseWatcher(KWReleaseWatcher fn);
void kwRemoveReleaseWatcher(KWReleaseWatcher fn);
void kwNotifyRelease(Node* node);
