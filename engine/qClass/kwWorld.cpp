// World nodes: the area partition with its cells, the world's direct
// children, its fog and its lights and sounds.
#include "qClass/kwWorld.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "qClass/kwArray.h"
#include "qClass/kwClass.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwLight.h"
#include "qClass/kwList.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwSound.h"
#include "qClass/kwTransform.h"
#include "qError/qError.h"
#include "qRender/qRender.h"
#include "qUtil/qUtlBytes.h"
#include "qUtil/qUtlMemory.h"

namespace {

// Public functions call this first. When it gives null, *result holds the code they hand back to
// their caller, so a null node and a node of another class are both dealt with here.
World* record(Node* node, int* result) {
  return static_cast<World*>(kwNodeClassRecord(node, KW_CLASS_WORLD, result, __FILE__, __LINE__));
}

// The record of a node of the class, or null, without a report: for the
// release-time clean-up, where a neighbour may already be gone.
template <typename T>
T* quietRecord(Node* node, int class_type) {
  return node && node->class_type == class_type ? static_cast<T*>(node->class_data) : nullptr;
}

// False before kwWorldSetPartition and again after freeGridMemory, so lookups and walks need no
// null test of their own.
bool hasGrid(const World* w) { return w->cells && w->columns > 0 && w->rows > 0; }

// Cells are stored row first. The address (-1, -1), which marks a direct child, gives null here
// like any other position off the grid, and kwWorldInsertInCell relies on that.
KWCell* cellAt(World* w, int col, int row) {
  if (!hasGrid(w) || col < 0 || row < 0 || col >= w->columns || row >= w->rows) return nullptr;
  return &w->cells[row][col];
}

template <typename F>
void forEachCell(World* w, F f) {
  if (!hasGrid(w)) return;
  for (int row = 0; row < w->rows; ++row)
    for (int col = 0; col < w->columns; ++col) f(&w->cells[row][col], col, row);
}

// A cell offset held to the grid before it becomes an int: a file may give
// a point, origin or cell size that puts it at NaN or beyond an int's range.
int clampIndex(float v, int count) {
  // Written as a negated test so that NaN, which fails every comparison, also lands on 0. With 8
  // cells, -0.2 gives 0, 7.9 gives 7, and 8.0 or infinity gives 7. The cast is reached only by
  // values below count.
  if (!(v >= 0)) return 0;
  return v >= static_cast<float>(count) ? count - 1 : static_cast<int>(v);
}

float clampFloat(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Most cells of a large grid are empty: they are passed over without a call.
void collect(std::vector<Node*>* held, const KWCell* cell) {
  if (cell->node_count > 0) held->insert(held->end(), cell->nodes, cell->nodes + cell->node_count);
}

void cellSphere(KWCell* cell) { kwBBoxSphere(cell->box, &cell->sphere_centre, &cell->sphere_radius); }

// Forgets the grid's memory; the cells' nodes are the caller's to deal with first.
void freeGridMemory(World* w) {
  // With partition_shared set, the cells and their node arrays are not freed here. The world only
  // drops its pointer to them.
  if (w->cells && !w->partition_shared) {
    for (int row = 0; row < w->rows; ++row) {
      for (int col = 0; col < w->columns; ++col) qUtlFree(w->cells[row][col].nodes);
      qUtlFree(w->cells[row]);
    }
    qUtlFree(w->cells);
  }
  // Null cells and zero counts make hasGrid false, so a second call finds nothing to free.
  w->cells = nullptr;
  w->columns = w->rows = 0;
  w->cell_size_x = w->cell_size_z = 0;
  w->half_cell_x = w->half_cell_z = 0;
  w->inv_cell_x = w->inv_cell_z = 0;
  // The dirty list points into the grid.
  w->dirty_count = 0;
}

// The lights' and sounds' own lists of worlds are not touched, so they must be detached first or
// be dealt with by the caller. All pointers and counts are reset, which lets kwWorldFree call this
// again after detachAll has done so.
void freeArrays(World* w) {
  qUtlFree(w->light_nodes);
  qUtlFree(w->light_records);
  qUtlFree(w->sound_nodes);
  qUtlFree(w->sound_records);
  w->light_nodes = w->sound_nodes = nullptr;
  w->light_records = nullptr;
  w->sound_records = nullptr;
  w->light_count = w->sound_count = 0;
  qUtlFree(w->dirty_cells);
  w->dirty_cells = nullptr;
  w->dirty_count = w->dirty_capacity = 0;
}

// Pointers are cut to 32 bits to suit the %x in the messages. The answer is KW_NULL for both kinds
// of broken link.
int reportDetach(const char* format, Node* world, Node* node) {
  qErrReport(5, __FILE__, __LINE__, format, __FILE__, __LINE__, static_cast<unsigned>(reinterpret_cast<uintptr_t>(world)),
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(node)));
  return KW_NULL;
}

// Lights and sounds: the world keeps their nodes and records in parallel
// arrays, and each keeps its list of worlds.
template <typename R>
int attachMember(Node* node, Node* member, int class_type, Node** World::*nodes, R** World::*records,
                 int32_t World::*count) {
  int r;
  World* w = record(node, &r);
  if (!w) return r;
  auto* m = static_cast<R*>(kwNodeClassRecord(member, class_type, &r, __FILE__, __LINE__));
  if (!m) return r;
  // Each append advances the count it is given. The first works on a copy so that both write the
  // same slot: with two lights attached, node and record both go to index 2, and only the second
  // append moves the shared count to 3.
  int32_t n = w->*count;
  kwArrayAppend(w->*nodes, n, member);
  kwArrayAppend(w->*records, w->*count, m);
  kwArrayAppend(m->worlds, m->world_count, node);
  return KW_OK;
}

// All or nothing: both sides must know of the attachment.
template <typename R>
int detachMember(Node* node, Node* member, int class_type, Node** World::*nodes, R** World::*records,
                 int32_t World::*count, const char* not_in_world, const char* world_not_in_member) {
  int r;
  World* w = record(node, &r);
  if (!w) return r;
  auto* m = static_cast<R*>(kwNodeClassRecord(member, class_type, &r, __FILE__, __LINE__));
  if (!m) return r;
  // Both searches are done before anything is removed, so a link missing on either side leaves all
  // three arrays as they were.
  int index = kwArrayFind(w->*nodes, w->*count, member);
  if (index < 0) return reportDetach(not_in_world, node, member);
  int back = kwArrayFind(m->worlds, m->world_count, node);
  if (back < 0) return reportDetach(world_not_in_member, node, member);
  // As in attachMember, the copy takes the first removal's change of count, so the second removal
  // still sees the full length and the arrays stay parallel.
  int32_t n = w->*count;
  kwArrayRemoveAt(w->*nodes, n, index);
  kwArrayRemoveAt(w->*records, w->*count, index);
  kwArrayRemoveAt(m->worlds, m->world_count, back);
  return KW_OK;
}

// Everything the world holds lets go of it: the list deletion's order, lights
// and sounds, direct children, then the nodes of every cell. The first
// refusal is returned.
int detachAll(Node* node) {
  int r;
  World* w = record(node, &r);
  if (!w) return r;
  // Works from the end of the array and relies on each successful delete lowering light_count. A
  // refusal must leave the function, or the same last entry would be tried for ever.
  while (w->light_count)
    if ((r = kwWorldDeleteLight(node, w->light_nodes[w->light_count - 1])) != KW_OK) return r;
  while (w->sound_count)
    if ((r = kwWorldDeleteSound(node, w->sound_nodes[w->sound_count - 1])) != KW_OK) return r;
  // The cell deletions further down can start a new dirty list through kwWorldCellMarkDirty, which
  // is why kwWorldFree frees the arrays once more.
  freeArrays(w);
  // A copy, because kwWorldDeleteChild changes node->children while the loop runs.
  std::vector<Node*> children(node->children, node->children + node->child_count);
  for (Node* child : children)
    if ((r = kwWorldDeleteChild(node, child)) != KW_OK) return r;
  // All cell nodes are gathered before the first is removed, since each removal edits the array
  // that collect reads.
  std::vector<Node*> held;
  forEachCell(w, [&](KWCell* cell, int, int) { collect(&held, cell); });
  for (Node* n : held)
    if ((r = kwWorldDeleteChild(node, n)) != KW_OK) return r;
  return KW_OK;
}

// However the world's record goes (a plain node delete too), nothing keeps a
// pointer to it or to its grid. No list is touched: the release may come
// after a list walk, when the node is already free.
void releaseWorld(Node* node) {
  World* w = quietRecord<World>(node, KW_CLASS_WORLD);
  if (!w) return;
  forEachCell(w, [&](KWCell* cell, int, int) {
    // Edits the child's side directly rather than through kwWorldDeleteChild, which would mark the
    // cell dirty and could put this node on the update list. The cell's own array is left alone
    // because the grid goes just below.
    for (int i = 0; i < cell->node_count; ++i) {
      Node* held = cell->nodes[i];
      // The cell address is cleared only if the child really named this world as a parent.
      if (kwArrayRemove(held->parents, held->parent_count, node)) held->cell_col = held->cell_row = -1;
    }
  });
  for (int i = 0; i < w->light_count; ++i)
    if (Light* l = quietRecord<Light>(w->light_nodes[i], KW_CLASS_LIGHT)) kwArrayRemove(l->worlds, l->world_count, node);
  for (int i = 0; i < w->sound_count; ++i)
    if (Sound* s = quietRecord<Sound>(w->sound_nodes[i], KW_CLASS_SOUND)) kwArrayRemove(s->worlds, s->world_count, node);
  freeGridMemory(w);
  freeArrays(w);
}

// A light or sound whose record goes leaves every world it was attached to.
template <typename R>
void leaveWorlds(Node* node, Node**& worlds, int32_t& world_count, Node** World::*nodes, R** World::*records,
                 int32_t World::*count) {
  // Works from the member's own list, so only worlds it names are visited. A world that is gone,
  // or that does not hold the member, is passed over, and the rest are still cleaned.
  for (int i = 0; i < world_count; ++i) {
    World* w = quietRecord<World>(worlds[i], KW_CLASS_WORLD);
    if (!w) continue;
    int index = kwArrayFind(w->*nodes, w->*count, node);
    if (index < 0) continue;
    int32_t n = w->*count;
    kwArrayRemoveAt(w->*nodes, n, index);
    kwArrayRemoveAt(w->*records, w->*count, index);
  }
  // worlds and world_count are references into the light's or sound's record, so this reset leaves
  // the record itself with an empty list.
  qUtlFree(worlds);
  worlds = nullptr;
  world_count = 0;
}

// An entry marked deleted can still be in the list, so it is walked but not counted.
int liveWorlds() {
  int n = 0;
  for (KWListCell* cell = kwListHead(KW_LIST_WORLDS); cell; cell = cell->next) n += !cell->deleted;
  return n;
}

int updateWorld(Node* node) { return kwWorldUpdate(node); }

int partitionTouch(Node* world, int col, int row) { return kwWorldCellTouch(world, col, row); }

// The world's fog as the setters leave it, to the model library.
void applyFog(World* w) {
  const KWModelLibrary* m = kwGetModelLibrary();
  // Entries of the model library may be unset. Each call is skipped in that case, and the
  // remaining settings still go through.
  auto call = [](auto fn, auto... args) {
    if (fn) fn(args...);
  };
  uint32_t d = w->dirty;
  if (d & KW_WORLD_FOG_STATE) {
    // State 0 turns fog off, 1 turns on linear fog, and any other value turns on fog that is not
    // linear. The zero density sent for state 0 goes to the library only; w->fog_density keeps its
    // value.
    if (w->fog_state) {
      call(m->set_fog_enable, 1);
      call(m->set_fog_linear, w->fog_state == 1 ? 1 : 0);
    } else {
      call(m->set_fog_enable, 0);
      call(m->set_fog_linear, 0);
      call(m->set_fog_density, 0.0f);
    }
  }
  if (d & KW_WORLD_FOG_COLOUR) {
    Vec3 colour = w->fog_colour;  // the renderer clamps its argument in place
    qRndrSetFogColor(&colour);
    call(m->set_fog_color, &w->fog_colour);
  }
  if (d & KW_WORLD_FOG_RANGE) {
    call(m->set_fog_near, w->fog_near);
    call(m->set_fog_far, w->fog_far);
  }
  if (d & KW_WORLD_FOG_ALTITUDE) {
    call(m->set_fog_top, w->fog_top);
    call(m->set_fog_bottom, w->fog_bottom);
  }
  if (d & KW_WORLD_FOG_DENSITY) call(m->set_fog_density, w->fog_density);
  // Comes last so that it follows every changed setting above, and runs once however many groups
  // were marked.
  if (d & KW_WORLD_FOG_ALL) call(m->apply_fog_color);
}

// Builds the cells of a grid whose sizes are stored.
void buildCells(World* w) {
  // Each row is its own block and is never resized, so a KWCell pointer stays good until
  // freeGridMemory. The dirty list depends on this.
  w->cells = static_cast<KWCell**>(qUtlCalloc(w->rows, static_cast<int>(sizeof(KWCell*))));
  for (int row = 0; row < w->rows; ++row) {
    w->cells[row] = static_cast<KWCell*>(qUtlCalloc(w->columns, static_cast<int>(sizeof(KWCell))));
    for (int col = 0; col < w->columns; ++col) {
      KWCell* c = &w->cells[row][col];
      // x0 is the cell's smallest x, but z0 is its largest z, because cell_size_z is negative.
      // With origin_z 100 and cell_size_z -50, row 1 has z0 50 and covers z from 0 to 50.
      c->x0 = static_cast<float>(col) * w->cell_size_x + w->origin_x;
      c->z0 = static_cast<float>(row) * w->cell_size_z + w->origin_z;
      // Ordered as least x, y, z and then greatest x, y, z, hence the far z edge comes first. Both
      // heights start at 0, and an empty cell counts as having valid heights until
      // kwWorldCellUpdateBBox runs on it.
      const float box[6] = {c->x0, 0, c->z0 + w->cell_size_z, c->x0 + w->cell_size_x, 0, c->z0};
      std::memcpy(c->box, box, sizeof box);
      cellSphere(c);
      c->cell_flags = KW_CELL_HEIGHTS_VALID;
      c->visibility_mask = 0xFFFFFFFFu;
    }
  }
}

// Cells along an extent: the quotient rounded up; 0 when the signs differ or
// the quotient is not a number; above the limit, the limit plus one.
long cellsAlong(float extent, float cell) {
  float q = extent / cell;
  if (!(q > 0)) return 0;
  // Also keeps the cast below within range. The limit plus one is enough for kwWorldSetPartition
  // to refuse the grid.
  if (!(q <= static_cast<float>(KW_WORLD_MAX_CELLS))) return KW_WORLD_MAX_CELLS + 1L;
  long n = static_cast<long>(q);
  // Adds a cell for a part left over. Extent -100 with cell -30 gives q 3.33 and n 3; 100 is more
  // than 90, so the answer is 4. Extent -90 stays at 3.
  if (std::fabs(extent) > std::fabs(cell) * static_cast<float>(n)) ++n;
  return n;
}

// A group is known by its description alone, so any node that carries this text is treated as
// grouped already.
bool isVapGroup(const Node* node) { return std::strcmp(node->desc, KW_VAP_STATICS) == 0; }

void regroupBorders(Node* node, World* w) {
  // The positions are listed before any change, because adding a group fills a cell, perhaps one
  // the walk has not reached. Empty cells are left out.
  std::vector<std::pair<int, int>> border;
  forEachCell(w, [&](KWCell* cell, int col, int row) {
    bool edge = row == 0 || row == w->rows - 1 || col == 0 || col == w->columns - 1;
    if (edge && cell->node_count) border.emplace_back(col, row);
  });
  for (auto [col, row] : border) {
    KWCell* cell = cellAt(w, col, row);
    // A copy, as kwWorldDeleteChild shortens cell->nodes while the members are moved.
    std::vector<Node*> members;
    for (int i = 0; i < cell->node_count; ++i)
      if (!isVapGroup(cell->nodes[i])) members.push_back(cell->nodes[i]);  // grouped already
    if (members.empty()) continue;
    Node* group = kwObject3DNew();
    // The group is made before any member leaves its cell, so running out of nodes leaves this
    // cell and the later ones as they were.
    if (!group) return;
    kwNodeSetDescription(group, KW_VAP_STATICS);
    // Out of the world first, so each keeps a single parent and its cached matrix.
    for (Node* m : members) {
      kwWorldDeleteChild(node, m);
      kwObject3DAddChild(group, m);
    }
    // kwWorldAddChild chooses a cell from the group's bounding box, so pending updates are run
    // after the members have joined and before the group is placed.
    kwListFlushUpdates();
    kwWorldAddChild(node, group);
  }
}

}  // namespace

