// Reading the compiled-script archive: the directory, the staleness checks
// against the text files, and positioning the shared file at a script.
#include "qInterp/qInterpArchive.h"

#include <cstring>
#include <strings.h>

#include "platform/plat_file.h"
#include "qInterp/CQInterp.h"
#include "qUtil/qUtlFile.h"
#include "qUtil/qUtlPath.h"

// Writes and reads the archive's fixed-width directory entries and token records, and gives the
// interpreter access to the scripts inside. OpenArchive checks the header, then the directory,
// then each entry against its text file, and fills the archive members only when all of that has
// passed. OpenFromArchive then moves the one shared file to a script's first record and hands that
// file out, so it gives nothing before a successful OpenArchive. CloseArchive alone closes the
// handle once it has been kept.
void qInterpPutArchiveEntry(QUtlByteWriter& out, const QInterpArchiveEntry& entry) {
  out.put_fixed_string(entry.path, QINTERP_ARCHIVE_PATH_SIZE);
  out.put_u32(entry.mtime);
  out.put_u32(entry.offset);
}

QInterpArchiveEntry qInterpGetArchiveEntry(QUtlByteReader& in) {
  QInterpArchiveEntry entry;
  entry.path = in.get_fixed_string(QINTERP_ARCHIVE_PATH_SIZE);
  // The field ends in a terminator: its last byte is never part of the path.
  if (entry.path.size() >= QINTERP_ARCHIVE_PATH_SIZE) entry.path.resize(QINTERP_ARCHIVE_PATH_SIZE - 1);
  entry.mtime = in.get_u32();
  entry.offset = in.get_u32();
  return entry;
}

// The length counts the token bytes with their terminators, but neither itself nor the count. The
// tokens "Echo" and "hi" give length 5 + 3 = 8, count 2, then the 8 bytes, 16 in all.
void qInterpPutRecord(QUtlByteWriter& out, const std::vector<std::string>& tokens) {
  uint32_t length = 0;
  for (const std::string& t : tokens) length += static_cast<uint32_t>(t.size()) + 1;
  out.put_u32(length);
  out.put_u32(static_cast<uint32_t>(tokens.size()));
  for (const std::string& t : tokens) out.put_bytes(t.c_str(), t.size() + 1);
}

// A zero stands where the next record's length would be, with no count after it.
void qInterpPutEndRecord(QUtlByteWriter& out) { out.put_u32(0); }

// On failure *mtime is left untouched, so callers test the result before they use it.
int qInterpFileTime(const char* path, uint32_t* mtime) {
  int64_t seconds = 0;
  if (!platFileModTime(path, &seconds)) return 0;
  // The field is 32 bits wide: times are kept modulo 2^32, as written.
  *mtime = static_cast<uint32_t>(seconds);
  return 1;
}

int CQInterp::OpenArchive(const char* name) {
  if (archive_file) return 1;
  if (!name || !*name) return 0;
  // Built on the first open and used again while it is set; CloseArchive leaves it in place.
  if (!archive_paths) archive_paths = qUtlPathListNew(search_path.c_str());
  FILE* file = qUtlPathOpen(archive_paths, name, "rb");
  if (!file) return 0;

  uint8_t head[QINTERP_ARCHIVE_HEADER_SIZE];
  if (std::fread(head, 1, sizeof(head), file) != sizeof(head)) {
    std::fclose(file);
    return 0;
  }
  QUtlByteReader in(head, sizeof(head));
  uint32_t magic = in.get_u32();
  uint32_t version = in.get_u32();
  uint32_t count = in.get_u32();
  // The directory must fit in the file before anything is allocated for it.
  long size = qUtlFileSize(file);
  // Widened to 64 bits because a corrupt count could wrap: 0x2000000 entries of 128 bytes are
  // exactly 2^32, which 32 bits would hold as 0.
  uint64_t need = QINTERP_ARCHIVE_HEADER_SIZE + static_cast<uint64_t>(count) * QINTERP_ARCHIVE_ENTRY_SIZE;
  if (magic != QINTERP_ARCHIVE_MAGIC || version != QINTERP_ARCHIVE_VERSION || need > static_cast<uint64_t>(size)) {
    std::fclose(file);
    return 0;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * QINTERP_ARCHIVE_ENTRY_SIZE);
  if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    std::fclose(file);
    return 0;
  }
  QUtlByteReader dir(bytes.data(), bytes.size());
  std::vector<QInterpArchiveEntry> entries;
  entries.reserve(count + 1);
  for (uint32_t i = 0; i < count; ++i) {
    QInterpArchiveEntry entry = qInterpGetArchiveEntry(dir);
    // One edited script makes the whole archive suspect, older or newer.
    uint32_t mtime = 0;
    // A script with no text file on disk passes, so an archive can be used without its sources.
    if (qInterpFileTime(entry.path.c_str(), &mtime) && mtime != entry.mtime) {
      std::fclose(file);
      return 0;
    }
    entries.push_back(std::move(entry));
  }
  archive_file = file;
  archive_magic = magic;
  archive_version = version;
  archive_count = count;
  archive_entries = std::move(entries);
  return 1;
}

// The first entry whose path matches, in any letter case, decides. The returned file belongs to
// the interpreter, and the next call moves its position.
FILE* CQInterp::OpenFromArchive(const char* path) {
  if (!archive_file || !path) return nullptr;
  for (const QInterpArchiveEntry& entry : archive_entries) {
    if (strcasecmp(entry.path.c_str(), path) != 0) continue;
    uint32_t mtime = 0;
    // Checked again because the text may have been edited since the archive was opened; here only
    // a newer text refuses the entry.
    if (qInterpFileTime(path, &mtime) && mtime > entry.mtime) return nullptr;
    if (std::fseek(archive_file, static_cast<long>(entry.offset), SEEK_SET) != 0) return nullptr;
    return archive_file;
  }
  return nullptr;
}

void CQInterp::CloseArchive() {
  if (archive_file) std::fclose(archive_file);
  archive_file = nullptr;
  archive_magic = 0;
  archive_version = 0;
  archive_count = 0;
  archive_entries.clear();
}
