// The engine keyword table: each first letter's keywords in the order the
// matcher tries them (a prefix keyword before a longer one it begins would
// hide it, so the order is part of the meaning). The handlers live in
// files by subject.
#include <iterator>

#include "qInterp/qInterpKeywords.h"
#include "qInterp/qInterpKwHandlers.h"

namespace {

// A row holds the keyword text, the way it is matched and the handler to run. No keyword in this
// group begins another, so these rows could change places. A new AddChildAt, however, would have
// to stand above AddChild, which would otherwise match it first.
const QInterpKeyword kA[] = {
    {"AddChild", QINTERP_MATCH_PREFIX, qInterpKwAddChild},
    {"AddEnhancerImage", QINTERP_MATCH_PREFIX, qInterpKwAddEnhancerImage},
    {"AnimSetQBDFile", QINTERP_MATCH_PREFIX, qInterpKwAnimSetQBDFile},
    {"AnimSetDebugFrame", QINTERP_MATCH_PREFIX, qInterpKwAnimSetDebugFrame},
};

// CameraSetHorizonXZ must stay above CameraSetHorizon: a line starting with the longer word also
// starts with the shorter one, so in the other order the XZ handler would never run. The near and
// far clip rows are matched exactly, while CameraSetNearFarClip is a prefix row. CameraSetRotate,
// CameraSetTranslate and CountCameraNodes have a number in the match field instead of a named
// mode.
const QInterpKeyword kC[] = {
    {"CameraSetRotate", 12, qInterpKwCameraSetRotate},
    {"CameraGetTranslate", QINTERP_MATCH_EXACT, qInterpKwCameraGetTranslate},
    {"CameraSetActive", QINTERP_MATCH_PREFIX, qInterpKwCameraSetActive},
    {"CameraSetDynamicLOD", QINTERP_MATCH_PREFIX, qInterpKwCameraSetDynamicLOD},
    {"CameraSetFOV", QINTERP_MATCH_PREFIX, qInterpKwCameraSetFOV},
    {"CameraSetHorizonXZ", QINTERP_MATCH_PREFIX, qInterpKwCameraSetHorizonXZ},
    {"CameraSetHorizon", QINTERP_MATCH_PREFIX, qInterpKwCameraSetHorizon},
    {"CameraSetLODMultiplier", QINTERP_MATCH_PREFIX, qInterpKwCameraSetLODMultiplier},
    {"CameraSetNearFarClip", QINTERP_MATCH_PREFIX, qInterpKwCameraSetNearFarClip},
    {"CameraSetNearClip", QINTERP_MATCH_EXACT, qInterpKwCameraSetNearClip},
    {"CameraSetFarClip", QINTERP_MATCH_EXACT, qInterpKwCameraSetFarClip},
    {"CameraSetObjectHSETest", QINTERP_MATCH_PREFIX, qInterpKwCameraSetObjectHSETest},
    {"CameraSetWindow", QINTERP_MATCH_PREFIX, qInterpKwCameraSetWindow},
    {"CameraSetWorld", QINTERP_MATCH_PREFIX, qInterpKwCameraSetWorld},
    {"CameraSetTranslate", 15, qInterpKwCameraSetTranslate},
    {"CountCameraNodes", 14, qInterpKwCountCameraNodes},
    {"CountUsedNodes", QINTERP_MATCH_PREFIX, qInterpKwCountUsedNodes},
    {"CycleTextureSetLooping", QINTERP_MATCH_PREFIX, qInterpKwCycleTextureSetLooping},
    {"CycleTextureSetMap", QINTERP_MATCH_PREFIX, qInterpKwCycleTextureSetMap},
    {"CycleTextureSetOn", QINTERP_MATCH_PREFIX, qInterpKwCycleTextureSetOn},
    {"CycleTextureSetSpeed", QINTERP_MATCH_PREFIX, qInterpKwCycleTextureSetSpeed},
    {"ClearScreenBuffer", QINTERP_MATCH_PREFIX, qInterpKwClearScreenBuffer},
};

// The three Delete keywords differ right after their common start, as do the Display ones, so
// order is free here. Take care which delete is meant: DeleteChild searches beneath the current
// node, while DeleteTree finds its node by name and needs no current node.
const QInterpKeyword kD[] = {
    {"DeleteChild", QINTERP_MATCH_PREFIX, qInterpKwDeleteChild},
    {"DeleteFile", QINTERP_MATCH_PREFIX, qInterpKwDeleteFile},
    {"DeleteTree", QINTERP_MATCH_PREFIX, qInterpKwDeleteTree},
    {"DisplayOrigin", QINTERP_MATCH_PREFIX, qInterpKwDisplayOrigin},
    {"DisplayResolution", QINTERP_MATCH_PREFIX, qInterpKwDisplayResolution},
    {"DisplaySetClearColor", QINTERP_MATCH_PREFIX, qInterpKwDisplaySetClearColor},
};

// Prefix matching makes this row take longer words that begin with Echo as well. It would hide any
// such keyword added below it.
const QInterpKeyword kE[] = {
    {"Echo", QINTERP_MATCH_PREFIX, qInterpKwEcho},
};

// The lower-case spelling has its own group because keywords are grouped by first letter and 'e'
// is not 'E'. It also has its own handler, so a change to the behaviour of Echo does not carry
// over to echo.
const QInterpKeyword kLowerE[] = {
    {"echo", QINTERP_MATCH_PREFIX, qInterpKwEchoLower},
};

// FindNode does not begin FindSubNode, so the two can't hide each other. Both replace the current
// node, even with null when they fail; FreeNode looks its node up by name and does not assign the
// current node itself.
const QInterpKeyword kF[] = {
    {"FindNode", QINTERP_MATCH_PREFIX, qInterpKwFindNode},
    {"FindSubNode", QINTERP_MATCH_PREFIX, qInterpKwFindSubNode},
    {"FreeNode", QINTERP_MATCH_PREFIX, qInterpKwFreeNode},
};

// The counterpart, SetBFETolerance, sits in group S, because the first letter decides the group
// and not the subject.
const QInterpKeyword kG[] = {
    {"GetBFETolerance", QINTERP_MATCH_PREFIX, qInterpKwGetBFETolerance},
};

// Reading and writing split after "Kelvo", so a line can match one of them at most.
const QInterpKeyword kK[] = {
    {"KelvoReadQBDFile", QINTERP_MATCH_PREFIX, qInterpKwKelvoReadQBDFile},
    {"KelvoWriteQBDFile", QINTERP_MATCH_PREFIX, qInterpKwKelvoWriteQBDFile},
};

// LightSetDirectedSource and LightSetDirectional look alike but part after "LightSetDirect", so
// neither hides the other. LightSetSaturated needs an exact match, unlike the other rows here. LOD
// nodes get their children and ranges from this group but are created by NewLOD in group N.
const QInterpKeyword kL[] = {
    {"LensFlareTexture", QINTERP_MATCH_PREFIX, qInterpKwLensFlareTexture},
    {"LightNew", QINTERP_MATCH_PREFIX, qInterpKwLightNew},
    {"LightSetActive", QINTERP_MATCH_PREFIX, qInterpKwLightSetActive},
    {"LightSetAmbient", QINTERP_MATCH_PREFIX, qInterpKwLightSetAmbient},
    {"LightSetColor", QINTERP_MATCH_PREFIX, qInterpKwLightSetColor},
    {"LightSetDiffuse", QINTERP_MATCH_PREFIX, qInterpKwLightSetDiffuse},
    {"LightSetDirectedSource", QINTERP_MATCH_PREFIX, qInterpKwLightSetDirectedSource},
    {"LightSetDirectional", QINTERP_MATCH_PREFIX, qInterpKwLightSetDirectional},
    {"LightSetOrientation", QINTERP_MATCH_PREFIX, qInterpKwLightSetOrientation},
    {"LightSetPointSource", QINTERP_MATCH_PREFIX, qInterpKwLightSetPointSource},
    {"LightSetRanges", QINTERP_MATCH_PREFIX, qInterpKwLightSetRanges},
    {"LightSetSaturated", QINTERP_MATCH_EXACT, qInterpKwLightSetSaturated},
    {"LightSetTranslate", QINTERP_MATCH_PREFIX, qInterpKwLightSetTranslate},
    {"LoadSoils", QINTERP_MATCH_PREFIX, qInterpKwLoadSoils},
    {"LODAddChild", QINTERP_MATCH_PREFIX, qInterpKwLODAddChild},
    {"LODSetRange", QINTERP_MATCH_PREFIX, qInterpKwLODSetRange},
};

// Four rows share the start "ModelPolygon" and differ after it. A plain ModelPolygon keyword in
// prefix mode would have to be placed below all four, or it would catch every one of them.
const QInterpKeyword kM[] = {
    {"MatlFaceColor", QINTERP_MATCH_PREFIX, qInterpKwMatlFaceColor},
    {"MatlNew", QINTERP_MATCH_PREFIX, qInterpKwMatlNew},
    {"MatlSoil", QINTERP_MATCH_PREFIX, qInterpKwMatlSoil},
    {"MatlTexture", QINTERP_MATCH_PREFIX, qInterpKwMatlTexture},
    {"ModelNew", QINTERP_MATCH_PREFIX, qInterpKwModelNew},
    {"ModelPolygonBegin", QINTERP_MATCH_PREFIX, qInterpKwModelPolygonBegin},
    {"ModelPolygonEnd", QINTERP_MATCH_PREFIX, qInterpKwModelPolygonEnd},
    {"ModelPolygonUV", QINTERP_MATCH_PREFIX, qInterpKwModelPolygonUV},
    {"ModelPolygonVertex", QINTERP_MATCH_PREFIX, qInterpKwModelPolygonVertex},
};

// The New keywords for plain, LOD, sequence and object3d nodes pass their result to
// qInterpAdoptNewNode. NewSEQ does the same work as SEQNew in group S. The NodeSet keywords act on
// the current node, so a script must make or find a node before using them. NodeDump is the one
// exact match.
const QInterpKeyword kN[] = {
    {"NewCamera", QINTERP_MATCH_PREFIX, qInterpKwNewCamera},
    {"NewDisplay", QINTERP_MATCH_PREFIX, qInterpKwNewDisplay},
    {"NewLOD", QINTERP_MATCH_PREFIX, qInterpKwNewLOD},
    {"NewNode", QINTERP_MATCH_PREFIX, qInterpKwNewNode},
    {"NewObject3D", QINTERP_MATCH_PREFIX, qInterpKwNewObject3D},
    {"NewSEQ", QINTERP_MATCH_PREFIX, qInterpKwNewSEQ},
    {"NewWindow", QINTERP_MATCH_PREFIX, qInterpKwNewWindow},
    {"NewWorld", QINTERP_MATCH_PREFIX, qInterpKwNewWorld},
    {"NodeDump", QINTERP_MATCH_EXACT, qInterpKwNodeDump},
    {"NodeSetActive", QINTERP_MATCH_PREFIX, qInterpKwNodeSetActive},
    {"NodeSetDescription", QINTERP_MATCH_PREFIX, qInterpKwNodeSetDescription},
    {"NodeSetCanModify", QINTERP_MATCH_PREFIX, qInterpKwNodeSetCanModify},
    {"NodeSetLighting", QINTERP_MATCH_PREFIX, qInterpKwNodeSetLighting},
    {"NodeSetOverwrite", QINTERP_MATCH_PREFIX, qInterpKwNodeSetOverwrite},
};

// Two pairs depend on their order: Object3DSetOpacityIsSet before Object3DSetOpacity, and
// Object3DSetScrollAlways before Object3DSetScroll. If the second pair were swapped,
// "Object3DSetScrollAlways 1 0.5 0" would run the plain scroll handler, which passes 0 instead of
// 1 to qInterpSetScroll, and no error would show the mix-up. Object3DSetActionPriority and
// Object3DSetActive share a long start, but neither begins the other.
const QInterpKeyword kO[] = {
    {"Object3DAddChild", QINTERP_MATCH_PREFIX, qInterpKwObject3DAddChild},
    {"Object3DGetTranslate", QINTERP_MATCH_EXACT, qInterpKwObject3DGetTranslate},
    {"Object3DRegisterTexturesToWorld", QINTERP_MATCH_PREFIX, qInterpKwObject3DRegisterTexturesToWorld},
    {"Object3DRotate", QINTERP_MATCH_PREFIX, qInterpKwObject3DRotate},
    {"Object3DScale", QINTERP_MATCH_PREFIX, qInterpKwObject3DScale},
    {"Object3DSetActionPriority", QINTERP_MATCH_PREFIX, qInterpKwObject3DSetActionPriority},
    {"Object3DSetActive", QINTERP_MATCH_PREFIX, qInterpKwObject3DSetActive},
    {"Object3DSetColor", QINTERP_MATCH_PREFIX, qInterpKwObject3DSetColor},
    {"Object3DSetFacade", QINTERP_MATCH_PREFIX, qInterpKwObject3DSetFacade},
    {"Object3DSetOpacityIsSet", QINTERP_MATCH_PREFIX, qInterpKwObject3DSetOpacityIsSet},
    {"Object3DSetOpacity", QINTERP_MATCH_PREFIX, qInterpKwObject3DSetOpacity},
    {"Object3DSetPoints", QINTERP_MATCH_PREFIX, qInterpKwObject3DSetPoints},
    {"Object3DSetPriority", QINTERP_MATCH_PREFIX, qInterpKwObject3DSetPriority},
    {"Object3DSetScrollAlways", QINTERP_MATCH_PREFIX, qInterpKwObject3DSetScrollAlways},
    {"Object3DSetScroll", QINTERP_MATCH_PREFIX, qInterpKwObject3DSetScroll},
    {"Object3DSetShowBackFace", QINTERP_MATCH_PREFIX, qInterpKwObject3DSetShowBackFace},
    {"Object3DSetTextureWorldBaseCoordinates", QINTERP_MATCH_PREFIX, qInterpKwObject3DSetTextureWorldBaseCoordinates},
    {"Object3DSetTextureWorldTexturesPerMeter", 37, qInterpKwObject3DSetTextureWorldTexturesPerMeter},
    {"Object3DSetMorphVertex", QINTERP_MATCH_PREFIX, qInterpKwObject3DSetMorphVertex},
    {"Object3DTranslate", QINTERP_MATCH_PREFIX, qInterpKwObject3DTranslate},
};

// PrintTree is matched exactly, so a longer word that starts with it does not reach its handler.
// The remaining rows are prefix matches and none begins another.
const QInterpKeyword kP[] = {
    {"PerspectiveTexture", QINTERP_MATCH_PREFIX, qInterpKwPerspectiveTexture},
    {"PrintNodeCount", QINTERP_MATCH_PREFIX, qInterpKwPrintNodeCount},
    {"PrintTree", QINTERP_MATCH_EXACT, qInterpKwPrintTree},
    {"PrintUsedNodes", QINTERP_MATCH_PREFIX, qInterpKwPrintUsedNodes},
};

// One handler adds a reader path and the other sets it; the texture path has its own keyword,
// SetTextureDirectory, in group S.
const QInterpKeyword kR[] = {
    {"RdrAddPath", QINTERP_MATCH_PREFIX, qInterpKwRdrAddPath},
    {"RdrSetPath", QINTERP_MATCH_PREFIX, qInterpKwRdrSetPath},
};

// Upper-case SEQ keywords and the Set keywords meet here through their first letter, and case
// keeps them apart from the second letter on. No full keyword in the group begins another.
// SetInverseZTolerance and SetPerspectiveInverseZTolerance set two separate values, one in the
// model library and one in the renderer; the second has 20 in its match field rather than a named
// mode.
const QInterpKeyword kS[] = {
    {"SEQAddChild", QINTERP_MATCH_PREFIX, qInterpKwSEQAddChild},
    {"SEQNew", QINTERP_MATCH_PREFIX, qInterpKwSEQNew},
    {"SEQSetActive", QINTERP_MATCH_PREFIX, qInterpKwSEQSetActive},
    {"SEQSetLoop", QINTERP_MATCH_PREFIX, qInterpKwSEQSetLoop},
    {"SEQSetPause", QINTERP_MATCH_EXACT, qInterpKwSEQSetPause},
    {"SEQSetRepeat", QINTERP_MATCH_PREFIX, qInterpKwSEQSetRepeat},
    {"SetAltitudeSurface", QINTERP_MATCH_PREFIX, qInterpKwSetAltitudeSurface},
    {"SetBFETolerance", QINTERP_MATCH_PREFIX, qInterpKwSetBFETolerance},
    {"SetCoplanarTolerance", QINTERP_MATCH_PREFIX, qInterpKwSetCoplanarTolerance},
    {"SetColinearTolerance", QINTERP_MATCH_PREFIX, qInterpKwSetColinearTolerance},
    {"SetKelvoNodeArraySize", QINTERP_MATCH_PREFIX, qInterpKwSetKelvoNodeArraySize},
    {"SetMaterialArraySize", QINTERP_MATCH_PREFIX, qInterpKwSetMaterialArraySize},
    {"SetModel3DArraySize", QINTERP_MATCH_PREFIX, qInterpKwSetModel3DArraySize},
    {"SetIntersectBBOX", QINTERP_MATCH_PREFIX, qInterpKwSetIntersectBBOX},
    {"SetIntersectSurface", QINTERP_MATCH_PREFIX, qInterpKwSetIntersectSurface},
    {"SetLandmark", QINTERP_MATCH_PREFIX, qInterpKwSetLandmark},
    {"SetPaletteName", QINTERP_MATCH_PREFIX, qInterpKwSetPaletteName},
    {"SetPaletteShading", QINTERP_MATCH_PREFIX, qInterpKwSetPaletteShading},
    {"SetPerspectiveAdaptiveCorrection", QINTERP_MATCH_PREFIX, qInterpKwSetPerspectiveAdaptiveCorrection},
    {"SetPerspectiveTextureDeltaX", QINTERP_MATCH_PREFIX, qInterpKwSetPerspectiveTextureDeltaX},
    {"SetInverseZTolerance", QINTERP_MATCH_PREFIX, qInterpKwSetInverseZTolerance},
    {"SetPerspectiveInverseZTolerance", 20, qInterpKwSetPerspectiveInverseZTolerance},
    {"SetPerspectiveTextureFarZ", QINTERP_MATCH_PREFIX, qInterpKwSetPerspectiveTextureFarZ},
    {"SetProximity", QINTERP_MATCH_PREFIX, qInterpKwSetProximity},
    {"SetSmallPolygonRejectArea", QINTERP_MATCH_PREFIX, qInterpKwSetSmallPolygonRejectArea},
    {"SetTextureDirectory", QINTERP_MATCH_PREFIX, qInterpKwSetTextureDirectory},
    {"SetVertexShading", QINTERP_MATCH_PREFIX, qInterpKwSetVertexShading},
};

// A single prefix row; a longer keyword beginning with TextureAdd would have to go above it to be
// reached.
const QInterpKeyword kT[] = {
    {"TextureAdd", QINTERP_MATCH_PREFIX, qInterpKwTextureAdd},
};

// The video switches are exact matches, so their rows can't hide longer keywords added later.
// Verbose, a prefix row, could.
const QInterpKeyword kV[] = {
    {"Verbose", QINTERP_MATCH_PREFIX, qInterpKwVerbose},
    {"VideoSetDither", QINTERP_MATCH_EXACT, qInterpKwVideoSetDither},
    {"VideoSetWireFrame", QINTERP_MATCH_EXACT, qInterpKwVideoSetWireFrame},
};

// WorldPartition comes after WorldPartitionInclusionTolerance and WorldPartitionMaxDECFeatureCount
// because as a prefix it would take both. WorldSetFogRange may stand above its Near and Far forms
// only because it is matched exactly: switched to prefix mode, it would swallow
// WorldSetFogRangeNear and WorldSetFogRangeFar. The two WriteTexture keywords part after
// "WriteTextureSet", so their order is free.
const QInterpKeyword kW[] = {
    {"WindowAddClearPolygonVertex", QINTERP_MATCH_PREFIX, qInterpKwWindowAddClearPolygonVertex},
    {"WindowBuffer", QINTERP_MATCH_EXACT, qInterpKwWindowBuffer},
    {"WindowCloseClearPolygon", QINTERP_MATCH_PREFIX, qInterpKwWindowCloseClearPolygon},
    {"WindowOrigin", QINTERP_MATCH_PREFIX, qInterpKwWindowOrigin},
    {"WindowResolution", QINTERP_MATCH_PREFIX, qInterpKwWindowResolution},
    {"WindowSetClearPolygon", QINTERP_MATCH_PREFIX, qInterpKwWindowSetClearPolygon},
    {"WorldAddLight", QINTERP_MATCH_PREFIX, qInterpKwWorldAddLight},
    {"WorldExtents", QINTERP_MATCH_PREFIX, qInterpKwWorldExtents},
    {"WorldOrigin", QINTERP_MATCH_PREFIX, qInterpKwWorldOrigin},
    {"WorldPartitionInclusionTolerance", QINTERP_MATCH_PREFIX, qInterpKwWorldPartitionInclusionTolerance},
    {"WorldPartitionMaxDECFeatureCount", QINTERP_MATCH_PREFIX, qInterpKwWorldPartitionMaxDECFeatureCount},
    {"WorldPartition", QINTERP_MATCH_PREFIX, qInterpKwWorldPartition},
    {"WorldSetFogAltitude", QINTERP_MATCH_PREFIX, qInterpKwWorldSetFogAltitude},
    {"WorldSetFogColor", QINTERP_MATCH_PREFIX, qInterpKwWorldSetFogColor},
    {"WorldSetFogDensity", QINTERP_MATCH_PREFIX, qInterpKwWorldSetFogDensity},
    {"WorldSetFogRange", QINTERP_MATCH_EXACT, qInterpKwWorldSetFogRange},
    {"WorldSetFogRangeNear", QINTERP_MATCH_EXACT, qInterpKwWorldSetFogRangeNear},
    {"WorldSetFogRangeFar", QINTERP_MATCH_EXACT, qInterpKwWorldSetFogRangeFar},
    {"WorldGetFogRange", QINTERP_MATCH_EXACT, qInterpKwWorldGetFogRange},
    {"WorldSetFogState", QINTERP_MATCH_PREFIX, qInterpKwWorldSetFogState},
    {"WorldSetVirtualPartition", QINTERP_MATCH_PREFIX, qInterpKwWorldSetVirtualPartition},
    {"WriteTextureSetType", QINTERP_MATCH_PREFIX, qInterpKwWriteTextureSetType},
    {"WriteTextureSetMap", QINTERP_MATCH_PREFIX, qInterpKwWriteTextureSetMap},
};

}  // namespace

