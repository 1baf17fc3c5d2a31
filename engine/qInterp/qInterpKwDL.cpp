// Keywords of the groups D to L: deleting, displays, echo, finding and
// freeing nodes, lens flares, lights, soils and LOD nodes.
#include <cstdio>
#include <iterator>

#include "platform/plat_file.h"
#include "qClass/kClsFile.h"
#include "qClass/kwCopy.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwLOD.h"
#include "qClass/kwLight.h"
#include "qClass/kwList.h"
#include "qClass/kwWindow.h"
#include "qClass/kwWorld.h"
#include "qImage/qImgTexture.h"
#include "qInterp/qInterpKeywords.h"
#include "qError/qError.h"
#include "qRender/qRender.h"

namespace {

// Holds the handlers and tables for tokens that start with D to G, K or L, with "Echo" and "echo"
// in separate tables. Most handlers act on the current node, which the Find keywords, LightNew and
// the world reader replace or clear, so the order of script lines decides what a later line
// changes. FreeNode and DeleteTree look a node up by name instead. Failures go to the
// interpreter's report, to the engine's error log or to standard output, depending on the handler.
void freeNode(CQInterp& in, const char*) {
  const char* name = in.NextArg();
  Node* node = qInterpFindNode(name);
  if (!node) {
    in.ReportError("FreeNode %s: no node of that name\n", name ? name : "");
    return;
  }
  int result;
  // The class decides how the node is released: worlds have a call of their own, and cameras,
  // windows and 3D objects share the generic one. Any other class, an LOD node for example, is
  // refused and stays.
  switch (node->class_type) {
    case KW_CLASS_CAMERA:
    case KW_CLASS_WINDOW:
    case KW_CLASS_OBJECT3D: result = kwNodeDeleteGeneric(node); break;
    case KW_CLASS_WORLD: result = kwWorldFree(node); break;
    default:
      std::printf("Unrecognized node class = %d\n", static_cast<int>(node->class_type));
      result = KW_REFUSED;
      break;
  }
  // A refused class gets here as well and so prints two lines. The name cannot be null at this
  // point, because a null name finds no node.
  if (result != KW_OK) std::printf("   Error freeing node %s\n", name);
}

void lodSetRange(CQInterp& in, const char* keyword) {
  float near_range = in.NextArgFloat(0);
  float far_range = in.NextArgFloat(0);
  Node* node = in.current_node;
  if (!node) {
    in.ReportError("%s: no current node\n", keyword);
    return;
  }
  // The class is tested before class_data is cast, since that pointer means a different type for
  // each class.
  if (node->class_type != KW_CLASS_LOD || !node->class_data) {
    in.ReportError("%s: node [%s] of class=%d is no LOD node\n", keyword, node->desc,
                   static_cast<int>(node->class_type));
    return;
  }
  auto* lod = static_cast<LOD*>(node->class_data);
  // Ranges are kept squared: "LODSetRange 10 200" stores 100 and 40000. Code that reads these
  // fields must compare them with squared distances.
  lod->near_sq = near_range * near_range;
  lod->far_sq = far_range * far_range;
}

void deleteChild(CQInterp& in, const char*) {
  const char* name = in.NextArg();
  // Searches only below the current node, while DeleteTree searches the list of all nodes. No
  // current node, no name and no match all end in the same null and the same report.
  Node* child = in.current_node && name ? kwNodeFindSubNode(in.current_node, name) : nullptr;
  if (!child) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "interp: DeleteChild (%s, %s) --> NULL NODE",
               in.current_node ? in.current_node->desc : "NULL", name ? name : "");
    return;
  }
  kwNodeDeleteChild(in.current_node, child);
}

void deleteTree(CQInterp& in, const char*) {
  const char* name = in.NextArg();
  Node* node = qInterpFindNode(name);
  if (!node) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "interp: DeleteTree (%s) --> NULL NODE", name ? name : "");
    return;
  }
  kwNodeDeleteTree(node);
}

void readWorld(CQInterp& in, const char* keyword) {
  const char* path = in.NextArg();
  // The result is kept and tested only after the records are cleared, so a failed read also leaves
  // no current node. A script has to find or create one before it goes on.
  int result = kClsReadFile(path);
  // The pool now holds the file's nodes and models, whatever the records held before.
  qInterpForgetScene(in);
  if (result != 0) in.ReportError("%s %s FAILED\n", keyword, path ? path : "");
}

void writeWorld(CQInterp& in, const char* keyword) {
  const char* path = in.NextArg();
  // Both list passes come before the write, so whatever they change is already in place when the
  // file is made.
  kwListStepAll();
  kwListPurgeDeleted();
  if (kClsWriteFile(path) != 0) in.ReportError("%s %s FAILED\n", keyword, path ? path : "");
}

const QInterpKeyword kD[] = {
    {"DeleteChild", QINTERP_MATCH_PREFIX, deleteChild},
    {"DeleteFile", QINTERP_MATCH_PREFIX, [](CQInterp& in, const char*) { platRemove(in.NextArg()); }},
    {"DeleteTree", QINTERP_MATCH_PREFIX, deleteTree},
    {"DisplayOrigin", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) {
       // Read one by one to keep x before y; the resolution below does the same for width and
       // height.
       int x = in.NextArgInt(0);
       int y = in.NextArgInt(0);
       kwDisplaySetOrigin(in.current_node, x, y);
     }},
    {"DisplayResolution", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) {
       int w = in.NextArgInt(0);
       int h = in.NextArgInt(0);
       kwDisplaySetResolution(in.current_node, w, h);
     }},
    {"DisplaySetClearColor", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) {
       Vec3 c = qInterpArgVec3(in);
       kwDisplaySetClearColor(in.current_node, c.x, c.y, c.z);
     }},
};

