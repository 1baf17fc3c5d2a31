// Reader trees: typed value trees read from the node stream of an archive
// entry, looked up by key, and the list of open archives they come from.
#pragma once
#include <cstdint>
#include <cstdio>
#include <span>

// Node types, as stored in the stream's type word.
enum : int32_t {
  QRDR_INT = 1,
  QRDR_FLOAT = 2,
  QRDR_STRING = 3,
  QRDR_LIST = 4
};

// Nested lists deeper than this are refused: a stream that claims more is
// corrupt, and the tree walks recurse once per level.
enum { QRDR_MAX_DEPTH = 64 };

struct QRdrNode;

union QRdrValue {
  int32_t i;
  float f;
  char* text;       // owned, zero-terminated
  QRdrNode* list;   // owned array; list[0] is {QRDR_INT, N} and N counts list[0] too
};

struct QRdrNode {
  int32_t type;
  QRdrValue value;
};

// Tree memory. qRdrNodeNew gives `count` zeroed nodes, the first of `type`.
QRdrNode* qRdrNodeNew(int type, int count);
// Frees what one node owns (its text, or its list and everything below) and
// clears its value; the node itself stays.
void qRdrFreeNode(QRdrNode* node);
// Frees the root's belongings and the root; null is ignored. Returns null.
QRdrNode* qRdrFree(QRdrNode* root);

// Reads one node and its subtree from the start of `bytes` into node and
// returns the number of bytes consumed. Every count and length is checked
// against the bytes that remain, nesting is limited to QRDR_MAX_DEPTH, a list
// count below 1 and an unknown type are refused: then the result is 0 and
// node is left empty (type 0, nothing owned). Bytes after the node are ignored.
int qRdrRead(std::span<const uint8_t> bytes, QRdrNode* node);

// Lookups. A key is a string element; its value is the element that follows
// it. The search is depth-first in element order and case-sensitive: a match
// inside an earlier sublist wins over a later key of the outer list, and any
// equal string counts, a value as well as a key. A key that ends its list has
// no value and is passed over. Null when list is null or not a list.
QRdrNode* qRdrFindKeyFrom(QRdrNode* list, const char* key, int start);
QRdrNode* qRdrFindKey(QRdrNode* list, const char* key);

// Typed getters over qRdrFindKey. A value may also be a list whose element 1
// holds it. On a miss or a wrong type they return 0 (null) and leave *out
// alone. The integer getter refuses floats; the float getter takes both.
char* qRdrGetString(QRdrNode* list, const char* key);
int qRdrGetFloat(QRdrNode* list, const char* key, float* out);
int qRdrGetInt(QRdrNode* list, const char* key, int* out);

// The open-archive list. Lookups search the archives in the order they were
// opened; the persistent one (the base archive) survives a partial close.
// Created by the first qRdrInit, which also sets the reader's path list;
// later calls do nothing. Returns 0.
int qRdrInit(const char* dirs);
// 1 when the archive opened and joined the list, else 0.
int qRdrOpenArchive(const char* path, int persistent);
// all: every archive; else all but the persistent one.
void qRdrCloseArchives(int all);
// The handle of the first open archive holding the entry, positioned at its
// block (it belongs to the archive), or null. *size gets the block's size.
FILE* qRdrFindEntry(const char* name, int* size = nullptr);
// The reader's path list, ";"-separated directories (only those that exist
// are kept). The reader never searches it: its files come from archives
// only; but each directory also joins the global path list, where the loose
// files of other modules are found. Set replaces, Add adds. Both return 0.
int qRdrSetPath(const char* dirs);
int qRdrAddPath(const char* dirs);
// Reads the tree of the entry named by path's file name and extension (drive
// and directories are dropped) from the first archive that holds it. Null
// when no open archive holds it or its stream is malformed: the caller keeps
// its defaults. `flag` is unused. Free the result with qRdrFree.
QRdrNode* qRdrOpen(const char* path, int flag);
// Paths and archives go; the next qRdrInit starts afresh.
void qRdrShutdown();
