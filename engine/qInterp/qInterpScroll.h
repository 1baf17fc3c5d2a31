// Textures that scroll every frame, for the scroll keywords: through the
// node's own action callback, or through the one shared "ScrollAlways" node
// whose callback scrolls every node registered with it.
#pragma once

struct Node;

// Switches the node's model to scrolling at the two rates; false when the
// node is null or has no model.
bool qInterpSetScroll(Node* node, float u_rate, float v_rate, int always);
// The off branch of "Object3DSetScroll" and "Object3DSetScrollAlways"; never
// fails.
bool qInterpStopScroll(Node* node);
