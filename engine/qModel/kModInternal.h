// The model library's state in one place: the material pool with its lists
// and find cache, the soil table, the Model3D pool, and the drawing state
// that the setters keep.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "qModel/kModel.h"
#include "qUtil/qUtlBytes.h"

struct KModState {
  KModState() = default;
  KModState(const KModState&) = delete;
  KModState& operator=(const KModState&) = delete;
  // The records' cycle records are the pool's own: a program that ends
  // without freeing the pool would otherwise lose them with the vector.
  ~KModState();

  // Materials. The records never move while the pool lives: polygons keep
  // pointers to them.
  std::vector<Material> materials;
  std::vector<uint8_t> material_in_use;  // per record: on the used list
  int32_t material_size = 0;             // the size set or in use; 0 before creation
  int32_t material_used = 0;
  int32_t material_free = -1;  // heads of the two lists
  int32_t material_head = -1;
  Material* last_found = nullptr;  // the one-entry find cache
  Material default_material = {};

  // The six built in, always first, then the loaded ones.
  std::vector<std::string> soils = {"default", "water", "seafloor", "quicksand", "lava", "fire"};

  // Models. Nodes keep pointers to the records.
  std::vector<Model3D> models;
  int32_t model_size = 0;
  int32_t model_used = 0;
  int32_t model_free = -1;

  // Drawing state.
  KModFog fog = {};
  Vec3 ambient = {};
  float ambient_intensity = 0.0f;
  float world_scale[2] = {};
  float world_base[2] = {};
  float weld_tolerance = 0.001f;
  double coplanar_tolerance = 0.005;
  double colinear_tolerance = 0.001;
};

extern KModState kModState;

// A 0..255 colour packed for the screen; channels outside the range (a file
// may hold anything) are clamped first.
uint16_t kModPackColor(float r, float g, float b);

// The world file's sections: all of a buffer written; n bytes read, false
// when the file holds fewer (nothing is allocated for a count it cannot
// hold).
bool kModWriteAll(FILE* file, const QUtlByteWriter& out);
bool kModReadExactly(FILE* file, std::vector<uint8_t>& bytes, long long n);

// Frees a cycle record and its frames; null is ignored.
void kModFreeCycleRecord(CycleTexture* cycle);
// Frees every used material and leaves a pool of no records (soils kept).
void kModMatlEmptyPool();

// ---- Shared by the software and the hardware draw routines ----
// The model-to-camera matrix on the pushed top, by the model's kind; the
// cockpit's fixed view only where the path has it (software).
void kModLoadModelView(const Node* node, const Model3D& m, bool cockpit_view);
void kModTransformVertices(const Model3D& m);  // into kModCameraVertices
bool kModInPointBox(const Vec3& screen);       // the box in which a single point is drawn
// Kind 2: every vertex in front of the near plane as a point in the first
// polygon's material colour: a light point, or a device point on the
// hardware path.
void kModDrawPointsModel(const Model3D& m);
// A point light moves on with the frame time (blink, sequence) and shows.
void kModStepPointLight(Model3DPointLight& light);
// The polygon's camera-space vertices into kModPolyCamera and its face
// normal (toward the viewer, negated for a back face shown); the vertex
// count, or 0 when it faces away or its record cannot be drawn.
int kModGatherPolygon(const Model3D& m, const Model3DPolygon& p, Vec3* normal, bool* front);

// The scene graph's one table of the model library's calls (KWModelLibrary);
// by kModInit, the one place it is installed.
void kModInstallSceneLibrary();

// The painting of kModWriteTexture into the material a hit names: the
// selected decal at the last hit's coordinates; every refusal is silent.
void kModPaintDecal(Material* material);