void kwWorldInstallClass() {
  // Starts from the operations already set for the class, so entries not replaced below keep their
  // values. Repeated calls, one for each kwWorldNew, install the same functions again.
  KWClassOps ops = *kwClassGetOps(KW_CLASS_WORLD);
  ops.free_node = kwWorldFree;
  ops.add_child = kwWorldAddChild;
  ops.delete_child = kwWorldDeleteChild;
  ops.delete_children = detachAll;
  ops.update = updateWorld;
  ops.release = releaseWorld;
  kwClassSetOps(KW_CLASS_WORLD, &ops);

  // Static, so the address handed over stays good after this function returns.
  static const KWWorldPartitionOps kPartition = {kwWorldFindCellForBBox, kwWorldInsertInCell, partitionTouch};
  kwSetWorldPartitionOps(&kPartition);
}

Node* kwWorldNew() {
  kwWorldInstallClass();
  Node* node = kwNodeNew();
  if (!node) return nullptr;
  // Everything not set below relies on starting at zero. In particular there is no grid, so
  // children are linked directly until kwWorldSetPartition succeeds.
  auto* w = static_cast<World*>(qUtlCalloc(1, static_cast<int>(sizeof(World))));
  w->dirty = 1;
  w->max_dec_features = 16;
  w->reserved[0] = w->reserved[1] = w->reserved[2] = 1.0f;
  node->class_type = KW_CLASS_WORLD;
  node->class_data = w;
  kwListAddFirst(KW_LIST_WORLDS, node);
  return node;
}

