// Compiler and decompiler of the reader text form.
#include "qrd_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "qReader/qRdr.h"
#include "qUtil/qUtlBytes.h"

namespace {

// Compiles reader text to a node stream and turns a stream back into text. Compiler walks the text
// once by recursive descent: run() takes one value, and each parsing method appends its node
// straight to out_, so the bytes come out in reading order and no tree is built. The first error
// is recorded in error_, and the false result passes up through the callers. The way back goes
// through the tree that qRdrRead builds, which the append functions spell out. That text is then
// compiled again and compared with the input bytes before it is handed over.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isWordStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isWordChar(char c) { return isWordStart(c) || isDigit(c); }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// What may follow a number, a word or a text without a space. Not a quote:
// "Press "Start" now" must be an error, not three texts.
bool isDelimiter(char c) { return isSpace(c) || c == '{' || c == '}' || c == '#'; }

// Valid only after isHexDigit has accepted c. Setting bit 0x20 turns an upper case letter into
// lower case, so 'C' gives 'c' - 'a' + 10 = 12.
int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  return (c | 0x20) - 'a' + 10;
}

std::string describeChar(char c) {
  char buf[16];
  // Unsigned, so that bytes from 0x80 up fail the range test as large values and print as two hex
  // digits. A space also prints as a byte number, since a quoted blank would be hard to read.
  auto u = static_cast<unsigned char>(c);
  if (u >= 0x21 && u < 0x7F) {
    std::snprintf(buf, sizeof buf, "'%c'", c);
  } else {
    std::snprintf(buf, sizeof buf, "byte 0x%02X", u);
  }
  return buf;
}

// The end of a token that is glued to what follows it.
std::string runsInto(const char* what, char c) {
  std::string m = std::string(what) + " runs into " + describeChar(c);
  if (c == ',') m += "; elements are separated by spaces, not commas";
  if (c == '"') m += "; put a space between two elements";
  return m;
}

// The token has been checked for shape; what can fail here is the range.
template <class T>
bool parseWhole(const char* first, const char* last, T& v) {
  // from_chars takes the longest number it can and ignores the locale; comparing the end pointer
  // makes sure the whole token was used.
  auto r = std::from_chars(first, last, v);
  return r.ec == std::errc() && r.ptr == last;
}

// Every parsing method starts with pos_ on the first character of its token. It returns true with
// pos_ just past the token, or false with the error set. The text and the name are held as views
// and must outlive the object.
class Compiler {
 public:
  Compiler(std::string_view text, std::string_view name) : text_(text), name_(name) {}

  bool run(std::vector<uint8_t>* out, std::string* error) {
    // Some editors start a UTF-8 file with a byte-order mark; it is no value.
    if (text_.starts_with("\xEF\xBB\xBF")) pos_ = begin_ = 3;
    skipSpace();
    bool ok = false;
    if (atEnd()) {
      fail(pos_, "the file holds no value; a reader file is one value, normally a list { ... }");
    } else if (value(0)) {
      // Trailing blanks and comments are fine after the root value; anything else is an error.
      skipSpace();
      if (atEnd()) {
        ok = true;
      } else if (peek() == '}') {
        fail(pos_, "'}' closes no list");
      } else {
        fail(pos_, "a reader file is one value; put several values in a list { ... }");
      }
    }
    if (!ok) {
      if (error) *error = error_;
      return false;
    }
    // Moves the buffer out, so a Compiler serves one run. After an error this is not reached and
    // the caller's vector stays as it was.
    if (out) *out = std::move(out_.bytes());
    return true;
  }

 private:
  bool atEnd() const { return pos_ >= text_.size(); }
  // Gives a zero character past the end, which matches none of the character tests, so lookahead
  // needs no bounds check. A zero byte in the text looks the same, which is why the end itself is
  // tested with atEnd().
  char peek(size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }

  // A comment is skipped up to its newline, and the next turn takes the newline as a space, so
  // blanks and comments may alternate freely.
  void skipSpace() {
    while (!atEnd()) {
      char c = text_[pos_];
      if (isSpace(c)) {
        ++pos_;
      } else if (c == '#') {
        while (!atEnd() && text_[pos_] != '\n') ++pos_;
      } else {
        break;
      }
    }
  }