const QInterpKeyword kE[] = {
    {"Echo", QINTERP_MATCH_PREFIX, [](CQInterp& in, const char*) { in.EchoTokens(); }},
};

// The match is case-sensitive and the groups go by first letter, so the lower-case spelling needs
// its own table. "ECHO" fits neither and counts as a miss.
const QInterpKeyword kLowerE[] = {
    {"echo", QINTERP_MATCH_PREFIX, [](CQInterp& in, const char*) { in.EchoTokens(); }},
};

const QInterpKeyword kF[] = {
    {"FindNode", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) {
       const char* name = in.NextArg();
       // A failed search clears the current node, so the lines that follow do not quietly change
       // the node found before.
       in.current_node = qInterpFindNode(name);
       if (!in.current_node) in.ReportError("FindNode %s: FAILED\n", name ? name : "");
     }},
    {"FindSubNode", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) {
       const char* name = in.NextArg();
       // The search starts at the current node and its result replaces it, so repeated lines step
       // down the tree. After a failure the starting point is lost as well.
       in.current_node = kwNodeFindSubNode(in.current_node, name);
       if (!in.current_node) in.ReportError("FindSubNode %s: FAILED\n", name ? name : "");
     }},
    {"FreeNode", QINTERP_MATCH_PREFIX, freeNode},
};

const QInterpKeyword kG[] = {
    {"GetBFETolerance", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { in.Printf("BFE Tolerance: %.7f\n", static_cast<double>(kModGetBFETolerance())); }},
};

const QInterpKeyword kK[] = {
    {"KelvoReadQBDFile", QINTERP_MATCH_PREFIX, readWorld},
    {"KelvoWriteQBDFile", QINTERP_MATCH_PREFIX, writeWorld},
};

// Upper and lower case keep the names under L apart: "LODSetRange" is refused by the light entries
// on its second letter, 'O' against 'i', and by LoadSoils on 'O' against 'o'.
const QInterpKeyword kL[] = {
    {"LensFlareTexture", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) {
       // The index is read in its own statement so that it is taken before the texture name.
       int index = in.NextArgInt(0);
       qRndrSetFlareTexture(index, qImgAddTexture(in.NextArg()));
     }},
    {"LightNew", QINTERP_MATCH_PREFIX, [](CQInterp& in, const char*) { qInterpAdoptNewNode(in, kwLightNew()); }},
    {"LightSetActive", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kwNodeSetActive(in.current_node, in.NextArgBool(0)); }},
    {"LightSetAmbient", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kwLightSetAmbient(in.current_node, in.NextArgFloat(0)); }},
    {"LightSetColor", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) {
       Vec3 c = qInterpArgVec3(in);
       kwLightSetColor(in.current_node, c.x, c.y, c.z);
     }},
    {"LightSetDiffuse", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kwLightSetDiffuse(in.current_node, in.NextArgFloat(0)); }},
    {"LightSetDirectedSource", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kwLightSetDirectedSource(in.current_node); }},
    {"LightSetDirectional", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kwLightSetDirectional(in.current_node, in.NextArgBool(0)); }},
    {"LightSetOrientation", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) {
       // Three angles in degrees, each converted on its own: 90 0 45 becomes about 1.571, 0 and
       // 0.785.
       Vec3 a = qInterpArgVec3(in);
       kwLightSetOrientation(in.current_node, a.x * QINTERP_DEGREES, a.y * QINTERP_DEGREES, a.z * QINTERP_DEGREES);
     }},
    {"LightSetPointSource", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kwLightSetPointSource(in.current_node); }},
    {"LightSetRanges", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) {
       float a = in.NextArgFloat(0);
       float b = in.NextArgFloat(0);
       kwLightSetRanges(in.current_node, a, b);
     }},
    {"LightSetSaturated", QINTERP_MATCH_EXACT,
     [](CQInterp& in, const char* keyword) {
       // The flag is consumed before the node is tested. This is the one light keyword here that
       // reports a missing current node itself; the others hand the pointer on to the engine. It
       // is also the only exact match in the table, so a longer token is a miss.
       int on = in.NextArgBool(0);
       if (!in.current_node)
         in.ReportError("%s Failed: no current node\n", keyword);
       else
         kwLightSetSaturated(in.current_node, on);
     }},
    {"LightSetTranslate", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) {
       Vec3 t = qInterpArgVec3(in);
       kwLightSetTranslate(in.current_node, t.x, t.y, t.z);
     }},
    {"LoadSoils", QINTERP_MATCH_PREFIX, [](CQInterp& in, const char*) { kModLoadSoils(in.NextArg()); }},
    {"LODAddChild", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kwLODAddChild(in.current_node, qInterpArgNode(in)); }},
    {"LODSetRange", QINTERP_MATCH_PREFIX, lodSetRange},
};

}  // namespace

// One group for each first letter the matcher knows. H and J have none, so tokens starting with
// them are misses.
const QInterpKeywordGroup qInterpKeywordsD = {kD, static_cast<int>(std::size(kD))};
const QInterpKeywordGroup qInterpKeywordsE = {kE, static_cast<int>(std::size(kE))};
const QInterpKeywordGroup qInterpKeywordsLowerE = {kLowerE, static_cast<int>(std::size(kLowerE))};
const QInterpKeywordGroup qInterpKeywordsF = {kF, static_cast<int>(std::size(kF))};
const QInterpKeywordGroup qInterpKeywordsG = {kG, static_cast<int>(std::size(kG))};
const QInterpKeywordGroup qInterpKeywordsK = {kK, static_cast<int>(std::size(kK))};
const QInterpKeywordGroup qInterpKeywordsL = {kL, static_cast<int>(std::size(kL))};
