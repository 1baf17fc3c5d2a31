// Keywords of the groups P, R, S, T and V: diagnostics, reader paths,
// sequences, node flags, pool sizes, renderer and model-library settings,
// textures and the video switches.
#include <cstdio>
#include <iterator>

#include "qClass/kwList.h"
#include "qClass/kwSequence.h"
#include "qImage/qImgTexture.h"
#include "qInterp/qInterpKeywords.h"
#include "qReader/qRdr.h"
#include "qRender/qRender.h"
#include "qVideo/qVideo.h"

namespace {

// Counts nodes whose names start with the given text. Without an argument the prefix is empty
// text, and the printed line shows nothing after "for".
void printNodeCount(CQInterp& in, const char*) {
  const char* prefix = in.NextArg();
  if (!prefix) prefix = "";  // a null text would go on with an earlier search
  int count = 0;
  // The first call sets the prefix and its result is not counted. The loop then passes null to
  // continue that same search and adds one for each non-null result, so no other prefix search may
  // be started in between.
  kwListFindPrefix(prefix, KW_LIST_ALL);
  while (kwListFindPrefix(nullptr, KW_LIST_ALL)) ++count;
  std::printf("Node count for %s = %d\n", prefix, count);
}

// The reads happen in script order: child, index, duration. Locals guarantee this, because the
// order of evaluation inside a call's argument list is unspecified.
void seqAddChild(CQInterp& in, const char*) {
  Node* child = qInterpArgNode(in);
  int index = in.NextArgInt(0);
  float duration = in.NextArgFloat(0);
  kwSequenceAddChild(in.current_node, child, index, duration);
}

using NodeFlagFn = int (*)(Node*, int);
// Turns a node setter into a keyword handler at compile time, which lets the table below name
// nodeFlag<kwNodeSetProximity> directly instead of needing a function per keyword.
template <NodeFlagFn F>
void nodeFlag(CQInterp& in, const char*) {
  F(in.current_node, in.NextArgBool(0));
}
using NodeIntFn = int (*)(Node*, int);
// For setters that take a number rather than a switch. The sequence rows use it, so active, loop,
// pause and repeat values arrive as whole numbers and are not reduced to on or off here.
template <NodeIntFn F>
void nodeInt(CQInterp& in, const char*) {
  F(in.current_node, in.NextArgInt(0));
}

// PerspectiveTexture writes to the shared keyword state and calls no renderer function, so it
// takes effect through whatever reads that state.
const QInterpKeyword kP[] = {
    {"PerspectiveTexture", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { qInterpKeywordState.perspective_texture = in.NextArgBool(0); }},
    {"PrintNodeCount", QINTERP_MATCH_PREFIX, printNodeCount},
    {"PrintTree", QINTERP_MATCH_EXACT,
     [](CQInterp& in, const char*) {
       // The null test comes first so that the tree printer is never started from here without a
       // root.
       if (!in.current_node)
         in.ReportError("No current node\n");
       else
         in.PrintTree(in.current_node, 2);
     }},
    {"PrintUsedNodes", QINTERP_MATCH_PREFIX, [](CQInterp&, const char*) { kwListPrint(KW_LIST_ALL); }},
};

// Both rows hand the argument to the reader unchanged. They part after "Rdr", so neither can hide
// the other and their order is free.
const QInterpKeyword kR[] = {
    {"RdrAddPath", QINTERP_MATCH_PREFIX, [](CQInterp& in, const char*) { qRdrAddPath(in.NextArg()); }},
    {"RdrSetPath", QINTERP_MATCH_PREFIX, [](CQInterp& in, const char*) { qRdrSetPath(in.NextArg()); }},
};

// Sequence keywords and the Set keywords share this group because they share a first letter.
// SEQSetPause alone is matched exactly, and SetPerspectiveInverseZTolerance has a number, 20, in
// place of a named match mode.
const QInterpKeyword kS[] = {
    {"SEQAddChild", QINTERP_MATCH_PREFIX, seqAddChild},
    {"SEQNew", QINTERP_MATCH_PREFIX, [](CQInterp& in, const char*) { qInterpAdoptNewNode(in, kwSequenceNew()); }},
    {"SEQSetActive", QINTERP_MATCH_PREFIX, nodeInt<kwSequenceSetActive>},
    {"SEQSetLoop", QINTERP_MATCH_PREFIX, nodeInt<kwSequenceSetLoop>},
    {"SEQSetPause", QINTERP_MATCH_EXACT, nodeInt<kwSequenceSetPause>},
    {"SEQSetRepeat", QINTERP_MATCH_PREFIX, nodeInt<kwSequenceSetRepeat>},
    {"SetAltitudeSurface", QINTERP_MATCH_PREFIX, nodeFlag<kwNodeSetAltitudeSurface>},
    {"SetBFETolerance", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) {
       // The argument is read only after CheckArgs accepts the line; otherwise the old tolerance
       // stays. The other tolerance rows read their number without this check.
       if (in.CheckArgs(1, 0, in.current_node)) kModSetBFETolerance(in.NextArgFloat(0));
     }},
    {"SetCoplanarTolerance", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kModSetCoplanarTolerance(in.NextArgFloat(0)); }},
    {"SetColinearTolerance", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kModSetColinearTolerance(in.NextArgFloat(0)); }},
    {"SetKelvoNodeArraySize", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kwSetNodeArraySize(in.NextArgInt(0)); }},
    {"SetMaterialArraySize", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kModSetMaterialArraySize(in.NextArgInt(0)); }},
    {"SetModel3DArraySize", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kModSetModel3DArraySize(in.NextArgInt(0)); }},
    {"SetIntersectBBOX", QINTERP_MATCH_PREFIX, nodeFlag<kwNodeSetIntersectBBox>},
    {"SetIntersectSurface", QINTERP_MATCH_PREFIX, nodeFlag<kwNodeSetIntersectSurface>},
    {"SetLandmark", QINTERP_MATCH_PREFIX, nodeFlag<kwNodeSetLandmark>},
    {"SetPaletteName", QINTERP_MATCH_PREFIX, [](CQInterp& in, const char*) { qVidLoadPalette(in.NextArg()); }},
    {"SetPaletteShading", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kModSetPaletteShading(in.NextArgBool(0)); }},
    {"SetPerspectiveAdaptiveCorrection", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) {
       // Three reads in a fixed order: short span, long span, threshold. The first two are whole
       // numbers and the last is a float, so swapping lines would misread a script. The inverse Z
       // rows further down also need care: SetInverseZTolerance goes to the model library and
       // SetPerspectiveInverseZTolerance to the renderer.
       int short_span = in.NextArgInt(0);
       int long_span = in.NextArgInt(0);
       float threshold = in.NextArgFloat(0);
       qRndrSetAdaptiveCorrection(short_span, long_span, threshold);
     }},
    {"SetPerspectiveTextureDeltaX", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { qRndrSetPerspectiveDeltaX(in.NextArgInt(0)); }},
    {"SetInverseZTolerance", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kModSetInverseZTolerance(in.NextArgFloat(0)); }},
    {"SetPerspectiveInverseZTolerance", 20,
     [](CQInterp& in, const char*) { qRndrSetInverseZTolerance(in.NextArgFloat(0)); }},
    {"SetPerspectiveTextureFarZ", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { qRndrSetPerspectiveFarZ(in.NextArgFloat(0)); }},
    {"SetProximity", QINTERP_MATCH_PREFIX, nodeFlag<kwNodeSetProximity>},
    {"SetSmallPolygonRejectArea", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kModSetSmallPolygonReject(in.NextArgFloat(0)); }},
    {"SetTextureDirectory", QINTERP_MATCH_PREFIX, [](CQInterp& in, const char*) { qImgAddPath(in.NextArg()); }},
    {"SetVertexShading", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kModSetVertexShading(in.NextArgBool(0)); }},
};

