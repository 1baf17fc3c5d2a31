// The mission's tagged ground objects: nodes whose draw word carries a side
// per mission (top bit: tagged; bit 30: a flag; two bits per mission), the
// records of those with a side in the mission being flown, and whether each
// is still standing.
#pragma once
#include <cstdint>
#include <vector>

#include "game/world/WeaponShared.h"
#include "qMath/qMath.h"

struct Node;

inline constexpr uint32_t kMissionTagBit = 0x80000000u;
inline constexpr uint32_t kMissionTagFlagBit = 0x40000000u;

struct MissionTag {
  Node* node;
  int32_t code;   // the side, 1..3
  int32_t flag;   // bit 30 of the word
  int32_t alive;  // the node and every first parent active; 0 until the first frame
  Vec3 centre;    // the node's world centre when the record was built
};

// The side code of a draw word in a mission (theatre x 100 + mission): 0 for
// an untagged word and for a mission number outside 1..99 (a world flown
// without a mission); 99 (instant action) reads mission 3's bits.
int MissionTagCodeOf(uint32_t word, int32_t mission_id);

// At mission load: every node of the all-nodes list whose word is tagged.
void CollectTaggedNodes();
// A record for every collected node that is active and has a side in the
// current mission, and the process node that follows them every frame.
void BuildMissionTags();
// The process node's callback: each record's alive from its node's chain.
void UpdateMissionTags(Node* process_node);
bool IsNodeChainActive(const Node* node);
// The record of the node or of its nearest first parent that has one.
MissionTag* FindMissionTag(Node* node);
// That record as the weapons and the ground probe read it; false without one.
bool MissionTagInfoOf(Node* node, MissionTagInfo* out);
bool MissionTagValueOf(Node* node, int32_t* value);
// The side of the node or of its nearest first parent with one in the
// current mission, from the words (a node without a record counts too).
int GetMissionTagCode(Node* node);
// The records and the process node; before the world's nodes go.
void FreeMissionTags();
void FreeTaggedNodes();
// The lists emptied without freeing anything (their nodes are gone).
void ResetMissionTags();
void ResetTaggedNodes();

const std::vector<MissionTag>& MissionTags();
const std::vector<Node*>& TaggedNodes();
Node* MissionTagProcessNode();