  // Records the first error only; everything after it would be noise.
  bool fail(size_t at, const std::string& message) {
    if (!error_.empty()) return false;
    size_t line = 1, column = 1;
    for (size_t k = begin_; k < at && k < text_.size(); ++k) {
      if (text_[k] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    error_ = std::string(name_) + ":" + std::to_string(line) + ":" + std::to_string(column) + ": error: " + message;
    return false;
  }

  // The first character alone decides the kind of value, so the caller must have skipped spaces.
  // depth is the number of lists already open around the value. The branches after the four kinds
  // exist only to give common slips a helpful message.
  bool value(int depth) {
    char c = peek();
    if (c == '{') return list(depth);
    if (c == '"') return quoted();
    if (isDigit(c) || c == '-') return number();
    if (isWordStart(c)) return word();
    // Reached from run() only, because list() takes its own closing brace before it asks for a
    // value.
    if (c == '}') return fail(pos_, "'}' closes no list");
    if (c == '+') return fail(pos_, "numbers are written without a plus sign");
    if (c == '.') return fail(pos_, "a float needs a digit before its point: write 0.5, not .5");
    if (c == ',') return fail(pos_, "elements are separated by spaces, not commas");
    if (c == '=') return fail(pos_, "a key and its value are separated by a space: write KEY value, not KEY = value");
    if (c == '[' || c == ']') return fail(pos_, "lists are written { ... }, not [ ... ]");
    if (c == '/' && peek(1) == '/') return fail(pos_, "comments start with '#', not '//'");
    return fail(pos_, "unexpected " + describeChar(c) + "; expected a value");
  }

  bool list(int depth) {
    // Kept so that a missing '}' is reported at the brace that was opened, not at the end of the
    // file.
    size_t open = pos_++;
    // The outermost list has depth 0, so exactly QRDR_MAX_DEPTH levels pass. This also bounds the
    // recursion between value() and list().
    if (depth >= QRDR_MAX_DEPTH) {
      return fail(open, "lists are nested deeper than " + std::to_string(QRDR_MAX_DEPTH) + " levels");
    }
    out_.put_i32(QRDR_LIST);
    // The count is known only after the last element, so a zero holds its place. An offset is kept
    // rather than a pointer, because the buffer may move as it grows.
    size_t countAt = out_.size();
    out_.put_i32(0);
    // The count includes its own slot: "{}" stores 1 and "{ a 5 }" stores 3.
    int32_t count = 1;
    for (;;) {
      skipSpace();
      if (atEnd()) return fail(open, "this list is not closed: '}' missing");
      if (peek() == '}') {
        ++pos_;
        break;
      }
      if (!value(depth + 1)) return false;
      ++count;
    }
    // The count goes through a writer of its own, so that the patched word has the same byte order
    // as those written directly.
    QUtlByteWriter word;
    word.put_i32(count);
    std::memcpy(out_.bytes().data() + countAt, word.bytes().data(), 4);
    return true;
  }

  // The length is the number of bytes after escapes are resolved, and no terminator is written.
  void putString(const std::string& s) {
    out_.put_i32(QRDR_STRING);
    out_.put_i32(static_cast<int32_t>(s.size()));
    out_.put_bytes(s.data(), s.size());
  }

  bool quoted() {
    size_t open = pos_++;
    std::string s;
    for (;;) {
      // A text has to end on its own line; a line break inside it is written as \n.
      if (atEnd() || peek() == '\n' || peek() == '\r') {
        return fail(open, "this text is not closed: '\"' missing before the end of the line");
      }
      size_t at = pos_;
      char c = text_[pos_++];
      if (c == '"') break;
      if (c == '\\') {
        // With a backslash as the last byte, peek() gives zero and the default case reports it, so
        // stepping past the end here does no harm.
        char e = peek();
        ++pos_;
        switch (e) {
          case 'n': s += '\n'; break;
          case 'r': s += '\r'; break;
          case 't': s += '\t'; break;
          case '\\': s += '\\'; break;
          case '"': s += '"'; break;
          case 'x': {
            if (!isHexDigit(peek()) || !isHexDigit(peek(1))) {
              return fail(at, "\\x needs two hex digits, as in \\x41");
            }
            // Exactly two digits are taken: \x41B is 4 * 16 + 1 = 65, the letter A, followed by a
            // plain B.
            int v = hexValue(peek()) * 16 + hexValue(peek(1));
            pos_ += 2;
            if (v == 0) return fail(at, "a text cannot hold a zero byte: the reader would end it there");
            s += static_cast<char>(v);
            break;
          }
          default:
            return fail(at, "unknown escape; use \\n \\r \\t \\\\ \\\" or \\xHH");
        }
      } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
        return fail(at, "control " + describeChar(c) + " inside a text; write it as an escape");
      } else {
        // Bytes from 0x80 up pass unchanged, so UTF-8 text needs no escapes.
        s += c;
      }
    }
    if (!atEnd() && !isDelimiter(peek())) {
      std::string m = runsInto("a text", peek());
      if (peek() != '"') m += "; a quote inside a text is written \\\"";
      return fail(pos_, m);
    }
    putString(s);
    return true;
  }

  bool word() {
    size_t start = pos_;
    while (!atEnd() && isWordChar(peek())) ++pos_;
    std::string_view w = text_.substr(start, pos_ - start);
    // Only "float" with the parenthesis directly behind it is special; alone it is a word like
    // others.
    if (w == "float" && peek() == '(') return rawFloat();
    if (!atEnd() && !isDelimiter(peek())) {
      std::string m = runsInto("a bare word", peek());
      if (peek() == ':') {
        m += "; a key and its value are separated by a space: write KEY value";
      } else if (peek() != '"') {
        m += "; bare words hold only letters, digits and '_', quote other texts";
      }
      return fail(pos_, m);
    }
    // A bare word gives the same node as the quoted text, so abc and "abc" compile to the same
    // bytes.
    putString(std::string(w));
    return true;
  }

  // float(0xXXXXXXXX): the bits of a float that has no decimal form (inf, NaN).
  bool rawFloat() {
    ++pos_;
    if (peek() != '0' || (peek(1) != 'x' && peek(1) != 'X')) {
      return fail(pos_, "float( takes the float's bits in hex, as in float(0x7FC00000)");
    }
    pos_ += 2;
    size_t digits = pos_;
    while (!atEnd() && isHexDigit(peek())) ++pos_;
    // Leading zeros count towards the eight digits, which keeps the loop below within 32 bits.
    if (pos_ == digits || pos_ - digits > 8) return fail(digits, "float( takes one to eight hex digits");
    uint32_t bits = 0;
    for (size_t k = digits; k < pos_; ++k) bits = bits * 16 + static_cast<uint32_t>(hexValue(text_[k]));
    if (peek() != ')') return fail(pos_, "')' missing after the float's bits");
    ++pos_;
    if (!atEnd() && !isDelimiter(peek())) return fail(pos_, runsInto("a float", peek()));
    out_.put_i32(QRDR_FLOAT);
    // Written as an integer, so that no float conversion can alter the bits of a NaN.
    out_.put_u32(bits);
    return true;
  }

  // The shape is checked by hand before the conversion, because from_chars accepts forms this
  // language refuses, such as "1." without a digit after the point.
  bool number() {
    size_t start = pos_;
    bool negative = peek() == '-';
    if (negative) ++pos_;
    if (!isDigit(peek())) return fail(start, "'-' must be followed by a digit");
    if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
      if (negative) return fail(start, "hex integers are written without a sign");
      return hexInt(start);
    }
    size_t intDigits = pos_;
    while (isDigit(peek())) ++pos_;
    // A single 0 passes, so 0, -0 and 0.5 are fine while 007 is refused.
    if (text_[intDigits] == '0' && pos_ - intDigits > 1) {
      return fail(start, "a number cannot start with 0 (there is no octal): write it without the leading zeros");
    }
    // A point or an exponent makes the number a float: 1e3 is the float 1000, while 1000 is an
    // integer.
    bool isFloat = false;
    if (peek() == '.') {
      isFloat = true;
      ++pos_;
      if (!isDigit(peek())) return fail(pos_, "a float needs a digit after its point: write 1.0, not 1.");
      while (isDigit(peek())) ++pos_;
    }
    if (peek() == 'e' || peek() == 'E') {
      isFloat = true;
      ++pos_;
      if (peek() == '+' || peek() == '-') ++pos_;
      if (!isDigit(peek())) return fail(pos_, "the exponent needs digits, as in 1.5e-3");
      while (isDigit(peek())) ++pos_;
    }
    if (!atEnd() && !isDelimiter(peek())) return fail(pos_, runsInto("a number", peek()));
    // The token includes its minus sign, so that -2147483648 fits although 2147483648 does not.
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    if (isFloat) {
      float f = 0.0f;
      if (!parseWhole(first, last, f)) {
        return fail(start, "float out of range (its magnitude is too large or too small for 32 bits)");
      }
      out_.put_i32(QRDR_FLOAT);
      out_.put_f32(f);
    } else {
      int32_t v = 0;
      if (!parseWhole(first, last, v)) return fail(start, "integer out of range (-2147483648 to 2147483647)");
      out_.put_i32(QRDR_INT);
      out_.put_i32(v);
    }
    return true;
  }

