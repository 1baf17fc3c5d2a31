// Search-path lists and the global path list.
#include "qUtil/qUtlPath.h"

#include <cstring>
#include <string>

#include "platform/plat_file.h"
#include "qUtil/qUtlFile.h"
#include "qUtil/qUtlMemory.h"

namespace {

QList* globalList = nullptr;

QList* globalOrCreate() {
  if (!globalList) globalList = qListNew();
  return globalList;
}

// The walk is bounded by count, not by a null link. The comparison is exact, so "Data" and "data"
// are two directories.
bool contains(QList* list, const char* dir) {
  QListNode* node = list->head;
  for (int i = 0; i < list->count; ++i, node = node->next)
    if (qUtlCompareStrings(static_cast<const char*>(node->item), dir) == 0) return true;
  return false;
}

// Cuts the text at each ";" and puts every accepted piece at the head, so "a;b" leaves b before a.
// Empty pieces, as in "a;;b", are skipped.
void addDirs(QList* list, const char* dirs) {
  std::string copy(dirs);
  size_t pos = 0;
  while (pos <= copy.size()) {
    size_t end = copy.find(';', pos);
    if (end == std::string::npos) end = copy.size();
    std::string dir = copy.substr(pos, end - pos);
    // At the last piece end is the text's size, so pos passes it and the loop ends.
    pos = end + 1;
    if (dir.empty() || !qUtlPathExists(dir.c_str()) || contains(list, dir.c_str())) continue;
    qListPrepend(list, qUtlStrDup(dir.c_str()));
  }
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The listed directory that holds name; null when none.
char* findIn(QList* list, const std::string& name) {
  QListNode* node = list->head;
  for (int i = 0; i < list->count; ++i, node = node->next) {
    char* dir = static_cast<char*>(node->item);
    if (qUtlFileExists((std::string(dir) + "\\" + name).c_str())) return dir;
  }
  return nullptr;
}

}  // namespace

QList* qUtlPathListNew(const char* dirs) {
  QList* list = qListNew();
  qUtlPathListAdd(list, dirs);
  return list;
}

// The global list is recognised whether given as null or by its own pointer, and then gets the
// directories once, not twice.
void qUtlPathListAdd(QList* list, const char* dirs) {
  if (!dirs) return;
  bool global = !list || list == globalList;
  addDirs(global ? globalOrCreate() : list, dirs);
  if (!global) addDirs(globalOrCreate(), dirs);
}

void qUtlPathListClear(QList* list) {
  if (!list) list = globalList;
  if (!list) return;
  while (list->count > 0) qUtlFree(qListPopHead(list));
}

QList* qUtlPathListFree(QList* list) {
  if (!list) return nullptr;
  qUtlPathListClear(list);
  // Forgetting the pointer lets the next add create a new global list instead of using the freed
  // one.
  if (list == globalList) globalList = nullptr;
  qListFree(list);
  return nullptr;
}

void qUtlPathListFreeGlobal() {
  if (globalList) qUtlPathListFree(globalList);
}

int qUtlCompareStrings(const char* a, const char* b) {
  if (!a || !b) return 1;
  int c = std::strcmp(a, b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

const char* qUtlPathFind(QList* list, const char* path) {
  static std::string found;
  if (!path) return nullptr;
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (isSeparator(*p) || *p == ':') name = p + 1;
  if (!*name) return nullptr;  // a directory, not a file

  QList* searched = list ? list : globalList;
  char* dir = searched ? findIn(searched, name) : nullptr;
  // The global list is the fallback, skipped when it was the one just searched.
  if (!dir && globalList && globalList != searched) dir = findIn(globalList, name);
  if (!dir) return nullptr;
  size_t n = std::strlen(dir);
  // The cut is made in the listed string itself: "data\" stays "data" from now on, and the join
  // below adds the single backslash.
  if (n > 0 && isSeparator(dir[n - 1])) dir[n - 1] = 0;
  found = std::string(dir) + "\\" + name;
  return found.c_str();
}

FILE* qUtlPathOpen(QList* list, const char* path, const char* mode) {
  const char* found = qUtlPathFind(list, path);
  return platFopen(found ? found : path, mode);
}
