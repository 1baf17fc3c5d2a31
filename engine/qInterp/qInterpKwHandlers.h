// The engine keyword handlers, by subject, one file each; the table in
// qInterpKwTable.cpp gives each its name and match. A keyword of a new
// subject gets a file of its own and a heading here.
#pragma once

#include "qInterp/CQInterp.h"

// qInterpKwNodes.cpp
void qInterpKwAddChild(CQInterp& in, const char* keyword);
void qInterpKwDeleteChild(CQInterp& in, const char* keyword);
void qInterpKwDeleteTree(CQInterp& in, const char* keyword);
void qInterpKwFindNode(CQInterp& in, const char* keyword);
void qInterpKwFindSubNode(CQInterp& in, const char* keyword);
void qInterpKwFreeNode(CQInterp& in, const char* keyword);
void qInterpKwLODAddChild(CQInterp& in, const char* keyword);
void qInterpKwLODSetRange(CQInterp& in, const char* keyword);
void qInterpKwNewLOD(CQInterp& in, const char* keyword);
void qInterpKwNewNode(CQInterp& in, const char* keyword);
void qInterpKwNewSEQ(CQInterp& in, const char* keyword);
void qInterpKwNodeSetActive(CQInterp& in, const char* keyword);
void qInterpKwNodeSetDescription(CQInterp& in, const char* keyword);
void qInterpKwNodeSetCanModify(CQInterp& in, const char* keyword);
void qInterpKwNodeSetLighting(CQInterp& in, const char* keyword);
void qInterpKwNodeSetOverwrite(CQInterp& in, const char* keyword);
void qInterpKwSEQAddChild(CQInterp& in, const char* keyword);
void qInterpKwSEQNew(CQInterp& in, const char* keyword);
void qInterpKwSEQSetActive(CQInterp& in, const char* keyword);
void qInterpKwSEQSetLoop(CQInterp& in, const char* keyword);
void qInterpKwSEQSetPause(CQInterp& in, const char* keyword);
void qInterpKwSEQSetRepeat(CQInterp& in, const char* keyword);
void qInterpKwSetAltitudeSurface(CQInterp& in, const char* keyword);
void qInterpKwSetKelvoNodeArraySize(CQInterp& in, const char* keyword);
void qInterpKwSetIntersectBBOX(CQInterp& in, const char* keyword);
void qInterpKwSetIntersectSurface(CQInterp& in, const char* keyword);
void qInterpKwSetLandmark(CQInterp& in, const char* keyword);
void qInterpKwSetProximity(CQInterp& in, const char* keyword);

// qInterpKwCameras.cpp
void qInterpKwCameraSetRotate(CQInterp& in, const char* keyword);
void qInterpKwCameraGetTranslate(CQInterp& in, const char* keyword);
void qInterpKwCameraSetActive(CQInterp& in, const char* keyword);
void qInterpKwCameraSetDynamicLOD(CQInterp& in, const char* keyword);
void qInterpKwCameraSetFOV(CQInterp& in, const char* keyword);
void qInterpKwCameraSetHorizonXZ(CQInterp& in, const char* keyword);
void qInterpKwCameraSetHorizon(CQInterp& in, const char* keyword);
void qInterpKwCameraSetLODMultiplier(CQInterp& in, const char* keyword);
void qInterpKwCameraSetNearFarClip(CQInterp& in, const char* keyword);
void qInterpKwCameraSetNearClip(CQInterp& in, const char* keyword);
void qInterpKwCameraSetFarClip(CQInterp& in, const char* keyword);
void qInterpKwCameraSetObjectHSETest(CQInterp& in, const char* keyword);
void qInterpKwCameraSetWindow(CQInterp& in, const char* keyword);
void qInterpKwCameraSetWorld(CQInterp& in, const char* keyword);
void qInterpKwCameraSetTranslate(CQInterp& in, const char* keyword);
void qInterpKwNewCamera(CQInterp& in, const char* keyword);

