// The world file: writing the pool and its sections under a temporary name,
// reading them back into an emptied scene once the whole node section has
// passed its checks, and re-reading single models.
#include "qClass/kClsFile.h"

#include <climits>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/plat_file.h"
#include "qClass/kClsFormat.h"
#include "qClass/kwClass.h"
#include "qClass/kwList.h"
#include "qError/qError.h"
#include "qImage/qImgTexture.h"
#include "qUtil/qUtlMemory.h"

namespace {

struct KClsState {
  std::string path;  // remembered for kClsReloadGraphics
};
// Set by takePath at the start of a write or read, so it names the last file asked for even when
// that write or read then failed.
KClsState S;

const KWModelLibrary* library() { return kwGetModelLibrary(); }

// Empty paths are refused; long ones are used but not remembered.
bool takePath(const char* path) {
  if (!path || !*path) return false;
  size_t length = std::strlen(path);
  // A length equal to the limit is already too long, as the terminator needs room too. The
  // remembered path is cleared and not left as it was, so that kClsReloadGraphics cannot go back
  // to an earlier, different file.
  if (length >= KCLS_PATH_LIMIT) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "qbd_filename length %d exceeds storage string size %d.",
               static_cast<int>(length), KCLS_PATH_LIMIT);
    S.path.clear();
  } else {
    S.path = path;
  }
  return true;
}

// ---- Writing ----

// The report of a block that could not be written, by class.
const char* blockWriteError(int class_type) {
  switch (class_type) {
    case KW_CLASS_CAMERA: return "Error writing node camera data.";
    case KW_CLASS_WORLD: return "Error writing node world data.";
    case KW_CLASS_WINDOW: return "Error writing node window data.";
    case KW_CLASS_DISPLAY: return "Error writing node display data.";
    case KW_CLASS_OBJECT3D: return "Error writing node object3d data.";
    case KW_CLASS_LOD: return "Error writing node lod data.";
    case KW_CLASS_LIGHT: return "Error writing node light data.";
    case KW_CLASS_SOUND: return "Error writing node sound data.";
    default: return "Error writing node data.";
  }
}

// Pointers to pool indices; false for a pointer that is no pool record.
bool kClsWriteIndexArray(Node* const* array, int count, std::vector<int32_t>* out) {
  // On failure the output is only partly filled; kClsWriteNode then refuses the whole node, so the
  // partial list does not reach the file.
  out->resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    int32_t index = kwNodeToIndex(array[i]);
    if (index < 0) return false;
    (*out)[static_cast<size_t>(i)] = index;
  }
  return true;
}

bool indexOf(const Node* node, int32_t* out) {
  *out = kwNodeToIndex(node);
  // A null link is allowed and stores whatever index kwNodeToIndex gives for null; only a real
  // pointer without a pool index fails.
  return !node || *out >= 0;
}

// The record as the file stores it; the words of pointers are 0 (the class
// word only says that a class record follows).
void recordFromNode(const Node& n, KClsNodeRecord* r) {
  std::memcpy(r->desc, n.desc, sizeof r->desc);
  // A description that fills the whole array would otherwise be stored without a terminator, and
  // the reader prints it with %s.
  r->desc[KW_NODE_DESC_SIZE - 1] = 0;
  r->flags = n.flags;
  r->draw_flags = n.draw_flags;
  r->update_flags = n.update_flags;
  r->zone_id = n.zone_id;
  r->class_type = n.class_type;
  r->class_word = n.class_data ? 1 : 0;
  // Stands for "no model" until kClsWriteNode puts in a pool index.
  r->graphics = -1;
  r->action_priority = n.action_priority;
  r->cell_col = n.cell_col;
  r->cell_row = n.cell_row;
  r->parent_count = n.parent_count;
  r->child_count = n.child_count;
  r->bsphere_centre = n.bsphere_centre;
  r->bsphere_radius = n.bsphere_radius;
  std::memcpy(r->bbox, n.bbox, sizeof r->bbox);
  std::memcpy(r->graphics_bbox, n.graphics_bbox, sizeof r->graphics_bbox);
  std::memcpy(r->children_bbox, n.children_bbox, sizeof r->children_bbox);
  // The one value of the handler that is a mark, not a pointer.
  r->damage_word = reinterpret_cast<uintptr_t>(n.damage_handler) == 1 ? 1 : 0;
  // For a node with a block, kClsWriteNodeArray later replaces the link bits with the block's file
  // offset and keeps the other bits.
  r->free_link = n.free_link;
}

// Returns -1 so that a caller can report and leave in one statement.
int writeRefused(const Node* node, const char* why) {
  qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Error writing node data; node %s: %s", node->desc, why);
  return -1;
}

// A sequence that a record without its block gives back: no entries, no
// links, every field as a new sequence has it.
bool sequenceIsBare(const Node& n) {
  const auto* seq = static_cast<const SEQ*>(n.class_data);
  return seq && seq->seq_count == 0 && seq->seq_active == 0 && seq->repeat == 0 && seq->loop == 0 &&
         seq->pause == 0 && seq->step == 1 && seq->current == 0 && seq->elapsed == 0 && n.parent_count == 0 &&
         n.child_count == 0;
}

