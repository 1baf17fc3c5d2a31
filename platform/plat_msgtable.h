// The message library "Messages.dll": a message-table file loaded by name,
// giving texts by message number, the English-text-to-number index behind
// QLocGetID, and message formatting with numbered inserts.
#pragma once
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

struct PlatMsgTable;

// Null when the file cannot be opened or is not a valid table; either case
// prints one line on standard error naming the file.
PlatMsgTable* platMsgTableLoad(const char* file_name);
void platMsgTableFree(PlatMsgTable* table);

// The stored text (line break included), or null when the table lacks it.
const char* platMsgTableText(const PlatMsgTable* table, uint32_t id);
// 1 when the table carries the English index (the library's QLocGetID).
int platMsgTableHasIndex(const PlatMsgTable* table);
// The number of the English text, 0 when it is not indexed.
int platMsgTableGetID(const PlatMsgTable* table, const char* english);

// One insert value. Integers keep their signedness; text is not copied.
struct PlatMsgArg {
  enum class Kind : uint8_t { Signed, Unsigned, Double, Text, Pointer };
  Kind kind;
  union {
    int64_t i;
    uint64_t u;
    double f;
    const char* s;
    const void* p;
  };

  template <typename T>
    requires std::is_integral_v<T>
  PlatMsgArg(T v) {
    if constexpr (std::is_signed_v<T>) {
      kind = Kind::Signed;
      i = v;
    } else {
      kind = Kind::Unsigned;
      u = v;
    }
  }
  template <typename T>
    requires std::is_enum_v<T>
  PlatMsgArg(T v) : PlatMsgArg(static_cast<std::underlying_type_t<T>>(v)) {}
  PlatMsgArg(double v) : kind(Kind::Double), f(v) {}
  PlatMsgArg(const char* v) : kind(Kind::Text), s(v) {}
  PlatMsgArg(const void* v) : kind(Kind::Pointer), p(v) {}
};

// Formats message id into buffer as the system's message formatting does:
// %1..%99 insert args[n-1], optionally with a printf format as in "%1!5d!"
// (without one the value is shown in its natural form); %% %n (CR LF) %r %t
// %. %! give their characters and %0 ends the text. An insert whose argument
// is missing or of another kind than its format stays in the text as written,
// so formatting with no arguments never reads any. Output is cut to size - 1
// characters and always terminated. Returns the characters stored; 0 and an
// empty buffer when the message does not exist.
int platMsgTableFormat(const PlatMsgTable* table, uint32_t id, char* buffer, int size, const PlatMsgArg* args,
                       int arg_count);

// The file image of a table, for the message compiler and for tests. The
// index maps English texts to numbers; a text listed twice keeps its lowest
// number. Empty when a number repeats, is 0 or exceeds the int range, or a
// text holds a NUL.
std::vector<uint8_t> platMsgTableEncode(const std::vector<std::pair<uint32_t, std::string>>& messages,
                                        const std::vector<std::pair<std::string, uint32_t>>& index, bool with_index);
