// The texture table: registering names, loading every texture from the
// libraries with its animation frames, unloading, reset and release, and the
// world file's texture section.
#include "qImage/qImgTexture.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/qAppSettings.h"
#include "qError/qError.h"
#include "qImage/qImgInternal.h"
#include "qUtil/qUtlBytes.h"
#include "qUtil/qUtlString.h"
#include "qVideo/qVideo.h"

QImgTextureEntry qImgTextureTable[QIMG_MAX_TEXTURES];
int32_t qImgTextureCount = 0;

namespace {

QImgState& S = qImgState;

QImgTextureEntry g_default_entry = {nullptr, nullptr, "DEFAULT_TEXTURE", QIMG_TEX_LOADED, nullptr};

// Frame names step the character after "_" up to here.
constexpr char kLastFrameChar = '~';

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Directory and extension stripped, the same for storing and looking up, so
// that "maps\wall.tga" and "wall.bmp" name one entry.
std::string bareName(const char* path) {
  if (!path) return {};
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (isSeparator(*p)) name = p + 1;
  const char* dot = std::strchr(name, '.');
  return dot ? std::string(name, dot) : std::string(name);
}

void prepare(QImgImage* image) {
  if (S.render_ops.prepare_texture) S.render_ops.prepare_texture(image);
}

bool isWriteTexture(const QImgTextureEntry* entry) {
  return S.model_ops.is_write_texture && S.model_ops.is_write_texture(entry);
}

// The first used entry whose stored name is exactly this one.
QImgTextureEntry* findExact(const char* name) {
  for (int i = 0; i < qImgTextureCount; ++i) {
    QImgTextureEntry& e = qImgTextureTable[i];
    if (e.state != QIMG_TEX_EMPTY && std::strncmp(e.name, name, QIMG_TEXTURE_NAME_SIZE) == 0) return &e;
  }
  return nullptr;
}

// The next free entry with a name that fits, or null (reported) when the
// table is full.
QImgTextureEntry* takeEntry(const char* name) {
  if (qImgTextureCount >= QIMG_MAX_TEXTURES) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Texture table full (%d entries); [%s] uses the default texture",
               QIMG_MAX_TEXTURES, name);
    return nullptr;
  }
  QImgTextureEntry* e = &qImgTextureTable[qImgTextureCount++];
  std::memset(e, 0, sizeof *e);
  qUtlStringCopy(e->name, name, sizeof e->name);
  return e;
}

void freeHardwareTexture(QVidTexture*& texture) {
  if (texture && QVidDriverTable.texture_free) QVidDriverTable.texture_free(texture);
  texture = nullptr;
}

// What the used entries own: their images and hardware textures.
void releaseEntries() {
  for (int i = 0; i < qImgTextureCount; ++i) {
    QImgTextureEntry& e = qImgTextureTable[i];
    if (e.image) qImgRelease(e.image);
    e.image = nullptr;
    freeHardwareTexture(e.texture);
  }
}

// Empties the table. Only the used entries are cleared: the rest are
// cleared as they are taken, and clearing the whole table at every reset
// cost more than the reset.
void clearEntries() {
  releaseEntries();
  std::memset(qImgTextureTable, 0, static_cast<size_t>(qImgTextureCount) * sizeof qImgTextureTable[0]);
  qImgTextureCount = 0;
}

// The setting's size, in the numbers the library files carry.
int libraryNumberForSetting(int value) {
  switch (value) {
    case 1:
      return 8;
    case 2:
      return 6;
    case 3:
      return 4;
    case 4:
      return 2;
    default:
      return 0;
  }
}

}  // namespace

// ---- The table ----

void qImgSetTextureName(const char* path, char* entry_name) {
  if (!entry_name) return;
  qUtlStringCopy(entry_name, bareName(path).c_str(), QIMG_TEXTURE_NAME_SIZE);
}

QImgTextureEntry* qImgAddTexture(const char* name) {
  const std::string bare = bareName(name);
  if (bare.empty() || bare.size() >= QIMG_TEXTURE_NAME_SIZE) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Texture name [%s] is empty or longer than %d characters; using default",
               name ? name : "", QIMG_TEXTURE_NAME_SIZE - 1);
    return qImgDefaultTextureEntry();
  }
  if (QImgTextureEntry* e = findExact(bare.c_str())) return e;
  QImgTextureEntry* e = takeEntry(bare.c_str());
  if (!e) return qImgDefaultTextureEntry();
  e->state = QIMG_TEX_REGISTERED;
  return e;
}