// qInterpKwWindows.cpp
void qInterpKwDisplayOrigin(CQInterp& in, const char* keyword);
void qInterpKwDisplayResolution(CQInterp& in, const char* keyword);
void qInterpKwDisplaySetClearColor(CQInterp& in, const char* keyword);
void qInterpKwNewDisplay(CQInterp& in, const char* keyword);
void qInterpKwNewWindow(CQInterp& in, const char* keyword);
void qInterpKwWindowAddClearPolygonVertex(CQInterp& in, const char* keyword);
void qInterpKwWindowBuffer(CQInterp& in, const char* keyword);
void qInterpKwWindowCloseClearPolygon(CQInterp& in, const char* keyword);
void qInterpKwWindowOrigin(CQInterp& in, const char* keyword);
void qInterpKwWindowResolution(CQInterp& in, const char* keyword);
void qInterpKwWindowSetClearPolygon(CQInterp& in, const char* keyword);

// qInterpKwWorlds.cpp
void qInterpKwKelvoReadQBDFile(CQInterp& in, const char* keyword);
void qInterpKwKelvoWriteQBDFile(CQInterp& in, const char* keyword);
void qInterpKwNewWorld(CQInterp& in, const char* keyword);
void qInterpKwWorldAddLight(CQInterp& in, const char* keyword);
void qInterpKwWorldExtents(CQInterp& in, const char* keyword);
void qInterpKwWorldOrigin(CQInterp& in, const char* keyword);
void qInterpKwWorldPartitionInclusionTolerance(CQInterp& in, const char* keyword);
void qInterpKwWorldPartitionMaxDECFeatureCount(CQInterp& in, const char* keyword);
void qInterpKwWorldPartition(CQInterp& in, const char* keyword);
void qInterpKwWorldSetFogAltitude(CQInterp& in, const char* keyword);
void qInterpKwWorldSetFogColor(CQInterp& in, const char* keyword);
void qInterpKwWorldSetFogDensity(CQInterp& in, const char* keyword);
void qInterpKwWorldSetFogRange(CQInterp& in, const char* keyword);
void qInterpKwWorldSetFogRangeNear(CQInterp& in, const char* keyword);
void qInterpKwWorldSetFogRangeFar(CQInterp& in, const char* keyword);
void qInterpKwWorldGetFogRange(CQInterp& in, const char* keyword);
void qInterpKwWorldSetFogState(CQInterp& in, const char* keyword);
void qInterpKwWorldSetVirtualPartition(CQInterp& in, const char* keyword);

// qInterpKwLights.cpp
void qInterpKwLightNew(CQInterp& in, const char* keyword);
// Goes through kwNodeSetActive, the general node call, so it acts on whatever node is current and
// not only on a light.
void qInterpKwLightSetActive(CQInterp& in, const char* keyword);
// Takes one number and hands it on as written. The diffuse keyword works the same way, so the two
// need separate script lines.
void qInterpKwLightSetAmbient(CQInterp& in, const char* keyword);
// Takes three components as one vector and passes them on in x, y, z order, without the 16-bit
// packing that MatlFaceColor adds.
void qInterpKwLightSetColor(CQInterp& in, const char* keyword);
void qInterpKwLightSetDiffuse(CQInterp& in, const char* keyword);
// Takes no argument: the keyword itself makes the choice, unlike LightSetDirectional, which reads
// a flag.
void qInterpKwLightSetDirectedSource(CQInterp& in, const char* keyword);
void qInterpKwLightSetDirectional(CQInterp& in, const char* keyword);
// Takes three angles in script units. The handler does the scaling, so a script must not scale
// them first.
void qInterpKwLightSetOrientation(CQInterp& in, const char* keyword);
void qInterpKwLightSetPointSource(CQInterp& in, const char* keyword);
// The two numbers are passed on in the order written, without being sorted or compared.
void qInterpKwLightSetRanges(CQInterp& in, const char* keyword);
// Tests for a current node and names the keyword in its error, so its definition uses the
// parameter that the other light handlers leave unnamed.
void qInterpKwLightSetSaturated(CQInterp& in, const char* keyword);
// Takes three coordinates and passes them on unscaled, unlike the angles of LightSetOrientation.
void qInterpKwLightSetTranslate(CQInterp& in, const char* keyword);

