// The model library's calls that the scene graph makes, handed to it in the
// scene graph's table so that the scene graph stays below the model library.
#include "qClass/kwClass.h"
#include "qModel/kModel.h"

namespace {

const KWModelSceneOps kSceneOps = {kModSetFrustum,    kModTransformFrustum, kModLightSetup,   kModSetFogEnable,
                                   kModSetFogLinear,  kModSetFogColor,      kModSetFogNear,   kModSetFogFar,
                                   kModSetFogTop,     kModSetFogBottom,     kModSetFogDensity, kModApplyFogColor};

// At load, as the scene classes install their own hooks, so that no order
// of the start-ups matters.
const int g_installed = (kwSetModelSceneOps(&kSceneOps), 1);

}  // namespace
