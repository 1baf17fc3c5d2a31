// The world file's own records as the file holds them: the header, the
// 196-byte node records and the class blocks, with node indices in place of
// pointers. One description of each layout serves the writer, the reader and
// the dump tool; the texture, material and model sections belong to their
// modules.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "qClass/kwCamera.h"
#include "qClass/kwLOD.h"
#include "qClass/kwLight.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwSequence.h"
#include "qClass/kwSound.h"
#include "qClass/kwWindow.h"
#include "qClass/kwWorld.h"
#include "qUtil/qUtlBytes.h"

// Version 15 stores a sequence as its record alone, without entries or
// links; version 16 is the same file with every sequence record followed by
// its block. The writer writes 16 only for a pool whose sequences hold more
// than a record alone gives back (engine/README.md, "World files").
enum : uint32_t { KCLS_FILE_TYPE = 0x02971222, KCLS_FILE_VERSION = 15, KCLS_FILE_VERSION_SEQUENCES = 16 };
// Whether the reader takes a file of this version.
constexpr bool kClsVersionRead(uint32_t version) {
  return version == KCLS_FILE_VERSION || version == KCLS_FILE_VERSION_SEQUENCES;
}

// Byte counts of the records in the file (the writer's, checked against the
// layouts below at compile time).
enum : int32_t {
  KCLS_HEADER_SIZE = 36,
  KCLS_HEADER_WORDS = 9,
  KCLS_NODE_RECORD_SIZE = 196,
  KCLS_CAMERA_SIZE = 488,
  KCLS_WORLD_SIZE = 172,
  KCLS_CELL_SIZE = 64,
  KCLS_WINDOW_SIZE = 248,
  KCLS_DISPLAY_SIZE = 28,
  KCLS_OBJECT3D_SIZE = 144,
  KCLS_LOD_SIZE = 80,
  KCLS_LIGHT_SIZE = 228,
  KCLS_SOUND_SIZE = 148,
  // A sequence: its eight fields, then per entry the child's index and the
  // duration.
  KCLS_SEQ_SIZE = 32,
  KCLS_SEQ_ENTRY_SIZE = 8,
  KCLS_INDEX_SIZE = 4,
  // The texture section's record (the texture table's, Part of qImage).
  KCLS_TEXTURE_RECORD_SIZE = 36,
};

struct KClsHeader {
  uint32_t file_type;
  uint32_t file_version;
  int32_t texture_count;
  int32_t texture_offset;
  int32_t material_offset;
  int32_t model_offset;
  int32_t node_count;  // records in the node section
  int32_t free_head;   // -1 when no record is free
  int32_t node_offset;
};

// A node record as stored. The words that held pointers are kept as read,
// for the dump; none of them is ever used as a pointer.
struct KClsNodeRecord {
  char desc[KW_NODE_DESC_SIZE];
  uint32_t flags;
  uint32_t draw_flags;
  uint32_t update_flags;
  uint8_t zone_id;
  int32_t class_type;
  uint32_t class_word;  // non-zero: a class record follows in the node's block
  int32_t graphics;     // model-pool index, -1 for none
  uint32_t environment_word;
  int32_t action_priority;
  uint32_t callback_word;
  int32_t cell_col, cell_row;
  int32_t parent_count;
  uint32_t parents_word;
  int32_t child_count;
  uint32_t children_word;
  Vec3 bsphere_centre;
  float bsphere_radius;
  float bbox[6];
  float graphics_bbox[6];
  float children_bbox[6];
  uint32_t damage_word;  // 1: the projectile mark; anything else no handler
  // Free records: bits 0-23 the next free record (KW_FREE_LINK_END ends the
  // chain). Records with a block: bits 0-23 the block's offset in the file.
  uint32_t free_link;
};

struct KClsSeqEntry {
  int32_t child;  // node index
  float duration;
};

using KClsClassRecord = std::variant<std::monostate, Camera, World, Window, Display, Object3D, LOD, Light, Sound, SEQ>;

// The block after a node record: the class record with every pointer null,
// and the node indices that stand for its pointers and links.
struct KClsBlock {
  KClsClassRecord record;
  int32_t camera_nodes[4] = {-1, -1, -1, -1};  // world, window, horizon, horizon_xz
  std::vector<int32_t> lights, sounds;         // a world's, in attach order
  std::vector<KWCell> cells;                   // a world's grid, row by row
  std::vector<std::vector<int32_t>> cell_nodes;
  std::vector<int32_t> worlds;  // the worlds a light or sound is attached to
  std::vector<KClsSeqEntry> entries;
  std::vector<int32_t> parents, children;
};

struct KClsNodeImage {
  KClsNodeRecord record = {};
  bool free = false;  // on the stored free chain
  bool has_block = false;
  // The class of a sequence, animate or switch record stored without its
  // block (0 for any other), reported: a sequence is read as one without
  // entries or links, the others as plain nodes without links. A sequence's
  // block is there when its record gives the block's own offset, in either
  // version.
  int32_t blockless = 0;
  uint32_t block_offset = 0;
  KClsBlock block;
};

struct KClsFileImage {
  KClsHeader header = {};
  int64_t file_size = 0;
  std::vector<KClsNodeImage> nodes;
};

// The class record's size in the file, 0 for classes without one.
int32_t kClsClassRecordSize(int class_type);
// Whether a record is followed by a block: a class record or links.
bool kClsRecordHasBlock(const KClsNodeRecord& record);

void kClsPutHeader(QUtlByteWriter& out, const KClsHeader& header);
bool kClsGetHeader(QUtlByteReader& in, KClsHeader* header);
void kClsPutNodeRecord(QUtlByteWriter& out, const KClsNodeRecord& record);
bool kClsGetNodeRecord(QUtlByteReader& in, KClsNodeRecord* record);
// One node's block; the class record must be the one of class_type.
void kClsPutBlock(QUtlByteWriter& out, int class_type, const KClsBlock& block);

// Each record's fields by name, as one line of "name=value" pairs (groups in
// brackets, words of pointers left out), for the dump tool.
std::string kClsDescribeHeader(const KClsHeader& header);
std::string kClsDescribeRecord(const KClsNodeRecord& record);
std::string kClsDescribeClassRecord(const KClsBlock& block);  // "" for a plain node
std::string kClsDescribeCell(const KWCell& cell);

// The header and the node section of a whole file, against its size: every
// count and offset, the free chain, the class of every record and the
// layout of every block. false with *error set on the first fault.
bool kClsParse(std::span<const uint8_t> file, KClsFileImage* image, std::string* error);
// What the parsed nodes say of each other: every index names a node of the
// file (of the class it must be), parents and children name each other,
// cells hold exactly the nodes that say they are there, worlds and their
// lights and sounds name each other, and the links make no cycle.
bool kClsCheck(const KClsFileImage& image, std::string* error);