// The prefix match means that a longer word starting with TextureAdd also lands here, so a new
// keyword of that form must be placed above this row.
const QInterpKeyword kT[] = {
    {"TextureAdd", QINTERP_MATCH_PREFIX, [](CQInterp& in, const char*) { qImgAddTexture(in.NextArg()); }},
};

// Verbose stores its switch in the shared keyword state, whereas the two video rows pass theirs to
// the video module at once. Those two demand an exact match.
const QInterpKeyword kV[] = {
    {"Verbose", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { qInterpKeywordState.verbose = in.NextArgBool(0); }},
    {"VideoSetDither", QINTERP_MATCH_EXACT, [](CQInterp& in, const char*) { qVidSetDither(in.NextArgBool(0)); }},
    {"VideoSetWireFrame", QINTERP_MATCH_EXACT,
     [](CQInterp& in, const char*) { qVidSetWireFrame(in.NextArgBool(0)); }},
};

}  // namespace

// The row count comes from std::size at compile time, so adding or removing a row needs no edit
// here. std::size yields an unsigned size, hence the cast.
const QInterpKeywordGroup qInterpKeywordsP = {kP, static_cast<int>(std::size(kP))};
const QInterpKeywordGroup qInterpKeywordsR = {kR, static_cast<int>(std::size(kR))};
const QInterpKeywordGroup qInterpKeywordsS = {kS, static_cast<int>(std::size(kS))};
const QInterpKeywordGroup qInterpKeywordsT = {kT, static_cast<int>(std::size(kT))};
const QInterpKeywordGroup qInterpKeywordsV = {kV, static_cast<int>(std::size(kV))};
