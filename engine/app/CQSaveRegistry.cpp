// The save-chunk registry: handler records, saving in handler order through
// one archive, loading chunk by chunk, and the in-memory temporary streams.
#include "app/CQSaveRegistry.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/plat_file.h"
#include "qError/qError.h"
#include "qReader/CQarFile.h"
#include "qUtil/qUtlMemory.h"

// A temporary file of the registry: a stream in memory, nothing touches the disk.
struct CQSaveRegistry::TempStream {
  explicit TempStream(PlatMemFile* f) : file(f) {}
  ~TempStream() { platMemFileFree(file); }
  TempStream(const TempStream&) = delete;
  TempStream& operator=(const TempStream&) = delete;
  PlatMemFile* file;
};

namespace {

CQSaveRegistry* g_registry = nullptr;

FILE* openTempStream(CQSaveRegistry* reg, const void* data, int size, const char* mode) {
  PlatMemFile* file = platMemFileOpen(data, size > 0 ? static_cast<size_t>(size) : 0, mode);
  if (!file) return nullptr;
  reg->temp_streams.push_back(std::make_unique<CQSaveRegistry::TempStream>(file));
  return platMemFileStream(file);
}

// Closes what is still open (a callback may have closed its stream itself).
int removeTempStreams(CQSaveRegistry* reg) {
  int removed = 0;
  for (auto& s : reg->temp_streams)
    if (platMemFileStream(s->file)) ++removed;
  reg->temp_streams.clear();
  return removed;
}

QSaveHandler* findHandler(CQSaveRegistry* reg, std::string_view name) {
  for (QSaveHandler* h : reg->handlers)
    if (name == h->name) return h;
  return nullptr;
}

// Reads entry i by its position rather than by name: names that differ only
// in letter case would otherwise all read the first of them.
bool readEntryAt(CQarFile& archive, int i, std::vector<uint8_t>& buffer) {
  const QarEntry& e = archive.entries[i];
  if (e.size == 0) return true;
  if (!archive.handle || fseeko(archive.handle, static_cast<off_t>(e.offset), SEEK_SET) != 0) return false;
  return std::fread(buffer.data(), 1, e.size, archive.handle) == e.size;
}

const uint8_t kNoBytes[1] = {0};

}  // namespace

CQSaveRegistry::CQSaveRegistry() = default;

CQSaveRegistry::~CQSaveRegistry() {
  removeTempStreams(this);
  for (QSaveHandler* h : handlers) {
    qUtlFree(const_cast<char*>(h->name));
    delete h;
  }
}

int qAppCreateSaveRegistry() {
  if (!g_registry) g_registry = new CQSaveRegistry;
  return 0;
}

void qAppFreeSaveRegistry() {
  delete g_registry;
  g_registry = nullptr;
}

CQSaveRegistry* qAppGetSaveRegistry() { return g_registry; }

QSaveHandler* qAppRegisterSaveHandler(const char* name, QSaveFunc save, QLoadFunc load, int order, void* user) {
  if (!g_registry) return nullptr;
  // A load splits chunk names at the first "/" and the key at a blank, so a
  // handler named with either would never see its chunks again.
  if (!name || !*name || std::strpbrk(name, "/ ") || std::strlen(name) >= QSAVE_CHUNK_NAME_MAX) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Bad save handler name \"%s\"", name ? name : "(null)");
    return nullptr;
  }
  if (findHandler(g_registry, name)) return nullptr;
  auto* h = new QSaveHandler{qUtlStrDup(name), save, load, order, user};
  g_registry->handlers.push_back(h);
  return h;
}

int qAppWriteSaveChunk(QSaveContext* context, const char* key, const void* data, int size) {
  CQSaveRegistry* reg = context ? context->registry : nullptr;
  if (!reg || reg != g_registry || !reg->saving || !reg->archive || !context->handler) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Save chunk written outside a save");
    return 0;
  }
  if (!key) key = "";
  std::string name = std::string(context->handler->name) + "/" + key;
  if (name.size() > QSAVE_CHUNK_NAME_MAX || size < 0 || (size > 0 && !data)) {
    // Cutting the name to the field would file the chunk under another key.
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Save chunk \"%s\" of %d bytes refused", name.c_str(), size);
    reg->save_failed = 1;
    return 0;
  }
  if (reg->save_failed) return 0;  // the archive is abandoned anyway
  if (!reg->archive->AddEntry(name.c_str(), data, size)) {
    reg->save_failed = 1;
    return 0;
  }
  return 1;
}

