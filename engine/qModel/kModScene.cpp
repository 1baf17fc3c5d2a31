// The model library's calls that the scene graph makes, handed to it in the
// scene graph's tables so that the scene graph stays below the model library.
#include "qClass/kwClass.h"
#include "qModel/kModInternal.h"
#include "qModel/kModel.h"

namespace {

const KWModelSceneOps kSceneOps = {kModSetFrustum,    kModTransformFrustum, kModLightSetup,   kModSetFogEnable,
                                   kModSetFogLinear,  kModSetFogColor,      kModSetFogNear,   kModSetFogFar,
                                   kModSetFogTop,     kModSetFogBottom,     kModSetFogDensity, kModApplyFogColor};

// What the deep copy, the subtree walks and the world file ask of the pool.
const KWModelLibraryOps kLibraryOps = [] {
  KWModelLibraryOps ops{};
  ops.index = kModModel3DIndex;
  // A free record of the pool is no model a node may hold.
  ops.at = [](int index) -> Model3D* {
    Model3D* m = kModModel3DAt(index);
    return m && m->in_use ? m : nullptr;
  };
  ops.clone = [](Model3D* m, int copy_materials, int special_only) {
    return kModModel3DClone(m, copy_materials, special_only);
  };
  ops.is_animated = [](Model3D* m) { return kModModel3DIsAnimated(m); };
  ops.is_facade = [](Model3D* m) { return m->kind == KMOD_KIND_FACADE && !(m->flags & KMOD_OWN_AXIS) ? 1 : 0; };
  ops.reset_written_textures = kModModel3DResetWrittenTextures;
  ops.set_lighting = [](Model3D* m, int on) { kModModel3DSetLighting(m, on); };
  ops.write_materials = kModWriteMaterials;
  ops.read_materials = kModReadMaterials;
  ops.write_models = kModWriteModels;
  ops.read_models = kModReadModels;
  ops.read_model = kModReadModel;
  return ops;
}();

// The polygon tests of the scene queries.
const KWModelQueryOps kQueryOps = [] {
  KWModelQueryOps ops{};
  ops.altitude = kModDIAltitude;
  ops.segment = kModDISegment;
  ops.segment_box = kModDISegmentBox;
  ops.points = kModDIPoints;
  ops.point_set = kModDIPointSet;
  ops.point_set_box = kModDIPointSetBox;
  ops.region_visible = kModRegionVisible;
  return ops;
}();

// At load too, as the scene classes install their own hooks, so that no
// order of the start-ups matters.
const int g_installed = (kModInstallSceneHooks(), 1);

}  // namespace

void kModInstallSceneHooks() {
  kwSetModelSceneOps(&kSceneOps);
  kwSetModelLibraryOps(&kLibraryOps);
  kwSetModelQueryOps(&kQueryOps);
}
