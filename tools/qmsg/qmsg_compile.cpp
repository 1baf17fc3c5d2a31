// Parsing of message sources and the duplicate checks across them.
#include "tools/qmsg/qmsg_compile.h"

#include <map>
#include <string_view>

#include "platform/plat_msgtable.h"

namespace {

// Points at the name inside the caller's sources, so it is valid only while that vector lives
// unchanged, which holds for the length of one qmsgCompile call.
struct Where {
  const std::string* name;
  int line;
};

std::string at(Where w) { return *w.name + ":" + std::to_string(w.line) + ": "; }

bool isSpace(char c) { return c == ' ' || c == '\t'; }

// One non-comment line into number and text; false with the reason.
bool parseLine(std::string_view line, uint32_t& id, std::string& text, std::string& why) {
  size_t i = 0;
  while (i < line.size() && isSpace(line[i])) ++i;
  uint64_t number = 0;
  size_t digits_start = i;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
    number = number * 10 + static_cast<uint64_t>(line[i] - '0');
    // Testing after each digit keeps the number below 2^31 before the next multiplication, so a
    // long run of digits cannot wrap the 64-bit value.
    if (number > 0x7fffffff) return why = "message number out of range", false;
    ++i;
  }
  if (i == digits_start) return why = "expected a message number", false;
  if (number == 0) return why = "message number 0 is not allowed", false;
  size_t spaces = i;
  while (i < line.size() && isSpace(line[i])) ++i;
  // At least one blank must part number and text: 12"x" is refused.
  if (i == spaces || i == line.size() || line[i] != '"') return why = "expected a quoted text after the number", false;
  ++i;
  text.clear();
  // Escapes are consumed as pairs, so an escaped quote does not end the text; only a bare one
  // does.
  for (;;) {
    if (i == line.size()) return why = "the text has no closing quote", false;
    char c = line[i++];
    if (c == '"') break;
    if (c != '\\') {
      text += c;
      continue;
    }
    if (i == line.size()) return why = "the text has no closing quote", false;
    switch (char e = line[i++]) {
      case 'n': text += '\n'; break;
      case 'r': text += '\r'; break;
      case 't': text += '\t'; break;
      case '\\': text += '\\'; break;
      case '"': text += '"'; break;
      default: return why = std::string("unknown escape \\") + e, false;
    }
  }
  while (i < line.size() && isSpace(line[i])) ++i;
  // Only blanks may follow the closing quote, so a # comment there is an error.
  if (i != line.size()) return why = "unexpected characters after the text", false;
  id = static_cast<uint32_t>(number);
  return true;
}

}  // namespace

// Stops at the first fault. The defined map spans all sources, so a number used in two files is
// caught as well as one repeated in a single file.
bool qmsgCompile(const std::vector<QMsgSource>& sources, std::vector<uint8_t>& image, std::string& error) {
  std::vector<std::pair<uint32_t, std::string>> messages;
  std::vector<std::pair<std::string, uint32_t>> index;
  std::map<uint32_t, Where> defined;
  for (const QMsgSource& source : sources) {
    std::string_view content(source.content);
    int line_number = 0;
    while (!content.empty()) {
      size_t end = content.find('\n');
      std::string_view line = content.substr(0, end);
      // A last line without '\n' gives npos, and the whole rest is consumed, which ends the loop.
      content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
      ++line_number;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      size_t first = line.find_first_not_of(" \t");
      // Skipped lines have already been counted, so reported line numbers match the source.
      if (first == std::string_view::npos || line[first] == '#') continue;
      Where here{&source.name, line_number};
      uint32_t id;
      std::string text, why;
      if (!parseLine(line, id, text, why)) return error = at(here) + why, false;
      if (text.find('\0') != std::string::npos) return error = at(here) + "the text holds a NUL character", false;
      // emplace leaves an existing entry alone, so on a duplicate the iterator gives the place of
      // the first definition for the message.
      auto [it, added] = defined.emplace(id, here);
      if (!added) {
        error = at(here) + "message " + std::to_string(id) + " is already defined at " + *it->second.name + ":" +
                std::to_string(it->second.line);
        return false;
      }
      index.emplace_back(text, id);
      messages.emplace_back(id, text + "\r\n");
    }
  }
  std::vector<uint8_t> bytes = platMsgTableEncode(messages, index, true);
  // An empty result is taken as failure. image is assigned only after this test, which leaves the
  // caller's bytes alone on any error.
  if (bytes.empty()) return error = "the message table cannot be encoded", false;
  image = std::move(bytes);
  return true;
}