// Covers both classes that keep a list of worlds. A node of another class, or null, fails both
// tests and nothing happens.
void kwWorldReleaseMember(Node* node) {
  if (Light* l = quietRecord<Light>(node, KW_CLASS_LIGHT))
    leaveWorlds(node, l->worlds, l->world_count, &World::light_nodes, &World::light_records, &World::light_count);
  if (Sound* s = quietRecord<Sound>(node, KW_CLASS_SOUND))
    leaveWorlds(node, s->worlds, s->world_count, &World::sound_nodes, &World::sound_records, &World::sound_count);
}

// If something refuses to detach, that code is returned and the world stays alive with whatever
// had not yet been removed. Otherwise the cells are empty by the time the partition is freed, so
// kwWorldFreePartition has nothing to turn back into direct children.
int kwWorldFree(Node* node) {
  int r;
  World* w = record(node, &r);
  if (!w) return r;
  // The grid is freed only once nothing in it still names the world a parent.
  if ((r = detachAll(node)) != KW_OK) return r;
  kwWorldFreePartition(node);
  freeArrays(w);
  return kwNodeDelete(node);
}

int kwWorldSetOrigin(Node* node, float x, float z) {
  int r;
  World* w = record(node, &r);
  if (!w) return r;
  w->origin_x = x;
  w->origin_z = z;
  // The far corner is kept in step here and in kwWorldSetExtents, so the two may be called in
  // either order. Cells already built keep their old x0 and z0; only a new kwWorldSetPartition
  // moves them.
  w->max_x = w->origin_x + w->extent_x;
  w->min_z = w->origin_z + w->extent_z;
  return KW_OK;
}

