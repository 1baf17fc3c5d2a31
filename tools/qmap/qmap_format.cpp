// The outline's parser and printer and the file's encoder and decoder.
#include "tools/qmap/qmap_format.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// The fixed header is the version (4 bytes), the header word (4) and six extent floats (24), 32 in
// all. The decoder relies on this sum to find the first record.
constexpr size_t kHeaderBytes = 32;
// What a record takes besides its points: 3 colour bytes, a 4-byte count and the 4-byte word after
// the points. A record of two points is 11 + 2 * 12 = 35 bytes.
constexpr size_t kRecordFixedBytes = 11;
constexpr size_t kPointBytes = 12;
// The page draws a line through a buffer of 1024 points, closing one included.
constexpr size_t kMaxPoints = 1023;

// A '#' cuts the line wherever it stands, even inside a word. Without one, find gives npos and
// substr keeps the whole line. Splitting on white space also drops the '\r' of a CRLF line.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line.substr(0, line.find('#')));
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Refuses trailing characters such as "12x", and writes *out only on success. errno has to be
// cleared first, since strtol sets it on overflow but does not reset it.
bool toInt(const std::string& s, long lo, long hi, long* out) {
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (errno || end == s.c_str() || *end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// strtof also accepts "inf" and "nan", hence the isfinite test.
bool toFloat(const std::string& s, float* out) {
  errno = 0;
  char* end = nullptr;
  const float v = std::strtof(s.c_str(), &end);
  if (errno || end == s.c_str() || *end || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// Shifting instead of copying memory puts the low byte first on any host: 5 becomes 05 00 00 00.
void put32(std::vector<uint8_t>* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void putFloat(std::vector<uint8_t>* b, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  put32(b, v);
}
// Each byte is widened to unsigned before its shift. Left as a promoted int, a top byte of 0x80 or
// more would be shifted into the sign bit.
uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
float getFloat(const uint8_t* p) {
  const uint32_t v = get32(p);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

std::string number(float f) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
  return buf;
}

}  // namespace

// Everything is gathered in a local file and moved to *out at the very end, so a failed parse
// leaves *out as it was.
bool QMapParse(const std::string& text, QMapFile* out, std::string* error) {
  QMapFile file;
  bool have_version = false, have_extent = false, in_line = false;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  // Captures n by reference, so the message names the line last read at the time of the call, not
  // the one where the lambda was made.
  auto fail = [&](const std::string& what) {
    *error = "line " + std::to_string(n) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++n;
    const std::vector<std::string> w = words(line);
    if (w.empty()) continue;
    long v = 0;
    // Until "end", each line with words on it is taken as a point, so a "header" or "extent"
    // inside a record is an error and not a statement.
    if (in_line) {
      if (w[0] == "end" && w.size() == 1) {
        if (file.records.back().points.empty()) return fail("a line needs at least one point");
        in_line = false;
        continue;
      }
      if (w.size() != 2 && w.size() != 3) return fail("a point is x z or x y z, or \"end\"");
      float p[3] = {0, 0, 0};
      // Two numbers fill slots 0 and 2: "10 20" becomes x 10, y 0, z 20.
      const bool ok = w.size() == 3 ? toFloat(w[0], &p[0]) && toFloat(w[1], &p[1]) && toFloat(w[2], &p[2])
                                    : toFloat(w[0], &p[0]) && toFloat(w[1], &p[2]);
      if (!ok) return fail("a point's coordinates are finite numbers");
      std::vector<float>& pts = file.records.back().points;
      // Tested before the insert: with 1022 points held the 1023rd still goes in, and the 1024th
      // is refused.
      if (pts.size() / 3 >= kMaxPoints) return fail("a line holds at most 1023 points");
      pts.insert(pts.end(), p, p + 3);
    } else if (w[0] == "qmap" && w.size() == 2 && !have_version) {
      if (!toInt(w[1], INT32_MIN, INT32_MAX, &v)) return fail("the version is an integer");
      file.version = static_cast<int32_t>(v);
      have_version = true;
    } else if (!have_version) {
      return fail("the outline begins with \"qmap <version>\"");
    } else if (w[0] == "header" && w.size() == 2) {
      if (!toInt(w[1], INT32_MIN, INT32_MAX, &v)) return fail("the header word is an integer");
      file.header_word = static_cast<int32_t>(v);
    } else if (w[0] == "extent" && w.size() == 7) {
      for (int i = 0; i < 6; ++i)
        if (!toFloat(w[1 + i], &file.extent[i])) return fail("the extent is six finite numbers");
      have_extent = true;
    } else if (w[0] == "line" && w.size() == 5) {
      QMapRecord r;
      for (int i = 0; i < 3; ++i) {
        if (!toInt(w[1 + i], 0, 255, &v)) return fail("a colour byte is 0 to 255");
        r.color[i] = static_cast<uint8_t>(v);
      }
      if (!toInt(w[4], INT32_MIN, INT32_MAX, &v)) return fail("the record word is an integer");
      r.word = static_cast<int32_t>(v);
      // Stored while still empty, because the lines that follow append to records.back(). The
      // "end" branch refuses a record that got no points.
      file.records.push_back(r);
      in_line = true;
    } else {
      // Also reached by a known word with the wrong number of values and by a second "qmap" line.
      return fail("unknown statement \"" + w[0] + "\"");
    }
  }
  if (!have_version) return fail("the outline begins with \"qmap <version>\"");
  if (in_line) return fail("the last line has no \"end\"");
  // The extent holds the minima in 0..2 and the maxima in 3..5. Points (5, 0, 7) and (3, 0, 9)
  // give 3 0 7 5 0 9. With no records it stays all zero.
  if (!have_extent) {
    bool first = true;
    for (const QMapRecord& r : file.records)
      for (size_t i = 0; i < r.points.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
          const float c = r.points[i + k];
          if (first || c < file.extent[k]) file.extent[k] = c;
          if (first || c > file.extent[3 + k]) file.extent[3 + k] = c;
          // Cleared only after z, so the first point seeds all three axes. Otherwise the initial
          // zeros would count as a point.
          if (k == 2) first = false;
        }
  }
  *out = std::move(file);
  return true;
}

// The count is derived from the points, so their size must be a multiple of three. Nothing is
// checked here; QMapParse and QMapDecode both build records that keep this.
std::vector<uint8_t> QMapEncode(const QMapFile& file) {
  std::vector<uint8_t> b;
  put32(&b, static_cast<uint32_t>(file.version));
  put32(&b, static_cast<uint32_t>(file.header_word));
  for (float f : file.extent) putFloat(&b, f);
  for (const QMapRecord& r : file.records) {
    b.insert(b.end(), r.color, r.color + 3);
    put32(&b, static_cast<uint32_t>(r.points.size() / 3));
    for (float f : r.points) putFloat(&b, f);
    put32(&b, static_cast<uint32_t>(r.word));
  }
  return b;
}

bool QMapDecode(const std::vector<uint8_t>& bytes, QMapFile* out, std::string* error) {
  if (bytes.size() < kHeaderBytes) {
    *error = "shorter than the 32-byte header";
    return false;
  }
  QMapFile file;
  const uint8_t* p = bytes.data();
  file.version = static_cast<int32_t>(get32(p));
  file.header_word = static_cast<int32_t>(get32(p + 4));
  for (int i = 0; i < 6; ++i) file.extent[i] = getFloat(p + 8 + 4 * i);
  size_t at = kHeaderBytes;
  while (at < bytes.size()) {
    const size_t left = bytes.size() - at;
    if (left < kRecordFixedBytes) {
      *error = "a record cut short at byte " + std::to_string(at);
      return false;
    }
    QMapRecord r;
    std::memcpy(r.color, p + at, 3);
    const int32_t count = static_cast<int32_t>(get32(p + at + 3));
    // The cap of 1023 is tested before the multiplication, which therefore stays small, and left
    // is already known to be at least 11, so the subtraction cannot wrap. A stored count above
    // INT32_MAX turns negative and fails the first test.
    if (count < 1 || static_cast<size_t>(count) > kMaxPoints ||
        static_cast<size_t>(count) * kPointBytes > left - kRecordFixedBytes) {
      *error = "record at byte " + std::to_string(at) + ": bad point count " + std::to_string(count);
      return false;
    }
    for (size_t i = 0; i < static_cast<size_t>(count) * 3; ++i) {
      // The points start 7 bytes into the record, after 3 of colour and 4 of count.
      const float f = getFloat(p + at + 7 + 4 * i);
      if (!std::isfinite(f)) {
        *error = "record at byte " + std::to_string(at) + ": a coordinate is not a finite number";
        return false;
      }
      r.points.push_back(f);
    }
    r.word = static_cast<int32_t>(get32(p + at + 7 + kPointBytes * count));
    file.records.push_back(std::move(r));
    // The count check keeps this step within the buffer, so the loop ends exactly at its size or
    // finds a remainder to judge.
    at += kRecordFixedBytes + kPointBytes * count;
  }
  *out = std::move(file);
  return true;
}

// Writes the extent and all three coordinates even where the outline may omit them, so parsing the
// dump takes the stored extent instead of computing bounds.
std::string QMapDump(const QMapFile& file) {
  std::string s = "qmap " + std::to_string(file.version) + "\nheader " + std::to_string(file.header_word) + "\nextent";
  for (float f : file.extent) s += " " + number(f);
  s += "\n";
  for (const QMapRecord& r : file.records) {
    s += "line " + std::to_string(r.color[0]) + " " + std::to_string(r.color[1]) + " " + std::to_string(r.color[2]) +
         " " + std::to_string(r.word) + "\n";
    for (size_t i = 0; i < r.points.size(); i += 3)
      s += "  " + number(r.points[i]) + " " + number(r.points[i + 1]) + " " + number(r.points[i + 2]) + "\n";
    s += "end\n";
  }
  return s;
}
