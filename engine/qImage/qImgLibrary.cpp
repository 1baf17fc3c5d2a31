// Texture and image libraries: resolving a library's file along the search
// path, reading its directory and palettes, and finding images by name.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "qError/qError.h"
#include "qImage/qImgInternal.h"
#include "qUtil/qUtlBytes.h"
#include "qUtil/qUtlFile.h"
#include "qUtil/qUtlMemory.h"
#include "qUtil/qUtlPath.h"
#include "qVideo/qVideo.h"

namespace {

QImgState& S = qImgState;

// Texture memory in megabytes numbers the files; no number above this is
// worth a lookup each.
constexpr int kMaxNumber = 1 << 16;

// "[r]base[N].qbd"; no number for 0.
std::string libraryFileName(const QImgLibrary& library, int number) {
  return (library.r_prefix ? "r" : "") + library.name + (number > 0 ? std::to_string(number) : "") + ".qbd";
}

// What the game does without a library's images, for the fault that names it.
const char* withoutIt(const QImgLibrary* library) {
  for (const auto& texture : S.texture_libraries)
    if (texture.get() == library) return "its textures are drawn as the default checkerboard";
  return "its images are not drawn";
}

bool findFile(QImgLibrary* library, int number) {
  const char* path = qUtlPathFind(S.search_path, libraryFileName(*library, number).c_str());
  if (!path) return false;
  library->name = path;
  return true;
}

// The largest size that fits the machine is tried first, down to the plain
// name; number 0 tries the plain name before 8 and again after 1.
void resolveName(QImgLibrary* library) {
  library->name_pending = false;
  int n = library->number > kMaxNumber ? kMaxNumber : library->number;
  if (n == 0) {
    if (findFile(library, 0)) return;
    n = 8;
  }
  for (; n >= 0; --n)
    if (findFile(library, n)) return;
  library->not_found = true;
  qErrFileFault(libraryFileName(*library, 0).c_str(),
                (std::string("the image library is missing from the image path: ") + withoutIt(library)).c_str());
}

bool readExactly(FILE* file, void* out, size_t n) { return std::fread(out, 1, n, file) == n; }

// The bytes a block promises after its header.
long long blockDataSize(const QImgImage& header) {
  long long bpp = (header.flags & QIMG_FLAG_16BIT) ? 2 : 1;
  long long size = header.palette_size != 0 ? header.pixel_count : bpp * header.pixel_count;
  if (header.flags & QIMG_FLAG_MASK_FOLLOWS) size += header.pixel_count;
  if (header.palette_size != 0 && !(header.flags & QIMG_FLAG_SHARED_PALETTE)) size += header.palette_size * bpp;
  return size;
}

// Checks an entry against the file: its block lies wholly inside, its
// palette is one of the file's, and an image whose pixels index a library
// palette names one (it could not be drawn otherwise).
bool entryValid(FILE* file, long file_size, int palette_count, const QImgLibraryEntry& entry) {
  if (entry.palette < -1 || entry.palette >= palette_count) return false;
  if (static_cast<long long>(entry.offset) + QIMG_HEADER_SIZE > file_size) return false;
  QImgImage header{};
  if (std::fseek(file, static_cast<long>(entry.offset), SEEK_SET) != 0 || qImgReadHeader(file, &header) != 0)
    return false;
  if (static_cast<long long>(entry.offset) + QIMG_HEADER_SIZE + blockDataSize(header) > file_size) return false;
  return !(entry.palette == -1 && header.palette_size != 0 && (header.flags & QIMG_FLAG_SHARED_PALETTE));
}

// Steps 4 and 5 of opening: the header and the directory, every entry
// checked against the file.
bool readDirectory(QImgLibrary* library) {
  FILE* file = library->file;
  const long file_size = qUtlFileSize(file);
  if (!readExactly(file, library->header, sizeof library->header)) return false;
  QUtlByteReader h(library->header, sizeof library->header);
  h.skip(4);
  const uint32_t type = h.get_u32();
  const int32_t palettes = h.get_i32();
  const int32_t count = h.get_i32();
  if (type != QIMG_LIBRARY_TYPE || palettes < 0 || count < 0) return false;
  // The counts must fit the file before anything is allocated for them.
  const long long tables = QIMG_LIBRARY_HEADER_SIZE + static_cast<long long>(count) * QIMG_LIBRARY_ENTRY_SIZE +
                           static_cast<long long>(palettes) * QIMG_LIBRARY_PALETTE_SIZE;
  if (tables > file_size) return false;

  std::vector<uint8_t> bytes(static_cast<size_t>(count) * QIMG_LIBRARY_ENTRY_SIZE);
  if (!readExactly(file, bytes.data(), bytes.size())) return false;
  QUtlByteReader r(bytes.data(), bytes.size());
  library->directory.assign(count, QImgLibraryEntry{});
  int invalid = 0;
  for (QImgLibraryEntry& e : library->directory) {
    std::string name = r.get_fixed_string(QIMG_LIBRARY_NAME_SIZE);
    std::memcpy(e.name, name.c_str(), name.size() + 1);
    e.offset = r.get_u32();
    e.palette = r.get_i32();
    e.valid = entryValid(file, file_size, palettes, e);
    if (!e.valid) ++invalid;
  }
  if (invalid) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Image library %s: %d of %d directory entries do not fit the file",
               library->name.c_str(), invalid, count);
    qErrFileFault(library->name.c_str(), ("damaged (" + std::to_string(invalid) + " of its " + std::to_string(count) +
                                          " images do not fit the file): they are not used").c_str());
  }
  library->palette_count = palettes;
  library->has_directory = true;
  return true;
}