int kwWorldSetExtents(Node* node, float x, float z) {
  int r;
  World* w = record(node, &r);
  if (!w) return r;
  w->extent_x = x;
  w->extent_z = z;
  w->max_x = w->origin_x + w->extent_x;
  // The z extent has to be negative for a grid: origin_z 0 and extent -400 give min_z -400, with
  // origin_z the upper edge.
  w->min_z = w->origin_z + w->extent_z;
  return KW_OK;
}

int kwWorldSetPartition(Node* node, float cell_x, float cell_z) {
  int r;
  World* w = record(node, &r);
  if (!w) return r;
  // Extents must be set before this call, since an extent of 0 gives no cells and is refused. All
  // checks come before the old grid is freed, so a refusal leaves it in use.
  long columns = cellsAlong(w->extent_x, cell_x);
  long rows = cellsAlong(w->extent_z, cell_z);
  // The grid runs towards larger x and smaller z from the origin, as every
  // lookup of a cell assumes.
  bool directions = cell_x > 0 && cell_z < 0;
  if (!directions || columns < 1 || rows < 1 || columns * rows > KW_WORLD_MAX_CELLS) {
    qErrReport(QERR_DATA, __FILE__, __LINE__,
               "ERROR setting world area partition of %s: cells %g x %g over extents %g x %g.", node->desc, cell_x,
               cell_z, w->extent_x, w->extent_z);
    return KW_REFUSED;
  }
  kwWorldFreePartition(node);  // its nodes become direct children for now
  w->cell_size_x = cell_x;
  w->cell_size_z = cell_z;
  w->half_cell_x = cell_x / 2;
  w->half_cell_z = cell_z / 2;
  w->inv_cell_x = 1.0f / cell_x;
  w->inv_cell_z = 1.0f / cell_z;
  // One eighth of a cell, positive on both axes because cell_z is negative: -80 gives 10. This
  // replaces any earlier kwWorldSetInclusionTolerance, which therefore has to be called after the
  // partition is set.
  w->tolerance_x = cell_x * 0.125f;
  w->tolerance_z = cell_z * -0.125f;
  // Minus half the cell's diagonal: cells of 30 by -40 have a diagonal of 50 and give about -25.
  w->cell_radius_neg = -0.5f * qMthFastSqrt(cell_x * cell_x + cell_z * cell_z);
  w->columns = static_cast<int32_t>(columns);
  w->rows = static_cast<int32_t>(rows);
  buildCells(w);
  // Every direct child takes its place in the new grid.
  std::vector<Node*> children(node->children, node->children + node->child_count);
  for (Node* child : children) {
    // Landmarks stay direct children, the same choice kwWorldAddChild makes.
    if (child->flags & KW_LANDMARK) continue;
    // Unlinked first, or the child would be held twice. kwWorldAddChild then picks a cell, or
    // links it directly again if none fits.
    if (kwNodeUnlinkChild(node, child) == KW_OK) kwWorldAddChild(node, child);
  }
  return KW_OK;
}

