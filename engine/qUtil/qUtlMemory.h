// Allocation calls. A failed allocation calls the out-of-memory handler, which
// never returns, so callers never test for null.
#pragma once
#include <cstddef>

void* qUtlMalloc(int size);
void* qUtlCalloc(int count, int size);
// A null block allocates; a size of 0 frees and may return null.
void* qUtlRealloc(void* block, int size);
// Null is ignored; returns 0.
int qUtlFree(void* block);
char* qUtlStrDup(const char* text);

// Large blocks that are freed and soon asked for again at the same size (a
// page's pictures and captures, made anew for every page). qUtlSpareKeep
// keeps a block that holds at least `bytes` instead of freeing it; a full
// store (eight blocks) lets its oldest one go. False for a block under
// QUTL_SPARE_MIN bytes: the caller frees it. qUtlSpareTake returns a block
// kept for exactly `bytes`, zeroed, or null. Under the address sanitizer a
// kept block is poisoned, so that a use after its free is still reported.
enum : size_t { QUTL_SPARE_MIN = 128 * 1024 };
bool qUtlSpareKeep(void* block, size_t bytes);
void* qUtlSpareTake(size_t bytes);
// A zeroed block of `bytes`: a kept one of that size, else a new one.
void* qUtlSpareCalloc(size_t bytes);

// The fatal handler; the game installs its own (localised box, exit code 1).
using QUtlOutOfMemoryHandler = void (*)();
void qUtlSetOutOfMemoryHandler(QUtlOutOfMemoryHandler handler);
[[noreturn]] void qUtlOutOfMemory();
