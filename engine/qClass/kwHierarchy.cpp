// Parent and child links, single-parent chains and the searches over links.
#include "qClass/kwHierarchy.h"

#include <cstring>
#include <unordered_set>

#include "qClass/kwArray.h"
#include "qClass/kwClass.h"
#include "qClass/kwList.h"
#include "qClass/kwTransform.h"
#include "qError/qError.h"
#include "qUtil/qUtlMemory.h"

namespace {

// Keeps the two ends of a link in step: a child stands in its parent's children array and the
// parent in the child's parents array. Adding and deleting choose by the parent's class between a
// class hook and the raw link or unlink, which change both arrays, mark the child's subtree stale
// and queue the parent for a new children box. The raw link first asks the ancestor walk whether
// the link would close a cycle. The recursive walks carry a set of visited nodes, while the climb
// to the root relies on a single parent at each level.
int reportUnrecognized(Node* node) {
  qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "%s: Line %d: ERROR: Unrecognized node class type for node: %s\n",
             __FILE__, __LINE__, node->desc);
  return KW_REFUSED;
}

// Both walk each node once: in a graph of shared nodes the paths multiply
// with its depth.
bool hasAncestor(const Node* node, const Node* candidate, std::unordered_set<const Node*>* seen) {
  // A node counts as its own ancestor, so linking a node under itself is refused as a cycle too.
  if (node == candidate) return true;
  // False here means nothing new on this path. An earlier visit that found the candidate would
  // already have ended the whole walk.
  if (!seen->insert(node).second) return false;
  for (int i = 0; i < node->parent_count; ++i)
    if (hasAncestor(node->parents[i], candidate, seen)) return true;
  return false;
}

void markSingleParent(Node* node, int on, std::unordered_set<const Node*>* seen) {
  // Setting the mark stops at a shared node, and what lies below is not reached through it.
  // Clearing passes shared nodes and covers the whole subtree.
  if (on && node->parent_count > 1) return;
  if (!seen->insert(node).second) return;
  if (on)
    node->flags |= KW_SINGLE_PARENT_CHAIN;
  else
    node->flags &= ~KW_SINGLE_PARENT_CHAIN;
  for (int i = 0; i < node->child_count; ++i) markSingleParent(node->children[i], on, seen);
}

// Depth first, the node before its children and the children in array order, so with duplicate
// names the first one met in that order wins.
Node* findDescendant(Node* node, const char* name, std::unordered_set<const Node*>* seen) {
  if (!seen->insert(node).second) return nullptr;
  if (std::strcmp(node->desc, name) == 0) return node;
  for (int i = 0; i < node->child_count; ++i)
    if (Node* found = findDescendant(node->children[i], name, seen)) return found;
  return nullptr;
}

}  // namespace

void kwNodeQueueUpdate(Node* node, uint32_t update_bits) {
  node->update_flags |= update_bits;
  // kwListAddFirst itself sets KW_ON_UPDATE_LIST and queues the ancestors that are not worlds.
  if (!(node->flags & KW_ON_UPDATE_LIST)) kwListAddFirst(KW_LIST_UPDATE, node);
  // Set even when the node is already listed: the purge looks at this flag to keep a cell that was
  // marked before the node was queued again.
  node->flags |= KW_NEEDS_UPDATE;
}

int kwNodeLinkChild(Node* parent, Node* child) {
  if (!parent || !child) return kwReportNullNode(__FILE__, __LINE__);
  // A cycle would send every walk over the graph round for ever.
  if (kwNodeHasAncestor(parent, child)) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Linking node %s under %s would make a cycle.", child->desc,
               parent->desc);
    return KW_REFUSED;
  }
  // The cycle test comes before both appends, so a refusal leaves the two arrays as they were.
  kwArrayAppend(parent->children, parent->child_count, child);
  kwArrayAppend(child->parents, child->parent_count, parent);
  if (child->parent_count > 1) kwNodeMarkSingleParent(child, 0);
  // New ancestors: a cached world matrix below no longer holds.
  kwNodeMarkSubtreeStale(child);
  // The child's box now counts in the parent's, which is recomputed when the update list is
  // flushed.
  kwNodeQueueUpdate(parent, KW_UPDATE_CHILDREN_BBOX);
  return KW_OK;
}

int kwNodeUnlinkChild(Node* parent, Node* child) {
  if (!parent || !child) return kwReportNullNode(__FILE__, __LINE__);
  // The parent's array decides whether the pair is linked. If it is not, the child's array stays
  // untouched.
  if (!kwArrayRemove(parent->children, parent->child_count, child)) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "ERROR deleting child node %s from parent node %s", child->desc,
               parent->desc);
    return KW_REFUSED;
  }
  if (kwArrayRemove(child->parents, child->parent_count, parent) && child->parent_count == 1 &&
      (parent->flags & KW_SINGLE_PARENT_CHAIN))
    kwNodeMarkSingleParent(child, 1);
  kwNodeMarkSubtreeStale(child);
  kwNodeQueueUpdate(parent, KW_UPDATE_CHILDREN_BBOX);
  return KW_OK;
}

