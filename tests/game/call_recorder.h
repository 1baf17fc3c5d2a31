// Recording calls for the call-order tests of a room's table: each call is
// logged with its text and number arguments (pointers and unsigned words
// left out) and answers what the case gives it: queued answers first, then
// the standing one, else 0; a pointer answers a dummy for any non-zero value.
#pragma once
#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace call_recorder {

using Calls = std::vector<std::string>;

inline Calls calls;
inline std::map<std::string, std::deque<double>> queued;
inline std::map<std::string, double> answer;
inline char pointer_storage;

inline void clear() {
  calls.clear();
  queued.clear();
  answer.clear();
}

template <typename F>
struct Ret;
template <typename R, typename... A>
struct Ret<R (*)(A...)> {
  using type = R;
};

template <typename T>
void describe(std::string& out, bool& first, T arg) {
  std::string piece;
  if constexpr (std::is_same_v<T, const char*>) {
    piece = arg ? arg : "null";
  } else if constexpr (std::is_same_v<T, bool>) {
    piece = arg ? "1" : "0";
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    piece = std::to_string(arg);
  } else if constexpr (std::is_floating_point_v<T>) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(arg));
    piece = text;
  } else {
    return;
  }
  out += (first ? "" : ",") + piece;
  first = false;
}

template <typename... A>
void log(const char* name, A... args) {
  std::string described;
  bool first = true;
  (describe(described, first, args), ...);
  calls.push_back(first ? std::string(name) : std::string(name) + "(" + described + ")");
}

template <typename R, typename... A>
R record(const char* name, A... args) {
  log(name, args...);
  double value = 0;
  if (auto q = queued.find(name); q != queued.end() && !q->second.empty()) {
    value = q->second.front();
    q->second.pop_front();
  } else if (auto a = answer.find(name); a != answer.end()) {
    value = a->second;
  }
  if constexpr (std::is_void_v<R>) {
    return;
  } else if constexpr (std::is_pointer_v<R>) {
    return value != 0 ? reinterpret_cast<R>(&pointer_storage) : nullptr;
  } else {
    return static_cast<R>(value);
  }
}

}  // namespace call_recorder

// One table entry replaced by its recorder.
#define CALL_RECORDER_FIELD(table, Table, field)                                             \
  (table).field = [](auto... args) -> call_recorder::Ret<decltype(Table::field)>::type {      \
    return call_recorder::record<call_recorder::Ret<decltype(Table::field)>::type>(#field, args...); \
  }
