// Deep copies of prototype subtrees (camera, object3d and LOD nodes, their
// models cloned or shared) and the subtree utilities: deleting a whole tree,
// searching one by name, a function over every node, and switching model
// properties over a subtree.
#pragma once
#include "qClass/kwNode.h"

// Copy the subtree under these options, then restore the previous ones.
// copy_models: clone the models (else share them); copy_materials: clones
// get private materials; animated_only: only animated or specially
// textured models are cloned. Null (reported) for a null node or a refused
// copy; a refused copy leaves nothing of itself in the pool.
Node* kwNodeCopyTree(Node* node, int copy_models, int copy_materials);
Node* kwNodeCopyTreeEx(Node* node, int copy_models, int copy_materials, int animated_only);

// One node and, recursively, its children under the current options
// (models cloned, materials shared, by default). A node marked
// copy_as_self is not copied: the node itself is returned, to be linked
// under the copy as an extra parent. World, sequence, animate, light, sound
// and switch nodes are refused (reported, null).
Node* kwNodeCopyByClass(Node* node);
Node* kwCameraCopy(Node* node);
// Children that cannot be copied are left out of an object3d's copy; a
// camera's or LOD's copy is refused with them.
Node* kwObject3DCopy(Node* node);
Node* kwLODCopy(Node* node);
// The common settings through the node setters: name, flags, the game's
// bits, the model, callback and priority, zone. The first failure (reported).
int kwNodeCopyBase(Node* src, Node* dst);
// The copy's model: a clone or the source's own, by the options; 1 when a
// clone was refused.
int kwNodeCopyGraphics(Node* src, Node* dst);

// Deletes a node without parents and its subtree: children left without
// parents go too, children shared with other parents stay; unreferenced
// models are freed. 1 for a null node or one with parents; otherwise the
// first failing unlink or free.
int kwNodeDeleteTree(Node* node);
// The node itself when its name matches exactly, else the first match of
// the children from the last to the first, each depth first.
Node* kwNodeFindSubNode(Node* node, const char* name);
// The same without the node itself; prefix: the first strlen(name)
// characters; unique: null when a second node matches.
Node* kwNodeFindSubNodeEx(Node* node, const char* name, int prefix, int unique);
// fn on the node, then on the children from the last to the first, each
// recursively; 1 as soon as fn answers 1, else 0.
int kwNodeForEachInTree(Node* node, int (*fn)(Node*));
// 1 when the node's model is a facade that turns about its own centre (no
// flag 0x10), as the effects and weapons ask of a subtree.
int kwNodeHasFacadeModel(Node* node);
// Resets the written textures of every model of the subtree, then loads
// every registered texture not loaded yet; 0, 5 for a null node.
int kwNodeTreeLoadTextures(Node* node);
// Lighting on or off for every model of the subtree; 0, 5 for a null node.
int kwNodeSetLighting(Node* node, int on);
