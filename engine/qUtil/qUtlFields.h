// Records described once: a format lists each record's fields, in file order
// and by name, in one function templated on the direction, and the same list
// serves the writer, the reader, the size check and the text of a dump:
//
//   constexpr void pointFields(auto& io, auto& p) {
//     io.i32(p.id, "id");
//     qUtlFieldVec3(io, p.position, "position");
//   }
//
// Groups (vectors, matrices, arrays) print as one value; inside a group the
// names are null.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "qUtil/qUtlBytes.h"
#include "qUtil/qUtlString.h"

class QUtlFieldWriter {
 public:
  explicit QUtlFieldWriter(QUtlByteWriter& out) : out_(out) {}
  void u8(const uint8_t& v, const char*) { out_.put_u8(v); }
  void u16(const uint16_t& v, const char*) { out_.put_u16(v); }
  void i16(const int16_t& v, const char*) { out_.put_i16(v); }
  void u32(const uint32_t& v, const char*) { out_.put_u32(v); }
  void i32(const int32_t& v, const char*) { out_.put_i32(v); }
  void f32(const float& v, const char*) { out_.put_f32(v); }
  void vec3(const auto& v, const char*) { out_.put_vec3(v); }
  void text(const char* s, size_t size, const char*) {
    out_.put_fixed_string(std::string_view(s, strnlen(s, size)), size);
  }
  // Words the file keeps but that mean nothing in it (pointers, padding).
  void zeros(size_t n) { out_.put_zeros(n); }
  void open(const char*) {}
  void close() {}

 private:
  QUtlByteWriter& out_;
};

class QUtlFieldReader {
 public:
  explicit QUtlFieldReader(QUtlByteReader& in) : in_(in) {}
  void u8(uint8_t& v, const char*) { v = in_.get_u8(); }
  void u16(uint16_t& v, const char*) { v = in_.get_u16(); }
  void i16(int16_t& v, const char*) { v = in_.get_i16(); }
  void u32(uint32_t& v, const char*) { v = in_.get_u32(); }
  void i32(int32_t& v, const char*) { v = in_.get_i32(); }
  void f32(float& v, const char*) { v = in_.get_f32(); }
  void vec3(auto& v, const char*) { in_.get_vec3(v); }
  // Always terminated, whatever the file holds.
  void text(char* s, size_t size, const char*) { qUtlStringCopy(s, in_.get_fixed_string(size).c_str(), size); }
  void zeros(size_t n) { in_.skip(n); }
  void open(const char*) {}
  void close() {}

 private:
  QUtlByteReader& in_;
};

// The bytes a record takes in the file, at compile time.
struct QUtlFieldCount {
  int32_t n = 0;
  constexpr void u8(const uint8_t&, const char*) { n += 1; }
  constexpr void u16(const uint16_t&, const char*) { n += 2; }
  constexpr void i16(const int16_t&, const char*) { n += 2; }
  constexpr void u32(const uint32_t&, const char*) { n += 4; }
  constexpr void i32(const int32_t&, const char*) { n += 4; }
  constexpr void f32(const float&, const char*) { n += 4; }
  constexpr void vec3(const auto&, const char*) { n += 12; }
  constexpr void text(const char*, size_t size, const char*) { n += static_cast<int32_t>(size); }
  constexpr void zeros(size_t size) { n += static_cast<int32_t>(size); }
  constexpr void open(const char*) {}
  constexpr void close() {}
};

// "name=value" pairs; words of pointers and padding are left out.
class QUtlFieldText {
 public:
  explicit QUtlFieldText(std::string& out) : out_(out) {}
  void u8(const uint8_t& v, const char* name) { put(name, std::to_string(v)); }
  void u16(const uint16_t& v, const char* name) { put(name, std::to_string(v)); }
  void i16(const int16_t& v, const char* name) { put(name, std::to_string(v)); }
  void u32(const uint32_t& v, const char* name) { put(name, format("0x%x", v)); }
  void i32(const int32_t& v, const char* name) { put(name, std::to_string(v)); }
  void f32(const float& v, const char* name) { put(name, format("%.9g", static_cast<double>(v))); }
  void vec3(const auto& v, const char* name) {
    if (name) open(name);
    f32(v.x, nullptr);
    f32(v.y, nullptr);
    f32(v.z, nullptr);
    if (name) close();
  }
  void text(const char* s, size_t size, const char* name) { put(name, "\"" + std::string(s, strnlen(s, size)) + "\""); }
  void zeros(size_t) {}
  void open(const char* name) {
    out_ += out_.empty() ? "" : " ";
    out_ += name ? name : "?";
    out_ += "=(";
    first_ = true;
    ++depth_;
  }
  void close() {
    out_ += ")";
    --depth_;
  }

 private:
  static std::string format(const char* fmt, auto value) {
    char text[32];
    std::snprintf(text, sizeof text, fmt, value);
    return text;
  }
  void put(const char* name, const std::string& value) {
    if (depth_) {
      out_ += first_ ? "" : " ";
      first_ = false;
    } else {
      out_ += out_.empty() ? "" : " ";
      out_ += name ? name : "?";
      out_ += "=";
    }
    out_ += value;
  }
  std::string& out_;
  int depth_ = 0;
  bool first_ = true;
};

// A vector x, y, z as one group; inside a group, name is null.
constexpr void qUtlFieldVec3(auto& io, auto& v, const char* name) { io.vec3(v, name); }

constexpr void qUtlFieldFloats(auto& io, auto* v, int n, const char* name) {
  if (name) io.open(name);
  for (int i = 0; i < n; ++i) io.f32(v[i], nullptr);
  if (name) io.close();
}

// A 3x4 matrix: the rows r, then the translation t.
constexpr void qUtlFieldMatrix(auto& io, auto& m, const char* name) {
  io.open(name);
  for (auto& row : m.r) qUtlFieldFloats(io, row, 3, nullptr);
  qUtlFieldVec3(io, m.t, nullptr);
  io.close();
}

// The size of record R in the file as its field list gives it.
template <typename R, typename F>
constexpr int32_t qUtlFieldSize(F fields) {
  QUtlFieldCount count;
  R record{};
  fields(count, record);
  return count.n;
}

// One record through its field list, to or from bytes.
template <typename R, typename F>
void qUtlPutFields(QUtlByteWriter& out, const R& record, F fields) {
  QUtlFieldWriter io(out);
  fields(io, record);
}
template <typename R, typename F>
void qUtlGetFields(QUtlByteReader& in, R& record, F fields) {
  QUtlFieldReader io(in);
  fields(io, record);
}
