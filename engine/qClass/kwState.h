// The scene graph's module state in one struct, as the video layer keeps
// QVidState: the class table and the tables of the layers above, the node
// pool, the list cells and the queries' switches. Internal to qClass.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qClass/kwChildIndex.h"
#include "qClass/kwClass.h"
#include "qClass/kwList.h"
#include "qClass/kwWorld.h"
#include "qMath/qMath.h"

// A top-level node's box in world space as the queries' box tests find it, with
// the matrix and box it was made from (kwQuery.cpp).
struct KWChildBox {
  Node* node = nullptr;
  bool identity = false;
  Matrix34 matrix{};
  float bbox[6] = {};
  float lo[3] = {}, hi[3] = {};
};

struct KWState {
  // The class table and the tables of the layers above (kwClass.cpp).
  KWClassOps class_ops[KW_CLASS_COUNT] = {};
  KWWorldPartitionOps partition = {};
  KWModelLibrary models = {};
  KWSoundLibrary sound = {};
  KWTwoDLibrary two_d = {};
  // The world node's own save routines until a caller replaces them.
  QSaveFunc world_save = kwWorldSaveChunk;
  QLoadFunc world_load = kwWorldLoadChunk;
  KWReleaseWatcher watchers[KW_RELEASE_WATCHERS] = {};

  // The node pool (kwNode.cpp).
  int size = 0;  // 0 until set or created
  Node* nodes = nullptr;
  int free_head = -1;
  int in_use = 0;
  int initialized = 0;
  int save_enable = 1;
  // Whether each record is taken: guards against releasing a record twice, which
  // would thread it into the free list twice and hand it out to two owners.
  std::vector<uint8_t> taken;

  // The list cells (kwList.cpp).
  KWListCell* free_cells = nullptr;  // stack linked through next
  int cells_in_use = 0;
  int cells_peak = 0;
  int walk = 1;                      // 0 exactly while a list walk runs
  KWListCell* deferred = nullptr;    // nodes released after the walk, newest first
  // Cells that a loop will visit next; a purge that unlinks one moves it on, so
  // that no loop resumes from a cell that went back to the pool.
  KWListCell* search_cursor = nullptr;
  KWListCell* delete_next = nullptr;
  std::string search_text;

  // The queries' switches (kwQuery.cpp).
  int first_hit_only = 0;
  uint32_t skip = 0;
  // The top-level nodes' boxes by pool index, kept from query to query.
  std::vector<KWChildBox> child_boxes;
  // The grid over one world's children that the queries visit (kwChildIndex.cpp).
  KWChildIndex child_index;
};

extern KWState kwState;
// Everything back to its start value, the tables of the layers above emptied;
// by kwShutdown after kwNodeArrayShutdown has freed the pool and the cells.
void kwClearState();