// qInterpKwModels.cpp
void qInterpKwCycleTextureSetLooping(CQInterp& in, const char* keyword);
// Adds one frame per successful call, so a cycle of four textures needs this keyword four times.
void qInterpKwCycleTextureSetMap(CQInterp& in, const char* keyword);
// Starts from the current node, so one must be found or made first. The count goes to
// kModModel3DSetCycle, where a negative result is a failure and 0 is not.
void qInterpKwCycleTextureSetOn(CQInterp& in, const char* keyword);
// Reads the speed first and looks up the cycle model second, so the argument is used up even when
// there is no model.
void qInterpKwCycleTextureSetSpeed(CQInterp& in, const char* keyword);
void qInterpKwLoadSoils(CQInterp& in, const char* keyword);
// Changes the material being built, not the current node, so it works with no node selected.
void qInterpKwMatlFaceColor(CQInterp& in, const char* keyword);
// Resets the material being built, so that settings left from the one before do not carry over.
void qInterpKwMatlNew(CQInterp& in, const char* keyword);
// On an unknown name it reports an error and keeps the soil index that was set before.
void qInterpKwMatlSoil(CQInterp& in, const char* keyword);
// Finding no texture takes the old one off the material; the earlier texture is not kept as a
// fallback.
void qInterpKwMatlTexture(CQInterp& in, const char* keyword);
// Takes a name and an optional kind word. The new Object3D node becomes the current node and gets
// a new model for the polygon keywords to fill.
void qInterpKwModelNew(CQInterp& in, const char* keyword);
// Has to come before the vertices of each polygon, since ModelPolygonEnd leaves the counts as they
// were.
void qInterpKwModelPolygonBegin(CQInterp& in, const char* keyword);
// Adds the collected polygon to the build model, or nothing when qInterpBuildModel returns null.
// The material has to be set by this point.
void qInterpKwModelPolygonEnd(CQInterp& in, const char* keyword);
// Pairs have a buffer and a count apart from the vertices, so a script may alternate the two
// keywords or write each in a block.
void qInterpKwModelPolygonUV(CQInterp& in, const char* keyword);
// Appends one point to the polygon being collected. Up to QINTERP_POLY_MAX points are kept;
// further ones are reported and left out.
void qInterpKwModelPolygonVertex(CQInterp& in, const char* keyword);
void qInterpKwSetMaterialArraySize(CQInterp& in, const char* keyword);
void qInterpKwSetModel3DArraySize(CQInterp& in, const char* keyword);

// qInterpKwObjects.cpp
void qInterpKwNewObject3D(CQInterp& in, const char* keyword);
void qInterpKwObject3DAddChild(CQInterp& in, const char* keyword);
void qInterpKwObject3DGetTranslate(CQInterp& in, const char* keyword);
void qInterpKwObject3DRegisterTexturesToWorld(CQInterp& in, const char* keyword);
void qInterpKwObject3DRotate(CQInterp& in, const char* keyword);
void qInterpKwObject3DScale(CQInterp& in, const char* keyword);
void qInterpKwObject3DSetActionPriority(CQInterp& in, const char* keyword);
void qInterpKwObject3DSetActive(CQInterp& in, const char* keyword);
void qInterpKwObject3DSetColor(CQInterp& in, const char* keyword);
void qInterpKwObject3DSetFacade(CQInterp& in, const char* keyword);
void qInterpKwObject3DSetOpacityIsSet(CQInterp& in, const char* keyword);
void qInterpKwObject3DSetOpacity(CQInterp& in, const char* keyword);
void qInterpKwObject3DSetPoints(CQInterp& in, const char* keyword);
void qInterpKwObject3DSetPriority(CQInterp& in, const char* keyword);
void qInterpKwObject3DSetScrollAlways(CQInterp& in, const char* keyword);
void qInterpKwObject3DSetScroll(CQInterp& in, const char* keyword);
void qInterpKwObject3DSetShowBackFace(CQInterp& in, const char* keyword);
void qInterpKwObject3DSetTextureWorldBaseCoordinates(CQInterp& in, const char* keyword);
void qInterpKwObject3DSetTextureWorldTexturesPerMeter(CQInterp& in, const char* keyword);
void qInterpKwObject3DSetMorphVertex(CQInterp& in, const char* keyword);
void qInterpKwObject3DTranslate(CQInterp& in, const char* keyword);

