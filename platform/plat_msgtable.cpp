// Message-table files: the stand-in for the message library's resources and
// its one export. The file is little-endian:
//   "KMSG", u32 version 1, u32 flags (bit 0: English index present),
//   u32 message count, u32 index count, u32 text-pool bytes,
//   per message {u32 id, u32 offset, u32 length}, ids strictly ascending,
//   per index entry {u32 offset, u32 length, u32 id}, texts strictly ascending,
//   the text pool (texts without terminators).
#include "platform/plat_msgtable.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/plat_file.h"

namespace {

// The table's little-endian fields. The platform sits below qUtil, so its
// byte reader and writer are not ours to use: these are the few this file needs.
class FieldReader {
 public:
  explicit FieldReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  // On a short input this leaves out untouched, so the caller clears its buffer beforehand.
  void get_bytes(void* out, size_t n) {
    if (!take(n)) return;
    std::memcpy(out, bytes_.data() + at_ - n, n);
  }
  // A failed read gives 0, and so does each one after it, so a run of fields can be read first and
  // ok() asked once at the end.
  uint32_t get_u32() {
    if (!take(4)) return 0;
    const uint8_t* p = bytes_.data() + at_ - 4;
    // Each byte is widened before its shift: as a plain int, a byte of 0x80 or more moved up by 24
    // would reach the sign bit. The bytes 2C 01 00 00 give 0x012C = 300.
    return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  }
  bool ok() const { return ok_; }

 private:
  bool take(size_t n) {
    // at_ never passes the size, so this subtraction cannot wrap, while at_ + n could for a huge
    // n. Failure is sticky: ok_ stays false and at_ stops moving.
    if (!ok_ || n > bytes_.size() - at_) return ok_ = false;
    at_ += n;
    return true;
  }
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
  bool ok_ = true;
};

class FieldWriter {
 public:
  void put_u32(uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<uint8_t>(v >> shift));
  }
  void put_bytes(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + n);
  }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

constexpr char kMagic[4] = {'K', 'M', 'S', 'G'};
constexpr uint32_t kVersion = 1;
constexpr uint32_t kFlagIndex = 1;
// The four magic bytes and five u32 fields: 4 + 5 * 4 = 24.
constexpr size_t kHeaderBytes = 24;
// Message records and index entries order their three u32 fields differently but have the same
// size, so one constant serves both.
constexpr size_t kRecordBytes = 12;
// Far above any real table; keeps a damaged length from becoming a huge read.
constexpr long kMaxFileBytes = 16L << 20;
// Numbers travel as int through QLocGetID.
constexpr uint32_t kMaxId = 0x7fffffff;

struct Span {
  uint32_t offset, length;
};

}  // namespace

// A loaded table owns its texts. parseTable fills it and the functions below only read it, so a
// pointer from platMsgTableText holds until platMsgTableFree.
struct PlatMsgTable {
  std::map<uint32_t, std::string> texts;
  // std::less<> lets platMsgTableGetID search with a string_view, without building a std::string.
  std::map<std::string, uint32_t, std::less<>> index;
  // Not the same as a non-empty index: a file may set the flag and list zero entries.
  bool has_index = false;
};

