// Nodes: making, finding, linking and freeing them, their flags, and the LOD
// and sequence nodes that choose among their children.
#include <cstdio>
#include <cstring>
#include <string>

#include "qClass/kwCopy.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwLOD.h"
#include "qClass/kwSequence.h"
#include "qClass/kwWorld.h"
#include "qError/qError.h"
#include "qInterp/qInterpKeywords.h"
#include "qInterp/qInterpKwHandlers.h"

namespace {

using NodeFlagFn = int (*)(Node*, int);
// The setter is a template argument, so an instantiation such as nodeFlag<kwNodeSetLandmark> is an
// ordinary function that a one-line handler can call. The setter's int result is dropped, so a
// refusal would not be reported from here.
template <NodeFlagFn F>
void nodeFlag(CQInterp& in, const char*) {
  F(in.current_node, in.NextArgBool(0));
}
using NodeIntFn = int (*)(Node*, int);
// Differs from nodeFlag in how the argument is read: as a whole number, not as an on/off flag. The
// two setter types are identical, so the compiler won't notice if the wrong wrapper is picked.
template <NodeIntFn F>
void nodeInt(CQInterp& in, const char*) {
  F(in.current_node, in.NextArgInt(0));
}

}  // namespace

// Links a node found by name under the current node. The current node is tested first, so when
// both nodes are missing the message speaks of the current node alone.
void qInterpKwAddChild(CQInterp& in, const char*) {
  const char* name = in.NextArg();
  Node* child = qInterpFindNode(name);
  if (!in.current_node) {
    // The line text is kept in a local string so that the pointer from c_str() stays valid while
    // the message is formatted. A missing name is printed as empty text, since a null pointer for
    // %s is undefined.
    std::string line = qInterpLineText(in);
    in.ReportError("%s %s FAILED because current node is NULL\n", line.c_str(), name ? name : "");
  } else if (!child) {
    std::string line = qInterpLineText(in);
    in.ReportError("%s %s FAILED because node [%s] wasn't found\n", line.c_str(), name ? name : "",
                   name ? name : "");
  } else {
    kwNodeAddChild(in.current_node, child);
  }
}

// The child is looked up beneath the current node, so a node of the same name elsewhere in the
// scene is not what this search is asked for. Contrast DeleteTree, which needs no current node.
void qInterpKwDeleteChild(CQInterp& in, const char*) {
  const char* name = in.NextArg();
  // No current node, no name and no match all end as a null child, so the single test below covers
  // the three cases. The message tells the first apart by printing NULL as the parent.
  Node* child = in.current_node && name ? kwNodeFindSubNode(in.current_node, name) : nullptr;
  if (!child) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "interp: DeleteChild (%s, %s) --> NULL NODE",
               in.current_node ? in.current_node->desc : "NULL", name ? name : "");
    return;
  }
  kwNodeDeleteChild(in.current_node, child);
}

// Finds the root of the doomed tree by name through qInterpFindNode and ignores the current node.
// An unknown name is reported and nothing is deleted.
void qInterpKwDeleteTree(CQInterp& in, const char*) {
  const char* name = in.NextArg();
  Node* node = qInterpFindNode(name);
  if (!node) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "interp: DeleteTree (%s) --> NULL NODE", name ? name : "");
    return;
  }
  kwNodeDeleteTree(node);
}

void qInterpKwFindNode(CQInterp& in, const char*) {
  const char* name = in.NextArg();
  // The current node is replaced before the result is tested, so a failed search leaves it null
  // rather than keeping the earlier node. Keywords after it in the script then have no node to
  // work on.
  in.current_node = qInterpFindNode(name);
  if (!in.current_node) in.ReportError("FindNode %s: FAILED\n", name ? name : "");
}

// The search starts at the current node and its result becomes the current node. Two in a row
// therefore descend: FindSubNode a, then FindSubNode b, looks for b beneath a, not beside it. A
// miss leaves null, as in FindNode.
void qInterpKwFindSubNode(CQInterp& in, const char*) {
  const char* name = in.NextArg();
  in.current_node = kwNodeFindSubNode(in.current_node, name);
  if (!in.current_node) in.ReportError("FindSubNode %s: FAILED\n", name ? name : "");
}

// Frees a node found by name, choosing the routine by the node's class: a world has its own, while
// cameras, windows and object3d nodes share the generic one.
void qInterpKwFreeNode(CQInterp& in, const char*) {
  const char* name = in.NextArg();
  Node* node = qInterpFindNode(name);
  if (!node) {
    in.ReportError("FreeNode %s: no node of that name\n", name ? name : "");
    return;
  }
  int result;
  switch (node->class_type) {
    case KW_CLASS_CAMERA:
    case KW_CLASS_WINDOW:
    case KW_CLASS_OBJECT3D: result = kwNodeDeleteGeneric(node); break;
    case KW_CLASS_WORLD: result = kwWorldFree(node); break;
    // Other classes are refused and the node is kept. An LOD node, for example, prints the class
    // message here and then the error line below, because result is KW_REFUSED.
    default:
      std::printf("Unrecognized node class = %d\n", static_cast<int>(node->class_type));
      result = KW_REFUSED;
      break;
  }
  if (result != KW_OK) std::printf("   Error freeing node %s\n", name);
}

