// The scene graph's node record, the one node pool, and the per-node setters.
// Every operation runs on the main thread; results are the KW_* codes below.
#pragma once
#include <cstdint>
#include <vector>

#include "qMath/qMath.h"

struct Model3D;
struct DamageHandler;
struct Node;

using KWActionCallback = void (*)(Node*);

// Result codes of node operations.
enum : int {
  KW_OK = 0,
  KW_REFUSED = 1,      // still linked, out of range, missing item
  KW_WRONG_CLASS = 3,  // reported with the owning operation's own text
  KW_NULL = 5          // "Null node pointer." / "Null class data pointer"
};

enum NodeClassType : int32_t {
  KW_CLASS_NODE = 0,
  KW_CLASS_CAMERA = 1,
  KW_CLASS_WORLD = 2,
  KW_CLASS_WINDOW = 3,
  KW_CLASS_DISPLAY = 4,
  KW_CLASS_OBJECT3D = 5,
  KW_CLASS_LOD = 6,
  KW_CLASS_SEQ = 7,
  KW_CLASS_ANIMATE = 8,
  KW_CLASS_LIGHT = 9,
  KW_CLASS_SOUND = 10,
  KW_CLASS_SWITCH = 11,
  KW_CLASS_COUNT = 12
};

// Node::flags.
enum : uint32_t {
  KW_ON_UPDATE_LIST = 0x00000001,
  KW_NEEDS_UPDATE = 0x00000002,
  KW_ACTIVE = 0x00000004,
  KW_ALTITUDE_SURFACE = 0x00000008,
  KW_INTERSECT_SURFACE = 0x00000010,
  KW_INTERSECT_BBOX = 0x00000020,
  KW_PROXIMITY = 0x00000040,
  KW_LANDMARK = 0x00000080,
  KW_BBOX_VALID = 0x00000100,
  KW_GRAPHICS_BBOX_VALID = 0x00000200,
  KW_CHILDREN_BBOX_VALID = 0x00000400,
  KW_CAN_MODIFY = 0x00010000,
  KW_CLIP_TO = 0x00020000,
  KW_RAY_TRANSPARENT = 0x00040000,
  KW_SINGLE_PARENT_CHAIN = 0x00080000,
  KW_PROXIMITY_SIGHT_TEST = 0x00400000,
  KW_OVERWRITE = 0x00800000,
  KW_DI_ZONE_CHECK = 0x01000000,
  KW_MATRIX_STALE = 0x02000000,
  KW_COPY_AS_SELF = 0x04000000,
  KW_PROJECTILE = 0x08000000,
  KW_GAME_BITS = 0x70000000,
  KW_DRAWN = 0x80000000,
  // active, altitude surface, intersect surface, single-parent chain, zone check
  KW_NEW_NODE_FLAGS = 0x0108001C
};

// Node::update_flags: recomputations pending for the next update of the node.
enum : uint32_t {
  KW_UPDATE_GRAPHICS_BBOX = 1,
  KW_UPDATE_CHILDREN_BBOX = 2,
  KW_UPDATE_BSPHERE = 4
};

enum { KW_NODE_DESC_SIZE = 36, KW_DEFAULT_NODE_ARRAY_SIZE = 8250 };

// free_link: the next free record in bits 0-23 while the record is free; bit 24
// is the world-file reader's "read with class data or links" mark.
enum : uint32_t { KW_FREE_LINK_MASK = 0x00FFFFFF, KW_FREE_LINK_END = 0x00FFFFFF, KW_FREE_LINK_READ_MARK = 0x01000000 };

struct Node {
  char desc[KW_NODE_DESC_SIZE];
  uint32_t flags;
  uint32_t draw_flags;  // the model renderer's word; the scene graph only copies it
  uint32_t update_flags;
  uint8_t zone_id;  // 255: every zone
  int32_t class_type;
  void* class_data;  // owned; null for a plain node
  Model3D* graphics_data;
  void* environment_data;  // another module's record: never read or freed here
  int32_t action_priority;
  KWActionCallback action_callback;
  int32_t cell_col, cell_row;  // -1, -1: in no partition cell
  int32_t parent_count;
  Node** parents;  // exactly parent_count entries
  int32_t child_count;
  Node** children;  // exactly child_count entries, in link order
  Vec3 bsphere_centre;
  float bsphere_radius;
  float bbox[6];  // min x, y, z, max x, y, z in the node's own space
  float graphics_bbox[6];
  float children_bbox[6];
  DamageHandler* damage_handler;  // the value 1 marks a projectile that hurts itself
  uint32_t free_link;
};

