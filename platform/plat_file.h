// File access for the engine and the game. Paths use "\" or "/" as separators
// and are relative to the working directory; a component that does not exist
// as spelled is matched without regard to ASCII letter case, as on Windows.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The native path for an engine path. Components that match nothing are kept
// as spelled, so the result also names files about to be created.
std::string platResolvePath(std::string_view path);

FILE* platFopen(const char* path, const char* mode);
// The whole file into out; false when it cannot be opened or read.
bool platReadFile(const char* path, std::vector<uint8_t>& out);
// The bytes as the whole file (the tools' outputs); false when it cannot be
// written or closed.
bool platWriteFile(const char* path, const std::vector<uint8_t>& bytes);
// 1 when the path names an existing file or directory.
int platPathExists(const char* path);
int platIsDirectory(const char* path);
// 0 on success (also when the directory already exists), -1 on failure.
int platMkdir(const char* path);
int platRemove(const char* path);
// Flushes a file written for replacing another down to the disk; 0 on success.
int platFileSync(FILE* file);
// The length of the regular file a stream reads, from its descriptor, so the
// stream's read buffer stays as it is; -1 for a stream that is no regular
// file (a memory stream, a pipe) or that holds bytes not yet written.
long long platStreamFileSize(FILE* file);
// Replaces `to` atomically when it exists.
int platRename(const char* from, const char* to);

// ---- Replacing a file whole ----
// A file is replaced through a temporary file beside it ("PATH.tmp"): the new
// content goes there, is flushed to the disk and only then renamed over PATH,
// so a failed or cut-off write leaves the old file whole, never a torn one.
struct PlatReplacement;
// Creates the temporary file with an fopen write mode ("wb", "w+b"); null
// when it cannot be created.
PlatReplacement* platReplaceBegin(const char* path, const char* mode);
// The stream the new content is written to.
FILE* platReplaceStream(const PlatReplacement* replacement);
// Ends the replacement and frees it. With keep, and when every write, the
// flush and the rename succeeded, PATH holds the new content: 0. Otherwise
// the temporary file is removed and PATH is as it was: -1 (also for null).
int platReplaceEnd(PlatReplacement* replacement, bool keep);
// The bytes as the whole new content of path, through the calls above; 0 or -1.
int platReplaceFile(const char* path, const void* data, size_t size);
// The file `from` copied whole as the new content of `to`, through the calls
// above: how a file about to be replaced is kept aside, the file itself
// staying in its place throughout. 0 or -1.
int platCopyFile(const char* from, const char* to);
// The cause the system gave for the last replacement or copy of this thread
// that failed ("No space left on device", "Permission denied"); "" when it
// gave none. Cleared as the next replacement begins.
std::string platLastWriteFailure();

// The temporary directory, ending in a separator.
std::string platTempDir();
// The working directory, absolute; empty when it cannot be had.
std::string platWorkingDir();
// Makes `path` the working directory; 0 on success, -1 on failure.
int platSetWorkingDir(const char* path);
// The directory that holds the running program, absolute; empty when unknown.
std::string platProgramDir();
// The user's number: names in the shared temporary directory carry it, so
// one user's files never stand in another's way.
unsigned platUserId();
// The running process's number (told apart from another run's).
unsigned platProcessId();
// Modification time of a regular file, in seconds since 1970; 1, or 0 (and
// *seconds untouched) when the path names no regular file.
int platFileModTime(const char* path, int64_t* seconds);

// ---- Streams in memory ----
// A stdio stream over bytes in memory, so callers keep their stdio calls
// while nothing touches the disk. Writing grows it (to INT_MAX bytes; a write
// past that fails). Whoever fcloses its FILE closes it; the record keeps its
// bytes until freed.
struct PlatMemFile;
// A stream over a copy of `size` bytes of data, opened with an fopen mode;
// null on failure.
PlatMemFile* platMemFileOpen(const void* data, size_t size, const char* mode);
// The open stream, or null once it was closed.
FILE* platMemFileStream(const PlatMemFile* file);
// The bytes as they stand (flush the stream first).
const std::vector<uint8_t>& platMemFileBytes(const PlatMemFile* file);
// Closes the stream if it is still open and frees the record; 1 when it was
// still open, else 0 (also for null).
int platMemFileFree(PlatMemFile* file);