int kwNodeAddChild(Node* parent, Node* child) {
  if (!parent || !child) return kwReportNullNode(__FILE__, __LINE__);
  switch (parent->class_type) {
    case KW_CLASS_CAMERA:
    case KW_CLASS_WINDOW:
    case KW_CLASS_DISPLAY:
    case KW_CLASS_LIGHT:
    case KW_CLASS_SOUND:
    case KW_CLASS_LOD:
    case KW_CLASS_ANIMATE:
      return kwNodeLinkChild(parent, child);
    case KW_CLASS_OBJECT3D:
    case KW_CLASS_SWITCH:
      if (!parent->class_data) return kwReportNullClassData(__FILE__, __LINE__);
      return kwNodeLinkChild(parent, child);
    case KW_CLASS_WORLD: {
      // A world may install its own way of taking a child; without a hook it gets the plain link.
      const KWClassOps* ops = kwClassGetOps(KW_CLASS_WORLD);
      return ops->add_child ? ops->add_child(parent, child) : kwNodeLinkChild(parent, child);
    }
    case KW_CLASS_SEQ:
      qErrReport(QERR_INTERNAL, __FILE__, __LINE__,
                 "%s: Line %d: ERROR: Please use dedicated function kwSequenceAddChild() for node: %s\n", __FILE__,
                 __LINE__, parent->desc);
      return KW_REFUSED;
    default:
      return reportUnrecognized(parent);
  }
}

int kwNodeDeleteChild(Node* parent, Node* child) {
  if (!parent || !child) return kwReportNullNode(__FILE__, __LINE__);
  switch (parent->class_type) {
    // Sequences are accepted here although kwNodeAddChild turns them away.
    case KW_CLASS_WORLD:
    case KW_CLASS_SEQ: {
      const KWClassOps* ops = kwClassGetOps(parent->class_type);
      return ops->delete_child ? ops->delete_child(parent, child) : kwNodeUnlinkChild(parent, child);
    }
    case KW_CLASS_DISPLAY:
    case KW_CLASS_LOD:
      // The result is dropped, so an unlinked pair is reported yet answers KW_OK. kwNodeDetach
      // therefore compares parent counts instead of trusting the answer.
      kwNodeUnlinkChild(parent, child);
      return KW_OK;
    case KW_CLASS_OBJECT3D:
    case KW_CLASS_ANIMATE:
    case KW_CLASS_SWITCH:
      if (!parent->class_data) return kwReportNullClassData(__FILE__, __LINE__);
      return kwNodeUnlinkChild(parent, child);
    case KW_CLASS_CAMERA:
    case KW_CLASS_WINDOW:
    case KW_CLASS_LIGHT:
    case KW_CLASS_SOUND:
      return kwNodeUnlinkChild(parent, child);
    default:
      return reportUnrecognized(parent);
  }
}

int kwNodeHasAncestor(Node* node, const Node* candidate) {
  std::unordered_set<const Node*> seen;
  return hasAncestor(node, candidate, &seen) ? 1 : 0;
}

int kwNodeDetach(Node* node) {
  if (!node) return kwReportNullNode(__FILE__, __LINE__);
  // Takes whichever parent stands first until none is left: three parents give counts of 3, 2, 1
  // and 0.
  while (node->parent_count) {
    int before = node->parent_count;
    int r = kwNodeDeleteChild(node->parents[0], node);
    // A refusal stops the loop halfway; parents already removed stay removed.
    if (r) return r;
    if (node->parent_count >= before) return KW_REFUSED;  // a class that answered 0 but kept the link
  }
  return KW_OK;
}

int kwNodeMarkSingleParent(Node* node, int on) {
  if (!node) return 1;
  std::unordered_set<const Node*> seen;
  markSingleParent(node, on, &seen);
  return 0;
}

Node* kwNodeGetRoot(Node* node) {
  if (!node) {
    kwReportNullNode(__FILE__, __LINE__);
    return nullptr;
  }
  // Ends because links that close a cycle are refused. A node without parents is its own root, and
  // a second parent at any level makes the root ambiguous, which gives null.
  while (node->parent_count) {
    if (node->parent_count > 1) {
      qErrReport(QERR_MISSING, __FILE__, __LINE__, "Error getting root node; Multiple parents found.\n  Node: %s\n",
                 node->desc);
      return nullptr;
    }
    node = node->parents[0];
  }
  return node;
}

Node* kwNodeFindDescendant(Node* node, const char* name) {
  if (!node || !name) return nullptr;
  std::unordered_set<const Node*> seen;
  return findDescendant(node, name, &seen);
}
