// The save-chunk registry. Modules register named handlers; a saved game is
// one archive whose entries are the handlers' chunks, named "handler/key" and
// written in ascending handler order, and a load hands each chunk back to the
// handler named in it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

class CQarFile;
class CQSaveRegistry;
struct QSaveHandler;

// What a callback is given: chunk writes go through it, so that every chunk
// name carries the handler's name.
struct QSaveContext {
  CQSaveRegistry* registry;
  QSaveHandler* handler;
};

// Writes the handler's chunks with qAppWriteSaveChunk. The result is ignored.
using QSaveFunc = int (*)(QSaveContext* context, void* user);
// Receives one chunk. data and size are the chunk's bytes as stored, which
// may be short or malformed: the callback checks every field and falls back
// to its defaults. A handler that has no chunk in a loaded save is called
// once with the key "" and size 0. data stays valid only during the call.
using QLoadFunc = int (*)(QSaveContext* context, const char* key, const void* data, int size, void* user);

struct QSaveHandler {
  const char* name;  // the registry's own copy
  QSaveFunc save;    // may be null
  QLoadFunc load;    // may be null
  int32_t order;     // saving order, ascending; equal orders keep registration order
  void* user;        // passed back to both callbacks
};

// A chunk name is "%s/%s" of handler and key and must fit the archive's
// 64-byte name field with its terminator.
enum { QSAVE_CHUNK_NAME_MAX = 63 };

class CQSaveRegistry {
 public:
  CQSaveRegistry();
  ~CQSaveRegistry();
  CQSaveRegistry(const CQSaveRegistry&) = delete;
  CQSaveRegistry& operator=(const CQSaveRegistry&) = delete;

  // Registration order until the first save, ascending order afterwards.
  std::vector<QSaveHandler*> handlers;
  std::unique_ptr<CQarFile> archive;
  // Reused for the chunks of one load and grown to the largest of them.
  std::vector<uint8_t> chunk_buffer;
  // A load callback may set it to end the load after its chunk.
  int stop = 0;

  int saving = 0;
  int loading = 0;
  // A number of its own for each load begun in the process, so that a
  // handler whose state spans several chunks can tell a load's first chunk.
  int load_serial = 0;
  int save_failed = 0;

  // Streams of qAppOpenSaveTempFile and qAppOpenLoadTempFile, kept in memory.
  struct TempStream;
  std::vector<std::unique_ptr<TempStream>> temp_streams;
};

// Program start and exit. Create returns 0 (an existing registry is kept).
int qAppCreateSaveRegistry();
void qAppFreeSaveRegistry();
// The one registry; null outside create and free.
CQSaveRegistry* qAppGetSaveRegistry();

// Null when there is no registry, when a handler of exactly that name exists,
// or when the name is empty or holds "/" or a blank (its chunks could not be
// found again on load).
QSaveHandler* qAppRegisterSaveHandler(const char* name, QSaveFunc save, QLoadFunc load, int order, void* user);

// 1 when every handler's chunks were written and the archive replaced the
// file at path; 0 otherwise, and then any file at path is left as it was.
int qAppSaveGame(const char* path);
// 1 when the archive at path opened and its chunks were handed out; 0 when
// there is no registry or the file is missing or not a sound archive.
int qAppLoadGame(const char* path);

// From inside a save callback. 1 when the chunk was taken; 0 for a chunk name
// over QSAVE_CHUNK_NAME_MAX characters, a negative size, or a call outside a
// save, and then the whole save fails.
int qAppWriteSaveChunk(QSaveContext* context, const char* key, const void* data, int size);

// Streams for callbacks that write or read a chunk through stdio. They live
// in memory and belong to the registry: never fclose them; they end with
// qAppRemoveTempFiles, with qAppWriteSaveTempFile, or with the save or load.
// Null when there is no registry.
FILE* qAppOpenSaveTempFile();
// Writes the stream's whole content as one chunk, then removes every temporary
// stream; returns how many were removed, or 0 when the chunk was not taken.
int qAppWriteSaveTempFile(FILE* file, QSaveContext* context, const char* key);
// A stream holding a copy of the chunk's bytes, positioned at the start.
FILE* qAppOpenLoadTempFile(const void* data, int size);
// Removes every temporary stream (file is not looked at); returns how many.
int qAppRemoveTempFiles(FILE* file);
