// The class table: what the pool, the lists and the hierarchy do per node class,
// and the tables through which the layers above plug in.
// A hook left null gives the class's plain behaviour (noted per member).
#pragma once
#include <cstdint>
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

// ---- Calls the scene graph makes into the layers above it ----
// The scene graph sits below the model library, the sound module and the 2D
// library. Everything it asks of them goes through one table per layer,
// installed by that layer's start-up (kModInit, qSndInit, the 2D library's
// effect layer); nothing else in the scene graph calls up. An entry left
// null gives the plain behaviour noted beside it.
struct Camera;
struct Light;
struct Material;
struct KWHit;
struct KWHitList;
struct QSndSound;
struct QSndVoice;

// The model library (kModInit).
struct KWModelLibrary {
  // The pool's counting and bounds, as nodes take and drop models. Null: no
  // counting, an empty box, nothing freed.
  void (*add_ref)(Model3D* model);
  void (*release)(Model3D* model);
  int (*ref_count)(Model3D* model);
  // Fills the box (min x, y, z, max x, y, z) of the model.
  void (*bounds)(Model3D* model, float box[6]);
  // Returns an unreferenced model to its pool; non-zero when refused.
  int (*free_model)(Model3D* model);

  // What the deep copy, the subtree utilities and the world file ask of the
  // pool. Null: copies share their prototype's models, nothing counts as
  // animated or a facade, nothing is lit or reset, and the world file writes
  // and reads empty material and model sections, leaving every node's model out.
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

  // The camera set-up's view and the world's lighting and fog. Null: the step is skipped.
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

  // The camera render (kwRender.h). Null: no model is drawn, every sphere is
  // inside and may show, the footprint holds every point, every zone shows,
  // and the drawing state is left alone.
  int (*draw)(Node* node, int clip_flags);  // the draw routine in use
  // kModSphereInFrustum: 0 inside or crossing (flags: the planes still cut),
  // else the plane bit outside (0x20 for the far plane alone).
  uint32_t (*sphere_in_frustum)(const Vec3* centre, uint32_t* flags, float radius);
  int (*hse_test_sphere)(const Vec3* centre, float radius);  // 1 may show
  void (*set_view)(Camera* camera);
  void (*set_alpha)(float opacity);
  void (*set_ambient)(const Vec3* colour, float intensity);
  void (*set_overwrite)(int on);
  int (*get_fog_enable)();
  float (*get_fog_near)();
  // The footprint polygon of the cell culling: prepared once per render (0
  // refused), then one point at a time (1 inside within the margin).
  int (*point_in_polygon_init)(const Vec3* points, int n);
  int (*point_in_polygon)(const Vec3* point, float margin);
  // The zone set of the view (count, then up to three zones; 255 every
  // zone), and whether a zone shows in it (the render and the queries).
  void (*set_regions)(const uint8_t set[4]);
  int (*region_visible)(int zone);

  // The polygon tests of the scene queries (kwQuery.h). Null: nothing is hit.
  // One altitude point, one segment, the faces of a box: 1 when hit, the
  // entry filled but for its node.
  int (*altitude)(Model3D* model, KWHit* hit, const Vec3* point);
  int (*segment)(Model3D* model, KWHit* hit, const Vec3* start, const Vec3* end);
  int (*segment_box)(const Vec3 corners[8], KWHit* hit, const Vec3* start, const Vec3* end);
  // The multi forms append to the list of each point or segment still set
  // in active (at most KW_MAX_HITS each), with node as the hit node.
  int (*points)(Node* node, Model3D* model, const Vec3* points, const uint8_t* active, int count, int arg,
                KWHitList* lists);
  int (*point_set)(Node* node, Model3D* model, const Vec3* segments, const uint8_t* active, int count,
                   KWHitList* lists);
  int (*point_set_box)(Node* node, KWHitList* lists, const Vec3* segments, const uint8_t* active, int count,
                       const Vec3 corners[8]);
};
// Installs (copies) the table; null empties it.
void kwSetModelLibrary(const KWModelLibrary* library);
const KWModelLibrary* kwGetModelLibrary();

// The sound module (qSndInit), for the camera's listener and the sound
// nodes. Null: no listener update, no sound found or played.
struct KWSoundLibrary {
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
void kwSetSoundLibrary(const KWSoundLibrary* library);
const KWSoundLibrary* kwGetSoundLibrary();

// The 2D library (its effect layer, as it is made).
struct KWTwoDLibrary {
  // The effect layer, updated between the scene and the overwrite polygons
  // when a render asks for it. Null: nothing is updated.
  void (*update_effects)(float frame_time);
};
void kwSetTwoDLibrary(const KWTwoDLibrary* library);
const KWTwoDLibrary* kwGetTwoDLibrary();
// ---- end of the calls up ----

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
