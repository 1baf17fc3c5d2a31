// Start and end of the terrain features: "declient.qrd" read into the crater
// and quicksand defaults, the crater texture table and the quicksand
// materials; the state forgotten at mission unload.
#include <cmath>
#include <ctime>

#include "qClass/kwNode.h"
#include "qDEClient/qDecInternal.h"
#include "qError/qError.h"
#include "qImage/qImgTexture.h"
#include "qModel/kModel.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlRandom.h"
#include "qClass/kwQuery.h"
#include "qWeapon/qWeapon.h"

QDecState qdec;

namespace {

constexpr char kFile[] = "declient.qrd";

// The elements of a list node (element 0 is its count), or 0 for another node.
int elements(const QRdrNode* n) {
  if (!n || n->type != QRDR_LIST || !n->value.list) return 0;
  return n->value.list[0].value.i;
}
const QRdrNode* element(const QRdrNode* n, int i) { return &n->value.list[i]; }

const char* textOf(const QRdrNode* n) { return n && n->type == QRDR_STRING ? n->value.text : nullptr; }

// Values of the wrong type, or out of range, keep the default.
void readPoints(QRdrNode* section, const char* where, int32_t* out) {
  int v = *out;
  if (!qRdrGetInt(section, "POINTS", &v)) return;
  if (v < QDEC_MIN_POINTS || v > QDEC_MAX_POINTS) {
    qErrReport(QERR_DEFAULTED, __FILE__, __LINE__, "%s: %s POINTS %d refused (%d to %d), keeping %d", kFile, where, v,
               QDEC_MIN_POINTS, QDEC_MAX_POINTS, *out);
    return;
  }
  *out = v;
}
void readFloat(QRdrNode* section, const char* where, const char* key, bool positive, float* out) {
  float v = *out;
  if (!qRdrGetFloat(section, key, &v)) return;
  if (!std::isfinite(v) || (positive && !(v > 0))) {
    qErrReport(QERR_DEFAULTED, __FILE__, __LINE__, "%s: %s %s refused, keeping %g", kFile, where, key,
               static_cast<double>(*out));
    return;
  }
  *out = v;
}

QImgTextureEntry* textureOf(const char* name) {
  QImgTextureEntry* entry = qImgFindTexture(name);
  return entry ? entry : qImgAddTexture(name);
}

// A texture name as a material: the world's own material of that texture
// when one exists, so that ground materials compare equal to it.
Material* materialOf(const char* name) {
  if (!name || !*name) return nullptr;
  if (QImgTextureEntry* entry = qImgFindTexture(name))
    if (Material* m = kModMatlFindByTexture(entry)) return m;
  Material q{};
  kModMatlReset(&q);
  q.flags |= KMOD_MATL_TEXTURED;
  q.texture = textureOf(name);
  return kModMatlFind(&q);
}

void readCrater(QRdrNode* crater) {
  readPoints(crater, "CRATER", &qdec.crater.points);
  readFloat(crater, "CRATER", "SLOPE", false, &qdec.crater.slope);
  readFloat(crater, "CRATER", "DEPTH", false, &qdec.crater.depth);
  readFloat(crater, "CRATER", "RADIUS", true, &qdec.crater.radius);
  qdec.textures[0].material = materialOf(qRdrGetString(crater, "DEFAULT_TEXTURE"));
  if (const char* anim = qRdrGetString(crater, "DEFAULT_ANIM")) qdec.textures[0].anim = anim;
  // The table grows below: entry 0's animation is taken by value.
  const std::string default_anim = qdec.textures[0].anim;
  const QRdrNode* pairs = qRdrFindKey(crater, "TEXTURE_ANIM");
  const int n = elements(pairs);
  for (int i = 1; i + 1 < n; i += 2) {
    const char* ground = textOf(element(pairs, i));
    const QRdrNode* use = element(pairs, i + 1);
    const char* texture = elements(use) > 1 ? textOf(element(use, 1)) : nullptr;
    if (!ground || !texture) {
      qErrReport(QERR_DATA, __FILE__, __LINE__, "%s: TEXTURE_ANIM entry %d is not a ground texture and a list", kFile,
                 (i + 1) / 2);
      continue;
    }
    QDecTexture entry{materialOf(ground), materialOf(texture), default_anim};
    if (elements(use) > 2)
      if (const char* anim = textOf(element(use, 2))) entry.anim = anim;
    qdec.textures.push_back(entry);
  }
}

void readQuickSand(QRdrNode* sand) {
  readPoints(sand, "QUICK_SAND", &qdec.quicksand.points);
  readFloat(sand, "QUICK_SAND", "SLOPE", false, &qdec.quicksand.slope);
  readFloat(sand, "QUICK_SAND", "DEPTH", false, &qdec.quicksand.depth);
  readFloat(sand, "QUICK_SAND", "RADIUS", true, &qdec.quicksand.radius);
  const QRdrNode* list = qRdrFindKey(sand, "DEFAULT_TEXTURE");
  const int n = elements(list);
  float speed = 0;
  if (n > 1) {
    const QRdrNode* s = element(list, 1);
    if (s->type == QRDR_FLOAT) speed = s->value.f;
    else if (s->type == QRDR_INT) speed = static_cast<float>(s->value.i);
  }
  for (int i = 2; i < n; ++i)
    if (const char* name = textOf(element(list, i)); name && *name) qdec.quicksand_names.emplace_back(name);
  const size_t names = qdec.quicksand_names.size();
  if (!names) {
    qErrReport(QERR_DEFAULTED, __FILE__, __LINE__, "Quick sand will NOT be textured");
    return;
  }
  // Pool records of their own: a found one could be a world material whose
  // soil the floor's would overwrite.
  Material q{};
  kModMatlReset(&q);
  q.flags |= KMOD_MATL_TEXTURED;
  q.texture = textureOf(qdec.quicksand_names[0].c_str());
  qdec.side_material = kModMatlCopy(&q);
  kModMatlSetUser(qdec.side_material, 0);
  if (names >= 2 && kModMatlSetCycle(&q, static_cast<int>(names))) {
    SetCycleTextureSpeed(&q, std::isfinite(speed) ? speed : 0.0f);
    SetCycleTextureLoop(&q, 1);
    for (const std::string& name : qdec.quicksand_names) kModMatlAddCycleFrame(&q, textureOf(name.c_str()));
  }
  qdec.floor_material = kModMatlCopy(&q);
  kModMatlFreeCycle(&q);
  kModMatlSetUser(qdec.floor_material, 3);
}

// A weapon's impact: the defaults of the file with the hit's surface, point
// and node and the weapon's size.
int weaponCrater(const KWHit* hit, float radius) {
  QDecCraterParams p{};
  qDecGetCraterParams(&p);
  p.surface = hit->material;
  p.node = hit->node;
  p.radius = radius;
  p.x = hit->point.x, p.y = hit->point.y, p.z = hit->point.z;
  return qDecCrater(&p);
}

int weaponQuickSand(const KWHit* hit, float radius) {
  QDecQuickSandParams p{};
  qDecGetQuickSandParams(&p);
  p.node = hit->node;
  p.radius = radius;
  p.x = hit->point.x, p.y = hit->point.y, p.z = hit->point.z;
  return qDecQuickSand(&p);
}

}  // namespace