int kwWorldFreePartition(Node* node) {
  int r;
  World* w = record(node, &r);
  if (!w) return r;
  if (!w->partition_shared) {
    // What the cells held stays the world's, as direct children.
    std::vector<Node*> held;
    forEachCell(w, [&](KWCell* cell, int, int) { collect(&held, cell); });
    for (Node* n : held) {
      // The delete resets the child's cell address to -1, which marks it as a direct child for the
      // link that follows. It also marks the cell dirty, so freeGridMemory must come after this
      // loop to empty the dirty list.
      kwWorldDeleteChild(node, n);
      kwNodeLinkChild(node, n);
    }
  }
  freeGridMemory(w);
  return KW_OK;
}

int kwWorldSetInclusionTolerance(Node* node, float x, float z) {
  int r;
  World* w = record(node, &r);
  if (!w) return r;
  w->tolerance_x = x;
  w->tolerance_z = z;
  return KW_OK;
}

int kwWorldSetMaxDECFeatureCount(Node* node, int count) {
  int r;
  World* w = record(node, &r);
  if (!w) return r;
  // Too large a count is reported but still accepted at the limit, and a negative one becomes 0
  // without a report. Both answer KW_OK.
  if (count > KW_WORLD_MAX_DEC_FEATURES) {
    qErrReport(QERR_DATA, __FILE__, __LINE__,
               "ERROR setting Partition Max DEC Feature count to %d:\noverflow limit at 255.\n", count);
    count = KW_WORLD_MAX_DEC_FEATURES;
  }
  w->max_dec_features = count < 0 ? 0 : count;
  return KW_OK;
}

int kwWorldSetVirtualPartition(Node* node, int on) {
  int r;
  World* w = record(node, &r);
  if (!w) return r;
  w->virtual_partition = on;
  // Switching off only clears the setting; groups made earlier stay in the world.
  if (!on) return KW_OK;
  if (!hasGrid(w)) {
    qErrReport(QERR_DATA, __FILE__, __LINE__,
               "%s: Line %d: ERROR initializing virtual area partition; NULL area partitions encountered.\n", __FILE__,
               __LINE__);
    return KW_NULL;
  }
  regroupBorders(node, w);
  return KW_OK;
}

// Gives the nearest cell for a point outside the world, and -1 for both indices when there is no
// grid. kwWorldGetCellIndexWrap tells whether the point was really inside.
int kwWorldGetCellIndex(Node* node, int* col, float x, float z, int* row) {
  int r;
  World* w = record(node, &r);
  if (!w) return r;
  int c = -1, rw = -1;
  if (hasGrid(w)) {
    // Holds the point 0.1 inside the edges, so one on the far edge does not fall into a cell past
    // the last. With origin_x 0, max_x 100 and cells of 30, x 250 becomes 99.9 and gives column 3.
    x = clampFloat(x, w->origin_x + 0.1f, w->max_x - 0.1f);
    z = clampFloat(z, w->min_z + 0.1f, w->origin_z - 0.1f);
    // Clamped again as indices: origin and extents may have moved since the grid was built.
    c = clampIndex((x - w->origin_x) * w->inv_cell_x, w->columns);
    // Both factors are negative or zero below the origin, so the row comes out positive: z -70
    // from origin 0 with cells of -50 gives 1.4, row 1.
    rw = clampIndex((z - w->origin_z) * w->inv_cell_z, w->rows);
  }
  if (col) *col = c;
  if (row) *row = rw;
  return KW_OK;
}

int kwWorldGetCellIndexWrap(Node* node, int* col, float x, float z, int* row, int* clamped_col, int* clamped_row,
                            int* inside) {
  int r;
  World* w = record(node, &r);
  if (!w) return r;
  kwWorldGetCellIndex(node, clamped_col, x, z, clamped_row);
  int c = -1, rw = -1, in = 0;
  if (hasGrid(w)) {
    // Far outside, the unbounded cell is held to what an int can count; no point (NaN) counts as far below.
    auto unbounded = [](float v) {
      // Floor rather than a plain cast, which would round towards zero and put points just outside
      // in cell 0. With cells of 50 from origin 0, x -10 gives -0.2 and so column -1.
      double f = std::floor(static_cast<double>(v));
      return !(f >= -1e9) ? -1000000000 : (f > 1e9 ? 1000000000 : static_cast<int>(f));
    };
    c = unbounded((x - w->origin_x) * w->inv_cell_x);
    rw = unbounded((z - w->origin_z) * w->inv_cell_z);
    in = x >= w->origin_x + 0.1f && x <= w->max_x - 0.1f && z >= w->min_z + 0.1f && z <= w->origin_z - 0.1f;
  }
  if (col) *col = c;
  if (row) *row = rw;
  if (inside) *inside = in;
  return KW_OK;
}

KWCell* kwWorldGetCell(Node* node, int col, int row) {
  int r;
  World* w = record(node, &r);
  if (!w) return nullptr;
  KWCell* cell = cellAt(w, col, row);
  // Unlike cellAt, this reports a position off the grid, so it is for callers that expect the cell
  // to exist.
  if (!cell)
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "No cell (%d, %d) in the %d x %d partition of %s.", col, row,
               w->columns, w->rows, node->desc);
  return cell;
}

