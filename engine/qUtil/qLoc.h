// Localisation: texts by message number, or by their English text, from the
// message library loaded at start ("Messages.dll").
#pragma once
#include "platform/plat_msgtable.h"

// 0 when the library cannot be loaded, else 1 (also when it has no English
// index; every lookup then gives 0). A library already loaded is freed first.
int QLocLoadLibrary(const char* file_name);
// 1 when a library was loaded and is now freed, else 0.
int QLocFreeLibrary();
// The number of an English text; 0 when it has none or there is no index.
int QLocLookupID(const char* text);

int _QLocFormatMessage(char* buffer, int size, int id, const PlatMsgArg* args, int arg_count);

// Formats message id with the arguments as its inserts into buffer (at most
// size - 1 characters and a terminator). A text ending in CR LF loses them,
// unless it is two characters or fewer. Returns the length before that cut;
// 0 and an empty buffer when the message does not exist.
template <typename... Args>
int QLocFormatMessage(char* buffer, int size, int id, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return _QLocFormatMessage(buffer, size, id, nullptr, 0);
  } else {
    const PlatMsgArg values[] = {PlatMsgArg(args)...};
    return _QLocFormatMessage(buffer, size, id, values, static_cast<int>(sizeof...(Args)));
  }
}

enum { QLOC_MESSAGE_SIZE = 256 };
// The text of a message in one shared buffer that the next call overwrites;
// inserts stay as written. An empty text when the message does not exist,
// never null: callers use the result unchecked, even in the out-of-memory box.
char* QLocMessage(int id);
// The localised text of an English text, or the text itself (reported) when
// the library has no number for it.
char* QLocString(const char* text);
