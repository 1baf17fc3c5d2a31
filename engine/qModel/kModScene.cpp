// The model library's calls that the scene graph makes, handed to it in its
// one table of calls up (KWModelLibrary) so that the scene graph stays below
// the model library. Installed by kModInit alone.
#include "qClass/kwClass.h"
#include "qModel/kModIntersect.h"
#include "qModel/kModInternal.h"
#include "qModel/kModel.h"

namespace {

// The routine in use changes with the pool's mode: looked up at each call.
int drawCurrent(Node* node, int clip_flags) { return kModDrawRoutine(node, clip_flags); }

KWModelLibrary makeLibrary() {
  KWModelLibrary lib{};
  // The pool's counting, as nodes take and drop models.
  lib.add_ref = [](Model3D* m) { kModModel3DAddRef(m); };
  lib.release = [](Model3D* m) { kModModel3DRelease(m); };
  lib.ref_count = [](Model3D* m) { return m ? m->ref_count : 0; };
  lib.bounds = [](Model3D* m, float box[6]) { kModModel3DBounds(m, box); };
  lib.free_model = kModModel3DFree;
  // What the deep copy, the subtree walks and the world file ask of the pool.
  lib.index = kModModel3DIndex;
  // A free record of the pool is no model a node may hold.
  lib.at = [](int index) -> Model3D* {
    Model3D* m = kModModel3DAt(index);
    return m && m->in_use ? m : nullptr;
  };
  lib.clone = [](Model3D* m, int copy_materials, int special_only) {
    return kModModel3DClone(m, copy_materials, special_only);
  };
  lib.is_animated = [](Model3D* m) { return kModModel3DIsAnimated(m); };
  lib.is_facade = [](Model3D* m) { return m->kind == KMOD_KIND_FACADE && !(m->flags & KMOD_OWN_AXIS) ? 1 : 0; };
  lib.reset_written_textures = kModModel3DResetWrittenTextures;
  lib.set_lighting = [](Model3D* m, int on) { kModModel3DSetLighting(m, on); };
  lib.write_materials = kModWriteMaterials;
  lib.read_materials = kModReadMaterials;
  lib.write_models = kModWriteModels;
  lib.read_models = kModReadModels;
  lib.read_model = kModReadModel;
  // The camera set-up's view, the world's lights and fog.
  lib.set_frustum = kModSetFrustum;
  lib.transform_frustum = kModTransformFrustum;
  lib.light_setup = kModLightSetup;
  lib.set_fog_enable = kModSetFogEnable;
  lib.set_fog_linear = kModSetFogLinear;
  lib.set_fog_color = kModSetFogColor;
  lib.set_fog_near = kModSetFogNear;
  lib.set_fog_far = kModSetFogFar;
  lib.set_fog_top = kModSetFogTop;
  lib.set_fog_bottom = kModSetFogBottom;
  lib.set_fog_density = kModSetFogDensity;
  lib.apply_fog_color = kModApplyFogColor;
  // The camera render.
  lib.draw = drawCurrent;
  lib.sphere_in_frustum = kModSphereInFrustum;
  lib.hse_test_sphere = kModHseTestSphere;
  lib.set_view = kModSetView;
  lib.set_alpha = kModSetAlpha;
  lib.set_ambient = kModSetAmbient;
  lib.set_overwrite = kModSetOverwrite;
  lib.get_fog_enable = kModGetFogEnable;
  lib.get_fog_near = kModGetFogNear;
  lib.point_in_polygon_init = kModDIPointInPolygonInit;
  lib.point_in_polygon = kModDIPointInPolygon;
  lib.set_regions = kModSetRegions;
  lib.region_visible = kModRegionVisible;
  // The polygon tests of the scene queries.
  lib.altitude = kModDIAltitude;
  lib.segment = kModDISegment;
  lib.segment_box = kModDISegmentBox;
  lib.points = kModDIPoints;
  lib.point_set = kModDIPointSet;
  lib.point_set_box = kModDIPointSetBox;
  return lib;
}

}  // namespace

void kModInstallSceneLibrary() {
  static const KWModelLibrary kLibrary = makeLibrary();
  kwSetModelLibrary(&kLibrary);
}