// The arrays above are private to this file, so these group objects are what makes their rows
// reachable from elsewhere. A group refers to its array without copying the rows; the arrays have
// static lifetime, so the pointer stays valid for the whole run. The count follows the array by
// itself when rows are added.
const QInterpKeywordGroup qInterpKeywordsA = {kA, static_cast<int>(std::size(kA))};
const QInterpKeywordGroup qInterpKeywordsC = {kC, static_cast<int>(std::size(kC))};
const QInterpKeywordGroup qInterpKeywordsD = {kD, static_cast<int>(std::size(kD))};
const QInterpKeywordGroup qInterpKeywordsE = {kE, static_cast<int>(std::size(kE))};
// Kept apart from the upper-case E group, so code that picks a group by first letter must tell the
// two cases apart.
const QInterpKeywordGroup qInterpKeywordsLowerE = {kLowerE, static_cast<int>(std::size(kLowerE))};
const QInterpKeywordGroup qInterpKeywordsF = {kF, static_cast<int>(std::size(kF))};
const QInterpKeywordGroup qInterpKeywordsG = {kG, static_cast<int>(std::size(kG))};
const QInterpKeywordGroup qInterpKeywordsK = {kK, static_cast<int>(std::size(kK))};
const QInterpKeywordGroup qInterpKeywordsL = {kL, static_cast<int>(std::size(kL))};
const QInterpKeywordGroup qInterpKeywordsM = {kM, static_cast<int>(std::size(kM))};
const QInterpKeywordGroup qInterpKeywordsN = {kN, static_cast<int>(std::size(kN))};
const QInterpKeywordGroup qInterpKeywordsO = {kO, static_cast<int>(std::size(kO))};
const QInterpKeywordGroup qInterpKeywordsP = {kP, static_cast<int>(std::size(kP))};
const QInterpKeywordGroup qInterpKeywordsR = {kR, static_cast<int>(std::size(kR))};
const QInterpKeywordGroup qInterpKeywordsS = {kS, static_cast<int>(std::size(kS))};
const QInterpKeywordGroup qInterpKeywordsT = {kT, static_cast<int>(std::size(kT))};
const QInterpKeywordGroup qInterpKeywordsV = {kV, static_cast<int>(std::size(kV))};
// A keyword with a first letter not covered so far needs both a new array and a new group object
// beside these; adding its row to another letter's array would break the grouping by first letter.
const QInterpKeywordGroup qInterpKeywordsW = {kW, static_cast<int>(std::size(kW))};
