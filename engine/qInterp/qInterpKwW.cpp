// Keywords of the group W: windows and their clear polygons, worlds, their
// partition and fog.
#include <cstdio>
#include <cstring>
#include <iterator>

#include "qClass/kwWindow.h"
#include "qClass/kwWorld.h"
#include "qImage/qImgTexture.h"
#include "qInterp/qInterpKeywords.h"
#include "qModel/kModDecal.h"

namespace {

// One end of the fog range changed, the other kept.
void setFogEnd(CQInterp& in, bool near_side) {
  // The check comes before any argument is read, so a refused call leaves the fog range as it was.
  if (!in.CheckArgs(1, KW_CLASS_WORLD, in.current_node)) return;
  float value = in.NextArgFloat(0);
  float near_distance = 0, far_distance = 0;
  // The setter takes both ends at once, so the stored pair is fetched and one half replaced. With
  // 10 to 500 stored, a near value of 25 writes 25 and 500, a far value of 300 writes 10 and 300.
  // Going on after a failed fetch could write the initial 0 over the end meant to be kept.
  if (kwWorldGetFogRange(in.current_node, &near_distance, &far_distance) != KW_OK) return;
  if (near_side)
    kwWorldSetFogRange(in.current_node, value, far_distance);
  else
    kwWorldSetFogRange(in.current_node, near_distance, value);
}

void setFogState(CQInterp& in, const char*) {
  if (!in.CheckArgs(1, KW_CLASS_WORLD, in.current_node)) return;
  const char* word = in.NextArg();
  // Compares only as many characters as the prefix has, and case counts: "linearly" passes as
  // linear, while "lin" and "Linear" match nothing and end in the message below.
  auto begins = [&](const char* prefix) { return std::strncmp(word, prefix, std::strlen(prefix)) == 0; };
  if (begins("linear"))
    kwWorldSetFogState(in.current_node, 1);
  else if (begins("exponential"))
    kwWorldSetFogState(in.current_node, 2);
  else if (begins("off"))
    kwWorldSetFogState(in.current_node, 0);
  else
    std::printf("Did not understand: %s\n", word);
}

using WorldPairFn = int (*)(Node*, float, float);
// The setter is a template argument rather than a captured value, so each instantiation is a plain
// function that can stand directly in the keyword table.
template <WorldPairFn F>
void worldPair(CQInterp& in, const char*) {
  // Separate statements fix the reading order; written as call arguments, the two reads could run
  // in either order and swap the pair.
  float a = in.NextArgFloat(0);
  float b = in.NextArgFloat(0);
  F(in.current_node, a, b);
}

using WindowPairFn = int (*)(Node*, int, int);
template <WindowPairFn F>
void windowPair(CQInterp& in, const char*) {
  int a = in.NextArgInt(0);
  int b = in.NextArgInt(0);
  F(in.current_node, a, b);
}

// WorldSetFogRange is matched exactly because WorldSetFogRangeNear and WorldSetFogRangeFar begin
// with the same text. Among the prefix entries, the two longer WorldPartition names stand before
// WorldPartition itself, an order that a search stopping at its first match depends on.
const QInterpKeyword kW[] = {
    {"WindowAddClearPolygonVertex", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) {
       if (!in.CheckArgs(3, KW_CLASS_WINDOW, in.current_node)) return;
       Vec3 p = qInterpArgVec3(in);
       kwWindowAddClearPolygonVertex(in.current_node, &p);
     }},
    {"WindowBuffer", QINTERP_MATCH_EXACT,
     [](CQInterp& in, const char*) {
       if (in.CheckArgs(1, KW_CLASS_WINDOW, in.current_node)) kwWindowSetBuffer(in.current_node, in.NextArgInt(0));
     }},
    {"WindowCloseClearPolygon", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kwWindowCloseClearPolygon(in.current_node); }},
    {"WindowOrigin", QINTERP_MATCH_PREFIX, windowPair<kwWindowSetOrigin>},
    {"WindowResolution", QINTERP_MATCH_PREFIX, windowPair<kwWindowSetResolution>},
    {"WindowSetClearPolygon", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kwWindowSetClearPolygon(in.current_node, in.NextArgBool(0)); }},
    {"WorldAddLight", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kwWorldAddLight(in.current_node, qInterpArgNode(in)); }},
    {"WorldExtents", QINTERP_MATCH_PREFIX, worldPair<kwWorldSetExtents>},
    {"WorldOrigin", QINTERP_MATCH_PREFIX, worldPair<kwWorldSetOrigin>},
    {"WorldPartitionInclusionTolerance", QINTERP_MATCH_PREFIX, worldPair<kwWorldSetInclusionTolerance>},
    {"WorldPartitionMaxDECFeatureCount", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kwWorldSetMaxDECFeatureCount(in.current_node, in.NextArgInt(0)); }},
    {"WorldPartition", QINTERP_MATCH_PREFIX, worldPair<kwWorldSetPartition>},
    {"WorldSetFogAltitude", QINTERP_MATCH_PREFIX, worldPair<kwWorldSetFogAltitude>},
    {"WorldSetFogColor", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) {
       Vec3 c = qInterpArgVec3(in);
       kwWorldSetFogColor(in.current_node, c.x, c.y, c.z);
     }},
    {"WorldSetFogDensity", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kwWorldSetFogDensity(in.current_node, in.NextArgFloat(0)); }},
    {"WorldSetFogRange", QINTERP_MATCH_EXACT,
     [](CQInterp& in, const char* keyword) {
       // worldPair reads its arguments without a check, so count and class are tested here first;
       // keyword is passed on only to fit the handler signature.
       if (in.CheckArgs(2, KW_CLASS_WORLD, in.current_node)) worldPair<kwWorldSetFogRange>(in, keyword);
     }},
    {"WorldSetFogRangeNear", QINTERP_MATCH_EXACT, [](CQInterp& in, const char*) { setFogEnd(in, true); }},
    {"WorldSetFogRangeFar", QINTERP_MATCH_EXACT, [](CQInterp& in, const char*) { setFogEnd(in, false); }},
    {"WorldGetFogRange", QINTERP_MATCH_EXACT,
     [](CQInterp& in, const char*) {
       // Takes no arguments, but the class and node are still checked before the node's desc is
       // read for the output.
       if (!in.CheckArgs(0, KW_CLASS_WORLD, in.current_node)) return;
       float near_distance = 0, far_distance = 0;
       kwWorldGetFogRange(in.current_node, &near_distance, &far_distance);
       in.Printf("Fog Range: [%s] [ %.2f, %.2f ]\n", in.current_node->desc, static_cast<double>(near_distance),
                 static_cast<double>(far_distance));
     }},
    {"WorldSetFogState", QINTERP_MATCH_PREFIX, setFogState},
    {"WorldSetVirtualPartition", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kwWorldSetVirtualPartition(in.current_node, in.NextArgBool(0)); }},
    {"WriteTextureSetType", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kModSetWriteTextureType(in.NextArgInt(0)); }},
    {"WriteTextureSetMap", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kModSetWriteTextureMap(qImgAddTexture(in.NextArg())); }},
};

}  // namespace

// The count is taken from the array, so an entry added to kW is included without a second edit.
const QInterpKeywordGroup qInterpKeywordsW = {kW, static_cast<int>(std::size(kW))};