  // 0x..: the 32 bits of an integer, for flags and masks; 0xFFFFFFFF is -1.
  bool hexInt(size_t start) {
    pos_ += 2;
    size_t digits = pos_;
    while (isHexDigit(peek())) ++pos_;
    if (pos_ == digits) return fail(start, "0x needs hex digits");
    if (!atEnd() && !isDelimiter(peek())) return fail(pos_, runsInto("a number", peek()));
    uint32_t v = 0;
    // Starts behind the prefix, since from_chars does not accept "0x". Leading zeros are free
    // here: only the value has to fit 32 bits.
    auto r = std::from_chars(text_.data() + digits, text_.data() + pos_, v, 16);
    if (r.ec != std::errc()) return fail(start, "hex integer has more than 32 bits");
    out_.put_i32(QRDR_INT);
    out_.put_u32(v);
    return true;
  }

  std::string_view text_;
  std::string_view name_;
  size_t pos_ = 0;
  size_t begin_ = 0;  // past a byte-order mark, which takes no column
  QUtlByteWriter out_;
  // Empty until the first error; fail() uses that to ignore later ones.
  std::string error_;
};

// Decompiler output: short lists of scalars on one line, everything else one
// element a line with a string and the element after it paired as key and value.
constexpr size_t kOneLineWidth = 72;