namespace {

// The text of a pool span, refusing spans outside the pool and embedded
// terminators (texts are handed out as C strings).
bool poolText(std::span<const uint8_t> pool, Span s, std::string& out) {
  // Comparing the length with what remains after offset avoids a 32-bit wrap: in a 100-byte pool,
  // offset 90 plus length 0xFFFFFFF0 would add up to 74 and seem to fit.
  if (s.offset > pool.size() || s.length > pool.size() - s.offset) return false;
  const char* p = reinterpret_cast<const char*>(pool.data() + s.offset);
  if (std::memchr(p, 0, s.length)) return false;
  out.assign(p, s.length);
  return true;
}

// The table in the bytes, or null with the reason.
PlatMsgTable* parseTable(std::span<const uint8_t> bytes, const char*& why) {
  FieldReader r(bytes);
  char magic[4] = {};
  r.get_bytes(magic, 4);
  uint32_t version = r.get_u32();
  uint32_t flags = r.get_u32();
  uint32_t message_count = r.get_u32();
  uint32_t index_count = r.get_u32();
  uint32_t pool_bytes = r.get_u32();
  auto fail = [&why](const char* reason) {
    why = reason;
    return nullptr;
  };
  if (!r.ok() || std::memcmp(magic, kMagic, 4) != 0) return fail("not a message table");
  if (version != kVersion) return fail("unknown version");
  if (flags & ~kFlagIndex) return fail("unknown flags");
  if (!(flags & kFlagIndex) && index_count) return fail("index entries without an index");
  // Computed in 64 bits because the counts times 12 can pass 2^32. An exact match means the record
  // reads below cannot run short and the pool is the last pool_bytes bytes. Two messages, one
  // index entry and 30 pool bytes need 24 + 3 * 12 + 30 = 90.
  uint64_t expected = kHeaderBytes + (uint64_t{message_count} + index_count) * kRecordBytes + pool_bytes;
  if (expected != bytes.size()) return fail("its counts do not match the file length");

  std::span<const uint8_t> pool = bytes.subspan(bytes.size() - pool_bytes);
  // The unique_ptr frees the half-built table on each failing return below; release() gives it to
  // the caller on success.
  auto table = std::make_unique<PlatMsgTable>();
  table->has_index = (flags & kFlagIndex) != 0;
  uint32_t last_id = 0;
  for (uint32_t n = 0; n < message_count; ++n) {
    uint32_t id = r.get_u32();
    // Braced initialisers are evaluated left to right, so offset is read before length. Arguments
    // of an ordinary call would have no such order.
    Span s{r.get_u32(), r.get_u32()};
    std::string text;
    // Number 0 is refused because platMsgTableGetID returns it for "not found". The strict rise
    // also rules out duplicates and keeps the end() hint right.
    if (id == 0 || id > kMaxId || id <= last_id) return fail("message numbers out of order");
    if (!poolText(pool, s, text)) return fail("a message text lies outside the table");
    table->texts.emplace_hint(table->texts.end(), id, std::move(text));
    last_id = id;
  }
  std::string last_key;
  for (uint32_t n = 0; n < index_count; ++n) {
    Span s{r.get_u32(), r.get_u32()};
    uint32_t id = r.get_u32();
    std::string key;
    if (!poolText(pool, s, key)) return fail("an index text lies outside the table");
    // The n > 0 test lets an empty text come first; compared with the initial empty last_key it
    // would be refused.
    if (n > 0 && key <= last_key) return fail("index texts out of order");
    if (!table->texts.count(id)) return fail("the index names a missing message");
    table->index.emplace_hint(table->index.end(), key, id);
    last_key = std::move(key);
  }
  return table.release();
}

// Bounded output: keeps the first size - 1 characters.
class Output {
 public:
  // size must be at least 1, which platMsgTableFormat checks before it builds this; one byte is
  // held back for the terminator.
  Output(char* buffer, int size) : buffer_(buffer), room_(size - 1) {}
  void put(std::string_view text) {
    // length_ never exceeds room_, so the difference is not negative and the cast holds. Once the
    // buffer is full, n is 0 and further text is dropped. With size 6, putting "abc" and then
    // "defg" stores "abcde".
    size_t n = std::min(text.size(), static_cast<size_t>(room_ - length_));
    std::memcpy(buffer_ + length_, text.data(), n);
    length_ += static_cast<int>(n);
  }
  int finish() {
    buffer_[length_] = 0;
    return length_;
  }