// Whether the pool needs the version whose sequence records carry their block.
bool sequencesNeedBlocks() {
  // One sequence that is not bare is enough to give the whole file the newer version. Otherwise
  // the file keeps the ordinary version and its sequences go out as records alone.
  const Node* pool = kwNodeArray();
  for (int i = 0; pool && i < kwNodeArraySize(); ++i)
    if (kwNodeInUse(&pool[i]) && pool[i].class_type == KW_CLASS_SEQ && !sequenceIsBare(pool[i])) return true;
  return false;
}

// One node's record and block; -1 (reported) for what the file cannot hold.
// Without sequence blocks a sequence (bare) is its record alone, its block
// offset 0, which no block has.
int kClsWriteNode(const Node* node, bool sequence_blocks, KClsNodeImage* out) {
  // The record is filled first; the cases below then add the class record and its node links as
  // pool indices. A return of 0 with has_block false means that the record goes out alone.
  recordFromNode(*node, &out->record);
  out->has_block = kClsRecordHasBlock(out->record);
  KClsBlock& b = out->block;
  // When the library has no model writer the index stays -1, so the file does not name a model
  // that its model section lacks.
  if (Model3D* model = node->graphics_data; model && library()->write_models) {
    out->record.graphics = library()->index ? library()->index(model) : -1;
    if (out->record.graphics < 0) return writeRefused(node, "its model is not in the model pool");
  }
  // The cases below dereference class_data without a test of their own, so this check has to stand
  // before the switch.
  if (node->class_type != KW_CLASS_NODE && !node->class_data) return writeRefused(node, "no class record");
  bool indices_ok = true;
  switch (node->class_type) {
    case KW_CLASS_NODE:
      break;
    case KW_CLASS_CAMERA: {
      const auto* c = static_cast<const Camera*>(node->class_data);
      b.record = *c;
      const Node* refs[4] = {c->world, c->window, c->horizon, c->horizon_xz};
      // The lookup stands left of the &&, so each of the four links is converted even after an
      // earlier one has failed. The same order is used in the loops below.
      for (int k = 0; k < 4; ++k) indices_ok = indexOf(refs[k], &b.camera_nodes[k]) && indices_ok;
      break;
    }
    case KW_CLASS_WORLD: {
      const auto* w = static_cast<const World*>(node->class_data);
      b.record = *w;
      indices_ok = kClsWriteIndexArray(w->light_nodes, w->light_count, &b.lights) &&
                   kClsWriteIndexArray(w->sound_nodes, w->sound_count, &b.sounds);
      // Cells are flattened row by row, the order kClsReadNode counts on: with 4 columns, the cell
      // at row 2, column 1 becomes entry 9.
      if (w->cells && w->columns > 0 && w->rows > 0) {
        for (int row = 0; row < w->rows; ++row) {
          for (int col = 0; col < w->columns; ++col) {
            const KWCell& cell = w->cells[row][col];
            b.cells.push_back(cell);
            // Each cell adds a list, an empty one too, so that cells and cell_nodes stay parallel.
            indices_ok = kClsWriteIndexArray(cell.nodes, cell.node_count, &b.cell_nodes.emplace_back()) && indices_ok;
          }
        }
      } else {
        // A world without a cell grid is stored as 0 by 0, so that the reader builds no grid for
        // it. Only the copy in the block is changed, not the live world.
        World& stored = std::get<World>(b.record);
        stored.columns = stored.rows = 0;
      }
      break;
    }
    case KW_CLASS_WINDOW:
      b.record = *static_cast<const Window*>(node->class_data);
      break;
    case KW_CLASS_DISPLAY:
      b.record = *static_cast<const Display*>(node->class_data);
      break;
    case KW_CLASS_OBJECT3D:
      b.record = *static_cast<const Object3D*>(node->class_data);
      break;
    case KW_CLASS_LOD:
      b.record = *static_cast<const LOD*>(node->class_data);
      break;
    case KW_CLASS_LIGHT: {
      const auto* l = static_cast<const Light*>(node->class_data);
      b.record = *l;
      indices_ok = kClsWriteIndexArray(l->worlds, l->world_count, &b.worlds);
      break;
    }
    case KW_CLASS_SOUND: {
      qErrReport(QERR_DEFAULTED, __FILE__, __LINE__, "Writing sound node data: Must complete software.");
      const auto* s = static_cast<const Sound*>(node->class_data);
      b.record = *s;
      indices_ok = kClsWriteIndexArray(s->worlds, s->world_count, &b.worlds);
      break;
    }
    case KW_CLASS_SEQ: {
      if (!sequence_blocks) {
        out->has_block = false;
        // Clearing the link bits leaves the block offset 0. Returning before the parent and child
        // lists are gathered loses nothing: sequencesNeedBlocks found each sequence in use to be
        // bare, which includes having no parents and no children.
        out->record.free_link &= ~KW_FREE_LINK_MASK;
        return 0;
      }
      auto* seq = static_cast<SEQ*>(node->class_data);
      b.record = *seq;
      // Entries keep their order and durations; only the child pointer is turned into an index.
      const KWSeqEntry* e = kwSequenceEntries(seq);
      for (int i = 0; i < seq->seq_count; ++i) {
        int32_t child;
        indices_ok = indexOf(e[i].child, &child) && indices_ok;
        b.entries.push_back({child, e[i].duration});
      }
      break;
    }
    case KW_CLASS_ANIMATE:
    case KW_CLASS_SWITCH:
      // The record goes out without its block; the write goes on.
      qErrReport(QERR_INTERNAL, __FILE__, __LINE__,
                 "kClsWriteNode(): Unrecognized node class type:\n  node = %s class_type = %d\n", node->desc,
                 node->class_type);
      out->has_block = false;
      return 0;
    default:
      qErrReport(QERR_INTERNAL, __FILE__, __LINE__,
                 "kClsWriteNode(): Unrecognized node class type:\n  node = %s class_type = %d\n", node->desc,
                 node->class_type);
      return -1;
  }
  // The lists themselves travel in the block; the record holds only their counts. Plain nodes come
  // through here as well.
  indices_ok = kClsWriteIndexArray(node->parents, node->parent_count, &b.parents) && indices_ok;
  indices_ok = kClsWriteIndexArray(node->children, node->child_count, &b.children) && indices_ok;
  // Bad links found anywhere above end in this one refusal, and the -1 makes the whole file fail.
  if (!indices_ok) return writeRefused(node, "it names a node outside the pool");
  return 0;
}