// An empty text is not a bare word, because its terminator is no word start, so it is written as
// "".
bool isBareWord(const char* s) {
  if (!isWordStart(s[0])) return false;
  for (const char* p = s; *p; ++p) {
    if (!isWordChar(*p)) return false;
  }
  return true;
}

void appendText(std::string& out, const char* s) {
  if (isBareWord(s)) {
    out += s;
    return;
  }
  out += '"';
  for (const char* p = s; *p; ++p) {
    auto c = static_cast<unsigned char>(*p);
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      default:
        if (c >= 0x20 && c < 0x7F) {
          out += static_cast<char>(c);
        } else {
          // Two digits are always printed and the compiler reads exactly two, so a hex letter
          // after the escape is not drawn into it.
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02X", c);
          out += buf;
        }
    }
  }
  out += '"';
}

void appendFloat(std::string& out, float f) {
  uint32_t bits = std::bit_cast<uint32_t>(f);
  // All exponent bits set means infinity or NaN, which have no number form in this language;
  // infinity becomes float(0x7F800000).
  if ((bits & 0x7F800000u) == 0x7F800000u) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "float(0x%08" PRIX32 ")", bits);
    out += buf;
    return;
  }
  // The shortest text that reads back to the same bits.
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
  out += s;
  // Without a point or exponent the text would compile to an integer: 1.0f comes out of to_chars
  // as "1" and is written "1.0", while "1e+20" stays.
  if (s.find_first_of(".e") == std::string_view::npos) out += ".0";
}

