// The model library: the Model3D pool and its records, the materials
// (kModMaterial.h), and the drawing state that the model drawing reads: fog,
// shading switches, per-object opacity and overwrite, ambient light and the
// construction tolerances.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "qMath/qMath.h"
#include "qModel/kModIntersect.h"  // the intersection tests of the scene queries
#include "qModel/kModMaterial.h"
#include "qModel/kModDecal.h"  // decals and texture scroll
#include "qModel/kModLight.h"  // the lights and fog of the drawing
#include "qModel/kModView.h"   // the view set-up, the frustum and the working polygon's clipper
#include "qRender/qRender.h"
#include "qVideo/qVideo.h"

struct Node;

// ---- Records ----

// Model3D::kind.
enum : int32_t { KMOD_KIND_POLYGONS = 0, KMOD_KIND_FACADE = 1, KMOD_KIND_POINTS = 2 };
// Model3D::flags.
enum : uint32_t {
  KMOD_LIT = 0x01,
  KMOD_FOGGED = 0x02,
  KMOD_ANIMATED = 0x04,
  KMOD_MORPHING = 0x08,
  KMOD_OWN_AXIS = 0x10,  // a facade keeps its own axis and gets cube bounds
  KMOD_SCROLL = 0x20,    // texture scroll
};
// Model3DPolygon::flags.
enum : uint32_t {
  KMOD_POLY_COUNT_MASK = 0xFF,  // the vertex count, 3 to 57
  KMOD_POLY_BACK_FACE = 0x100,  // shown from behind too
  KMOD_POLY_NORMALS = 0x200,    // has normal indices
};

struct Model3DPolygon {
  uint32_t flags;
  int32_t priority;  // drawn depth scaled by 1 + priority x the layer bias
  std::vector<int32_t> vertex_indices;
  std::vector<int32_t> normal_indices;  // empty without KMOD_POLY_NORMALS
  std::vector<QVidUV> uvs;              // one per vertex when the material is textured
  Material* material;
  uint8_t region[4];  // byte 0: 1 when assigned; byte 1: the region number
};

struct Model3DPointLight {
  int32_t kind;   // 0 steady or blinking, 1 a sequence of positions
  int32_t blink;  // 1 blinks (kind 0)
  float period;   // seconds
  float timer;
  uint32_t position_word;  // low 16 bits the current position, high 16 the second colour
  int16_t priority;
  uint16_t color16;  // packed for the screen
  float r, g, b;     // 0..255
  std::vector<Vec3> positions;
  QRndrFlareRecord flare;  // what the renderer's light-point list reads of the light
};

struct Model3D {
  int32_t kind;
  uint32_t flags;
  int32_t ref_count;  // holders; a referenced model is never freed
  std::vector<Model3DPolygon> polygons;
  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;
  std::vector<Model3DPointLight> point_lights;
  std::vector<Vec3> morph_offsets;  // added to the vertices times morph_factor
  float morph_factor;
  float scroll_rate_1, scroll_rate_2;  // texture scroll, units per second
  uint32_t extra;                      // the frame stamp of the last scroll
  Vec3 centre;                         // of the bounding box
  float radius;                        // of the bounding sphere
  int32_t link;                        // the next free record while free
  bool in_use;
};

// ---- Start and end ----

enum : int32_t { KMOD_DEFAULT_MODEL_POOL = 1750 };

// Among the engine module initialisers: every drawing default, the software
// draw routine, and the model hooks of the scene graph; 0.
int kModInit();
// After the video mode is open and the node array exists: the material and
// Model3D pools; the hardware draw routine and palette shading by the mode.
// 0.
int kModModel3DPoolInit();
int kModShutdown();         // in the engine shutdown: kModModel3DPoolFree; 0
int kModModel3DPoolFree();  // both pools; the sizes can be set again; 0
int kModFreeModels();       // every unreferenced model back to the pool; 0
// Script "SetModel3DArraySize": only while no pool exists; a refused size
// is reported and the old one kept.
void kModSetModel3DArraySize(int n);
int kModGetModel3DArraySize();
int kModGetModel3DCount();  // records in use

// ---- The pool ----
// Script "ModelNew": a cleared record with flags lit and fogged, or null
// (reported) when the pool is full or missing.
Model3D* kModModel3DNew();
// 0; 5 for none (or a record that is not a used one of the pool); 1, with
// nothing done, while it is referenced.
int kModModel3DFree(Model3D* model);
int kModModel3DFreeArrays(Model3D* model);   // 0, 5 for none
int kModModel3DAddRef(Model3D* model);       // 0
int kModModel3DRelease(Model3D* model);      // 0; never below 0
int kModModel3DIndex(const Model3D* model);  // -1 for none or outside the pool
Model3D* kModModel3DAt(int index);           // null outside the pool