// Having no cell is not an error: the answer is KW_OK with both indices at -1, which
// kwWorldInsertInCell takes to mean a direct child. The indices are set before the node is
// checked, so they are defined on failure too.
int kwWorldFindCellForBBox(Node* node, int* col, float min_x, float max_x, float min_z, float max_z, int* row) {
  int r;
  World* w = record(node, &r);
  if (col) *col = -1;
  if (row) *row = -1;
  if (!w) return r;
  if (!hasGrid(w)) return KW_OK;
  // A box of no number (a model or matrix gone bad) has no cell.
  if (!std::isfinite(min_x) || !std::isfinite(max_x) || !std::isfinite(min_z) || !std::isfinite(max_z)) return KW_OK;
  float tx = w->tolerance_x, tz = w->tolerance_z;
  // Boxes that stick out of the world by more than the tolerance are turned away before a cell is
  // chosen.
  if (min_x < w->origin_x - tx || max_x >= w->max_x + tx || max_z > w->origin_z + tz || min_z <= w->min_z - tz)
    return KW_OK;
  // The centre chooses the cell, then the whole box must fit that cell widened by the tolerance.
  // With cells of 80 from 0 and tolerance 10, a box from -8 to 75 fits column 0. One from 60 to
  // 120 has its centre in column 1, which reaches down only to 70, so it gets no cell.
  int c = clampIndex(((min_x + max_x) / 2 - w->origin_x) * w->inv_cell_x, w->columns);
  int rw = clampIndex(((min_z + max_z) / 2 - w->origin_z) * w->inv_cell_z, w->rows);
  const KWCell* cell = &w->cells[rw][c];
  if (min_x < cell->x0 - tx || max_x > cell->x0 + w->cell_size_x + tx) return KW_OK;
  // z0 is the upper edge, so the lower one is z0 plus the negative cell size.
  if (min_z < cell->z0 + w->cell_size_z - tz || max_z > cell->z0 + tz) return KW_OK;
  if (col) *col = c;
  if (row) *row = rw;
  return KW_OK;
}

int kwWorldAddChild(Node* node, Node* child) {
  int r;
  World* w = record(node, &r);
  if (!w) return r;
  if (!child) return kwReportNullNode(__FILE__, __LINE__);
  int col = -1, row = -1;
  if (!(child->flags & KW_LANDMARK)) {
    // Without a valid box the child is taken to span the whole world. It then fits a cell only if
    // one cell covers the world within the tolerance; otherwise it becomes a direct child.
    float lo_x = w->origin_x, hi_x = w->max_x, lo_z = w->min_z, hi_z = w->origin_z;
    Vec3 corners[8];
    if ((child->flags & KW_BBOX_VALID) && kwNodeGetBBoxCorners(child, corners) == KW_OK) {
      lo_x = hi_x = corners[0].x;
      lo_z = hi_z = corners[0].z;
      for (const Vec3& p : corners) {
        lo_x = p.x < lo_x ? p.x : lo_x;
        hi_x = p.x > hi_x ? p.x : hi_x;
        lo_z = p.z < lo_z ? p.z : lo_z;
        hi_z = p.z > hi_z ? p.z : hi_z;
      }
    }
    kwWorldFindCellForBBox(node, &col, lo_x, hi_x, lo_z, hi_z, &row);
  }
  return kwWorldInsertInCell(node, child, col, row);
}

int kwWorldInsertInCell(Node* node, Node* child, int col, int row) {
  int r;
  World* w = record(node, &r);
  if (!w) return r;
  if (!child) return kwReportNullNode(__FILE__, __LINE__);
  // A cycle would send every walk over the graph round for ever.
  if (kwNodeHasAncestor(node, child)) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Putting node %s in world %s would make a cycle.", child->desc,
               node->desc);
    return KW_REFUSED;
  }
  KWCell* cell = cellAt(w, col, row);
  // A full cell is treated like no cell, and the node becomes a direct child instead of being
  // refused.
  if (cell && cell->node_count >= KW_CELL_MAX_NODES) cell = nullptr;
  if (!cell) {
    // The address must say -1 for direct children, because kwWorldDeleteChild decides from it
    // where to look.
    child->cell_col = child->cell_row = -1;
    return kwNodeLinkChild(node, child);
  }
  // A node in a cell is held by the cell and not by node->children, though it still names the
  // world among its parents. Code that wants everything in a world has to go through both, as
  // detachAll does.
  kwArrayAppend(cell->nodes, cell->node_count, child);
  child->cell_col = col;
  child->cell_row = row;
  kwArrayAppend(child->parents, child->parent_count, node);
  if (child->parent_count > 1) kwNodeMarkSingleParent(child, 0);
  kwNodeMarkSubtreeStale(child);  // a new ancestor
  return kwWorldCellMarkDirty(node, w, cell);
}

int kwWorldDeleteChild(Node* node, Node* child) {
  int r;
  World* w = record(node, &r);
  if (!w) return r;
  if (!child) return kwReportNullNode(__FILE__, __LINE__);
  // Both at -1 means the child was linked directly and is in no cell.
  if (child->cell_col == -1 && child->cell_row == -1) return kwNodeUnlinkChild(node, child);
  KWCell* cell = cellAt(w, child->cell_col, child->cell_row);
  // If the address is off the grid or the cell does not hold the child, nothing has been changed
  // yet and the child keeps its parent and address.
  if (!cell || !kwArrayRemove(cell->nodes, cell->node_count, child)) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "ERROR deleting child node %s from parent node %s", child->desc,
               node->desc);
    return KW_REFUSED;
  }
  child->cell_col = child->cell_row = -1;
  kwArrayRemove(child->parents, child->parent_count, node);
  // The cell's heights may have depended on this child, so they are worked out again at the next
  // update.
  return kwWorldCellMarkDirty(node, w, cell);
}