// Whatever is neither integer nor float is taken as a text, so lists must go through appendNode
// instead.
void appendScalar(std::string& out, const QRdrNode& n) {
  if (n.type == QRDR_INT) {
    out += std::to_string(n.value.i);
  } else if (n.type == QRDR_FLOAT) {
    appendFloat(out, n.value.f);
  } else {
    appendText(out, n.value.text);
  }
}

void appendNode(std::string& out, const QRdrNode& n, int indent);

void appendList(std::string& out, const QRdrNode& n, int indent) {
  // Element 0 holds the count, which includes itself; the values are elements 1 to count - 1.
  const QRdrNode* e = n.value.list;
  int32_t count = e[0].value.i;
  if (count == 1) {
    out += "{}";
    return;
  }
  // The one-line form is tried in a separate string and dropped when a nested list turns up or the
  // line gets too wide, so out is untouched until the form is settled.
  std::string line = "{";
  bool scalars = true;
  for (int32_t k = 1; k < count && scalars; ++k) {
    if (e[k].type == QRDR_LIST) {
      scalars = false;
    } else {
      line += ' ';
      appendScalar(line, e[k]);
      scalars = line.size() + static_cast<size_t>(indent) <= kOneLineWidth;
    }
  }
  if (scalars) {
    out += line + " }";
    return;
  }
  std::string pad(static_cast<size_t>(indent + 2), ' ');
  out += "{\n";
  for (int32_t k = 1; k < count; ++k) {
    out += pad;
    appendNode(out, e[k], indent + 2);
    // The pairing is layout only. Spaces and newlines mean the same to the compiler, so a text
    // that is not really a key does no harm. The extra step of k takes the value along; a text in
    // last place stands alone.
    if (e[k].type == QRDR_STRING && k + 1 < count) {
      out += ' ';
      appendNode(out, e[++k], indent + 2);
    }
    out += '\n';
  }
  out.append(static_cast<size_t>(indent), ' ');
  out += '}';
}

void appendNode(std::string& out, const QRdrNode& n, int indent) {
  if (n.type == QRDR_LIST) {
    appendList(out, n, indent);
  } else {
    appendScalar(out, n);
  }
}

}  // namespace

bool qrdCompile(std::string_view text, std::string_view name, std::vector<uint8_t>* out, std::string* error) {
  return Compiler(text, name).run(out, error);
}

bool qrdDecompile(std::span<const uint8_t> bytes, std::string* text, std::string* error) {
  QRdrNode root;
  int used = qRdrRead(bytes, &root);
  // Frees the tree on each refusal before the end of the reading stage; later failures come after
  // it has been freed.
  auto refuse = [&](const std::string& message) {
    qRdrFreeNode(&root);
    if (error) *error = message;
    return false;
  };
  if (used == 0) {
    return refuse(
        "malformed node stream: a count or length runs past the end, a list count is below 1, "
        "lists nest deeper than " + std::to_string(QRDR_MAX_DEPTH) + " levels, or a node type is unknown");
  }
  // The count of bytes used must match the input, since the text has no place for trailing bytes.
  if (static_cast<size_t>(used) != bytes.size()) {
    return refuse(std::to_string(bytes.size() - static_cast<size_t>(used)) + " bytes follow the root node");
  }
  std::string out;
  appendNode(out, root, 0);
  out += '\n';
  qRdrFreeNode(&root);
  // The one stream the tree cannot give back is a text with a zero byte in it:
  // compiling the result again proves the text form keeps every byte.
  std::vector<uint8_t> again;
  // The form of std::equal with both ends compares lengths too. The caller's text is set only
  // after this check, so a refusal leaves it unchanged.
  if (!qrdCompile(out, "decompiled", &again, nullptr) ||
      !std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) {
    if (error) *error = "a text in the stream holds a zero byte, which the text form cannot keep";
    return false;
  }
  if (text) *text = std::move(out);
  return true;
}

void qrdAppendFloat(std::string& out, float value) { appendFloat(out, value); }
void qrdAppendText(std::string& out, const char* text) { appendText(out, text); }
