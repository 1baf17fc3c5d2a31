// The reader's open archives and qRdrOpen, which reads trees out of them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/plat_file.h"
#include "qError/qError.h"
#include "qReader/CQarFile.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlPath.h"

namespace {

bool g_ready = false;
std::vector<CQarFile*> g_archives;  // in opening order, searched from the front
CQarFile* g_persistent = nullptr;
QList* g_paths = nullptr;  // never null once made: a null list means the global one

// The first archive that holds the entry; the entry through *entry.
CQarFile* findArchive(const char* name, QarEntry** entry) {
  for (CQarFile* archive : g_archives) {
    if (QarEntry* e = archive->FindEntry(name)) {
      *entry = e;
      return archive;
    }
  }
  return nullptr;
}

// The project's reader files hold texts of printable ASCII, tabs and line
// ends only: any other byte in a text (a key among them) is damage, which
// would otherwise lose the key without a word.
bool textsArePlain(const QRdrNode& node) {
  if (node.type == QRDR_STRING) {
    for (const char* p = node.value.text; p && *p; ++p) {
      const auto c = static_cast<unsigned char>(*p);
      if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c > 0x7e) return false;
    }
    return true;
  }
  if (node.type != QRDR_LIST || !node.value.list) return true;
  const QRdrNode* list = node.value.list;
  for (int32_t k = 1; k < list[0].value.i; ++k)
    if (!textsArePlain(list[k])) return false;
  return true;
}

const char* fileNameOf(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p) {
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  }
  return name;
}

}  // namespace

int qRdrInit(const char* dirs) {
  if (g_ready) return 0;
  g_ready = true;
  g_persistent = nullptr;
  return qRdrSetPath(dirs);
}

int qRdrSetPath(const char* dirs) {
  if (g_paths) {
    qUtlPathListClear(g_paths);
    qUtlPathListAdd(g_paths, dirs);
  } else {
    g_paths = qUtlPathListNew(dirs);
  }
  return 0;
}

int qRdrAddPath(const char* dirs) {
  if (g_paths) {
    qUtlPathListAdd(g_paths, dirs);
  } else {
    g_paths = qUtlPathListNew(dirs);
  }
  return 0;
}

int qRdrOpenArchive(const char* path, int persistent) {
  if (!path) return 0;
  auto* archive = new CQarFile;
  if (!archive->OpenRead(path)) {
    delete archive;
    qErrFileFault(path, platPathExists(path) ? "the archive is damaged (its directory cannot be read)"
                                             : "the archive is missing");
    return 0;
  }
  g_archives.push_back(archive);
  if (persistent) g_persistent = archive;
  return 1;
}

void qRdrCloseArchives(int all) {
  CQarFile* keep = all ? nullptr : g_persistent;
  for (CQarFile* archive : g_archives) {
    if (archive != keep) delete archive;
  }
  g_archives.clear();
  if (keep) g_archives.push_back(keep);
  g_persistent = keep;
}

FILE* qRdrFindEntry(const char* name, int* size) {
  QarEntry* entry = nullptr;
  CQarFile* archive = name ? findArchive(name, &entry) : nullptr;
  return archive ? archive->SeekEntry(name, size) : nullptr;
}

QRdrNode* qRdrOpen(const char* path, int flag) {
  (void)flag;
  if (!path) return nullptr;
  const char* name = fileNameOf(path);
  QarEntry* entry = nullptr;
  CQarFile* archive = findArchive(name, &entry);
  if (!archive) return nullptr;
  // The whole block is read first so that the parser checks every count and
  // length against what the entry really holds, not against the file.
  if (entry->size > static_cast<uint32_t>(INT32_MAX)) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Reader file %s too large", name);
    return nullptr;
  }
  int size = static_cast<int>(entry->size);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (archive->ReadEntry(name, bytes.data(), &size) != 0) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Cannot read reader file %s", name);
    return nullptr;
  }
  QRdrNode* root = qRdrNodeNew(0, 1);
  // The entry is one node whole: a node that ends before the entry does was
  // cut short by a damaged count, and would be read in part.
  const int used = qRdrRead(bytes, root);
  if (used == 0 || used != size || !textsArePlain(*root)) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Malformed reader file %s", name);
    qErrFileFault(archive->file_name ? archive->file_name : name,
                  (std::string("the reader file ") + name + " in it is damaged: it is taken as missing").c_str());
    return qRdrFree(root);
  }
  return root;
}

void qRdrShutdown() {
  g_paths = qUtlPathListFree(g_paths);
  qRdrCloseArchives(1);
  g_ready = false;
}
