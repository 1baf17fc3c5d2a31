// Parent and child links of the node graph (a DAG), single-parent chains and
// the deferred recomputation of boxes driven by the update list.
#pragma once
#include "qClass/kwNode.h"

// Links by the parent's class; results as for every node operation.
int kwNodeAddChild(Node* parent, Node* child);
int kwNodeDeleteChild(Node* parent, Node* child);
// The raw link. Refuses (1) a link that would close a cycle.
int kwNodeLinkChild(Node* parent, Node* child);
// The raw unlink; 1 when the pair is not linked.
int kwNodeUnlinkChild(Node* parent, Node* child);
int kwNodeDetach(Node* node);
// 1 when candidate is the node itself or one of its ancestors.
int kwNodeHasAncestor(Node* node, const Node* candidate);
int kwNodeMarkSingleParent(Node* node, int on);
Node* kwNodeGetRoot(Node* node);
Node* kwNodeFindDescendant(Node* node, const char* name);

// ORs update_bits into update_flags, queues the node at the head of the update
// list unless it is on it, and sets needs_update.
void kwNodeQueueUpdate(Node* node, uint32_t update_bits);