bool writeBytes(FILE* file, const uint8_t* data, size_t size) {
  // Size 0 counts as success without a call, since an empty vector's data() may be null.
  return size == 0 || std::fwrite(data, 1, size, file) == size;
}

// The records, then each block; the block offsets are known before anything
// is written, so the records go out once. The pool size, or -1 (reported).
int kClsWriteNodeArray(FILE* file, int64_t node_offset, bool sequence_blocks) {
  const int size = kwNodeArraySize();
  Node* pool = kwNodeArray();
  // No pool is not an error: the header then says 0 nodes and the file is still completed.
  if (size <= 0 || !pool) return 0;
  QUtlByteWriter records;
  QUtlByteWriter blocks;
  struct Written {
    int class_type;
    size_t begin, end;
  };
  std::vector<Written> written;
  // Where the first block will lie in the file: behind one fixed-size record for each pool slot.
  // With 3 slots that is node_offset plus 3 times KCLS_NODE_RECORD_SIZE.
  const int64_t base = node_offset + static_cast<int64_t>(size) * KCLS_NODE_RECORD_SIZE;
  // Free slots get a record too, so that a node's position in the file equals its pool index. The
  // stored links, being indices, depend on that.
  for (int i = 0; i < size; ++i) {
    const Node& n = pool[i];
    KClsNodeImage image;
    if (!kwNodeInUse(&n)) {
      // A free record carries only its link: what it held before is gone.
      image.record.graphics = -1;
      image.record.free_link = n.free_link;
      kClsPutNodeRecord(records, image.record);
      continue;
    }
    // Nothing of the node section has gone to the file yet, as records and blocks are still being
    // collected in memory.
    if (kClsWriteNode(&n, sequence_blocks, &image) != 0) return -1;
    if (image.has_block) {
      const size_t begin = blocks.size();
      // The offset counts from the start of the file, not from the start of the blocks.
      const auto offset = static_cast<uint32_t>(base + static_cast<int64_t>(begin));
      // A node in use is not on the free list, so its link bits are free to carry the block
      // offset. The bits outside the mask are kept.
      image.record.free_link = (image.record.free_link & ~KW_FREE_LINK_MASK) | (offset & KW_FREE_LINK_MASK);
      kClsPutBlock(blocks, n.class_type, image.block);
      written.push_back({n.class_type, begin, blocks.size()});
    }
    kClsPutNodeRecord(records, image.record);
  }
  if (!writeBytes(file, records.bytes().data(), records.size())) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Error writing node data.");
    return -1;
  }
  // The blocks are already contiguous in memory; they are written one at a time so that a failure
  // can be reported by the class of its block.
  for (const Written& w : written) {
    if (!writeBytes(file, blocks.bytes().data() + w.begin, w.end - w.begin)) {
      qErrReport(QERR_DATA, __FILE__, __LINE__, "%s", blockWriteError(w.class_type));
      return -1;
    }
  }
  return size;
}

bool putHeader(FILE* file, const KClsHeader& header) {
  QUtlByteWriter out;
  kClsPutHeader(out, header);
  return writeBytes(file, out.bytes().data(), out.size());
}

// The file's position as a header offset.
bool position(FILE* file, int32_t* out) {
  long at = std::ftell(file);
  // Header offsets are signed 32-bit values, so a section that would start beyond INT32_MAX is
  // refused, not stored cut short.
  if (at < 0 || at > INT32_MAX) return false;
  *out = static_cast<int32_t>(at);
  return true;
}

bool sectionWritten(FILE* file, bool ok, const char* report) {
  // The material and model writers' results are not looked at; the stream's error flag, which
  // stays set once a write has failed, is what shows their failure.
  if (ok && !std::ferror(file)) return true;
  qErrReport(QERR_DATA, __FILE__, __LINE__, "%s", report);
  return false;
}

