// Scrolling textures are not in this build yet: a scroll is accepted for a
// node that has a model, and nothing moves.
#include "qClass/kwNode.h"
#include "qInterp/qInterpScroll.h"

bool qInterpSetScroll(Node* node, float, float, int) { return node && node->graphics_data; }
bool qInterpStopScroll(Node*) { return true; }