void _qDecResetDefaults() {
  const int32_t save_enabled = qdec.save_enabled;
  qdec = QDecState{};
  qdec.save_enabled = save_enabled;
}

int qDecInit(Node* world) {
  if (!world) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Failed to DEClient: world node is NULL.");
    return -1;
  }
  qDecShutdown();
  qdec.world = world;
  QRdrNode* root = qRdrOpen(kFile, 0);
  if (!root) qErrReport(QERR_DEFAULTED, __FILE__, __LINE__, "Failed to read (%s), using defaults", kFile);
  qUtlSRand(static_cast<uint32_t>(std::time(nullptr)));
  QRdrNode* crater = root ? qRdrFindKey(root, "CRATER") : nullptr;
  if (elements(crater)) readCrater(crater);
  QRdrNode* sand = root ? qRdrFindKey(root, "QUICK_SAND") : nullptr;
  if (elements(sand)) {
    readQuickSand(sand);
    qdec.enabled = 1;
  }
  qImgLoadTextures();
  qRdrFree(root);
  if (qdec.save_enabled) qAppRegisterSaveHandler("qDEClient", qDecSaveChunk, qDecLoadChunk, QDEC_SAVE_ORDER, nullptr);
  qWepSetTerrainLibrary({weaponCrater, weaponQuickSand});
  return 0;
}

int qDecShutdown() {
  // The nodes may be gone with their world: only a node still in use that
  // still points at its feature is told.
  for (const auto& f : qdec.features)
    if (f->node && kwNodeInUse(f->node) && f->node->environment_data == f.get()) f->node->environment_data = nullptr;
  _qDecResetDefaults();
  return 0;
}

void qDecSetSaveEnabled(int32_t on) { qdec.save_enabled = on; }

int qDecGetCraterParams(QDecCraterParams* out) {
  if (out) *out = qdec.crater;
  return 0;
}

int qDecGetQuickSandParams(QDecQuickSandParams* out) {
  if (out) *out = qdec.quicksand;
  return 0;
}

int qDecFeatureCount() { return static_cast<int>(qdec.records.size()); }