bool writeSections(FILE* file) {
  // The header goes out twice. This first one, with its offsets and counts still 0, holds the
  // place, and the real one is written over it at the end, when the positions are known.
  KClsHeader h = {};
  h.file_type = KCLS_FILE_TYPE;
  h.file_version = KCLS_FILE_VERSION;
  if (!putHeader(file, h)) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Error writing Kelvo header data.");
    return false;
  }
  const KWModelLibrary* lib = library();
  bool ok = position(file, &h.texture_offset);
  if (ok) h.texture_count = qImgWriteTextureDirectory(file);
  // An empty table also answers 0: only a table with entries can fail so.
  if (!sectionWritten(file, ok && (qImgTextureCount <= 0 || h.texture_count == qImgTextureCount),
                      "Error writing Kelvo texture data."))
    return false;
  ok = position(file, &h.material_offset);
  // Without a writer the section is empty, but its offset has still been recorded.
  if (ok && lib->write_materials) lib->write_materials(file);
  if (!sectionWritten(file, ok, "Error writing Kelvo material data.")) return false;
  ok = position(file, &h.model_offset);
  if (ok && lib->write_models) lib->write_models(file);
  if (!sectionWritten(file, ok, "Error writing Kelvo model3d data.")) return false;

  // Releases deferred by a finished walk are done, so that the free list is whole.
  kwListPurgeDeleted();
  // Asked after the purge, so that a sequence that was only waiting to be deleted does not raise
  // the file version.
  const bool sequence_blocks = sequencesNeedBlocks();
  if (sequence_blocks) h.file_version = KCLS_FILE_VERSION_SEQUENCES;
  // The head has to be taken after the purge and belongs to the same free list whose links
  // kClsWriteNodeArray writes next.
  h.free_head = kwNodeFreeHead();
  if (!position(file, &h.node_offset)) return sectionWritten(file, false, "Error writing node data.");
  h.node_count = kClsWriteNodeArray(file, h.node_offset, sequence_blocks);
  if (h.node_count < 0) return false;
  // The header has the same size as the one written first, so rewriting it in place moves nothing
  // behind it.
  if (std::fseek(file, 0, SEEK_SET) != 0 || !putHeader(file, h)) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Error writing Kelvo header data.");
    return false;
  }
  return true;
}

// ---- Reading ----

bool openHeader(const char* path, FILE** out, KClsHeader* header) {
  *out = nullptr;
  FILE* file = path ? platFopen(path, "rb") : nullptr;
  if (!file) {
    // A null path fails without a report; the message needs a name to show.
    if (path) qErrFileFault(path, "the world file is missing");
    return false;
  }
  uint8_t bytes[KCLS_HEADER_SIZE];
  QUtlByteReader in(bytes, sizeof bytes);
  const char* error = nullptr;
  // The checks run in order and the first failure names the error: a whole header, then the file
  // type, then a version this reader knows. On success the file stays open and belongs to the
  // caller.
  if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes || !kClsGetHeader(in, header))
    error = "Error reading Kelvo header data.";
  else if (header->file_type != KCLS_FILE_TYPE)
    error = "Error reading Kelvo header data; incompatible file type";
  else if (!kClsVersionRead(header->file_version))
    error = "Error reading Kelvo header data; incompatible file version";
  if (error) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "%s", error);
    qErrFileFault(path, "the world file is damaged (its header cannot be read)");
    std::fclose(file);
    return false;
  }
  *out = file;
  return true;
}

bool readAll(FILE* file, std::vector<uint8_t>* out) {
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  long size = std::ftell(file);
  if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) return false;
  out->resize(static_cast<size_t>(size));
  // A read shorter than the measured size counts as failure, so the parser is not handed a partly
  // filled buffer.
  return std::fread(out->data(), 1, out->size(), file) == out->size();
}

int readFailed(const char* report) {
  qErrReport(QERR_DATA, __FILE__, __LINE__, "%s", report);
  return -1;
}

int readSections(FILE* file, const KClsHeader& h) {
  const KWModelLibrary* lib = library();
  // Each section is found through its header offset, so it does not matter where the previous
  // reader stopped. A library without a material or model reader skips that section.
  if (std::fseek(file, h.texture_offset, SEEK_SET) != 0 || qImgReadTextureDirectory(h.texture_count, file) < 0)
    return readFailed("Error reading Kelvo texture data.");
  if (lib->read_materials &&
      (std::fseek(file, h.material_offset, SEEK_SET) != 0 || lib->read_materials(file) < 0))
    return readFailed("Error reading Kelvo material data.");
  if (lib->read_models && (std::fseek(file, h.model_offset, SEEK_SET) != 0 || lib->read_models(file) < 0))
    return readFailed("Error reading Kelvo model3d data.");
  return 0;
}

// Each node's model from the section just read: it must be a model in use,
// and count at least the nodes that hold it, or a later release would free
// it under another node.
int resolveModels(const KClsFileImage& image, std::vector<Model3D*>* models) {
  const KWModelLibrary* lib = library();
  const KWModelLibrary* pool = kwGetModelLibrary();
  // One entry for each file node, null where the node is free or has no model, so that
  // kClsReadNodeArray can index it like the nodes.
  models->assign(image.nodes.size(), nullptr);
  std::unordered_map<Model3D*, int> holders;
  for (size_t i = 0; i < image.nodes.size(); ++i) {
    const KClsNodeImage& n = image.nodes[i];
    if (n.free || n.record.graphics < 0) continue;
    Model3D* model = lib->at ? lib->at(n.record.graphics) : nullptr;
    if (!model) {
      qErrReport(QERR_DATA, __FILE__, __LINE__, "World file node %s names model %d, which the file does not hold.",
                 n.record.desc, n.record.graphics);
      return readFailed("Error reading Kelvo node data.");
    }
    (*models)[i] = model;
    ++holders[model];
  }
  for (const auto& [model, count] : holders) {
    // Example: a model that counts 2 but is held by 3 nodes is refused, because the second release
    // would bring it to 0 while the third node still points to it. Counting more references than
    // holders is accepted.
    if (pool->ref_count && pool->ref_count(model) < count) {
      qErrReport(QERR_DATA, __FILE__, __LINE__, "World file model %d counts %d holders; %d nodes hold it.",
                 lib->index ? lib->index(model) : -1, pool->ref_count(model), count);
      return readFailed("Error reading Kelvo node data.");
    }
  }
  return 0;
}