QImgTextureEntry* qImgFindTexture(const char* name) {
  const std::string bare = bareName(name);
  if (bare.empty() || bare.size() >= QIMG_TEXTURE_NAME_SIZE) return nullptr;
  return findExact(bare.c_str());
}

QImgTextureEntry* qImgDefaultTextureEntry() {
  g_default_entry.image = qImgGetDefaultImage();
  return &g_default_entry;
}

int qImgTextureIndex(const QImgTextureEntry* entry) {
  if (!entry || entry < qImgTextureTable || entry >= qImgTextureTable + qImgTextureCount) return -1;
  return static_cast<int>(entry - qImgTextureTable);
}

QImgTextureEntry* qImgTextureAt(int index) {
  return index >= 0 && index < qImgTextureCount ? &qImgTextureTable[index] : nullptr;
}

// ---- Loading ----

void qImgLinkAnimation(QImgTextureEntry* entry) {
  if (!entry) return;
  char name[QIMG_TEXTURE_NAME_SIZE];
  qUtlStringCopy(name, entry->name, sizeof name);
  const size_t len = std::strlen(name);
  if (len < 2 || name[len - 2] != '_' || name[len - 1] != '1') return;
  const int first_width = entry->image ? entry->image->width : 0;
  QImgTextureEntry* prev = entry;
  while (name[len - 1] < kLastFrameChar) {
    ++name[len - 1];
    QImgTextureEntry* frame = findExact(name);
    // A loaded frame is linked with its own image; one without an image
    // (registered, or unloaded) reads it now.
    if (!frame || frame->state != QIMG_TEX_LOADED || !frame->image) {
      QImgImage* image = qImgFind(name);
      if (!image) break;
      if (!frame && !(frame = takeEntry(name))) {
        qImgRelease(image);
        break;
      }
      if (frame->image) qImgRelease(frame->image);
      frame->state = QIMG_TEX_LOADED;
      frame->image = image;
      prepare(image);
    }
    prev->next = frame;
    QImgImage* image = frame->image;
    // The default image is every missing texture's: its ratio stays 1.
    if (image != qImgGetDefaultImage() && image->width > 0)
      image->frame_ratio = static_cast<float>(first_width / image->width);
    frame->next = nullptr;
    prev = frame;
  }
}

void qImgLoadTexture(QImgTextureEntry* entry, int free_after_upload) {
  if (!entry || (entry->state != QIMG_TEX_REGISTERED && entry->state != QIMG_TEX_UNLOADED)) return;
  QImgImage* image = qImgFind(entry->name);
  if (!image) image = qImgGetDefaultImage();
  if (entry->image) qImgRelease(entry->image);
  entry->image = image;
  entry->next = nullptr;
  qImgLinkAnimation(entry);
  if (!qVidHardwareMode || isWriteTexture(entry)) {
    prepare(image);
  } else if (entry->state == QIMG_TEX_UNLOADED && entry->texture) {
    if (QVidDriverTable.texture_reload) QVidDriverTable.texture_reload(entry->texture, image);
  } else if (!entry->texture && QVidDriverTable.upload_texture) {
    entry->texture = QVidDriverTable.upload_texture(entry->name, image, (image->flags & QIMG_FLAG_TRANSPARENT) ? 1 : 0,
                                                    image->hw_flags & 1, (image->hw_flags >> 1) & 1);
    if (free_after_upload && qVidHardwareMode != 2) qImgFreeBuffers(image);
  }
  entry->state = QIMG_TEX_LOADED;
}

int qImgLoadTextures() {
  for (auto& library : S.texture_libraries) qImgOpenLibrary(library.get());
  // Frames linked on the way are loaded already and skipped.
  for (int i = 0; i < qImgTextureCount; ++i) qImgLoadTexture(&qImgTextureTable[i], 1);
  for (auto& library : S.texture_libraries) qImgCloseLibrary(library.get());
  return 0;
}

void qImgUnloadTextureChain(QImgTextureEntry* entry) {
  // Each step leaves state 3 behind, so even a looped chain ends. The
  // default entry stands in for every missing texture and stays loaded.
  for (; entry && entry != &g_default_entry && entry->state == QIMG_TEX_LOADED; entry = entry->next) {
    qImgRelease(entry->image);
    entry->image = nullptr;
    entry->state = QIMG_TEX_UNLOADED;
  }
}