// qInterpKwTextures.cpp
void qInterpKwAddEnhancerImage(CQInterp& in, const char* keyword);
void qInterpKwLensFlareTexture(CQInterp& in, const char* keyword);
void qInterpKwSetTextureDirectory(CQInterp& in, const char* keyword);
void qInterpKwTextureAdd(CQInterp& in, const char* keyword);
void qInterpKwWriteTextureSetType(CQInterp& in, const char* keyword);
void qInterpKwWriteTextureSetMap(CQInterp& in, const char* keyword);

// qInterpKwRendering.cpp
void qInterpKwGetBFETolerance(CQInterp& in, const char* keyword);
void qInterpKwPerspectiveTexture(CQInterp& in, const char* keyword);
void qInterpKwSetBFETolerance(CQInterp& in, const char* keyword);
void qInterpKwSetCoplanarTolerance(CQInterp& in, const char* keyword);
void qInterpKwSetColinearTolerance(CQInterp& in, const char* keyword);
void qInterpKwSetPaletteShading(CQInterp& in, const char* keyword);
void qInterpKwSetPerspectiveAdaptiveCorrection(CQInterp& in, const char* keyword);
void qInterpKwSetPerspectiveTextureDeltaX(CQInterp& in, const char* keyword);
void qInterpKwSetInverseZTolerance(CQInterp& in, const char* keyword);
void qInterpKwSetPerspectiveInverseZTolerance(CQInterp& in, const char* keyword);
void qInterpKwSetPerspectiveTextureFarZ(CQInterp& in, const char* keyword);
void qInterpKwSetSmallPolygonRejectArea(CQInterp& in, const char* keyword);
void qInterpKwSetVertexShading(CQInterp& in, const char* keyword);

// qInterpKwVideo.cpp
void qInterpKwClearScreenBuffer(CQInterp& in, const char* keyword);
void qInterpKwSetPaletteName(CQInterp& in, const char* keyword);
void qInterpKwVideoSetDither(CQInterp& in, const char* keyword);
void qInterpKwVideoSetWireFrame(CQInterp& in, const char* keyword);

// qInterpKwDiagnostics.cpp
void qInterpKwCountCameraNodes(CQInterp& in, const char* keyword);
// Counts KW_LIST_ALL, the same list that PrintUsedNodes prints; the camera count uses
// KW_LIST_CAMERAS instead.
void qInterpKwCountUsedNodes(CQInterp& in, const char* keyword);
// The text comes from the interpreter's own tokens through EchoTokens, not from the keyword
// argument.
void qInterpKwEcho(CQInterp& in, const char* keyword);
// Makes the same call as qInterpKwEcho, so a change to one has to be made in the other if they are
// to stay alike.
void qInterpKwEchoLower(CQInterp& in, const char* keyword);
// Works on the current node, so what it shows depends on the keyword that last selected or made
// one.
void qInterpKwNodeDump(CQInterp& in, const char* keyword);
// Takes an optional prefix. The result goes to standard output with std::printf, not through the
// interpreter's Printf as the other two counts do.
void qInterpKwPrintNodeCount(CQInterp& in, const char* keyword);
// Needs a current node as the root of the printout and reports an error when there is none.
void qInterpKwPrintTree(CQInterp& in, const char* keyword);
// Uses nothing from the interpreter, so it does not depend on a current node.
void qInterpKwPrintUsedNodes(CQInterp& in, const char* keyword);
// The flag is stored in shared state and not in the interpreter object, so it outlasts the script
// line that set it.
void qInterpKwVerbose(CQInterp& in, const char* keyword);

// qInterpKwFiles.cpp
void qInterpKwAnimSetQBDFile(CQInterp& in, const char* keyword);
void qInterpKwAnimSetDebugFrame(CQInterp& in, const char* keyword);
// Passes the name directly to platRemove, without a call to the reader whose paths the two Rdr
// keywords set.
void qInterpKwDeleteFile(CQInterp& in, const char* keyword);
// Hands on one argument per call, so several paths need several script lines.
void qInterpKwRdrAddPath(CQInterp& in, const char* keyword);
void qInterpKwRdrSetPath(CQInterp& in, const char* keyword);