template <typename T>
T* newRecord(const T& from, size_t extra = 0) {
  // The extra bytes lie directly behind the record in the same allocation; a sequence keeps its
  // entries there. They start as zeros, and the copy below covers only the record itself.
  auto* record = static_cast<T*>(qUtlCalloc(1, static_cast<int>(sizeof(T) + extra)));
  *record = from;
  return record;
}

// Indices to a new pointer array of exactly that many entries, null when empty.
Node** kClsReadIndexArray(const std::vector<int32_t>& indices) {
  if (indices.empty()) return nullptr;
  auto** array = static_cast<Node**>(qUtlMalloc(static_cast<int>(indices.size() * sizeof(Node*))));
  // These are addresses of pool slots, which do not move while the nodes are read, so a link may
  // point to a slot that is filled only later.
  for (size_t i = 0; i < indices.size(); ++i) array[i] = kwNodeFromIndex(indices[i]);
  return array;
}

// Fills the part that comes from the record, and the parent and child lists. The class record is
// left to kClsReadNode, which runs after this has been done for the whole file.
void fillNode(Node* n, const KClsNodeImage& image, Model3D* model) {
  const KClsNodeRecord& r = image.record;
  std::memcpy(n->desc, r.desc, sizeof n->desc);
  // Not on the update list, whatever the writer's was: the reader queues anew.
  n->flags = r.flags & ~KW_ON_UPDATE_LIST;
  n->draw_flags = r.draw_flags;
  n->update_flags = r.update_flags;
  n->zone_id = r.zone_id;
  n->class_type = r.class_type;
  n->graphics_data = model;
  n->action_priority = r.action_priority;
  n->cell_col = r.cell_col;
  n->cell_row = r.cell_row;
  n->bsphere_centre = r.bsphere_centre;
  n->bsphere_radius = r.bsphere_radius;
  std::memcpy(n->bbox, r.bbox, sizeof n->bbox);
  std::memcpy(n->graphics_bbox, r.graphics_bbox, sizeof n->graphics_bbox);
  std::memcpy(n->children_bbox, r.children_bbox, sizeof n->children_bbox);
  // Only the mark 1 survives a file. A real handler was written as 0 and comes back as null, so it
  // has to be installed again by whoever needs it.
  n->damage_handler = r.damage_word == 1 ? reinterpret_cast<DamageHandler*>(uintptr_t{1}) : nullptr;
  // The read mark is set exactly when the node came with a block and cleared otherwise, whatever
  // the stored bit was.
  n->free_link = image.has_block ? (r.free_link | KW_FREE_LINK_READ_MARK) : (r.free_link & ~KW_FREE_LINK_READ_MARK);
  // The counts are taken from the lists and not from the record, so count and array agree; an
  // empty list gives 0 and a null array.
  n->parent_count = static_cast<int32_t>(image.block.parents.size());
  n->parents = kClsReadIndexArray(image.block.parents);
  n->child_count = static_cast<int32_t>(image.block.children.size());
  n->children = kClsReadIndexArray(image.block.children);
}

