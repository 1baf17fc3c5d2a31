// The copies of an animation's root tree that a record works on when tree
// copying is asked for, and their deletion when the record goes.
#include "qClass/kwCopy.h"
#include "qClass/kwHierarchy.h"
#include "qEffect/qEffAnimInternal.h"

Node* qEffAnimCopyTree(Node* root) {
  // Only the animated models are cloned, each with its own materials, so a
  // copy's texture cycles and fades do not show on the original.
  Node* copy = kwNodeCopyTreeEx(root, 1, 1, 1);
  // A root marked to be linked as itself comes back uncopied: no copy.
  return copy == root ? nullptr : copy;
}

void qEffAnimDeleteTree(Node* root) {
  if (!root) return;
  // The copy is the record's alone: wherever it was linked, it goes.
  if (root->parent_count) kwNodeDetach(root);
  kwNodeDeleteTree(root);
}
