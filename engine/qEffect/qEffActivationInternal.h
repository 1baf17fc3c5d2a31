// What the activation table shares with the save chunks of the animations.
#pragma once
#include "qEffect/qEffActivation.h"

// While a load replays saved records, the starts and stops it issues are
// neither recorded nor reported again: the loader keeps the saved record.
void qEffActivationSetReplaying(int on);
// Appends a copy numbered by its place in the table; returns it.
ActivationRecord* qEffActivationKeep(const ActivationRecord& record);
// Whether a start or stop of the animation at the node is recorded now.
bool qEffActivationRecords(const Animation* animation, const Node* node);

// A record's nodes as checked: the animation by name (not invalid), the
// node it ran at and, by kind, its reference and target. False, with the
// reason in *why, for a record that must not be issued.
struct ActivationTarget {
  Animation* animation = nullptr;
  Node* node = nullptr;
  Node* reference = nullptr;
  Node* target = nullptr;
};
bool qEffCheckActivationRecord(const ActivationRecord& record, ActivationTarget* out, const char** why);
// A saved node index of a record: 0 and below are none, others must name a
// node in use. False for a dead or out-of-range index.
bool qEffActivationNode(int32_t index, Node** out);
// The save switch, read by qEffInit.
int qEffGetSaveEnabled();