// The class record of one node, its lists, and what it held outside the
// file cleared. Worlds finish in finishWorld, once every record exists.
void kClsReadNode(Node* n, const KClsNodeImage& image) {
  const KClsBlock& b = image.block;
  if (image.blockless)
    qErrReport(QERR_DATA, __FILE__, __LINE__,
               "kClsReadNode(): Unrecognized node class type:\n  node = %s class_type = %d\n", n->desc, image.blockless);
  // A node goes on this list whatever its class; the cases below add the classes that have a list
  // of their own.
  kwListAddFirst(KW_LIST_ALL, n);
  switch (n->class_type) {
    case KW_CLASS_CAMERA: {
      kwCameraInstallClass();
      Camera* c = newRecord(std::get<Camera>(b.record));
      // The copied record brought along whatever its pointer fields held, so the links are set
      // anew from the indices.
      c->world = kwNodeFromIndex(b.camera_nodes[0]);
      c->window = kwNodeFromIndex(b.camera_nodes[1]);
      c->horizon = kwNodeFromIndex(b.camera_nodes[2]);
      c->horizon_xz = kwNodeFromIndex(b.camera_nodes[3]);
      // The frustum is not stored: the next set-up computes it afresh.
      c->frustum = KWFrustum{};
      c->frustum.rotated = 1;
      c->frustum_dirty = 1;
      n->class_data = c;
      kwListAddFirst(KW_LIST_CAMERAS, n);
      // The stored clip distances go through the setter, which takes the node and not the record;
      // class_data is therefore set first.
      kwCameraSetNearFarClip(n, c->near_clip, c->far_clip);
      break;
    }
    case KW_CLASS_WORLD: {
      kwWorldInstallClass();
      World* w = newRecord(std::get<World>(b.record));
      // The list of dirty cells is not taken over. finishWorld builds it again from the cells'
      // KW_CELL_DIRTY flags.
      w->dirty_count = w->dirty_capacity = 0;
      w->dirty_cells = nullptr;
      // The rows are this reader's to free.
      w->partition_shared = 0;
      w->light_count = static_cast<int32_t>(b.lights.size());
      w->light_nodes = kClsReadIndexArray(b.lights);
      // Allocated here but left null: a light with a higher index has no class record yet.
      // finishWorld fills the array once all nodes have been read.
      w->light_records = b.lights.empty() ? nullptr : static_cast<Light**>(qUtlCalloc(w->light_count, sizeof(Light*)));
      w->sound_count = static_cast<int32_t>(b.sounds.size());
      w->sound_nodes = kClsReadIndexArray(b.sounds);
      w->sound_records = b.sounds.empty() ? nullptr : static_cast<Sound**>(qUtlCalloc(w->sound_count, sizeof(Sound*)));
      w->cells = nullptr;
      if (w->columns > 0 && w->rows > 0) {
        // An array of row pointers with a separate allocation for each row, which is why the
        // partition is marked as not shared above.
        w->cells = static_cast<KWCell**>(qUtlCalloc(w->rows, sizeof(KWCell*)));
        for (int row = 0; row < w->rows; ++row) {
          w->cells[row] = static_cast<KWCell*>(qUtlCalloc(w->columns, sizeof(KWCell)));
          for (int col = 0; col < w->columns; ++col) {
            // The reverse of the writer's flattening: with 4 columns, entry 9 goes to row 2,
            // column 1.
            const size_t k = static_cast<size_t>(row) * static_cast<size_t>(w->columns) + static_cast<size_t>(col);
            KWCell& cell = w->cells[row][col];
            // The copy comes first, because it also brings a node count and a pointer; both are
            // then replaced by the list that was read.
            cell = b.cells[k];
            cell.node_count = static_cast<int16_t>(b.cell_nodes[k].size());
            cell.nodes = kClsReadIndexArray(b.cell_nodes[k]);
          }
        }
      }
      n->class_data = w;
      kwListAddFirst(KW_LIST_WORLDS, n);
      break;
    }
    case KW_CLASS_WINDOW: {
      Window* w = newRecord(std::get<Window>(b.record));
      // The render buffer belongs to a running program and has no place in a file; the window
      // starts without one.
      w->render_buffer = nullptr;
      n->class_data = w;
      kwListAddFirst(KW_LIST_WINDOWS, n);
      break;
    }
    case KW_CLASS_DISPLAY: {
      Display* d = newRecord(std::get<Display>(b.record));
      n->class_data = d;
      kwListAddFirst(KW_LIST_DISPLAYS, n);
      // The stored colour is sent through the setter once the record is attached, in the same way
      // as the camera's clip distances.
      kwDisplaySetClearColor(n, d->clear_colour.x, d->clear_colour.y, d->clear_colour.z);
      break;
    }
    case KW_CLASS_OBJECT3D:
      n->class_data = newRecord(std::get<Object3D>(b.record));
      break;
    case KW_CLASS_LOD:
      n->class_data = newRecord(std::get<LOD>(b.record));
      break;
    case KW_CLASS_LIGHT: {
      kwLightInstallClass();
      Light* l = newRecord(std::get<Light>(b.record));
      l->world_count = static_cast<int32_t>(b.worlds.size());
      l->worlds = kClsReadIndexArray(b.worlds);
      n->class_data = l;
      kwListAddFirst(KW_LIST_LIGHTS, n);
      break;
    }
    case KW_CLASS_SOUND: {
      qErrReport(QERR_DEFAULTED, __FILE__, __LINE__, "Reading sound node data: Must complete software.");
      kwSoundInstallClass();
      Sound* s = newRecord(std::get<Sound>(b.record));
      // The sound and voice pointers mean nothing after a load, and the reserved flag bits are
      // dropped with them.
      s->sound = nullptr;
      s->voice = nullptr;
      s->sound_flags &= ~KW_SND_RESERVED;
      s->world_count = static_cast<int32_t>(b.worlds.size());
      s->worlds = kClsReadIndexArray(b.worlds);
      n->class_data = s;
      kwListAddFirst(KW_LIST_SOUNDS, n);
      break;
    }
    case KW_CLASS_SEQ: {
      kwSequenceInstallClass();
      // Record and entries share one allocation: 3 entries ask for sizeof(SEQ) plus 3 times
      // sizeof(KWSeqEntry). Code that adds entries later has to allow for a block that is exactly
      // full.
      SEQ* seq = newRecord(std::get<SEQ>(b.record), b.entries.size() * sizeof(KWSeqEntry));
      seq->seq_count = static_cast<int32_t>(b.entries.size());
      KWSeqEntry* e = kwSequenceEntries(seq);
      for (size_t i = 0; i < b.entries.size(); ++i) e[i] = {kwNodeFromIndex(b.entries[i].child), b.entries[i].duration};
      n->class_data = seq;
      kwListAddFirst(KW_LIST_SEQUENCES, n);
      break;
    }
    default:
      break;
  }
}

