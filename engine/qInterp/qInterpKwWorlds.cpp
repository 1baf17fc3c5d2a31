// Worlds: their extent, partition, lights and fog, and the world files read
// and written whole.
#include <cstdio>
#include <cstring>

#include "qClass/kClsFile.h"
#include "qClass/kwList.h"
#include "qClass/kwWorld.h"
#include "qInterp/qInterpKeywords.h"
#include "qInterp/qInterpKwHandlers.h"

namespace {

// One end of the fog range changed, the other kept.
void setFogEnd(CQInterp& in, bool near_side) {
  // Returning here, before the argument is read, leaves both fog ends untouched.
  if (!in.CheckArgs(1, KW_CLASS_WORLD, in.current_node)) return;
  float value = in.NextArgFloat(0);
  float near_distance = 0, far_distance = 0;
  // No setter for a single end is used here, so the current pair is read and written back with one
  // value exchanged: from 50 and 800, a far value of 600 gives 50 and 600. If the read fails
  // nothing is written, since the kept end would not be known.
  if (kwWorldGetFogRange(in.current_node, &near_distance, &far_distance) != KW_OK) return;
  if (near_side)
    kwWorldSetFogRange(in.current_node, value, far_distance);
  else
    kwWorldSetFogRange(in.current_node, near_distance, value);
}

using WorldPairFn = int (*)(Node*, float, float);
// One body serves every world setter that takes two floats; the handlers below choose the setter
// through F, so a new pair keyword needs only a one-line forwarder.
template <WorldPairFn F>
void worldPair(CQInterp& in, const char*) {
  // a is read before b by statement order, which a single call expression would not guarantee.
  float a = in.NextArgFloat(0);
  float b = in.NextArgFloat(0);
  F(in.current_node, a, b);
}

}  // namespace

void qInterpKwKelvoReadQBDFile(CQInterp& in, const char* keyword) {
  const char* path = in.NextArg();
  // The result is held until the scene has been forgotten, so that step also runs after a failed
  // read, and only then is the failure reported.
  int result = kClsReadFile(path);
  // The pool now holds the file's nodes and models, whatever the records held before.
  qInterpForgetScene(in);
  // A null path is printed as an empty text, because passing null for %s is undefined.
  if (result != 0) in.ReportError("%s %s FAILED\n", keyword, path ? path : "");
}

void qInterpKwKelvoWriteQBDFile(CQInterp& in, const char* keyword) {
  const char* path = in.NextArg();
  // Both list calls come before the write, so the file is made from the lists as they leave them.
  // They run whether or not the write then succeeds, so a failed write does not leave the lists as
  // they were before the keyword.
  kwListStepAll();
  kwListPurgeDeleted();
  if (kClsWriteFile(path) != 0) in.ReportError("%s %s FAILED\n", keyword, path ? path : "");
}

void qInterpKwNewWorld(CQInterp& in, const char*) {
  qInterpAdoptNewNode(in, kwWorldNew());
}

void qInterpKwWorldAddLight(CQInterp& in, const char*) {
  kwWorldAddLight(in.current_node, qInterpArgNode(in));
}

void qInterpKwWorldExtents(CQInterp& in, const char* keyword) { worldPair<kwWorldSetExtents>(in, keyword); }

void qInterpKwWorldOrigin(CQInterp& in, const char* keyword) { worldPair<kwWorldSetOrigin>(in, keyword); }

void qInterpKwWorldPartitionInclusionTolerance(CQInterp& in, const char* keyword) {
  worldPair<kwWorldSetInclusionTolerance>(in, keyword);
}

void qInterpKwWorldPartitionMaxDECFeatureCount(CQInterp& in, const char*) {
  kwWorldSetMaxDECFeatureCount(in.current_node, in.NextArgInt(0));
}

void qInterpKwWorldPartition(CQInterp& in, const char* keyword) { worldPair<kwWorldSetPartition>(in, keyword); }

void qInterpKwWorldSetFogAltitude(CQInterp& in, const char* keyword) { worldPair<kwWorldSetFogAltitude>(in, keyword); }

void qInterpKwWorldSetFogColor(CQInterp& in, const char*) {
  Vec3 c = qInterpArgVec3(in);
  kwWorldSetFogColor(in.current_node, c.x, c.y, c.z);
}

void qInterpKwWorldSetFogDensity(CQInterp& in, const char*) {
  kwWorldSetFogDensity(in.current_node, in.NextArgFloat(0));
}

void qInterpKwWorldSetFogRange(CQInterp& in, const char* keyword) {
  // The fog range is the one pair here with a check before it; the other forwarders call worldPair
  // directly.
  if (in.CheckArgs(2, KW_CLASS_WORLD, in.current_node)) worldPair<kwWorldSetFogRange>(in, keyword);
}

void qInterpKwWorldSetFogRangeNear(CQInterp& in, const char*) {
  setFogEnd(in, true);
}

void qInterpKwWorldSetFogRangeFar(CQInterp& in, const char*) {
  setFogEnd(in, false);
}

void qInterpKwWorldGetFogRange(CQInterp& in, const char*) {
  // Even with no arguments expected, the check must pass before current_node is dereferenced for
  // its desc.
  if (!in.CheckArgs(0, KW_CLASS_WORLD, in.current_node)) return;
  // The casts to double in the output only spell out the promotion that a float gets in a variable
  // argument list.
  float near_distance = 0, far_distance = 0;
  kwWorldGetFogRange(in.current_node, &near_distance, &far_distance);
  in.Printf("Fog Range: [%s] [ %.2f, %.2f ]\n", in.current_node->desc, static_cast<double>(near_distance),
            static_cast<double>(far_distance));
}

void qInterpKwWorldSetFogState(CQInterp& in, const char*) {
  if (!in.CheckArgs(1, KW_CLASS_WORLD, in.current_node)) return;
  const char* word = in.NextArg();
  // Tests the start of the word only, with case: "offline" counts as off, while "of" or an empty
  // word reaches the final else, which prints the word and leaves the fog state alone.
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

void qInterpKwWorldSetVirtualPartition(CQInterp& in, const char*) {
  kwWorldSetVirtualPartition(in.current_node, in.NextArgBool(0));
}
