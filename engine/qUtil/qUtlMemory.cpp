// Allocation calls with the fatal out-of-memory rule.
#include "qUtil/qUtlMemory.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#endif
#endif

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>

#include "platform/plat_window.h"

namespace {

// A slot is free while block is null; bytes is the exact size a later take must ask for.
struct Spare {
  void* block = nullptr;
  size_t bytes = 0;
};
std::mutex g_spare_lock;  // pictures are read on the loading thread too
Spare g_spares[8];
size_t g_next_spare = 0;  // the oldest, next to go

// Under the address sanitizer this bars or reopens a kept block; in other builds it does nothing.
// A block has to be reopened before it is zeroed for reuse or freed.
void poisonSpare(const Spare& s, bool poison) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
  if (poison) ASAN_POISON_MEMORY_REGION(s.block, s.bytes);
  else ASAN_UNPOISON_MEMORY_REGION(s.block, s.bytes);
#endif
#endif
  (void)s;
  (void)poison;
}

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

// A size of 0 asks for one byte, because malloc(0) may return null, which would pass for a failed
// allocation here.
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
  // Count and size go in separately, so calloc itself refuses a product that overflows.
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
  // The old block is still allocated after a failed realloc, but the program ends here, so nobody
  // has to free it.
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

// True hands the block over to the store; false leaves it with the caller.
bool qUtlSpareKeep(void* block, size_t bytes) {
  if (!block || bytes < QUTL_SPARE_MIN) return false;
  void* gone = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_spare_lock);
    Spare* slot = nullptr;
    for (Spare& s : g_spares)
      if (!s.block) slot = &s;
    // With no free slot the slots give way in turn, 0 to 7 and round again.
    if (!slot) {
      slot = &g_spares[g_next_spare];
      g_next_spare = (g_next_spare + 1) % std::size(g_spares);
    }
    Spare& s = *slot;
    if (s.block) poisonSpare(s, false);
    gone = s.block;
    s = {block, bytes};
    poisonSpare(s, true);
  }
  // The evicted block is freed after the lock is released, so the other thread does not wait for
  // the free.
  std::free(gone);
  return true;
}

void* qUtlSpareCalloc(size_t bytes) {
  if (void* block = qUtlSpareTake(bytes)) return block;
  return qUtlCalloc(static_cast<int>(bytes), 1);
}

void* qUtlSpareTake(size_t bytes) {
  std::lock_guard<std::mutex> lock(g_spare_lock);
  for (Spare& s : g_spares) {
    // Only an equal size matches: a block kept for 200000 bytes is not given out for 199999.
    if (!s.block || s.bytes != bytes) continue;
    poisonSpare(s, false);
    void* block = s.block;
    s = {};
    std::memset(block, 0, bytes);
    return block;
  }
  return nullptr;
}
