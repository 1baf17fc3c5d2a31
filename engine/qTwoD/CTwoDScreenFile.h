// Reading the values of a screen file's reader tree: list elements, keys of
// one list level, numbers, names and colours. Every call takes null and
// nodes of the wrong type and answers "missing" for them.
#pragma once
#include <cstdint>

struct QRdrNode;

// The number of elements of a list, -1 for anything else.
int qTwoDListCount(const QRdrNode* node);
// Element i (1 is the first) of a list, null past its end.
QRdrNode* qTwoDListAt(const QRdrNode* node, int i);
// The value after the string element equal to key in this list itself, not
// in its sublists: an entry's "BITMAP" is never one of its looks'.
QRdrNode* qTwoDOwnKey(const QRdrNode* list, const char* key);
// An integer, or a float truncated (kept within +-1e9).
bool qTwoDInt(const QRdrNode* node, int* out);
bool qTwoDFloat(const QRdrNode* node, float* out);
// A text, or the text that is element 1 of a list.
const char* qTwoDName(const QRdrNode* node);
// {r, g, b} of 0..255 (clamped) as a Windows colour value.
bool qTwoDColor(const QRdrNode* node, uint32_t* colorref);
// Elements i and i + 1 of a list as two integers.
bool qTwoDPair(const QRdrNode* list, int i, int* a, int* b);
