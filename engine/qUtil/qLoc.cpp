// Localisation wrappers over the message library.
#include "qUtil/qLoc.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "qError/qError.h"
#include "qUtil/qUtlString.h"

namespace {

PlatMsgTable* s_library = nullptr;
// The library's QLocGetID; null when no library is loaded or it has no index.
int (*s_get_id)(const PlatMsgTable*, const char*) = nullptr;
char s_message[QLOC_MESSAGE_SIZE];

}  // namespace

int QLocLoadLibrary(const char* file_name) {
  QLocFreeLibrary();
  s_library = platMsgTableLoad(file_name);
  if (!s_library) return 0;
  s_get_id = platMsgTableHasIndex(s_library) ? platMsgTableGetID : nullptr;
  return 1;
}

int QLocFreeLibrary() {
  if (!s_library) return 0;
  platMsgTableFree(s_library);
  s_library = nullptr;
  s_get_id = nullptr;
  return 1;
}

int QLocLookupID(const char* text) {
  if (!s_get_id || !text) return 0;
  return s_get_id(s_library, text);
}

int _QLocFormatMessage(char* buffer, int size, int id, const PlatMsgArg* args, int arg_count) {
  if (!buffer || size <= 0) return 0;
  if (id <= 0) {
    buffer[0] = 0;
    return 0;
  }
  // Two characters of room beyond the buffer, so that a line break the
  // buffer would split is still seen and cut whole, never leaving a bare CR.
  std::string text(static_cast<size_t>(size) + 2, '\0');
  int length = platMsgTableFormat(s_library, static_cast<uint32_t>(id), text.data(), size + 2, args, arg_count);
  if (length > 2 && text[length - 2] == '\r') text[length - 2] = 0;
  qUtlStringCopy(buffer, text.c_str(), static_cast<size_t>(size));
  return std::min(length, size - 1);
}

char* QLocMessage(int id) {
  _QLocFormatMessage(s_message, QLOC_MESSAGE_SIZE, id, nullptr, 0);
  return s_message;
}

char* QLocString(const char* text) {
  int id = QLocLookupID(text);
  if (id) return QLocMessage(id);
  if (text) qErrReport(QERR_DATA, __FILE__, __LINE__, "Using non-localized string (%s)", text);
  return const_cast<char*>(text);
}
