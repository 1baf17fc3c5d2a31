// The console's debug commands, the scene dump and the version text.
#pragma once

class CQInterp;
struct Node;

// The command word with its arguments still in the interpreter (NextArg):
// 0 handled (also when its arguments were wrong, which leaves it without
// effect), 1 not a debug command.
int ExecuteDebugCommand(CQInterp* interp, const char* keyword);
// The command "health": the player's aircraft revived when dead, its health
// full.
void DebugRestoreHealth();

// The subtree as text through the interpreter's print callback: four spaces
// an indent level, the node's name, state and kind, a model's counts and
// vertices, then its children.
void DumpNodeTree(CQInterp* interp, Node* node, int depth);
void PrintNodeKind(CQInterp* interp, Node* node);
void PrintNodeGeometry(CQInterp* interp, Node* node, int depth);
