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

// The fatal handler; the game installs its own (localised box, exit code 1).
using QUtlOutOfMemoryHandler = void (*)();
void qUtlSetOutOfMemoryHandler(QUtlOutOfMemoryHandler handler);
[[noreturn]] void qUtlOutOfMemory();
