// The material pool: two lists linked through int16 indices, find-or-copy
// with its one-entry cache, the default material for a full pool, cycle
// textures and their advance, and the soil table.
#include "qModel/kModMaterial.h"

#include <strings.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>

#include "qError/qError.h"
#include "qImage/qImgTexture.h"
#include "qModel/kModInternal.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlMemory.h"
#include "qUtil/qUtlTimer.h"
#include "qVideo/qVideo.h"

namespace {

// Keeps a shared pool of material records so that equal materials use one record. kModMatlPoolInit
// builds the array with all records on a free list; kModMatlFind returns a matching used record or
// has kModMatlCopy move a free one to the used list, and kModMatlFree moves it back. Each pooled
// record owns its cycle record, and kModMatlAdvanceCycle picks the texture to show from it once
// per frame. All of this state, with the soil names, lives in kModState, and the pool size must be
// set before the pool is built.
KModState& S = kModState;

// Unlike ==, a NaN with the same bits equals itself, so a query holding one still finds its record
// instead of taking a new one each time.
bool sameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// flags through param_b, compared as stored: -0.0 and 0.0 differ.
bool sameFields(const Material& a, const Material& b) {
  return a.flags == b.flags && a.color16 == b.color16 && sameBits(a.r, b.r) && sameBits(a.g, b.g) &&
         sameBits(a.b, b.b) && a.extra == b.extra && sameBits(a.param_a, b.param_a) && sameBits(a.param_b, b.param_b);
}

// flags through soil.
void copyFields(Material& to, const Material& from) {
  // The cycle pointer is left out on purpose: it is owned, so kModMatlCopy has to duplicate it.
  to.flags = from.flags;
  to.color16 = from.color16;
  to.r = from.r;
  to.g = from.g;
  to.b = from.b;
  to.texture = from.texture;
  to.extra = from.extra;
  to.param_a = from.param_a;
  to.param_b = from.param_b;
  to.soil = from.soil;
}

CycleTexture* newCycle(int frame_count) {
  auto* c = static_cast<CycleTexture*>(qUtlCalloc(1, sizeof(CycleTexture)));
  c->frame_count = frame_count;
  // At least one slot is allocated, so a count of 0 or less still gives a frames array.
  c->frames = static_cast<QImgTextureEntry**>(qUtlCalloc(frame_count > 0 ? frame_count : 1, sizeof(QImgTextureEntry*)));
  return c;
}

// head must be the head of the list that holds record i, since it is rewritten when i is the first
// one (prev is -1).
void unlink(int32_t i, int32_t& head) {
  Material& m = S.materials[i];
  if (m.prev >= 0)
    S.materials[m.prev].next = m.next;
  else
    head = m.next;
  if (m.next >= 0) S.materials[m.next].prev = m.prev;
  m.prev = m.next = -1;
}

void linkAtHead(int32_t i, int32_t& head) {
  Material& m = S.materials[i];
  m.prev = -1;
  // Links are int16 while heads are int32, so the pool must stay small enough for each index to
  // fit.
  m.next = static_cast<int16_t>(head);
  if (head >= 0) S.materials[head].prev = static_cast<int16_t>(i);
  head = i;
}

bool isUsed(int32_t i) { return i >= 0 && i < static_cast<int32_t>(S.material_in_use.size()) && S.material_in_use[i]; }

// More frames than the texture table holds entries say nothing more and
// would only cost memory.
constexpr int kMaxCycleFrames = QIMG_MAX_TEXTURES;

}  // namespace

// ---- The pool ----

void kModFreeCycleRecord(CycleTexture* cycle) {
  if (!cycle) return;
  qUtlFree(cycle->frames);
  qUtlFree(cycle);
}

void kModMatlFreeCycle(Material* material) {
  if (!material) return;
  kModFreeCycleRecord(material->cycle);
  material->cycle = nullptr;
}

KModState::~KModState() {
  // Only pool records are walked: kModMatlSetCycle refuses the default material, so it gets no
  // cycle record there.
  for (Material& m : materials) kModFreeCycleRecord(m.cycle);
}

int kModMatlPoolInit() {
  // This comes first because the assign below overwrites the records, and their cycle records
  // would be lost with them.
  kModFreeMaterials();
  // An unset size becomes the default here, and from then on kModSetMaterialArraySize refuses a
  // change until kModMatlEmptyPool puts it back to 0.
  if (S.material_size == 0) S.material_size = KMOD_MATL_DEFAULT_POOL;
  const int32_t n = S.material_size;
  S.materials.assign(n, Material{});
  S.material_in_use.assign(n, 0);
  for (int32_t i = 0; i < n; ++i) {
    // Chains the whole array as the free list: for n = 3 the prev links are -1, 0, 1 and the next
    // links 1, 2, -1.
    S.materials[i].prev = static_cast<int16_t>(i - 1);
    S.materials[i].next = static_cast<int16_t>(i + 1 < n ? i + 1 : -1);
  }
  S.material_free = n > 0 ? 0 : -1;
  S.material_head = -1;
  S.material_used = 0;
  S.last_found = nullptr;
  S.default_material = Material{};
  kModMatlReset(&S.default_material);
  return 0;
}