int kwWorldCellTouch(Node* node, int col, int row) {
  int r;
  World* w = record(node, &r);
  if (!w) return r;
  KWCell* cell = cellAt(w, col, row);
  if (!cell) return KW_REFUSED;
  return kwWorldCellMarkDirty(node, w, cell);
}

int kwWorldCellMarkDirty(Node* node, World* w, KWCell* cell) {
  if (!node || !w || !cell) return kwReportNullNode(__FILE__, __LINE__);
  // The flag keeps a cell on the dirty list at most once, however many of its nodes change between
  // updates.
  if (cell->cell_flags & KW_CELL_DIRTY) return KW_OK;
  // kwWorldUpdate empties the list but keeps its memory, so it grows only when more cells are
  // dirty at once than before.
  if (w->dirty_count == w->dirty_capacity) {
    w->dirty_capacity += 1;
    w->dirty_cells = static_cast<KWCell**>(
        qUtlRealloc(w->dirty_cells, static_cast<int>(w->dirty_capacity * sizeof(KWCell*))));
  }
  w->dirty_cells[w->dirty_count++] = cell;
  cell->cell_flags |= KW_CELL_DIRTY;
  // The flag test avoids a second entry for a world already waiting on the update list.
  if (!(node->flags & KW_ON_UPDATE_LIST)) kwListAddLast(KW_LIST_UPDATE, node);
  node->flags |= KW_NEEDS_UPDATE;
  w->dirty |= KW_WORLD_CELLS;
  return KW_OK;
}

int kwWorldCellUpdateBBox(KWCell* cell) {
  if (!cell) return kwReportNullNode(__FILE__, __LINE__);
  // Only the heights are worked out again; x and z stay those of the grid. If no node has a valid
  // box, the old heights remain in place with the flag off.
  cell->cell_flags &= ~KW_CELL_HEIGHTS_VALID;
  bool any = false;
  for (int i = 0; i < cell->node_count; ++i) {
    Node* n = cell->nodes[i];
    Vec3 corners[8];
    if (!(n->flags & KW_BBOX_VALID) || kwNodeGetBBoxCorners(n, corners) != KW_OK) continue;
    for (const Vec3& p : corners) {
      // The first corner replaces the old heights and later ones widen them, so a cell can shrink
      // as well as grow. Corners at 2, -1 and 5 leave -1 in box[1] and 5 in box[4].
      if (!any || p.y < cell->box[1]) cell->box[1] = p.y;
      if (!any || p.y > cell->box[4]) cell->box[4] = p.y;
      any = true;
    }
  }
  if (any) cell->cell_flags |= KW_CELL_HEIGHTS_VALID;
  cellSphere(cell);
  return KW_OK;
}

int kwWorldUpdate(Node* node) {
  int r;
  World* w = record(node, &r);
  if (!w) return r;
  // The worlds share one renderer and model library, so with several alive another world's fog may
  // be in force and all of this one's is sent again. Overwriting the cell bit does no harm, as the
  // loop below goes by dirty_count.
  if (liveWorlds() > 1) w->dirty = KW_WORLD_FOG_ALL;
  applyFog(w);
  for (int i = 0; i < w->dirty_count; ++i) {
    kwWorldCellUpdateBBox(w->dirty_cells[i]);
    // Cleared once the box is done, so that a later change can list the cell again.
    w->dirty_cells[i]->cell_flags &= ~KW_CELL_DIRTY;
  }
  w->dirty_count = 0;
  w->dirty = 0;
  return KW_OK;
}

int kwWorldSetFogState(Node* node, int state) {
  int r;
  World* w = record(node, &r);
  if (!w) return r;
  w->fog_state = state;
  // The setters only store and mark. The library sees the change when kwWorldUpdate next runs, and
  // several calls before that cost one transfer.
  w->dirty |= KW_WORLD_FOG_STATE;
  return KW_OK;
}

int kwWorldSetFogColor(Node* node, float red, float green, float blue) {
  int r;
  World* w = record(node, &r);
  if (!w) return r;
  w->fog_colour = {red, green, blue};
  w->dirty |= KW_WORLD_FOG_COLOUR;
  return KW_OK;
}

int kwWorldSetFogAltitude(Node* node, float bottom, float top) {
  int r;
  World* w = record(node, &r);
  if (!w) return r;
  w->fog_bottom = bottom;
  w->fog_top = top;
  w->dirty |= KW_WORLD_FOG_ALTITUDE;
  return KW_OK;
}

int kwWorldSetFogRange(Node* node, float near_distance, float far_distance) {
  int r;
  World* w = record(node, &r);
  if (!w) return r;
  w->fog_near = near_distance;
  w->fog_far = far_distance;
  w->dirty |= KW_WORLD_FOG_RANGE;
  return KW_OK;
}

int kwWorldSetFogDensity(Node* node, float density) {
  int r;
  World* w = record(node, &r);
  if (!w) return r;
  w->fog_density = density;
  w->dirty |= KW_WORLD_FOG_DENSITY;
  return KW_OK;
}

int kwWorldGetFogState(Node* node, int* state) {
  int r;
  World* w = record(node, &r);
  if (!w) return r;
  // Like the other fog getters, this accepts null for a value the caller does not want, and gives
  // the stored setting even if it has not been applied yet.
  if (state) *state = w->fog_state;
  return KW_OK;
}

int kwWorldGetFogColor(Node* node, float* red, float* green, float* blue) {
  int r;
  World* w = record(node, &r);
  if (!w) return r;
  if (red) *red = w->fog_colour.x;
  if (green) *green = w->fog_colour.y;
  if (blue) *blue = w->fog_colour.z;
  return KW_OK;
}