// Step 6: the file's palettes into the palette table, for the screen.
bool readPalettes(QImgLibrary* library) {
  FILE* file = library->file;
  const long start = QIMG_LIBRARY_HEADER_SIZE + static_cast<long>(library->directory.size()) * QIMG_LIBRARY_ENTRY_SIZE;
  if (std::fseek(file, start, SEEK_SET) != 0) return false;
  int green = 0;
  qVidGetPixelBits(nullptr, &green, nullptr);
  const int base = qImgGetLibraryPaletteCount();
  for (int p = 0; p < library->palette_count; ++p) {
    uint8_t bytes[QIMG_LIBRARY_PALETTE_SIZE];
    if (!readExactly(file, bytes, sizeof bytes)) return false;
    auto* colours = static_cast<uint16_t*>(qUtlMalloc(QIMG_PALETTE_BASE * 2));
    QUtlByteReader r(bytes, sizeof bytes);
    for (int i = 0; i < QIMG_PALETTE_BASE; ++i) {
      uint16_t v = r.get_u16();
      colours[i] = green == 5 ? qImgConvert565To555(v) : v;
    }
    qImgAddLibraryPalette(colours);
  }
  library->palette_base = base;
  return true;
}

void dropDirectory(QImgLibrary* library) {
  qImgCloseLibrary(library);
  library->directory.clear();
  library->has_directory = false;
  library->palette_base = -1;
}

QImgImage* findInLibrary(QImgLibrary* library, const char* name) {
  if (!qImgOpenLibrary(library)) return nullptr;
  for (const QImgLibraryEntry& e : library->directory) {
    if (!e.valid || strcasecmp(e.name, name) != 0) continue;
    if (std::fseek(library->file, static_cast<long>(e.offset), SEEK_SET) != 0) return nullptr;
    QImgImage* image = qImgRead(library->file);
    if (!image) {
      qErrFileFault(library->name.c_str(),
                    (std::string("damaged (its image ") + e.name + " cannot be read): it is not used").c_str());
      return nullptr;
    }
    if (e.palette != -1) {
      // The table's palette, never freed with the image; a palette the block
      // carried itself would leak under the shared flag, so it goes now.
      if ((image->flags & QIMG_FLAG_OWN_PALETTE) && !(image->flags & QIMG_FLAG_SHARED_PALETTE))
        qUtlFree(image->palette);
      image->palette = qImgGetLibraryPalette(library->palette_base + e.palette);
      image->flags = static_cast<uint8_t>((image->flags | QIMG_FLAG_SHARED_PALETTE) & ~QIMG_FLAG_OWN_PALETTE);
    }
    return image;
  }
  return nullptr;
}

void addLibrary(std::vector<std::unique_ptr<QImgLibrary>>& list, const char* base_name, int number, int r_prefix) {
  if (!base_name) return;
  auto library = std::make_unique<QImgLibrary>();
  library->name = base_name;
  library->number = number;
  library->r_prefix = r_prefix != 0;
  list.push_back(std::move(library));
}

}  // namespace

bool qImgOpenLibrary(QImgLibrary* library) {
  if (!library || !S.libraries_enabled) return false;
  if (library->name_pending) resolveName(library);
  if (library->file && library->palette_base >= 0) return true;
  if (library->not_found || library->unreadable) return false;
  if (!library->file) library->file = qUtlPathOpen(S.search_path, library->name.c_str(), "rb");
  if (!library->file) return false;
  // The palettes go into the table again whenever it was emptied.
  if ((!library->has_directory && !readDirectory(library)) ||
      (library->palette_base < 0 && !readPalettes(library))) {
    dropDirectory(library);
    library->unreadable = true;
    qErrFileFault(library->name.c_str(), (std::string("the image library is damaged: ") + withoutIt(library)).c_str());
    return false;
  }
  return true;
}

void qImgCloseLibrary(QImgLibrary* library) {
  if (library && library->file) {
    std::fclose(library->file);
    library->file = nullptr;
  }
}

void qImgReleaseLibraries() {
  for (auto& library : S.texture_libraries) qImgCloseLibrary(library.get());
  S.texture_libraries.clear();
  for (auto& library : S.image_libraries) {
    qImgCloseLibrary(library.get());
    library->palette_base = -1;
    library->unreadable = false;
  }
}

void qImgFreeSearchPath() { S.search_path = qUtlPathListFree(S.search_path); }

void qImgAddTextureLibrary(const char* base_name, int number, int r_prefix) {
  addLibrary(S.texture_libraries, base_name, number, r_prefix);
}

void qImgAddImageLibrary(const char* base_name, int number, int r_prefix) {
  addLibrary(S.image_libraries, base_name, number, r_prefix);
}

int qImgOpenImageLibraries(int flag) {
  if (flag) qImgAddImageLibrary("image", 0, 1);
  return 1;
}

int qImgAddPath(const char* directories) {
  if (S.search_path)
    qUtlPathListAdd(S.search_path, directories);
  else
    S.search_path = qUtlPathListNew(directories);
  return 0;
}

void qImgSetLibrariesEnabled(int flag) { S.libraries_enabled = flag != 0; }
int qImgGetLibrariesEnabled() { return S.libraries_enabled ? 1 : 0; }

QImgImage* qImgFind(const char* name) {
  if (!name) return nullptr;
  QImgImage* image = nullptr;
  for (auto& library : S.texture_libraries)
    if ((image = findInLibrary(library.get(), name))) break;
  if (!image)
    for (auto& library : S.image_libraries)
      if ((image = findInLibrary(library.get(), name))) break;
  if (image && (image->flags & QIMG_FLAG_TRANSPARENT) && image->mask) qImgClearMaskedPixels(image);
  return image;
}