// A world's parallel record arrays, its fog through the setters and a first
// update; cells that were waiting for their heights wait again.
void finishWorld(Node* n) {
  auto* w = static_cast<World*>(n->class_data);
  // The record arrays run parallel to the node arrays: light_records[i] is the class record of
  // light_nodes[i]. Both loops need the class records of all nodes, so this must not run before
  // kClsReadNode has finished with the whole file.
  for (int i = 0; i < w->light_count; ++i) w->light_records[i] = static_cast<Light*>(w->light_nodes[i]->class_data);
  for (int i = 0; i < w->sound_count; ++i) w->sound_records[i] = static_cast<Sound*>(w->sound_nodes[i]->class_data);
  kwWorldSetFogState(n, w->fog_state);
  kwWorldSetFogColor(n, w->fog_colour.x, w->fog_colour.y, w->fog_colour.z);
  kwWorldSetFogAltitude(n, w->fog_bottom, w->fog_top);
  kwWorldSetFogRange(n, w->fog_near, w->fog_far);
  kwWorldSetFogDensity(n, w->fog_density);
  for (int row = 0; row < w->rows && w->cells; ++row) {
    for (int col = 0; col < w->columns; ++col) {
      KWCell* cell = &w->cells[row][col];
      if (!(cell->cell_flags & KW_CELL_DIRTY)) continue;
      // The stored flag refers to a dirty list that was not loaded. It is cleared first so that
      // kwWorldCellMarkDirty meets the cell as one not yet listed.
      cell->cell_flags &= ~KW_CELL_DIRTY;
      kwWorldCellMarkDirty(n, w, cell);
    }
  }
  kwWorldUpdate(n);
}

// The pool takes the file's nodes; records beyond the file's stay free,
// after the file's own free records.
void kClsReadNodeArray(const KClsFileImage& image, const std::vector<Model3D*>& models) {
  Node* pool = kwNodeArray();
  const int size = kwNodeArraySize();
  const int count = image.header.node_count;
  // One mark for each pool slot, not just for each file node, so slots beyond the file's count are
  // handed over as free.
  std::vector<uint8_t> taken(static_cast<size_t>(size), 0);
  int tail = -1;
  for (int i = 0; i < count; ++i) {
    const KClsNodeImage& image_node = image.nodes[static_cast<size_t>(i)];
    Node* n = &pool[i];
    if (image_node.free) {
      n->free_link = image_node.record.free_link;
      // The free record whose link is the end mark is the last of the file's free list; the spare
      // slots are hung on behind it.
      if ((n->free_link & KW_FREE_LINK_MASK) == KW_FREE_LINK_END) tail = i;
      continue;
    }
    taken[static_cast<size_t>(i)] = 1;
    fillNode(n, image_node, models[static_cast<size_t>(i)]);
  }
  // Example: a file of 5 nodes in a pool of 8 chains the slots 5, 6, 7 and then the end mark. If
  // the file had free records, its last one now links to 5; if it had none, the free list starts
  // at 5.
  int head = image.header.free_head;
  for (int i = count; i < size; ++i)
    pool[i].free_link = i + 1 < size ? static_cast<uint32_t>(i + 1) : KW_FREE_LINK_END;
  if (size > count) {
    if (tail >= 0)
      pool[tail].free_link = (pool[tail].free_link & ~KW_FREE_LINK_MASK) | static_cast<uint32_t>(count);
    else
      head = count;
  }
  // The pool learns which slots are in use and where its free list starts before class records are
  // built and nodes are put on lists.
  kwNodeArrayAdopt(taken, head);

  // Two passes: class records for all nodes first, then the worlds, whose arrays point into the
  // records of their lights and sounds.
  for (int i = 0; i < count; ++i)
    if (taken[static_cast<size_t>(i)]) kClsReadNode(&pool[i], image.nodes[static_cast<size_t>(i)]);
  for (int i = 0; i < count; ++i)
    if (taken[static_cast<size_t>(i)] && pool[i].class_type == KW_CLASS_WORLD) finishWorld(&pool[i]);
  // What was waiting for its update when the file was written is queued again.
  for (int i = 0; i < count; ++i) {
    Node* n = &pool[i];
    // fillNode cleared the on-list flag, but the setters and world updates above may have queued a
    // node since; the second test keeps it from being queued twice.
    if (taken[static_cast<size_t>(i)] && (n->flags & KW_NEEDS_UPDATE) && !(n->flags & KW_ON_UPDATE_LIST))
      kwListAddLast(KW_LIST_UPDATE, n);
  }
}