int kwWorldGetFogAltitude(Node* node, float* bottom, float* top) {
  int r;
  World* w = record(node, &r);
  if (!w) return r;
  if (bottom) *bottom = w->fog_bottom;
  if (top) *top = w->fog_top;
  return KW_OK;
}

int kwWorldGetFogRange(Node* node, float* near_distance, float* far_distance) {
  int r;
  World* w = record(node, &r);
  if (!w) return r;
  if (near_distance) *near_distance = w->fog_near;
  if (far_distance) *far_distance = w->fog_far;
  return KW_OK;
}

int kwWorldGetFogDensity(Node* node, float* density) {
  int r;
  World* w = record(node, &r);
  if (!w) return r;
  if (density) *density = w->fog_density;
  return KW_OK;
}

int kwWorldAddLight(Node* node, Node* light) {
  return attachMember<Light>(node, light, KW_CLASS_LIGHT, &World::light_nodes, &World::light_records,
                             &World::light_count);
}

int kwWorldDeleteLight(Node* node, Node* light) {
  return detachMember<Light>(node, light, KW_CLASS_LIGHT, &World::light_nodes, &World::light_records,
                             &World::light_count,
                             "%s: Line %d: ERROR deleting light; not found in world list.\n"
                             "        world_ptr = %x; light_ptr = %x\n",
                             "%s: Line %d: ERROR deleting light; world not found in light's world list.\n"
                             "        world_ptr = %x; light_ptr = %x\n");
}

int kwWorldAddSound(Node* node, Node* sound) {
  return attachMember<Sound>(node, sound, KW_CLASS_SOUND, &World::sound_nodes, &World::sound_records,
                             &World::sound_count);
}

int kwWorldDeleteSound(Node* node, Node* sound) {
  return detachMember<Sound>(node, sound, KW_CLASS_SOUND, &World::sound_nodes, &World::sound_records,
                             &World::sound_count,
                             "%s: Line %d: ERROR deleting sound; not found in world list.\n"
                             "        world_ptr = %x; sound_ptr = %x\n",
                             "%s: Line %d: ERROR deleting sound; world not found in sound's world list.\n"
                             "        world_ptr = %x; sound_ptr = %x\n");
}

int kwWorldSetupLights(Node* node) {
  int r;
  World* w = record(node, &r);
  if (!w) return r;
  const KWModelLibrary* m = kwGetModelLibrary();
  // The two arrays run in parallel: entry i of each belongs to the same light, as attachMember and
  // detachMember maintain.
  if (m->light_setup) m->light_setup(w->light_nodes, w->light_records, w->light_count);
  return KW_OK;
}

int kwWorldUpdateLights(Node* node) {
  int r;
  World* w = record(node, &r);
  if (!w) return r;
  for (int i = 0; i < w->light_count; ++i) kwLightUpdate(w->light_nodes[i]);
  return KW_OK;
}

int kwWorldUpdateSounds(Node* node) {
  int r;
  World* w = record(node, &r);
  if (!w) return r;
  for (int i = 0; i < w->sound_count; ++i) kwSoundUpdate(w->sound_nodes[i]);
  return KW_OK;
}

int kwWorldSaveChunk(QSaveContext* context, void*) {
  // One integer and eight floats of 4 bytes make 36. A field added to the writes below has to be
  // added here and in kwWorldLoadChunk, which accepts only this size.
  static_assert(9 * sizeof(uint32_t) == KW_WORLD_SAVE_BYTES, "state, colour and five distances");
  for (KWListCell* cell = kwListHead(KW_LIST_WORLDS); cell; cell = cell->next) {
    World* w = quietRecord<World>(cell->node, KW_CLASS_WORLD);
    if (cell->deleted || !w) continue;
    QUtlByteWriter out;
    out.put_i32(w->fog_state);
    out.put_f32(w->fog_colour.x);
    out.put_f32(w->fog_colour.y);
    out.put_f32(w->fog_colour.z);
    out.put_f32(w->fog_near);
    out.put_f32(w->fog_far);
    out.put_f32(w->fog_top);
    out.put_f32(w->fog_bottom);
    out.put_f32(w->fog_density);
    // The world's description is the key under which kwWorldLoadChunk looks the world up again.
    qAppWriteSaveChunk(context, cell->node->desc, out.bytes().data(), static_cast<int>(out.size()));
  }
  return 1;
}

int kwWorldLoadChunk(QSaveContext*, const char* key, const void* data, int size, void*) {
  // A chunk of another size is not an entry of ours: the world keeps its fog.
  if (!key || !*key || !data || size != KW_WORLD_SAVE_BYTES) return 0;
  Node* node = kwListFindNode(KW_LIST_WORLDS, key);
  // Covers a name that no listed world has as well as a node of another class.
  if (!quietRecord<World>(node, KW_CLASS_WORLD)) return 0;
  QUtlByteReader in(data, static_cast<size_t>(size));
  // Reads in the order kwWorldSaveChunk writes, with top before bottom. Separate declarations fix
  // that order; reads placed directly among a call's arguments could run in any order.
  int32_t state = in.get_i32();
  float red = in.get_f32(), green = in.get_f32(), blue = in.get_f32();
  float near_distance = in.get_f32(), far_distance = in.get_f32();
  float top = in.get_f32(), bottom = in.get_f32(), density = in.get_f32();
  // Tested before the first setter, so data that cannot be read in full leaves the world's fog
  // unchanged.
  if (!in.ok()) return 0;
  // Through the setters, so that the world's next update applies them.
  kwWorldSetFogDensity(node, density);
  kwWorldSetFogState(node, state);
  kwWorldSetFogColor(node, red, green, blue);
  kwWorldSetFogRange(node, near_distance, far_distance);
  kwWorldSetFogAltitude(node, bottom, top);
  kwWorldSetFogDensity(node, density);
  return 1;
}
