// Little-endian fields to and from bytes: the one way every file format and
// save chunk meets memory. Records are never copied whole.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Appends fields to a growing byte buffer.
class QUtlByteWriter {
 public:
  void put_u8(uint8_t v) { bytes_.push_back(v); }
  void put_u16(uint16_t v) {
    put_u8(static_cast<uint8_t>(v));
    put_u8(static_cast<uint8_t>(v >> 8));
  }
  void put_u32(uint32_t v) {
    put_u16(static_cast<uint16_t>(v));
    put_u16(static_cast<uint16_t>(v >> 16));
  }
  void put_u64(uint64_t v) {
    put_u32(static_cast<uint32_t>(v));
    put_u32(static_cast<uint32_t>(v >> 32));
  }
  void put_i16(int16_t v) { put_u16(static_cast<uint16_t>(v)); }
  void put_i32(int32_t v) { put_u32(static_cast<uint32_t>(v)); }
  void put_f32(float v) { put_u32(std::bit_cast<uint32_t>(v)); }
  void put_f64(double v) { put_u64(std::bit_cast<uint64_t>(v)); }
  // Three floats x, y, z: a vector, a point or angles.
  template <typename V>
  void put_vec3(const V& v) {
    put_f32(v.x);
    put_f32(v.y);
    put_f32(v.z);
  }
  void put_bytes(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + n);
  }
  // A fixed-size text field: the text cut to size - 1, zero-padded.
  void put_fixed_string(std::string_view text, size_t size) {
    size_t n = text.size() < size ? text.size() : (size ? size - 1 : 0);
    put_bytes(text.data(), n);
    bytes_.insert(bytes_.end(), size - n, 0);
  }
  void put_zeros(size_t n) { bytes_.insert(bytes_.end(), n, 0); }

  size_t size() const { return bytes_.size(); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// Reads fields from a byte view. A read past the end returns 0 and sets the
// failure flag, which stays set: check ok() once after a group of reads.
class QUtlByteReader {
 public:
  QUtlByteReader() = default;
  explicit QUtlByteReader(std::span<const uint8_t> data) : data_(data) {}
  QUtlByteReader(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data), size) {}

  uint8_t get_u8() { return need(1) ? data_[pos_++] : 0; }
  uint16_t get_u16() {
    if (!need(2)) return 0;
    uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  uint32_t get_u32() {
    if (!need(4)) return 0;
    uint32_t v = static_cast<uint32_t>(data_[pos_]) | (static_cast<uint32_t>(data_[pos_ + 1]) << 8) |
                 (static_cast<uint32_t>(data_[pos_ + 2]) << 16) | (static_cast<uint32_t>(data_[pos_ + 3]) << 24);
    pos_ += 4;
    return v;
  }
  uint64_t get_u64() {
    uint64_t lo = get_u32();
    uint64_t hi = get_u32();
    return lo | (hi << 32);
  }
  int16_t get_i16() { return static_cast<int16_t>(get_u16()); }
  int32_t get_i32() { return static_cast<int32_t>(get_u32()); }
  float get_f32() { return std::bit_cast<float>(get_u32()); }
  double get_f64() { return std::bit_cast<double>(get_u64()); }
  template <typename V>
  void get_vec3(V& v) {
    v.x = get_f32();
    v.y = get_f32();
    v.z = get_f32();
  }
  bool get_bytes(void* out, size_t n) {
    if (!need(n)) return false;
    std::memcpy(out, data_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  // A fixed-size text field, always terminated in the result.
  std::string get_fixed_string(size_t size) {
    if (!need(size)) return {};
    const char* p = reinterpret_cast<const char*>(data_.data() + pos_);
    size_t n = 0;
    while (n < size && p[n]) ++n;
    pos_ += size;
    return std::string(p, n);
  }
  bool skip(size_t n) {
    if (!need(n)) return false;
    pos_ += n;
    return true;
  }
  bool seek(size_t pos) {
    if (pos > data_.size()) {
      ok_ = false;
      return false;
    }
    pos_ = pos;
    return true;
  }

  size_t pos() const { return pos_; }
  size_t size() const { return data_.size(); }
  size_t remaining() const { return data_.size() - pos_; }
  bool ok() const { return ok_; }
  std::span<const uint8_t> rest() const { return data_.subspan(pos_); }

 private:
  bool need(size_t n) {
    if (!ok_ || n > data_.size() - pos_) {
      ok_ = false;
      return false;
    }
    return true;
  }
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  bool ok_ = true;
};