void kModSetMaterialArraySize(int n) {
  if (S.material_size != 0) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Error setting material array size; size already set to %d.",
               S.material_size);
    return;
  }
  // A size of 0 passes, but counts as unset, so kModMatlPoolInit then takes the default.
  if (n < 0 || n > KMOD_MATL_MAX_POOL) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Error setting material array size to %d; limit is %d.", n,
               KMOD_MATL_MAX_POOL);
    return;
  }
  S.material_size = n;
}

int kModGetMaterialArraySize() { return S.material_size; }
int kModGetMaterialCount() { return S.material_used; }

int kModFreeMaterials() {
  while (S.material_head >= 0) kModMatlFree(&S.materials[S.material_head]);
  // The array itself stays allocated, with its records on the free list and ready for reuse.
  S.last_found = nullptr;
  return 0;
}

void kModMatlEmptyPool() {
  kModFreeMaterials();
  // Pointers to pool records handed out earlier are dead from here on.
  S.materials.clear();
  S.material_in_use.clear();
  S.material_size = 0;
  S.material_used = 0;
  S.material_free = -1;
  S.material_head = -1;
  S.last_found = nullptr;
}

int kModMatlPoolFree() {
  kModMatlEmptyPool();
  kModResetSoils();
  return 0;
}

void kModMatlReset(Material* m) {
  if (!m) return;
  // Bits in KMOD_MATL_KEPT survive the reset, the low byte is set to all ones and the other bits
  // are cleared.
  m->flags = static_cast<uint16_t>((m->flags & KMOD_MATL_KEPT) | 0x00FF);
  m->color16 = 0x7FFF;
  m->r = m->g = m->b = 255.0f;
  m->texture = nullptr;
  m->extra = 0;
  m->param_a = m->param_b = 0.5f;
  m->soil = 0;
  m->cycle = nullptr;  // not freed: a material on the stack shares its query's
}

// Returns 0 for a match, 1 for a difference. Soil 0 matches any soil, and a match then writes the
// known soil into the side that has 0. A record of soil 0 compared with a query of soil 3 becomes
// soil 3, and no longer matches a query of soil 5.
int kModMatlCompare(Material* a, Material* b) {
  if (!a || !b) return 1;
  if (a->texture != b->texture || !sameFields(*a, *b)) return 1;
  if (a->soil == b->soil) return 0;
  if (a->soil == 0) {
    a->soil = b->soil;
    return 0;
  }
  if (b->soil == 0) {
    b->soil = a->soil;
    return 0;
  }
  return 1;
}

Material* kModMatlFind(Material* query) {
  if (!query) return nullptr;
  // The cache holds the last result of a copy; a hit in the list walk below does not change it.
  if (S.last_found && kModMatlCompare(S.last_found, query) == 0) return S.last_found;
  for (int32_t i = S.material_head; i >= 0; i = S.materials[i].next)
    if (kModMatlCompare(&S.materials[i], query) == 0) return &S.materials[i];
  // With a full pool this is the default material, which then sits in the cache as well.
  S.last_found = kModMatlCopy(query);
  return S.last_found;
}

Material* kModMatlCopy(const Material* query) {
  if (!query) return nullptr;
  if (S.material_free < 0) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "ERROR: Copying material; material buffer full; using default.");
    // This record is shared by each caller that found the pool full, so a change made through one
    // pointer shows for the others.
    return &S.default_material;
  }
  const int32_t i = S.material_free;
  unlink(i, S.material_free);
  linkAtHead(i, S.material_head);
  S.material_in_use[i] = 1;
  ++S.material_used;
  Material& m = S.materials[i];
  copyFields(m, *query);
  // The record gets its own cycle copy or none, never the query's pointer, so each can be freed
  // alone.
  m.cycle = nullptr;
  if ((query->flags & KMOD_MATL_CYCLE) && query->cycle) {
    const CycleTexture& from = *query->cycle;
    m.cycle = newCycle(from.frame_count);
    // The struct assignment below overwrites the frames pointer with the query's. Saving and
    // restoring it keeps the new array; otherwise both records would own one array and free it
    // twice.
    QImgTextureEntry** frames = m.cycle->frames;
    *m.cycle = from;
    m.cycle->frames = frames;
    if (from.frame_count > 0 && from.frames)
      std::memcpy(frames, from.frames, sizeof(QImgTextureEntry*) * static_cast<size_t>(from.frame_count));
  }
  return &m;
}

