// Allocation calls with the fatal out-of-memory rule.
#include "qUtil/qUtlMemory.h"

#include <cstdlib>
#include <cstring>

#include "platform/plat_window.h"

namespace {

void defaultOutOfMemory() {
  platMessageBox("Out of memory", "The program has run out of memory and must close.", PLAT_MB_ICONERROR);
  std::exit(1);
}

QUtlOutOfMemoryHandler g_handler = defaultOutOfMemory;

}  // namespace

void qUtlSetOutOfMemoryHandler(QUtlOutOfMemoryHandler handler) { g_handler = handler ? handler : defaultOutOfMemory; }

void qUtlOutOfMemory() {
  g_handler();
  std::exit(1);  // a handler that returns still ends the program
}

void* qUtlMalloc(int size) {
  // A negative size is a caller's arithmetic gone wrong: refuse it as a failure.
  if (size < 0) qUtlOutOfMemory();
  void* p = std::malloc(size > 0 ? static_cast<size_t>(size) : 1);
  if (!p) qUtlOutOfMemory();
  return p;
}

void* qUtlCalloc(int count, int size) {
  if (count < 0 || size < 0) qUtlOutOfMemory();
  size_t n = static_cast<size_t>(count), s = static_cast<size_t>(size);
  void* p = std::calloc(n ? n : 1, s ? s : 1);
  if (!p) qUtlOutOfMemory();
  return p;
}

void* qUtlRealloc(void* block, int size) {
  if (size < 0) qUtlOutOfMemory();
  if (size == 0) {
    std::free(block);
    return nullptr;
  }
  void* p = std::realloc(block, static_cast<size_t>(size));
  if (!p) qUtlOutOfMemory();
  return p;
}

int qUtlFree(void* block) {
  std::free(block);
  return 0;
}

char* qUtlStrDup(const char* text) {
  if (!text) text = "";
  size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(qUtlMalloc(static_cast<int>(n)));
  std::memcpy(copy, text, n);
  return copy;
}