// The largest pool: free links hold 24 bits (all ones ends the list), and
// the pool is one allocation whose size is counted in an int.
inline constexpr int KW_MAX_NODE_ARRAY_SIZE =
    static_cast<int>(0x7FFFFFFF / sizeof(Node)) < static_cast<int>(KW_FREE_LINK_END) - 1
        ? static_cast<int>(0x7FFFFFFF / sizeof(Node))
        : static_cast<int>(KW_FREE_LINK_END) - 1;

// Module start-up and shutdown.
// Before kwNodeArrayInit only; a second call keeps the first size and reports.
void kwSetNodeArraySize(int count);
// Read only by kwNodeArrayInit: whether the scene's save chunk is registered.
void kwSetSaveEnable(int on);
int kwNodeArrayInit();
int kwIsInitialized();
int kwDeleteAllNodes();
int kwNodeArrayShutdown();
// The scene graph's steps among the engine module initialisers (empty; 0)
// and in the engine shutdown (kwNodeArrayShutdown, then the module state
// cleared: the tables the layers above installed go too).
int kClsInit();
int kwShutdown();

// The pool as it stands, for the world file and for tests.
int kwNodeArraySize();
Node* kwNodeArray();
int kwNodeCountInUse();
int kwNodeFreeHead();
// 1 when the record is a pool record that is in use.
int kwNodeInUse(const Node* node);
// For the world-file reader, which replaces the pool's contents wholesale:
// every node is deleted (what the deletion refuses is torn down as at
// shutdown) and the lists emptied; the pool then holds at least `count`
// records (created when there is none), zeroed. The reader fills them and
// hands them back: `taken` marks the records that are nodes, the free list
// runs from free_head through the records' free_link.
void kwNodeArrayEmpty(int count);
void kwNodeArrayAdopt(const std::vector<uint8_t>& taken, int free_head);

// Pool indices, as files store nodes: -1 for null (and for a pointer that is
// no pool record). IfUsed: only for records read with class data or links
// (free_link bit 24). FromIndex: null outside the pool.
int kwNodeToIndex(const Node* node);
int kwNodeToIndexIfUsed(const Node* node);
Node* kwNodeFromIndex(int index);

// Records.
Node* kwNodeNew();
int kwNodeRelease(Node* node);
int kwNodeDelete(Node* node);
int kwNodeFree(Node* node);
int kwNodeDeleteGeneric(Node* node);

// Setters and getters: 0, or 5 for a null node.
int kwNodeSetDescription(Node* node, const char* text);
int kwNodeSetActive(Node* node, int value);
int kwNodeSetAltitudeSurface(Node* node, int on);
int kwNodeSetIntersectSurface(Node* node, int on);
int kwNodeSetIntersectBBox(Node* node, int on);
int kwNodeSetProximity(Node* node, int on);
int kwNodeSetLandmark(Node* node, int on);
int kwNodeSetCanModify(Node* node, int on);
int kwNodeSetClipTo(Node* node, int on);
int kwNodeSetOverwrite(Node* node, int on);
// Only clears: the flag is set at creation alone.
int kwNodeSetDIZoneCheck(Node* node, int on);
int kwNodeSetZone(Node* node, int zone);
int kwNodeGetZone(Node* node, int* out);
int kwNodeSetGraphics(Node* node, Model3D* model);
// Detaches the node's model and returns it to the pool when no holder is
// left; the pool's refusal is passed on.
int kwNodeDropModel(Node* node);
int kwNodeGetGraphics(Node* node, Model3D** out);
int kwNodeSetActionCallback(Node* node, KWActionCallback fn);
int kwNodeAppendActionCallback(Node* node, KWActionCallback fn);
int kwNodeSetActionPriority(Node* node, int priority);

// The two null reports, shared by every scene-graph operation.
int kwReportNullNode(const char* file, int line);
int kwReportNullClassData(const char* file, int line);
// "Bad Class Found" with the class wanted and the node's; 3.
int kwReportBadClass(const char* file, int line, int wanted, int found);
// The record of a node of class_type; null after the report of a null node
// or record (*result 5) or of another class (*result 3).
void* kwNodeClassRecord(Node* node, int class_type, int* result, const char* file, int line);