 private:
  char* buffer_;
  int room_;
  int length_ = 0;
};

// A printf conversion as written between the "!" marks of an insert.
struct InsertFormat {
  std::string flags_width_precision;
  int bits = 32;  // integer width the length modifier selects
  char conversion = 0;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Takes flags, width, precision, an optional length modifier and one conversion, with nothing
// after them. A '*' is refused: printf would fetch an extra argument that printfOne does not pass.
// "08lx" gives flags_width_precision "08", bits 32 and conversion 'x'; the modifier's text is
// dropped because formatArg puts in its own.
bool parseInsertFormat(std::string_view s, InsertFormat& format) {
  size_t i = 0;
  while (i < s.size() && s[i] && std::strchr("-+ #0", s[i])) ++i;
  // Widths and precisions of up to three digits: enough for any layout,
  // never a huge expansion.
  size_t digits = 0;
  while (i < s.size() && isDigit(s[i]) && digits < 4) ++i, ++digits;
  // The loop stops at a fourth digit, so 999 passes and 1000 is refused.
  if (digits > 3) return false;
  if (i < s.size() && s[i] == '.') {
    ++i;
    digits = 0;
    while (i < s.size() && isDigit(s[i]) && digits < 4) ++i, ++digits;
    if (digits > 3) return false;
  }
  format.flags_width_precision.assign(s.substr(0, i));
  std::string_view rest = s.substr(i);
  // The first matching prefix wins, so "hh" must stand before "h" and "ll" before "l". Otherwise
  // "lld" would lose one l and leave "ld", which the single-character test refuses.
  static constexpr std::pair<std::string_view, int> kLengths[] = {{"hh", 8}, {"h", 16}, {"ll", 64}, {"l", 32},
                                                                   {"I64", 64}, {"I32", 32}};
  for (auto [prefix, bits] : kLengths) {
    if (rest.starts_with(prefix)) {
      format.bits = bits;
      rest.remove_prefix(prefix.size());
      break;
    }
  }
  // strchr also matches the zero that ends its list, hence the separate test of rest[0].
  if (rest.size() != 1 || !rest[0] || !std::strchr("diouxXcspeEfFgGaA", rest[0])) return false;
  format.conversion = rest[0];
  return true;
}

template <typename V>
std::string printfOne(const std::string& format, V value) {
  // The first call measures and the second writes. The buffer has one byte more for the
  // terminator, which the resize cuts off again. An error and an empty result both come back as an
  // empty string.
  int n = std::snprintf(nullptr, 0, format.c_str(), value);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), format.c_str(), value);
  out.resize(static_cast<size_t>(n));
  return out;
}

// The text of one insert, or false when the argument does not fit the format.
bool formatArg(const PlatMsgArg& arg, std::string_view format_text, std::string& out) {
  using Kind = PlatMsgArg::Kind;
  if (format_text.empty()) {
    switch (arg.kind) {
      case Kind::Signed: out = printfOne("%lld", static_cast<long long>(arg.i)); return true;
      case Kind::Unsigned: out = printfOne("%llu", static_cast<unsigned long long>(arg.u)); return true;
      case Kind::Double: out = printfOne("%g", arg.f); return true;
      case Kind::Text: out = arg.s ? arg.s : "(null)"; return true;
      case Kind::Pointer: out = printfOne("%p", arg.p); return true;
    }
    return false;
  }
  InsertFormat format;
  if (!parseInsertFormat(format_text, format)) return false;
  const std::string head = "%" + format.flags_width_precision;
  const bool integer = arg.kind == Kind::Signed || arg.kind == Kind::Unsigned;
  // Shifting by 64 is undefined, so the 64-bit mask is written out; for 16 bits the formula gives
  // 0xFFFF.
  const uint64_t mask = format.bits == 64 ? ~uint64_t{0} : (uint64_t{1} << format.bits) - 1;
  switch (format.conversion) {
    case 'd':
    case 'i': {
      if (!integer) return false;
      // The value as the selected width would hold it, sign included.
      int shift = 64 - format.bits;
      // Moving the selected width to the top and back down turns its highest bit into the sign.
      // With "hd", 70000 gives 4464 and 40000 gives -25536.
      long long v = static_cast<long long>(static_cast<int64_t>(arg.u << shift) >> shift);
      out = printfOne(head + "lld", v);
      return true;
    }
    case 'o':
    case 'u':
    case 'x':
    case 'X':
      if (!integer) return false;
      // The mask drops the sign extension of negative values: -1 with "x" prints ffffffff, not
      // sixteen digits. The cast matches the "ll" put before the conversion.
      out = printfOne(head + "ll" + format.conversion, static_cast<unsigned long long>(arg.u & mask));
      return true;
    case 'c':
      if (!integer) return false;
      out = printfOne(head + "c", static_cast<int>(static_cast<unsigned char>(arg.u)));
      return true;
    case 's':
      if (arg.kind != Kind::Text) return false;
      out = printfOne(head + "s", arg.s ? arg.s : "(null)");
      return true;
    case 'p':
      if (arg.kind != Kind::Pointer && arg.kind != Kind::Text) return false;
      out = printfOne(head + "p", arg.p);
      return true;
    default:
      // Only the floating-point conversions are left here; a length modifier has no effect on
      // them.
      if (arg.kind != Kind::Double) return false;
      out = printfOne(head + format.conversion, arg.f);
      return true;
  }
}

}  // namespace

