// The order the translucent lists draw in: list indices by a key, smallest
// first, from the list's reverse order by a bubble sort that swaps only on
// a strictly smaller key, so entries of equal keys stay in reverse order of
// submission (and a key that is not a number cannot send it astray).
#pragma once
#include <cstdint>
#include <utility>

template <class Key>
void qUtlOrderByKey(int32_t* order, int32_t n, Key key) {
  for (int32_t i = 0; i < n; ++i) order[i] = n - 1 - i;
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int32_t i = 0; i + 1 < n; ++i) {
      if (key(order[i + 1]) < key(order[i])) {
        std::swap(order[i], order[i + 1]);
        swapped = true;
      }
    }
  }
}
