// The world file (.qbd): the texture table, the materials, the models and the
// whole node pool with every node's class record and links, node pointers
// stored as pool indices. Scripts write it after building a scene; missions
// read it into an emptied scene graph. Layouts: kClsFormat.h.
#pragma once
#include <cstdint>
#include <cstdio>

#include "qClass/kwNode.h"

// Paths of this length or more are not remembered for kClsReloadGraphics.
enum : int32_t { KCLS_PATH_LIMIT = 47 };

// 0, or -1 (reported). The file is written under a temporary name beside it
// and renamed over the old one only when every section, block, seek and the
// close succeeded, so a failed write leaves the old file. Sequence nodes are
// stored whole; animate and switch nodes, which nothing creates, refuse the
// write.
int kClsWriteFile(const char* path);
// 0, or -1 (reported). The header and the whole node section are checked
// first (every count, offset and index against the file and the pool, the
// free chain, links, cells, lights and sounds): a file that fails them
// changes nothing. Then the scene is emptied, the texture, material and
// model sections are read by their modules, and the pool takes the file's
// nodes; a section that fails there leaves the scene empty. Callbacks,
// environment records and sound voices never come back.
int kClsReadFile(const char* path);
// Opens the file for reading and checks its header (type and version);
// null (reported, except when the file does not open) on failure.
FILE* kClsOpenFile(const char* path, uint32_t header[9]);
// Re-reads the node's model (with recursive, those of its subtree too) from
// the file last read or written; 0, or 1 when there is no such file or the
// node is not in it.
int kClsReloadGraphics(Node* node, int recursive);
// Forgets the remembered path (the scene's shutdown); 0.
int kClsClearFileName();
// The remembered path, "" when none.
const char* kClsGetFileName();
