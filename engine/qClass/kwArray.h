// The pointer arrays of nodes and records that links, cells and worlds keep:
// exactly `count` entries, grown by one on each append, null when empty.
#pragma once
#include <cstdint>
#include <cstring>

#include "qUtil/qUtlMemory.h"

template <typename T, typename N>
void kwArrayAppend(T**& array, N& count, T* item) {
  array = static_cast<T**>(qUtlRealloc(array, static_cast<int>((count + 1) * sizeof(T*))));
  array[count] = item;
  count = static_cast<N>(count + 1);
}

// The index of the first entry equal to item, or -1.
template <typename T, typename N>
int kwArrayFind(T* const* array, N count, const T* item) {
  for (int i = 0; i < count; ++i)
    if (array[i] == item) return i;
  return -1;
}

// Closes the gap of entry index; an emptied array is freed.
template <typename T, typename N>
void kwArrayRemoveAt(T**& array, N& count, int index) {
  std::memmove(array + index, array + index + 1, static_cast<size_t>(count - index - 1) * sizeof(T*));
  count = static_cast<N>(count - 1);
  if (count == 0) {
    qUtlFree(array);
    array = nullptr;
  }
}

// Removes the first entry equal to item; false when there is none.
template <typename T, typename N>
bool kwArrayRemove(T**& array, N& count, const T* item) {
  int index = kwArrayFind(array, count, item);
  if (index < 0) return false;
  kwArrayRemoveAt(array, count, index);
  return true;
}
