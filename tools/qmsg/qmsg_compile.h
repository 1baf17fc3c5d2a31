// Message sources to a message table. A source holds one message a line,
// NUMBER "TEXT", with the escapes \n \r \t \\ \" in the text; blank lines and
// lines starting with # are skipped.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct QMsgSource {
  std::string name;  // for error lines
  std::string content;
};

// Every text is stored with "\r\n" appended, as a message compiler does, and
// indexed under its source text. On failure image is untouched and error
// holds one line "name:line: reason".
bool qmsgCompile(const std::vector<QMsgSource>& sources, std::vector<uint8_t>& image, std::string& error);
