// Whole copies of subtrees, as the effects' instances and the animations'
// own roots need them, and the deletion of an animation's copy.
#include "qClass/kwCopy.h"
#include "qClass/kwHierarchy.h"
#include "qEffect/qEffAnimInternal.h"
#include "qEffect/qEffEffects.h"

namespace {

// The nodes a deep copy of the tree makes: copyable classes only, and a
// node linked as itself counts once, without what is below it.
int copiedSize(const Node* node) {
  if (node->class_type != KW_CLASS_OBJECT3D && node->class_type != KW_CLASS_CAMERA &&
      node->class_type != KW_CLASS_LOD)
    return 0;
  if (node->flags & KW_COPY_AS_SELF) return 1;
  int n = 1;
  for (int i = 0; i < node->child_count; ++i) n += copiedSize(node->children[i]);
  return n;
}

}  // namespace

Node* _qEffCopyWholeTree(Node* root, int copy_models, int copy_materials, int animated_only) {
  Node* copy = kwNodeCopyTreeEx(root, copy_models, copy_materials, animated_only);
  // A root marked to be linked as itself comes back uncopied: no copy.
  if (!copy || copy == root) return nullptr;
  // An object3d's copy leaves out the children that found the pools full;
  // part of a tree is no copy of it.
  if (copiedSize(copy) != copiedSize(root)) {
    kwNodeDeleteTree(copy);
    return nullptr;
  }
  return copy;
}

Node* qEffAnimCopyTree(Node* root) {
  // Only the animated models are cloned, each with its own materials, so a
  // copy's texture cycles do not show on the original.
  return _qEffCopyWholeTree(root, 1, 1, 1);
}

void qEffAnimDeleteTree(Node* root) {
  if (!root) return;
  // The copy is the record's alone: wherever it was linked, it goes.
  if (root->parent_count) kwNodeDetach(root);
  kwNodeDeleteTree(root);
}