// One node's model again, from the file's record of it; with recursive, its
// subtree's too, each node once.
int reloadNode(FILE* file, const KClsHeader& h, Node* node, int recursive, std::unordered_set<Node*>* seen) {
  // A node can be reached through more than one parent. The set makes the second visit a quick
  // success and also ends the recursion if the links form a loop.
  if (!seen->insert(node).second) return 0;
  int index = kwNodeToIndex(node);
  // A node outside the pool, or with an index beyond the file's count, has no record in the file
  // to reload from.
  if (index < 0 || index >= h.node_count) return 1;
  uint8_t bytes[KCLS_NODE_RECORD_SIZE];
  KClsNodeRecord record = {};
  QUtlByteReader in(bytes, sizeof bytes);
  // Records have a fixed size and lie in pool order, so the index alone gives the position. Blocks
  // are not needed here, as the model number is in the record.
  if (std::fseek(file, h.node_offset + static_cast<long>(index) * KCLS_NODE_RECORD_SIZE, SEEK_SET) != 0 ||
      std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes || !kClsGetNodeRecord(in, &record)) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Error reading Kelvo Node buffer.");
    return 1;
  }
  const KWModelLibrary* lib = library();
  if (record.graphics >= 0 && lib->read_model && std::fseek(file, h.model_offset, SEEK_SET) == 0) {
    Model3D* old = node->graphics_data;
    // The node lets go of its old model before the new one is read, and gets it back below if the
    // read fails.
    kwNodeSetGraphics(node, nullptr);
    if (Model3D* model = lib->read_model(file, record.graphics)) {
      kwNodeSetGraphics(node, model);
      const KWModelLibrary* pool = kwGetModelLibrary();
      // The old model is freed only when its count is 0; while another node still holds it, it
      // stays.
      if (old && pool->ref_count && pool->free_model && pool->ref_count(old) == 0) pool->free_model(old);
    } else {
      kwNodeSetGraphics(node, old);
    }
  }
  // The children's results are not passed up, so the return value speaks for the node first asked
  // for. A node that failed above has already returned, and its children are not visited.
  if (recursive)
    for (int i = 0; i < node->child_count; ++i) reloadNode(file, h, node->children[i], recursive, seen);
  return 0;
}

}  // namespace

int kClsWriteFile(const char* path) {
  if (!takePath(path)) return -1;
  PlatReplacement* replacement = platReplaceBegin(path, "wb");
  if (!replacement) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Error opening world file %s for writing.", path);
    return -1;
  }
  // The sections are written while the argument is being evaluated, so platReplaceEnd is called
  // with the outcome known. It is called after a failed write as well, because it has to finish
  // the replacement either way.
  if (platReplaceEnd(replacement, writeSections(platReplaceStream(replacement))) != 0) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "World file %s not written.", path);
    return -1;
  }
  return 0;
}

// On success the caller owns the open file, which stands just behind the header, and has to close
// it. header may be null when only the check is wanted. The remembered path is not touched.
FILE* kClsOpenFile(const char* path, uint32_t header[9]) {
  FILE* file;
  KClsHeader h;
  if (!openHeader(path, &file, &h)) return nullptr;
  if (header) {
    const uint32_t words[KCLS_HEADER_WORDS] = {h.file_type,
                                               h.file_version,
                                               static_cast<uint32_t>(h.texture_count),
                                               static_cast<uint32_t>(h.texture_offset),
                                               static_cast<uint32_t>(h.material_offset),
                                               static_cast<uint32_t>(h.model_offset),
                                               static_cast<uint32_t>(h.node_count),
                                               static_cast<uint32_t>(h.free_head),
                                               static_cast<uint32_t>(h.node_offset)};
    std::memcpy(header, words, sizeof words);
  }
  return file;
}

int kClsReadFile(const char* path) {
  if (!takePath(path)) return -1;
  FILE* file;
  KClsHeader header;
  if (!openHeader(path, &file, &header)) return -1;
  std::vector<uint8_t> bytes;
  KClsFileImage image;
  std::string error;
  bool ok = readAll(file, &bytes);
  if (!ok) error = "the file cannot be read";
  // Until here nothing has changed.
  if (!ok || !kClsParse(bytes, &image, &error) || !kClsCheck(image, &error)) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "World file %s: %s", path, error.c_str());
    qErrFileFault(path, ("the world file is damaged: " + error).c_str());
    std::fclose(file);
    return readFailed("Error reading Kelvo node data.");
  }
  bytes = {};
  // The old scene goes first: its nodes hold models of the pool about to be replaced.
  kwNodeArrayEmpty(image.header.node_count);
  std::vector<Model3D*> models;
  // From here a failure returns -1 with the old scene already gone. Models are read and resolved
  // before the nodes because fillNode stores their pointers; each step runs only if the one before
  // gave 0, and the file is closed in either case.
  int result = readSections(file, image.header);
  if (result == 0) result = resolveModels(image, &models);
  if (result == 0) kClsReadNodeArray(image, models);
  std::fclose(file);
  return result;
}

// Works on the file last named in kClsWriteFile or kClsReadFile. Returns 1 when no path is
// remembered, the node is null, or the file or the node's record cannot be read, and otherwise 0.
int kClsReloadGraphics(Node* node, int recursive) {
  if (S.path.empty()) return 1;
  if (!node) {
    kwReportNullNode(__FILE__, __LINE__);
    return 1;
  }
  FILE* file;
  KClsHeader header;
  if (!openHeader(S.path.c_str(), &file, &header)) return 1;
  // One set for the whole recursion, so that a shared subtree is reloaded once and not once for
  // each parent.
  std::unordered_set<Node*> seen;
  int result = reloadNode(file, header, node, recursive, &seen);
  std::fclose(file);
  return result;
}

// Until the next write or read names a file, kClsReloadGraphics then returns 1 without doing
// anything.
int kClsClearFileName() {
  S.path.clear();
  return 0;
}

// An empty string when no path is remembered. The pointer is into the stored string, so it holds
// only until the path is next set or cleared.
const char* kClsGetFileName() { return S.path.c_str(); }