void kModMatlFree(Material* material) {
  const int32_t i = kModMatlIndex(material);
  if (!isUsed(i)) return;  // the default material, or a free record
  kModMatlFreeCycle(material);
  // The links are saved across the wipe because unlink still needs them to close the gap in the
  // used list.
  const int16_t prev = material->prev, next = material->next;
  *material = Material{};
  material->prev = prev;
  material->next = next;
  unlink(i, S.material_head);
  linkAtHead(i, S.material_free);
  S.material_in_use[i] = 0;
  --S.material_used;
  // The record may soon be handed out for another material, so the cache must not keep pointing at
  // it.
  if (S.last_found == material) S.last_found = nullptr;
}

Material* kModMatlDefault() { return &S.default_material; }

int kModMatlIsSpecial(const Material* m) {
  return m && ((m->flags & (KMOD_MATL_WRITABLE | KMOD_MATL_CYCLE)) || m->cycle) ? 1 : 0;
}

Material* kModMatlFindByTexture(const QImgTextureEntry* entry) {
  if (!entry) return nullptr;
  // Goes from the newest record to the oldest. A cycled material matches only by the frame it
  // shows now, as kModMatlAdvanceCycle replaces its texture.
  for (int32_t i = S.material_head; i >= 0; i = S.materials[i].next)
    if (S.materials[i].texture == entry) return &S.materials[i];
  return nullptr;
}

int kModMatlSetUser(Material* material, int soil) {
  if (!material) return 0;
  // Soil takes part in kModMatlCompare, so this also changes which later queries the record
  // answers.
  material->soil = soil;
  return 1;
}

int kModMatlIndex(const Material* material) {
  // The default material lies outside the array and gives -1, which is how kModMatlFree knows to
  // leave it alone.
  if (!material || S.materials.empty() || material < S.materials.data() ||
      material >= S.materials.data() + S.materials.size())
    return -1;
  return static_cast<int>(material - S.materials.data());
}

Material* kModMatlAt(int index) {
  // A free record is returned too; only the range of the index is checked.
  return index >= 0 && index < static_cast<int>(S.materials.size()) ? &S.materials[index] : nullptr;
}

void kModMatlUnloadWrittenTextures(Material* m) {
  // Both flags must be set; a texture that is not writable is left loaded.
  if (!m || (m->flags & (KMOD_MATL_TEXTURED | KMOD_MATL_WRITABLE)) != (KMOD_MATL_TEXTURED | KMOD_MATL_WRITABLE)) return;
  qImgUnloadTextureChain(m->texture);
  if (m->cycle && m->cycle->frames)
    for (int k = 0; k < m->cycle->frame_count; ++k) qImgUnloadTextureChain(m->cycle->frames[k]);
}

// ---- Cycle textures ----

int kModMatlSetCycle(Material* m, int n) {
  // The default material stands in for many callers, so it may not become cycled.
  if (!m || m == &S.default_material) return 0;
  if (n < 1 || n > kMaxCycleFrames) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Cycle texture of %d frames refused (1 to %d)", n, kMaxCycleFrames);
    return 0;
  }
  m->flags |= KMOD_MATL_TEXTURED | KMOD_MATL_CYCLE;
  // A record with enough frames is kept with its frames and speed, and the result is 0; for
  // example, asking for 4 when 8 exist changes only the flags.
  if (m->cycle && m->cycle->frame_count >= n) return 0;
  kModMatlFreeCycle(m);
  m->cycle = newCycle(n);
  m->cycle->speed = 15.0f;
  QImgTextureEntry* def = qImgDefaultTextureEntry();
  // Each slot starts with the default entry, so frames not yet added can be drawn.
  for (int k = 0; k < n; ++k) m->cycle->frames[k] = def;
  return 1;
}

int kModMatlAddCycleFrame(Material* m, QImgTextureEntry* entry) {
  if (!m || !(m->flags & KMOD_MATL_CYCLE) || !m->cycle || !m->cycle->frames) return 0;
  CycleTexture& c = *m->cycle;
  // Frames fill the slots in order, and one beyond the count set by kModMatlSetCycle is refused.
  if (c.frames_added < 0 || c.frames_added >= c.frame_count) return 0;
  // A frame is always drawable.
  c.frames[c.frames_added++] = entry ? entry : qImgDefaultTextureEntry();
  return 1;
}