// ---- Construction ----
// Script "ModelPolygonEnd", the terrain features: a polygon of 3 to 57
// vertices, cleaned of colinear vertices, a fan of triangles when not
// planar, a fan of quadrilaterals above 48 vertices, welded into the model.
// normals, uvs and the morph positions may be null; region is 4 bytes or
// null. 0 added, 1 refused (a refused polygon leaves no record), 2 added as
// several polygons. The morph uvs move nothing.
int kModAddPolygon(Model3D* model, int n, const Vec3* vertices, const Vec3* normals, const QVidUV* uvs, int with_morph,
                   const Vec3* morph_vertices, const QVidUV* morph_uvs, Material* material, int priority,
                   int show_back_face, const uint8_t* region);
int kModAddPolygonNoNormals(Model3D* model, int n, const Vec3* vertices, const QVidUV* uvs, int with_morph,
                            const Vec3* morph_vertices, const QVidUV* morph_uvs, Material* material, int priority,
                            int show_back_face, const uint8_t* region);
// The index of the vertex within the weld tolerance of v, or of v appended;
// -1 (warned) from 922 vertices on.
int kModAddVertex(Model3D* model, const Vec3* v);
// The index of the vertex equal to v with the same offset to its morph
// position, or of both appended; -1 (warned, nothing appended) once that
// would make 922.
int kModAddMorphVertex(Model3D* model, const Vec3* v, const Vec3* morph_position);
int kModAddNormal(Model3D* model, const Vec3* n);  // likewise, within 0.0001

// Fills the box (min x, y, z, max x, y, z: of the vertices, point light
// positions and morphed vertices; symmetric for a facade; as given for
// points) and sets the centre and the radius, which it returns.
float kModModel3DBounds(Model3D* model, float box[6]);
// 1 when animated, morphing, scrolling or drawn with a writable or cycled
// material.
int kModModel3DIsAnimated(const Model3D* model);
// Script "Object3DSetMorphVertex": every vertex but the fixed ones (listed,
// or used by fewer than min_uses polygons) moves by (0, amount, 0).
void kModModel3DSetMorph(Model3D* model, const int* fixed, float amount, int count, int min_uses);
// A new pool model with copies of the arrays; materials shared, or copied
// once each (only the writable and cycled ones with special_only). Null
// when the pool is full.
Model3D* kModModel3DClone(const Model3D* model, int copy_materials, int special_only);
Model3D* kModModel3DCopy(const Model3D* model, int copy_materials);

// Script "ModelNew" with "Facade", "Object3DSetFacade", "Object3DSetPoints".
void kModModel3DSetKind(Model3D* model, int kind);
uint32_t kModModel3DSetLighting(Model3D* model, int on);  // the old flags, 0 for none
// Every polygon of the model.
void kModModel3DSetPriority(Model3D* model, int priority);
void kModModel3DSetShowBackFace(Model3D* model, int flag);
void kModModel3DSetRegion(Model3D* model, const uint8_t region[4]);  // polygons without one
// The (shared) material of every untextured polygon: r = value, g = b = 0.
void kModModel3DSetColor(Model3D* model, int value);
// The cycle texture of the first polygon's material.
int kModModel3DSetCycle(Model3D* model, int n);  // -1 for a null model
int kModModel3DAddCycleFrame(Model3D* model, QImgTextureEntry* entry);
int kModModel3DSetCycleLoop(Model3D* model, int flag);
int kModModel3DSetCycleSpeed(Model3D* model, float speed);
// Shows the frame (modulo the count; 0 for a negative index) from there on.
int kModModel3DSetCycleFrame(Model3D* model, int index);
int kModModel3DResetCycle(Model3D* model);
void kModModel3DResetWrittenTextures(Model3D* model);

// ---- The world file's Model3D section (after the material section) ----
// The pool size written, 0 for none or a failed write (reported).
int kModWriteModels(FILE* file);
// The pool size read, 0 for an empty section, -1 for a short or bad one
// (reported; the pool is left as it was).
int kModReadModels(FILE* file);
// Model index of the section starting at the file's position, read into a
// new pool model that nothing holds yet; null when it is not there or cannot
// be read.
Model3D* kModReadModel(FILE* file, int index);

