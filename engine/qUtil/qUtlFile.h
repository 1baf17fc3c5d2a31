// Small file helpers: counted strings, existence and size.
#pragma once
#include <cstdio>

// Reads an int32 length n and n bytes into a new zero-terminated buffer of
// n + 1 bytes (qUtlMalloc; the caller frees it). Returns the bytes consumed,
// 4 + n. A negative length, or a string running past the end of the file or
// past `limit` bytes (counted from the length word, e.g. what is left of an
// archive entry), is refused: the result is 0 and *text is null. A limit
// below 0 means up to the end of the file.
int qUtlReadCountedString(FILE* handle, char** text, long limit = -1);

// 1 when the path exists, else 0.
int qUtlFileExists(const char* path);
int qUtlPathExists(const char* path);

// The file's length, its position left where it was; 0 for a null file.
int qUtlFileSize(FILE* file);
// The bytes after the file's position, or -1 when it cannot seek: readers
// check a count against it before they allocate for it.
long qUtlFileBytesLeft(FILE* file);