namespace {
// A null material fails silently; one without a cycle is reported under the caller's name.
CycleTexture* cycleOf(Material* m, const char* caller) {
  if (!m) return nullptr;
  if (!(m->flags & KMOD_MATL_CYCLE) || !m->cycle) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "%s:  Texture not cycled", caller);
    return nullptr;
  }
  return m->cycle;
}
}  // namespace

int SetCycleTextureLoop(Material* m, int flag) {
  CycleTexture* c = cycleOf(m, "SetCycleTextureLoop");
  if (!c) return 0;
  c->loop = flag;
  return 1;
}

int SetCycleTextureSpeed(Material* m, float frames_per_second) {
  CycleTexture* c = cycleOf(m, "SetCycleTextureSpeed");
  if (!c) return 0;
  c->speed = frames_per_second;
  return 1;
}

void kModMatlAdvanceCycle(Material* m) {
  if (!m) return;
  CycleTexture* c = m->cycle;
  if (!c) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Material Cycle Pointer is NULL: flag is (%s)",
               (m->flags & KMOD_MATL_CYCLE) ? "TRUE" : "FALSE");
    return;
  }
  // Several polygons can share a material, so the position moves only at the first call in a
  // frame.
  if (c->last_frame == static_cast<int32_t>(qVidFrameCounter)) return;
  const int32_t n = c->frame_count;
  if (n < 1 || !c->frames) return;  // nothing to show
  const float count = static_cast<float>(n);
  // A position from a file, or run off by a wild speed, starts again at 0.
  float position = std::isfinite(c->position) ? c->position : 0.0f;
  // The frame at the position, by a modulo that never goes negative.
  const int32_t at = static_cast<int32_t>(std::fmod(position, count));
  // The frame is chosen before the position moves. With 4 frames at position 3.5, frame 3 shows;
  // at speed 15 and a frame time of 0.1 the position becomes 5.0, and a looping cycle shows frame
  // 1 next.
  m->texture = c->frames[at < 0 ? at + n : at];
  position += c->speed * qutl_frame_time;
  // Without looping the position stops at the last frame, 3.0 for 4 frames.
  if (!c->loop && position >= count) position = count - 1.0f;
  if (position < 0.0f) {
    // Running backwards, whole cycles are added. With 4 frames, position 0.5 and speed -15 over
    // 0.1 gives -1.0, then 60 is added for 59.0, which shows frame 3.
    position += std::trunc(std::fabs(c->speed)) * count;
    // Slower than a frame a second the step above adds nothing: whole
    // cycles keep the position in range without changing the frame.
    if (position < 0.0f) position -= std::floor(position / count) * count;
  }
  c->position = std::isfinite(position) ? position : 0.0f;
  c->last_frame = static_cast<int32_t>(qVidFrameCounter);
}

// ---- Soils ----

int kModFindSoil(const char* name) {
  if (!name) return -1;
  for (size_t i = 0; i < S.soils.size(); ++i) {
    const std::string& soil = S.soils[i];
    const size_t n = soil.size();
    // The soil's name must be followed in the text by its end or white space, so "grass 2" finds a
    // soil "grass" but "grassy" does not. Reading name[n] stays inside the string because the n
    // characters before it matched.
    if (strncasecmp(name, soil.c_str(), n) == 0 && (name[n] == 0 || std::isspace(static_cast<unsigned char>(name[n]))))
      return static_cast<int>(i);
  }
  return -1;
}

void kModLoadSoils(const char* file) {
  QRdrNode* root = file ? qRdrOpen(file, 0) : nullptr;
  if (!root) return;
  QRdrNode* names = nullptr;
  if (root->type == QRDR_LIST && root->value.list[0].value.i > 1 && root->value.list[1].type == QRDR_LIST)
    names = &root->value.list[1];
  if (names) {
    // Element 0 of a list holds its length, itself counted, so the names run from 1 to count - 1.
    const int count = names->value.list[0].value.i;
    for (int k = 1; k < count && static_cast<int>(S.soils.size()) < KMOD_MAX_SOILS; ++k) {
      const QRdrNode& e = names->value.list[k];
      // A name already known is skipped, so loading a file again adds nothing. The text is copied
      // into the string, which lets the tree be freed below.
      if (e.type == QRDR_STRING && e.value.text && kModFindSoil(e.value.text) < 0) S.soils.emplace_back(e.value.text);
    }
  }
  qRdrFree(root);
}

int kModResetSoils() {
  // Loaded names are appended after the built-in ones, so cutting the tail leaves the built-in
  // indices unchanged.
  S.soils.resize(KMOD_BUILTIN_SOILS);
  return 0;
}

const char* kModGetSoilName(int index) {
  return index >= 0 && index < static_cast<int>(S.soils.size()) ? S.soils[index].c_str() : nullptr;
}

int kModGetSoilCount() { return static_cast<int>(S.soils.size()); }