// ---- Drawing state ----

// The draw routine in use, called by the camera traversal for every visible
// object3d node with the frustum planes its sphere crosses.
using KModDrawFn = int (*)(Node* node, int clip_flags);
extern KModDrawFn kModDrawRoutine;
int kModDrawModel(Node* node, int clip_flags);
int kModDrawModelHW(Node* node, int clip_flags);

// Node::draw_flags: the game's virtual cockpit, drawn on the software path
// through a fixed view while the pilot looks straight ahead.
enum : uint32_t { KMOD_DRAW_COCKPIT_VIEW = 0x20000000 };
// The drawn model's vertices in camera space, grown to the largest model.
extern std::vector<Vec3> kModCameraVertices;
// Hardware path, with vertex shading on: the drawn model's normals turned
// into camera space (unit length), grown to the largest model; the current
// polygon's vertex normals; and kModPolyNormals while the current polygon
// is shaded by them, else null (the lighting stage reads it).
extern std::vector<Vec3> kModCameraNormals;
extern Vec3 kModPolyNormals[KMOD_MAX_POLY_VERTICES];
extern const Vec3* kModPolyNormalsInUse;
// Per model, on the model-to-camera matrix: fog when it is on, the model
// takes it and its sphere shows some; lights when the lighting flag is on
// and lights or the ambient light reach it; mixed when more than one does,
// their mix then being the polygon-light colour.
void kModPolygonLightSetup(const Model3D* model, int* fog, int* lights, int* mixed);
// A point light's point (model space, through the matrix-stack top) as a
// light point when it projects into the view; on the hardware path also
// drawn by the device.
void kModDrawPoint(const Vec3* point, uint16_t colour, const Model3DPointLight* light);

extern int32_t kModVertexShading;
extern int32_t kModPaletteShading;  // software mode only
extern int32_t kModOverwrite;       // the object's polygons go to the overwrite lists
extern float kModAlpha;             // the object's opacity; 1 opaque
extern float kModLayerBias;         // the inverse-Z tolerance: depth bias per polygon layer

// The rendering flags: the setting "GfxFlags_HW" or "GfxFlags_SW" by the
// mode, read each time; every bit when it does not exist. Bit 0 lights.
int32_t kModGfxFlags();

void kModSetPaletteShading(int flag);  // script "SetPaletteShading"; ignored in hardware mode
void kModSetVertexShading(int flag);   // script "SetVertexShading"
// The colour (0..1 channels) when given; the intensity always.
void kModSetAmbient(const Vec3* colour, float intensity);
void kModGetAmbient(Vec3* colour, float* intensity);
// By the scene graph's render step for every object before its model is drawn.
void kModSetAlpha(float opacity);
void kModSetOverwrite(int flag);
void kModSetTextureWorldScale(float a, float b);  // textures per metre; kept, read by nothing
void kModSetTextureWorldBase(float a, float b);   // kept, read by nothing
// Sets or clears the model's scroll flag and stores its rates; 0, or 1
// (reported) for a null model.
int kModSetTextureScroll(Model3D* model, int flag, float rate_1, float rate_2);

// Fog. The near and far setters keep 1 / (far - near), the top and bottom
// setters 1 / (top - bottom), each only when the difference is not zero.
struct KModFog {
  int32_t on;
  int32_t linear;  // kept, read by nothing
  Vec3 colour;     // 0..1
  float near_distance, far_distance, range_recip;
  float top, bottom, band_recip;
  float density;  // kept, read by nothing
};
const KModFog* kModGetFog();
void kModSetFogEnable(int flag);
int kModGetFogEnable();
void kModSetFogNear(float d);
float kModGetFogNear();
void kModSetFogFar(float d);
void kModSetFogTop(float h);
void kModSetFogBottom(float h);
void kModSetFogDensity(float x);
void kModSetFogLinear(int flag);
// Stores the colour; in hardware mode the video layer's fog takes it too.
void kModSetFogColor(const Vec3* colour);
// Hands the stored colour to the software renderer's fog colour.
void kModApplyFogColor();

// Script "SetInverseZTolerance"; the renderer takes it too in hardware mode.
void kModSetInverseZTolerance(float t);

// Construction tolerances.
float kModGetWeldTolerance();
void kModSetWeldTolerance(float t);
void kModSetCoplanarTolerance(double t);  // script "SetCoplanarTolerance"
void kModSetColinearTolerance(double t);  // script "SetColinearTolerance"
double kModGetCoplanarTolerance();
double kModGetColinearTolerance();
