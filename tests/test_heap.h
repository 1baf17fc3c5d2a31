// Bytes the heap holds for the program right now: the sanitizer runtime's
// own count under AddressSanitizer, else the C library's.
#pragma once
#include <cstddef>
#if defined(__SANITIZE_ADDRESS__)
// Not every compiler ships the runtime's header.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

inline size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}
