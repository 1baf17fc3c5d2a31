// Light nodes: the record, its setters, the per-render transform into world
// and camera space, and the per-cell range rule.
#include "qClass/kwLight.h"

#include "qClass/kwClass.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwTransform.h"
#include "qClass/kwWorld.h"
#include "qError/qError.h"
#include "qRender/qRender.h"
#include "qUtil/qUtlMemory.h"

// Creates light nodes, holds their settings and turns their placement relative to the parent into
// world and camera space for a render. Setters mark the light dirty, and those that move it also
// mark the cached matrices below it stale. The update first has kwLightTransform fill the world
// values, then derives the camera space values from them and clears the mark. The range rule reads
// the world position the update stored, so it needs an update to have run after a move.
const float kwLightSoundBox[6] = {1, 1, -2, 2, 2, -1};

namespace {

Light* record(Node* node, int* result) {
  return static_cast<Light*>(kwNodeClassRecord(node, KW_CLASS_LIGHT, result, __FILE__, __LINE__));
}

// The light's multiply_local hook: it applies the orientation and translation afresh on each call,
// since the light has no local matrix to multiply by.
int multiplyLight(Node* node, int) {
  int r;
  Light* light = record(node, &r);
  if (!light) return r;
  qMthRotateAngles(&light->orientation, &light->translate, nullptr);
  return KW_OK;
}

// The light's children cache world matrices that include its transform. The
// light itself keeps no matrix, so nothing is queued for it.
void transformChanged(Node* node, Light* light) {
  light->light_dirty = 1;
  kwNodeMarkSubtreeStale(node);
}

// Takes the field as a pointer to member, so one body does the class check, the store and the
// dirty mark for several setters.
template <typename T>
int setField(Node* node, T Light::*field, T value) {
  int r;
  Light* light = record(node, &r);
  if (!light) return r;
  light->*field = value;
  light->light_dirty = 1;
  return KW_OK;
}

// Writes both fields, so that choosing one kind of source always ends the other. The directional
// setting is separate and stays as it is.
int setSource(Node* node, int directed) {
  int r;
  Light* light = record(node, &r);
  if (!light) return r;
  light->directed_source = directed;
  light->point_source = !directed;
  light->light_dirty = 1;
  return KW_OK;
}

}  // namespace

void kwLightInstallClass() {
  // Starts from the entry in force and replaces three hooks, so hooks set by others survive and
  // repeating the call changes nothing.
  KWClassOps ops = *kwClassGetOps(KW_CLASS_LIGHT);
  ops.free_node = kwLightFree;
  ops.multiply_local = multiplyLight;
  ops.release = kwWorldReleaseMember;
  kwClassSetOps(KW_CLASS_LIGHT, &ops);
}

Node* kwLightNew() {
  // The hooks go in before the node exists, so a light can be multiplied and freed through the
  // class table from the start.
  kwLightInstallClass();
  Node* node = kwNodeNew();
  if (!node) return nullptr;
  auto* light = static_cast<Light*>(qUtlCalloc(1, static_cast<int>(sizeof(Light))));
  light->light_dirty = 1;
  light->range_limited = 1;
  light->world_direction = {0, 1, 0};
  light->ambient = 1.0f;
  light->colour = {1, 1, 1};
  light->point_source = 1;
  light->saturated = 1;
  light->applies = 1;
  // The four range fields have to agree: 64 * 64 = 4096 and 1 / (64 - 32) = 0.03125.
  // kwLightSetRanges keeps them so.
  light->near_range = 32.0f;
  light->far_range = 64.0f;
  light->far_range_sq = 4096.0f;
  light->inv_range_span = 0.03125f;
  node->class_type = KW_CLASS_LIGHT;
  node->class_data = light;
  for (int k = 0; k < 6; ++k) node->bbox[k] = kwLightSoundBox[k];
  // The box is fixed, so it is valid at once and needs no pass over the update list.
  node->flags |= KW_BBOX_VALID | KW_ACTIVE;
  kwListAddFirst(KW_LIST_LIGHTS, node);
  return node;
}

int kwLightFree(Node* node) {
  int r;
  Light* light = record(node, &r);
  if (!light) return r;
  // The count must have returned to 0 first; a refusal leaves the node and its worlds array
  // untouched.
  if (light->world_count) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "%s: Line %d: ERROR deleting light; Light attached to %d world nodes.\n",
               __FILE__, __LINE__, light->world_count);
    return KW_REFUSED;
  }
  qUtlFree(light->worlds);
  // Leaves no dangling pointer in the record should it outlive this call.
  light->worlds = nullptr;
  return kwNodeDelete(node);
}

int kwLightDeleteChild(Node* node, Node* child) {
  int r;
  if (!record(node, &r)) return r;
  return kwNodeUnlinkChild(node, child);
}

int kwLightSetAmbient(Node* node, float ambient) { return setField(node, &Light::ambient, ambient); }
int kwLightSetDiffuse(Node* node, float diffuse) { return setField(node, &Light::diffuse, diffuse); }
// The braces give the value exactly the field's type, which setField needs because it deduces one
// type from both arguments.
int kwLightSetDirectional(Node* node, int on) { return setField(node, &Light::directional, int32_t{on}); }
int kwLightSetSaturated(Node* node, int on) { return setField(node, &Light::saturated, int32_t{on}); }
int kwLightSetDirectedSource(Node* node) { return setSource(node, 1); }
int kwLightSetPointSource(Node* node) { return setSource(node, 0); }