PlatMsgTable* platMsgTableLoad(const char* file_name) {
  if (!file_name) return nullptr;
  FILE* f = platFopen(file_name, "rb");
  if (!f) {
    // Names are relative to the working directory: say which one it was.
    std::error_code ignored;
    std::string dir = std::filesystem::absolute(platResolvePath(file_name), ignored).parent_path().string();
    std::fprintf(stderr, "%s: cannot open the message table (looked in %s)\n", file_name, dir.c_str());
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  size_t n;
  bool too_big = false;
  // The limit is tested before a chunk is appended, so bytes never grows past kMaxFileBytes.
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    if (bytes.size() + n > static_cast<size_t>(kMaxFileBytes)) {
      too_big = true;
      break;
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  // fread gives 0 both at the end of the file and on an error, so the stream is asked which it
  // was, and before fclose ends its use.
  bool read_error = std::ferror(f) != 0;
  std::fclose(f);
  const char* why = nullptr;
  PlatMsgTable* table = nullptr;
  if (too_big)
    why = "file too large for a message table";
  else if (read_error)
    why = "read error";
  else
    table = parseTable(bytes, why);
  // why is set whenever table is null: parseTable gives a reason with each null it returns.
  if (!table) std::fprintf(stderr, "%s: malformed message table (%s)\n", file_name, why);
  return table;
}

void platMsgTableFree(PlatMsgTable* table) { delete table; }

const char* platMsgTableText(const PlatMsgTable* table, uint32_t id) {
  if (!table) return nullptr;
  auto it = table->texts.find(id);
  return it == table->texts.end() ? nullptr : it->second.c_str();
}

int platMsgTableHasIndex(const PlatMsgTable* table) { return table && table->has_index ? 1 : 0; }

int platMsgTableGetID(const PlatMsgTable* table, const char* english) {
  if (!table || !english) return 0;
  auto it = table->index.find(std::string_view(english));
  // The cast loses nothing, since parseTable refuses numbers above kMaxId.
  return it == table->index.end() ? 0 : static_cast<int>(it->second);
}

int platMsgTableFormat(const PlatMsgTable* table, uint32_t id, char* buffer, int size, const PlatMsgArg* args,
                       int arg_count) {
  if (!buffer || size <= 0) return 0;
  Output out(buffer, size);
  const char* stored = platMsgTableText(table, id);
  if (!stored) return out.finish();
  if (!args) arg_count = 0;
  std::string_view t(stored);
  for (size_t i = 0; i < t.size();) {
    // A '%' that ends the text is copied like an ordinary character, which also keeps t[i + 1] in
    // range.
    if (t[i] != '%' || i + 1 == t.size()) {
      out.put(t.substr(i, 1));
      ++i;
      continue;
    }
    char d = t[i + 1];
    switch (d) {
      case '%': out.put("%"); i += 2; continue;
      case 'n': out.put("\r\n"); i += 2; continue;
      case 'r': out.put("\r"); i += 2; continue;
      case 't': out.put("\t"); i += 2; continue;
      case '.': out.put("."); i += 2; continue;
      case '!': out.put("!"); i += 2; continue;
      // As "%0" returns here, the number parsed below starts with 1 to 9, so args[number - 1]
      // cannot fall before the array.
      case '0': return out.finish();
      default: break;
    }
    // For an unknown character only the '%' is copied; the next round handles the character
    // itself.
    if (!isDigit(d)) {
      out.put("%");
      ++i;
      continue;
    }
    // %1..%99, then an optional "!format!".
    size_t j = i + 1;
    int number = t[j++] - '0';
    // At most two digits are taken: "%123" is insert 12 followed by the character 3.
    if (j < t.size() && isDigit(t[j])) number = number * 10 + (t[j++] - '0');
    std::string_view format;
    if (j < t.size() && t[j] == '!') {
      size_t close = t.find('!', j + 1);
      // Without a closing mark the '!' stays ordinary text. "%1!!" has an empty format, which
      // formatArg treats as none.
      if (close != std::string_view::npos) {
        format = t.substr(j + 1, close - j - 1);
        j = close + 1;
      }
    }
    std::string value;
    // The value is not scanned again, so a '%' inside an argument stays plain text. When the
    // insert fails, the slice from i to j puts it back whole, its format included.
    if (number <= arg_count && formatArg(args[number - 1], format, value))
      out.put(value);
    else
      out.put(t.substr(i, j - i));
    i = j;
  }
  return out.finish();
}

// The two maps give the ascending order parseTable demands, whatever order the caller uses. They
// hold pointers and views into the caller's vectors. An index entry whose number is not among the
// messages also makes the result empty; a valid table with no messages is still 24 bytes long.
std::vector<uint8_t> platMsgTableEncode(const std::vector<std::pair<uint32_t, std::string>>& messages,
                                        const std::vector<std::pair<std::string, uint32_t>>& index, bool with_index) {
  std::map<uint32_t, const std::string*> by_id;
  for (const auto& [id, text] : messages)
    if (id == 0 || id > kMaxId || text.find('\0') != std::string::npos || !by_id.emplace(id, &text).second) return {};
  std::map<std::string_view, uint32_t> by_text;
  if (with_index) {
    for (const auto& [text, id] : index) {
      if (!by_id.count(id) || text.find('\0') != std::string::npos) return {};
      auto [it, added] = by_text.emplace(text, id);
      if (!added) it->second = std::min(it->second, id);
    }
  }

  uint64_t pool_bytes = 0;
  for (const auto& [id, text] : by_id) pool_bytes += text->size();
  for (const auto& [text, id] : by_text) pool_bytes += text.size();
  // Past this test the pool size and each offset and length fit the u32 casts below.
  if (pool_bytes > kMaxFileBytes) return {};

  FieldWriter w;
  w.put_bytes(kMagic, 4);
  w.put_u32(kVersion);
  w.put_u32(with_index ? kFlagIndex : 0);
  w.put_u32(static_cast<uint32_t>(by_id.size()));
  w.put_u32(static_cast<uint32_t>(by_text.size()));
  w.put_u32(static_cast<uint32_t>(pool_bytes));
  // Offsets run on from the message texts into the index texts, so the last two loops must write
  // the texts in this same order. Messages 5 "Hi" and 2 "Yes" become number 2 at offset 0, length
  // 3, and number 5 at offset 3, length 2; the first index text starts at 5.
  uint32_t offset = 0;
  for (const auto& [id, text] : by_id) {
    w.put_u32(id);
    w.put_u32(offset);
    w.put_u32(static_cast<uint32_t>(text->size()));
    offset += static_cast<uint32_t>(text->size());
  }
  for (const auto& [text, id] : by_text) {
    w.put_u32(offset);
    w.put_u32(static_cast<uint32_t>(text.size()));
    w.put_u32(id);
    offset += static_cast<uint32_t>(text.size());
  }
  for (const auto& [id, text] : by_id) w.put_bytes(text->data(), text->size());
  for (const auto& [text, id] : by_text) w.put_bytes(text.data(), text.size());
  // bytes() returns a reference, so without the move the whole image would be copied.
  return std::move(w.bytes());
}
