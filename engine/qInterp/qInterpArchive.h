// The compiled-script archive: a header, a directory of 128-byte entries and
// the scripts as records of ready-split tokens. The interpreter only reads
// it; the qkw tool writes it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qUtil/qUtlBytes.h"

enum : uint32_t {
  QINTERP_ARCHIVE_MAGIC = 0x08971119u,
  QINTERP_ARCHIVE_VERSION = 7u,
  QINTERP_ARCHIVE_HEADER_SIZE = 12u,
  QINTERP_ARCHIVE_ENTRY_SIZE = 128u,
  QINTERP_ARCHIVE_PATH_SIZE = 120u,  // terminator included
  // A record holds one text line's tokens: no more bytes than the line
  // buffer, so a larger length marks a corrupt record.
  QINTERP_RECORD_MAX_BYTES = 1024u
};

struct QInterpArchiveEntry {
  std::string path;  // as the host passes it to RunFile
  uint32_t mtime;    // of the text file when compiled, seconds since 1970 UTC
  uint32_t offset;   // of the script's first record
};

void qInterpPutArchiveEntry(QUtlByteWriter& out, const QInterpArchiveEntry& entry);
QInterpArchiveEntry qInterpGetArchiveEntry(QUtlByteReader& in);
// One compiled line; an empty token list is not a line (length 0 ends a
// script), so writers skip lines without tokens.
void qInterpPutRecord(QUtlByteWriter& out, const std::vector<std::string>& tokens);
void qInterpPutEndRecord(QUtlByteWriter& out);

// The modification time of an engine path's file in seconds since 1970 UTC;
// 0 when there is no such file.
int qInterpFileTime(const char* path, uint32_t* mtime);
