// The mission's node tags: collected from the world's draw words at load,
// kept as records for the current mission, followed every frame.
#include "game/mission/MissionTags.h"

#include <cstring>

#include "game/ai/Ai.h"
#include "game/mission/Mission.h"
#include "game/world/FlightShared.h"
#include "game/world/WeaponShared.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwTransform.h"

namespace {

// Among the node callbacks it runs after the vehicles.
constexpr int kTagProcessPriority = 4;

// The tagged list is collected once and the records are rebuilt from it for the current mission,
// so each has its own free and reset calls. The process node is kept across rebuilds.
struct TagState {
  std::vector<Node*> tagged;
  std::vector<MissionTag> tags;
  Node* process_node = nullptr;
};
TagState g_tags;

Node* firstParent(const Node* node) { return node->parent_count > 0 && node->parents ? node->parents[0] : nullptr; }

}  // namespace

bool MissionTagInfoOf(Node* node, MissionTagInfo* out) {
  const MissionTag* tag = FindMissionTag(node);
  if (!tag) return false;
  out->has_position = true;
  out->position = tag->centre;
  out->code = tag->code;
  out->class_byte = static_cast<uint8_t>(tag->flag);
  return true;
}

bool MissionTagValueOf(Node* node, int32_t* value) {
  const MissionTag* tag = FindMissionTag(node);
  if (!tag) return false;
  *value = tag->code;
  return true;
}

// Each mission takes two bits of the word. Id 205 is mission 5: the shift is 2 * 5 - 2 = 8, so
// bits 8 and 9 hold the side. For 99 the shift is 196 % 32 = 4, the same as mission 3.
int MissionTagCodeOf(uint32_t word, int32_t mission_id) {
  if (!(word & kMissionTagBit) || mission_id <= 0) return 0;
  const uint32_t mission = static_cast<uint32_t>(mission_id) % 100u;
  if (mission == 0) return 0;
  const uint32_t shift = (2u * mission - 2u) % 32u;
  return static_cast<int>((word >> shift) & 3u);
}

// Appends without clearing, so a second call before FreeTaggedNodes or ResetTaggedNodes would list
// the same nodes twice.
void CollectTaggedNodes() {
  for (KWListCell* cell = kwListHead(KW_LIST_ALL); cell; cell = cell->next)
    if (!cell->deleted && cell->node && (cell->node->draw_flags & kMissionTagBit)) g_tags.tagged.push_back(cell->node);
}

// Needs CollectTaggedNodes to have run. The ground objects for the AI are refilled in the same
// loop, so they stay in the same order as the records.
void BuildMissionTags() {
  const int32_t mission_id = g_mission.GetMissionId();
  g_tags.tags.clear();
  g_ai_ground_objects.clear();
  for (Node* node : g_tags.tagged) {
    const int code = MissionTagCodeOf(node->draw_flags, mission_id);
    if (!(node->flags & KW_ACTIVE) || code == 0) continue;
    MissionTag tag = {node, code, (node->draw_flags & kMissionTagFlagBit) ? 1 : 0, 0, {0, 0, 0}};
    kwNodeGetWorldCenter(node, &tag.centre);
    g_tags.tags.push_back(tag);
    g_ai_ground_objects.push_back(node);
  }
  // Made at the first build and reused by later ones. If creation fails the pointer stays null and
  // the next build tries again.
  if (!g_tags.process_node) {
    g_tags.process_node = kwObject3DNew();
    if (g_tags.process_node) {
      kwNodeSetActionPriority(g_tags.process_node, kTagProcessPriority);
      kwNodeSetActionCallback(g_tags.process_node, UpdateMissionTags);
    }
  }
}

void UpdateMissionTags(Node*) {
  for (MissionTag& tag : g_tags.tags) tag.alive = IsNodeChainActive(tag.node) ? 1 : 0;
}

bool IsNodeChainActive(const Node* node) {
  if (!node) return false;
  for (const Node* n = node; n; n = firstParent(n))
    if (!(n->flags & KW_ACTIVE)) return false;
  return true;
}

// The result points into the record vector, so it must not be kept past the next build, free or
// reset.
MissionTag* FindMissionTag(Node* node) {
  for (Node* n = node; n; n = firstParent(n))
    for (MissionTag& tag : g_tags.tags)
      if (tag.node == n) return &tag;
  return nullptr;
}

int GetMissionTagCode(Node* node) {
  const int32_t mission_id = g_mission.GetMissionId();
  for (Node* n = node; n; n = firstParent(n))
    if (const int code = MissionTagCodeOf(n->draw_flags, mission_id)) return code;
  return 0;
}

// The collected nodes stay, so the records can be built again. The callback is taken off before
// the node is deleted.
void FreeMissionTags() {
  g_tags.tags.clear();
  g_ai_ground_objects.clear();
  if (Node* node = g_tags.process_node) {
    kwNodeSetActionCallback(node, nullptr);
    kwNodeDeleteGeneric(node);
  }
  g_tags.process_node = nullptr;
}

void FreeTaggedNodes() { g_tags.tagged.clear(); }

void ResetMissionTags() {
  g_tags.tags.clear();
  g_tags.process_node = nullptr;
}

void ResetTaggedNodes() { g_tags.tagged.clear(); }

const std::vector<MissionTag>& MissionTags() { return g_tags.tags; }
const std::vector<Node*>& TaggedNodes() { return g_tags.tagged; }
Node* MissionTagProcessNode() { return g_tags.process_node; }