void qInterpKwLODAddChild(CQInterp& in, const char*) {
  kwLODAddChild(in.current_node, qInterpArgNode(in));
}

// Both numbers are read before the node is checked, so they are consumed even when the keyword
// fails. On failure the ranges already stored in the node stay unchanged.
void qInterpKwLODSetRange(CQInterp& in, const char* keyword) {
  float near_range = in.NextArgFloat(0);
  float far_range = in.NextArgFloat(0);
  Node* node = in.current_node;
  if (!node) {
    in.ReportError("%s: no current node\n", keyword);
    return;
  }
  // Both tests must come before the cast: class_data is an untyped pointer, and it may be treated
  // as an LOD only when the class says so and the data exists.
  if (node->class_type != KW_CLASS_LOD || !node->class_data) {
    in.ReportError("%s: node [%s] of class=%d is no LOD node\n", keyword, node->desc,
                   static_cast<int>(node->class_type));
    return;
  }
  auto* lod = static_cast<LOD*>(node->class_data);
  // The ranges are stored squared, so whatever compares against them must use squared distances
  // too. Ranges 10 and 200 become 100 and 40000.
  lod->near_sq = near_range * near_range;
  lod->far_sq = far_range * far_range;
}

void qInterpKwNewLOD(CQInterp& in, const char*) {
  qInterpAdoptNewNode(in, kwLODNew());
}

void qInterpKwNewNode(CQInterp& in, const char*) {
  qInterpAdoptNewNode(in, kwNodeNew());
}

void qInterpKwNewSEQ(CQInterp& in, const char*) {
  qInterpAdoptNewNode(in, kwSequenceNew());
}

void qInterpKwNodeSetActive(CQInterp& in, const char*) {
  kwNodeSetActive(in.current_node, in.NextArgBool(0));
}

void qInterpKwNodeSetDescription(CQInterp& in, const char*) {
  kwNodeSetDescription(in.current_node, in.NextArg());
}

void qInterpKwNodeSetCanModify(CQInterp& in, const char*) {
  kwNodeSetCanModify(in.current_node, in.NextArgBool(0));
}

void qInterpKwNodeSetLighting(CQInterp& in, const char*) {
  kwNodeSetLighting(in.current_node, in.NextArgBool(0));
}

void qInterpKwNodeSetOverwrite(CQInterp& in, const char*) {
  kwNodeSetOverwrite(in.current_node, in.NextArgBool(0));
}

// Gives the current sequence node a child with its index and duration. The script order is child,
// index, duration.
void qInterpKwSEQAddChild(CQInterp& in, const char*) {
  Node* child = qInterpArgNode(in);
  // Index and duration are read into locals first because C++ does not fix the order in which call
  // arguments are evaluated; reading them inside the call could swap them.
  int index = in.NextArgInt(0);
  float duration = in.NextArgFloat(0);
  kwSequenceAddChild(in.current_node, child, index, duration);
}

// Same body as NewSEQ, so a script may use either spelling; a change to one should be made to the
// other as well.
void qInterpKwSEQNew(CQInterp& in, const char*) {
  qInterpAdoptNewNode(in, kwSequenceNew());
}

void qInterpKwSEQSetActive(CQInterp& in, const char* keyword) { nodeInt<kwSequenceSetActive>(in, keyword); }

void qInterpKwSEQSetLoop(CQInterp& in, const char* keyword) { nodeInt<kwSequenceSetLoop>(in, keyword); }

void qInterpKwSEQSetPause(CQInterp& in, const char* keyword) { nodeInt<kwSequenceSetPause>(in, keyword); }

void qInterpKwSEQSetRepeat(CQInterp& in, const char* keyword) { nodeInt<kwSequenceSetRepeat>(in, keyword); }

void qInterpKwSetAltitudeSurface(CQInterp& in, const char* keyword) { nodeFlag<kwNodeSetAltitudeSurface>(in, keyword); }

// Takes no node: the number goes straight to kwSetNodeArraySize, so the current node plays no part
// here.
void qInterpKwSetKelvoNodeArraySize(CQInterp& in, const char*) {
  kwSetNodeArraySize(in.NextArgInt(0));
}

void qInterpKwSetIntersectBBOX(CQInterp& in, const char* keyword) { nodeFlag<kwNodeSetIntersectBBox>(in, keyword); }

void qInterpKwSetIntersectSurface(CQInterp& in, const char* keyword) {
  nodeFlag<kwNodeSetIntersectSurface>(in, keyword);
}

void qInterpKwSetLandmark(CQInterp& in, const char* keyword) { nodeFlag<kwNodeSetLandmark>(in, keyword); }

void qInterpKwSetProximity(CQInterp& in, const char* keyword) { nodeFlag<kwNodeSetProximity>(in, keyword); }