int qAppSaveGame(const char* path) {
  CQSaveRegistry* reg = g_registry;
  if (!reg || !path || !*path || reg->saving || reg->loading) return 0;
  // The archive is written under a temporary name and replaces path only on
  // a clean Close, so a failed save leaves the previous one loadable.
  reg->archive = std::make_unique<CQarFile>();
  if (!reg->archive->Create(path)) {
    reg->archive.reset();
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Cannot create save \"%s\"", path);
    return 0;
  }
  if (reg->handlers.size() >= 2)
    std::stable_sort(reg->handlers.begin(), reg->handlers.end(),
                     [](const QSaveHandler* a, const QSaveHandler* b) { return a->order < b->order; });

  reg->saving = 1;
  reg->save_failed = 0;
  // By index: a callback may register another handler, which then waits for
  // the next save.
  const size_t n = reg->handlers.size();
  for (size_t i = 0; i < n; ++i) {
    QSaveHandler* h = reg->handlers[i];
    if (!h->save) continue;
    QSaveContext context{reg, h};
    h->save(&context, h->user);
  }
  reg->saving = 0;
  removeTempStreams(reg);

  int ok;
  if (reg->save_failed) {
    reg->archive->FreeDirectory();  // drops the temporary file, renames nothing
    ok = 0;
  } else {
    ok = reg->archive->Close();
  }
  reg->archive.reset();
  if (!ok) qErrReport(QERR_DATA, __FILE__, __LINE__, "Save \"%s\" failed; the previous save is kept", path);
  return ok;
}

int qAppLoadGame(const char* path) {
  CQSaveRegistry* reg = g_registry;
  if (!reg || !path || !*path || reg->saving || reg->loading) return 0;
  reg->archive = std::make_unique<CQarFile>();
  if (!reg->archive->OpenRead(path)) {
    reg->archive.reset();
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Cannot load save \"%s\"", path);
    return 0;
  }
  reg->loading = 1;
  // Counted over the process, not the registry: a new registry must not
  // repeat a number that a handler has already seen.
  static int loads = 0;
  reg->load_serial = ++loads;
  reg->stop = 0;
  std::vector<QSaveHandler*> served;
  CQarFile& archive = *reg->archive;
  for (int i = 0; i < archive.count && !reg->stop; ++i) {
    const QarEntry& e = archive.entries[i];
    std::string_view name(e.name, strnlen(e.name, sizeof e.name));
    size_t slash = name.find('/');
    if (slash == std::string_view::npos) continue;  // not a chunk of ours
    QSaveHandler* h = findHandler(reg, name.substr(0, slash));
    if (!h) continue;
    std::string key(name.substr(slash + 1));
    key.resize(std::min(key.size(), key.find(' ')));

    if (reg->chunk_buffer.size() < e.size) reg->chunk_buffer = std::vector<uint8_t>(e.size);
    int size = static_cast<int>(e.size);
    if (!readEntryAt(archive, i, reg->chunk_buffer)) {
      // An unreadable block reaches the handler as an empty chunk, so it
      // takes its defaults rather than keeping half of an old state.
      qErrReport(QERR_DATA, __FILE__, __LINE__, "Save chunk \"%s\" cannot be read", e.name);
      size = 0;
    }
    if (std::find(served.begin(), served.end(), h) == served.end()) served.push_back(h);
    if (!h->load) continue;
    QSaveContext context{reg, h};
    const void* data = reg->chunk_buffer.empty() ? kNoBytes : reg->chunk_buffer.data();
    h->load(&context, key.c_str(), data, size, h->user);
  }
  if (!reg->stop) {
    const size_t n = reg->handlers.size();
    for (size_t i = 0; i < n; ++i) {
      QSaveHandler* h = reg->handlers[i];
      if (!h->load || std::find(served.begin(), served.end(), h) != served.end()) continue;
      QSaveContext context{reg, h};
      h->load(&context, "", kNoBytes, 0, h->user);
    }
  }
  reg->loading = 0;
  removeTempStreams(reg);
  reg->archive->Close();
  reg->archive.reset();
  return 1;
}

FILE* qAppOpenSaveTempFile() {
  if (!g_registry) return nullptr;
  return openTempStream(g_registry, nullptr, 0, "w+");
}

int qAppWriteSaveTempFile(FILE* file, QSaveContext* context, const char* key) {
  CQSaveRegistry* reg = g_registry;
  if (!reg) return 0;
  auto it = std::find_if(reg->temp_streams.begin(), reg->temp_streams.end(),
                         [file](const auto& s) { return file && platMemFileStream(s->file) == file; });
  int written = 0;
  if (it == reg->temp_streams.end() || std::fflush(file) != 0) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Save stream cannot be written as chunk \"%s\"", key ? key : "");
    if (reg->saving) reg->save_failed = 1;
  } else {
    const std::vector<uint8_t>& bytes = platMemFileBytes((*it)->file);
    written = qAppWriteSaveChunk(context, key, bytes.data(), static_cast<int>(bytes.size()));
  }
  int removed = removeTempStreams(reg);
  return written ? removed : 0;
}

FILE* qAppOpenLoadTempFile(const void* data, int size) {
  if (!g_registry || size < 0 || (size > 0 && !data)) return nullptr;
  return openTempStream(g_registry, data, size, "r");
}

int qAppRemoveTempFiles(FILE*) {
  if (!g_registry) return 0;
  return removeTempStreams(g_registry);
}
