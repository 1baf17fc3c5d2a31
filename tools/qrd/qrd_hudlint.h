// The HUD layout lint: every lookup the HUD makes in "hud_v2.qrd" must
// reach the block it means. Lookups search depth-first and take the first
// equal string, key or value, so a block's own key after an inner block
// holding the same string, or an instrument's name used as a key inside an
// earlier block, silently reads the wrong values.
#pragma once
#include <string>
#include <vector>

struct QRdrNode;

// Appends one line per problem ("PATH: MESSAGE"); true when there is none.
bool qrdLintHudLayout(QRdrNode* root, std::vector<std::string>* problems);
