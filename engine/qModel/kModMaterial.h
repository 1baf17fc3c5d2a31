// Materials: the flat colour or texture of a model polygon, kept in one pool
// so that equal surfaces share a record; cycle textures that step through
// frames at a speed; the soil table of ground kinds; and the world file's
// material section.
#pragma once
#include <cstdint>
#include <cstdio>

struct QImgTextureEntry;

// Material::flags. The low byte is 0xFF after a reset and means nothing here.
enum : uint16_t {
  KMOD_MATL_TEXTURED = 0x0100,
  KMOD_MATL_WRITABLE = 0x0200,  // painted at run time (decals)
  KMOD_MATL_CYCLE = 0x0400,     // a cycle texture
  KMOD_MATL_KEPT = 0xF800,      // survive a reset
};

enum : int32_t {
  KMOD_MATL_DEFAULT_POOL = 2500,
  KMOD_MATL_MAX_POOL = 32767,  // links between records are int16
  KMOD_MAX_SOILS = 100,
  KMOD_BUILTIN_SOILS = 6,      // "default", "water", "seafloor", "quicksand", "lava", "fire"
  KMOD_MATL_RECORD_SIZE = 44,  // one record in the world file
  KMOD_CYCLE_RECORD_SIZE = 28,
};

struct CycleTexture {
  int32_t loop;        // 1 repeat, 0 stop at the last frame
  int32_t last_frame;  // the video frame counter at the last advance
  float position;      // in frames
  float speed;         // frames per second
  int32_t frame_count;
  int32_t frames_added;
  QImgTextureEntry** frames;  // frame_count slots, the default texture until filled
};

struct Material {
  uint16_t flags;
  uint16_t color16;  // the colour packed for the screen
  float r, g, b;     // 0..255
  QImgTextureEntry* texture;
  int32_t extra;
  float param_a, param_b;
  int32_t soil;  // index in the soil table, 0 for none
  CycleTexture* cycle;
  int16_t prev, next;  // neighbours in the free or used list, -1 at the ends
};

// ---- The pool ----
// Creates the pool (by the Model3D pool's creation): the size set, else
// 2500; every record free; the default material reset. 0.
int kModMatlPoolInit();
// Script "SetMaterialArraySize": only while no pool exists, at most 32767;
// a refused size is reported and the old one kept.
void kModSetMaterialArraySize(int n);
int kModGetMaterialArraySize();
int kModGetMaterialCount();  // used records
// Frees the used materials, the pool and the loaded soils; the size can be
// set again. 0.
int kModMatlPoolFree();
// Frees every used material (end of mission); 0.
int kModFreeMaterials();

// Script "MatlNew": the reset state of a material built on the stack.
void kModMatlReset(Material* material);
// The pool material equal to the query (kModMatlCompare), else a new copy:
// callers keep the pointer. Null gives null.
Material* kModMatlFind(Material* query);
// A new pool record copying the query (and its cycle record), or the
// default material, reported, when the pool is full.
Material* kModMatlCopy(const Material* query);
// 0 when equal: same texture, same fields up to param_b, and the same soil
// or one of them 0, in which case that one takes the other's soil.
int kModMatlCompare(Material* a, Material* b);
void kModMatlFree(Material* material);
// The material every polygon built while the pool is full shares.
Material* kModMatlDefault();
// 1 when writable, cycled or holding a cycle record.
int kModMatlIsSpecial(const Material* material);
// The first used material whose texture is the entry, or null.
Material* kModMatlFindByTexture(const QImgTextureEntry* entry);
int kModMatlSetUser(Material* material, int soil);  // 1, 0 for null
int kModMatlIndex(const Material* material);        // -1 for null or outside the pool
Material* kModMatlAt(int index);                    // null outside the pool
// For a textured writable material: unloads its texture chain and every
// cycle frame's, so a painted texture loads clean again.
void kModMatlUnloadWrittenTextures(Material* material);

// ---- Cycle textures ----
// Frees a material's cycle record, if any: the pool copies the record of a
// material built on the stack, whose builder frees its own.
void kModMatlFreeCycle(Material* material);
// Makes the material a cycle texture of n frames (a new record unless it
// has one of at least n); 1, or 0 when it kept its record or is the default.
int kModMatlSetCycle(Material* material, int n);
int kModMatlAddCycleFrame(Material* material, QImgTextureEntry* entry);  // 1, 0 when full or not cycled
int SetCycleTextureLoop(Material* material, int flag);                   // 1, 0 reported
int SetCycleTextureSpeed(Material* material, float frames_per_second);   // 1, 0 reported
// By the model drawing for every cycled material drawn, at most once per
// video frame: shows the frame at the position, then moves it on.
void kModMatlAdvanceCycle(Material* material);

// ---- Soils ----
// The first soil that begins the name (any letter case) followed by its end
// or white space; -1 for none.
int kModFindSoil(const char* name);
// Script "LoadSoils": a reader tree whose first element lists soil names;
// new ones are appended up to 100. A missing file does nothing.
void kModLoadSoils(const char* file);
int kModResetSoils();                    // back to the six built in; 0
const char* kModGetSoilName(int index);  // null out of range
int kModGetSoilCount();

// ---- The world file's material section ----
// The pool size written, 0 on a failed write (reported).
int kModWriteMaterials(FILE* file);
// The pool size read, 0 for an empty section, -1 for a short or bad one
// (reported; the pool is left as it was).
int kModReadMaterials(FILE* file);