QImgImage* qImgTextureFrame(QImgTextureEntry* entry, int n) {
  if (!entry) return qImgGetDefaultImage();
  for (int i = 0; i < n && entry->next; ++i) entry = entry->next;
  return entry->image;
}

// ---- Reset and release ----

void qImgResetTextures(int add_texture_library) {
  clearEntries();
  qImgDefaultTextureEntry();
  if (qVidHardwareMode && QVidDriverTable.upload_texture) {
    freeHardwareTexture(g_default_entry.texture);
    g_default_entry.texture = QVidDriverTable.upload_texture("DEFAULT_TEXTURE", qImgGetDefaultImage(), 0, 0, 0);
  }
  if (!add_texture_library) return;
  int number = 0;
  int r_prefix = 0;
  uint32_t total = 0, available = 0;
  if (qVidHardwareMode && QVidDriverTable.get_video_memory &&
      QVidDriverTable.get_video_memory(-1, &total, &available)) {
    number = static_cast<int>(total >> 20);
    r_prefix = 1;
  } else {
    const QSetting* setting = qAppFindSetting(S.texture_memory_setting);
    number = libraryNumberForSetting(setting && setting->kind == QSETTING_INT ? setting->value.i : 0);
  }
  qImgAddTextureLibrary("texture", number, r_prefix);
}

int qImgReset(int add_texture_library) {
  qImgResetTextures(add_texture_library);
  return 1;
}

int qImgFreeAll() {
  clearEntries();
  qImgReleaseLibraries();
  qImgFreePalettes();
  return 0;
}

int qImgFreeTextures() {
  qImgFreeAll();
  qImgFreeSearchPath();
  return 1;
}

// Called by the module's shutdown: the default hardware texture goes with
// the video layer.
void qImgFreeDefaultTexture() { freeHardwareTexture(g_default_entry.texture); }

// ---- The world file's texture section ----
// Record: 0 image word and 4 hardware texture word (written 0, meaningless in
// the file); 8 name, 20 bytes; 28 state; 32 index of the next frame, -1.

int qImgWriteTextureDirectory(FILE* file) {
  if (!file || qImgTextureCount <= 0) return 0;
  QUtlByteWriter out;
  for (int i = 0; i < qImgTextureCount; ++i) {
    const QImgTextureEntry& e = qImgTextureTable[i];
    out.put_u32(0);
    out.put_u32(0);
    out.put_fixed_string(std::string_view(e.name, strnlen(e.name, sizeof e.name)), QIMG_TEXTURE_NAME_SIZE);
    out.put_i32(e.state);
    out.put_i32(qImgTextureIndex(e.next));
  }
  if (std::fwrite(out.bytes().data(), 1, out.size(), file) != out.size()) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Error writing texture directory.");
    return 0;
  }
  return qImgTextureCount;
}

int qImgReadTextureDirectory(int count, FILE* file) {
  if (count == 0) return 0;
  if (count > QIMG_MAX_TEXTURES) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Too many textures for texture array size.");
    return -1;
  }
  auto bad = [] {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Error reading Kelvo Texture directory data.");
    return -1;
  };
  if (count < 0 || !file) return bad();
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * QIMG_TEXTURE_RECORD_SIZE);
  if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) return bad();

  std::vector<QImgTextureEntry> entries(count, QImgTextureEntry{});
  std::vector<int32_t> links(count);
  QUtlByteReader in(bytes.data(), bytes.size());
  for (int i = 0; i < count; ++i) {
    QImgTextureEntry& e = entries[i];
    in.skip(8);  // the writer's image and texture words
    qUtlStringCopy(e.name, in.get_fixed_string(QIMG_TEXTURE_NAME_SIZE).c_str(), sizeof e.name);
    e.state = in.get_i32();
    links[i] = in.get_i32();
    if (e.state < QIMG_TEX_EMPTY || e.state > QIMG_TEX_UNLOADED || links[i] < -1 || links[i] >= count) return bad();
    // Nothing of the writer's images or textures is here: every entry that
    // had one is loaded again.
    if (e.state == QIMG_TEX_LOADED || e.state == QIMG_TEX_UNLOADED) e.state = QIMG_TEX_REGISTERED;
  }
  clearEntries();
  for (int i = 0; i < count; ++i) {
    qImgTextureTable[i] = entries[i];
    qImgTextureTable[i].next = links[i] < 0 ? nullptr : &qImgTextureTable[links[i]];
  }
  qImgTextureCount = count;
  return count;
}
