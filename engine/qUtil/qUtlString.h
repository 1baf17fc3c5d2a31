// The one bounded string copy, and the one strict whole-number reading.
#pragma once
#include <cstddef>

// Copies src (null: an empty text) into dest, cut to dest_size - 1
// characters and always terminated, as OpenBSD's strlcpy. 1 when the whole
// text fit, 0 when it was cut; with dest_size 0 nothing is written (0).
int qUtlStringCopy(char* dest, const char* src, size_t dest_size);

// A whole decimal number, the text and nothing more, within [low, high]:
// 1 with *out set, else 0 with *out left alone (null, empty, trailing
// characters, out of range).
int qUtlParseInt(const char* text, int low, int high, int* out);
