// The texture table: every texture name a world registers, with its loaded
// image and hardware texture. Indices into the table are how files name
// textures (-1 for none). Beside it the texture and image libraries: files
// holding a directory of named images and their palettes, searched for
// every texture that is loaded and every image found by name.
#pragma once
#include <cstdint>
#include <cstdio>

#include "qVideo/qVidImage.h"

struct QVidTexture;

enum : int32_t {
  // The world file names textures by index into this table, and the texture
  // section refuses more entries than this.
  QIMG_MAX_TEXTURES = 4096,
  QIMG_TEXTURE_NAME_SIZE = 20,    // 19 characters and the terminator
  QIMG_TEXTURE_RECORD_SIZE = 36,  // one entry in the world file
};

// Entry states.
enum : int32_t { QIMG_TEX_EMPTY = 0, QIMG_TEX_LOADED = 1, QIMG_TEX_REGISTERED = 2, QIMG_TEX_UNLOADED = 3 };

struct QImgTextureEntry {
  QImgImage* image;
  QVidTexture* texture;
  char name[QIMG_TEXTURE_NAME_SIZE];  // without directory and extension
  int32_t state;
  QImgTextureEntry* next;  // the next animation frame
};

extern QImgTextureEntry qImgTextureTable[QIMG_MAX_TEXTURES];
extern int32_t qImgTextureCount;  // entries in use, filled from the front

// ---- The table ----
// Registers a texture by name (scripts, effects, terrain features): the
// entry of that name, or a new one waiting to be loaded. A name too long
// for the entry, or a full table, is reported and gives the default entry.
QImgTextureEntry* qImgAddTexture(const char* name);
// The first entry in use of that name (case-sensitive), or null. The name
// may carry a directory and an extension, as for qImgAddTexture.
QImgTextureEntry* qImgFindTexture(const char* name);
// "DEFAULT_TEXTURE": the default image, outside the table; what materials
// without a texture point at.
QImgTextureEntry* qImgDefaultTextureEntry();
// The name as the table stores it: the path from after its last "\" or "/",
// cut at its first "."; cut to the field.
void qImgSetTextureName(const char* path, char* entry_name);
int qImgTextureIndex(const QImgTextureEntry* entry);  // -1 for none or outside the table
QImgTextureEntry* qImgTextureAt(int index);           // null outside the used entries

// ---- Loading (after the world is built) ----
// Opens every texture library, loads every registered or unloaded entry, then
// closes the library files (their directories stay); 0.
int qImgLoadTextures();
// One entry in state 2 or 3: its image, its animation frames, and its
// software preparation or hardware texture.
void qImgLoadTexture(QImgTextureEntry* entry, int free_after_upload);
// Drops the images of the entry and its following frames (state 3); their
// hardware textures stay for a reload. The default entry is kept.
void qImgUnloadTextureChain(QImgTextureEntry* entry);
// Frame n of an animation (the last when it has fewer); the default image
// for null.
QImgImage* qImgTextureFrame(QImgTextureEntry* entry, int n);
// Links the frames "_2", "_3", ... of an entry whose name ends in "_1".
void qImgLinkAnimation(QImgTextureEntry* entry);

// ---- Reset and release ----
// Empties the table; in hardware mode makes the default hardware texture;
// with the flag adds the texture library the texture memory chooses.
void qImgResetTextures(int add_texture_library);
int qImgReset(int add_texture_library);  // 1
// Releases every loaded texture, the palette table, the shade sets and the
// texture libraries; closes the image libraries; 0.
int qImgFreeAll();
int qImgFreeTextures();  // qImgFreeAll and the image search path; 1

// ---- The world file's texture section ----
// The used entries as 36-byte records at the file's position: the count
// written, 0 for an empty table or a failed write.
int qImgWriteTextureDirectory(FILE* file);
// count records into the table: count, 0 for none, -1 for a bad or short
// section (reported; the table is left as it was).
int qImgReadTextureDirectory(int count, FILE* file);

// ---- Libraries ----
enum : int32_t {
  QIMG_LIBRARY_HEADER_SIZE = 24,
  QIMG_LIBRARY_ENTRY_SIZE = 40,
  QIMG_LIBRARY_NAME_SIZE = 32,      // 31 characters and the terminator
  QIMG_LIBRARY_PALETTE_SIZE = 512,  // 256 5-6-5 colours
  QIMG_LIBRARY_TYPE = 1,
};

// Appends a library whose file is resolved on first use: "base.qbd", or
// "baseN.qbd" counting down from number to 1 and then "base.qbd" (from 8
// when number is 0 and "base.qbd" is missing); an "r" in front of each name
// with r_prefix.
void qImgAddTextureLibrary(const char* base_name, int number, int r_prefix);
void qImgAddImageLibrary(const char* base_name, int number, int r_prefix);
// With the flag, adds the image library "image" (number 0, r prefix); 1.
int qImgOpenImageLibraries(int flag);
// Adds ";"-separated directories to the search path of the library files
// (script "SetTextureDirectory"); 0.
int qImgAddPath(const char* directories);
// While disabled no library file is opened, so every lookup fails.
void qImgSetLibrariesEnabled(int flag);
int qImgGetLibrariesEnabled();