int kwLightSetRanges(Node* node, float a, float b) {
  int r;
  Light* light = record(node, &r);
  if (!light) return r;
  light->near_range = a < b ? a : b;
  light->far_range = a < b ? b : a;
  if (a == b) {
    qErrReport(QERR_DATA, __FILE__, __LINE__,
               "%s: Line %d: ERROR setting light ranges; Range2 can't be equal to Range1.\n", __FILE__, __LINE__);
    // Two ranges of 20 become 20 and 30. The gap also keeps the division below from dividing by
    // zero, and the call still answers KW_OK.
    light->far_range = light->near_range + 10;
  }
  // Both values derive from the ranges just stored, so they are computed after the equal case has
  // been settled.
  light->far_range_sq = light->far_range * light->far_range;
  light->inv_range_span = 1.0f / (light->far_range - light->near_range);
  light->light_dirty = 1;
  return KW_OK;
}

int kwLightGetRanges(Node* node, float* near_range, float* far_range) {
  int r;
  Light* light = record(node, &r);
  if (!light) return r;
  if (near_range) *near_range = light->near_range;
  if (far_range) *far_range = light->far_range;
  return KW_OK;
}

int kwLightSetTranslate(Node* node, float x, float y, float z) {
  int r;
  Light* light = record(node, &r);
  if (!light) return r;
  light->translate = {x, y, z};
  // Moving the light also touches its children, unlike a change of colour or level.
  transformChanged(node, light);
  return KW_OK;
}

int kwLightSetOrientation(Node* node, float pitch, float heading, float roll) {
  int r;
  Light* light = record(node, &r);
  if (!light) return r;
  light->orientation = {pitch, heading, roll};
  transformChanged(node, light);
  return KW_OK;
}

int kwLightSetColor(Node* node, float red, float green, float blue) {
  int r;
  Light* light = record(node, &r);
  if (!light) return r;
  light->colour = {red, green, blue};
  light->light_dirty = 1;
  Vec3 colour = light->colour;  // the renderer clamps its argument in place
  qRndrSetLightColor(&colour);
  return KW_OK;
}

int kwLightGetColor(Node* node, float* red, float* green, float* blue) {
  int r;
  Light* light = record(node, &r);
  if (!light) return r;
  if (red) *red = light->colour.x;
  if (green) *green = light->colour.y;
  if (blue) *blue = light->colour.z;
  return KW_OK;
}

int kwLightTransform(Node* node, Light* light) {
  if (!node) return kwReportNullNode(__FILE__, __LINE__);
  if (!light) return kwReportNullClassData(__FILE__, __LINE__);
  Matrix34 m;
  // From here to the pop the current matrix is m, which is why the results can be read straight
  // out of it.
  qMthPush(&m);
  qMthLoadIdentity();
  // The result is held back until after the pop, so a failure still leaves the matrix stack
  // balanced.
  int r = kwNodeBuildNodeToAncestorMatrix(node, 1);
  light->world_translate = m.t;
  if (light->directed_source || light->directional) {
    // A point one unit ahead on the light's own -z axis. Once in the world, the angles from the
    // light to it give pitch and heading; a direction has no roll.
    Vec3 ahead = {0, 0, -1};
    qMthTransformPoints(&ahead, 1);
    qMthAnglesTo(&light->world_translate, &ahead, &light->world_rotate);
    light->world_rotate.z = 0;
  }
  // An unrotated light gets (0, 0, -1), the same way as the point ahead.
  light->world_direction = {-m.r[2][0], -m.r[2][1], -m.r[2][2]};
  qMthPop();
  return r;
}

int kwLightUpdate(Node* node) {
  int r;
  Light* light = record(node, &r);
  if (!light) return r;
  // An inactive light keeps its old world and camera values and stays dirty, yet the answer is
  // KW_OK.
  if (!(node->flags & KW_ACTIVE)) return KW_OK;
  kwLightTransform(node, light);
  Matrix34 m;
  qMthPush(&m);
  // From here to the pop points go from world to camera space, so the world values must already be
  // filled in.
  qMthLoadInverseCamera();
  if (light->directed_source || light->directional) {
    light->view_direction = {-light->world_direction.x, -light->world_direction.y, -light->world_direction.z};
    // Rotated without translation: the camera's position must not bend a direction.
    qMthRotatePoints(&light->view_direction, 1);
  }
  // A directional light (a beam) needs its position as well as its direction.
  if (light->point_source || light->directional) {
    light->world_position = light->world_translate;
    light->view_position = light->world_position;
    // A position takes the full transform, translation included.
    qMthTransformPoints(&light->view_position, 1);
  }
  qMthPop();
  light->light_dirty = 0;
  return KW_OK;
}

int kwLightReachesSphere(const Light* light, const Vec3* centre, float radius) {
  if (!light->point_source || !light->range_limited) return 1;
  // Compares squares to spare a root. Far range 64 and radius 6 reach 70, so a centre at 69 is lit
  // (4900 > 4761) and one at exactly 70 is not.
  float reach = light->far_range + radius;
  return reach * reach > qMthDistanceSquared(&light->world_position, centre) ? 1 : 0;
}
