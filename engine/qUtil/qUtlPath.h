// Search-path lists: lists of owned directory strings, searched from the
// head, and the global list that every directory registered anywhere joins.
// A null list stands for the global list.
#pragma once
#include <cstdio>

#include "qUtil/qUtlList.h"

QList* qUtlPathListNew(const char* dirs);
// Adds each ";"-separated directory that exists and is not yet on the list
// at its head, so the last one added is searched first; then the same to the
// global list, which is created when needed.
void qUtlPathListAdd(QList* list, const char* dirs);
// Frees the strings, leaving the list empty.
void qUtlPathListClear(QList* list);
// Returns null. A null list is ignored.
QList* qUtlPathListFree(QList* list);
// Called by the utility shutdown.
void qUtlPathListFreeGlobal();

// strcmp folded to -1, 0 or 1; a null operand counts as different (1).
int qUtlCompareStrings(const char* a, const char* b);

// "dir\name.ext" for the first listed directory holding the file name and
// extension of path (its drive and directory are dropped), then the same in
// the global list; null when none has it. The text lives in a buffer shared
// by every call, valid until the next call.
const char* qUtlPathFind(QList* list, const char* path);
// Opens what qUtlPathFind finds, or path itself when it finds nothing.
FILE* qUtlPathOpen(QList* list, const char* path, const char* mode);
