// A small world for the weapon tests: a flat ground at height 0 (2000 units
// square, centred on the origin) and a 10-unit target cube standing on it
// 100 units ahead (-z) of the origin, with a hit handler that records every
// hit. The weapons file is written by the test, compiled and packed as
// "weapons.qrd" into an archive the reader searches; the animations and
// effects the weapons name are counted by a stand-in effect library.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "engine_scene.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwQuery.h"
#include "qClass/kwWorld.h"
#include "qModel/kModMaterial.h"
#include "qModel/kModel.h"
#include "qReader/CQarFile.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlTimer.h"
#include "qWeapon/qWeapon.h"
#include "test_temp_dir.h"
#include "tools/qrd/qrd_text.h"

namespace weptest {

struct Hit {
  void* owner;
  WeaponDef* weapon;
  WeaponHit hit;
  float damage;
};

inline std::vector<Hit> g_hits;
inline std::vector<std::string> g_effects;  // "effect N" spawned, "anim" played

inline int recordHit(void* owner, WeaponDef* weapon, const WeaponHit* hit, float damage) {
  g_hits.push_back({owner, weapon, *hit, damage});
  return 0;
}

// Effects are found by name: "boom" is 0, "splash" 1, anything else none.
inline int findEffect(const char* name) {
  const std::string n = name;
  return n == "boom" ? 0 : n == "splash" ? 1 : -1;
}
inline void spawnEffect(int index, const Vec3&) { g_effects.push_back("effect " + std::to_string(index)); }

// A parameter's section keys as a test name: letters and digits, "_" for
// the rest.
template <typename Case>
std::string keysName(const ::testing::TestParamInfo<Case>& info) {
  std::string name;
  for (const char* c = info.param.keys; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name.empty() ? "none" : name;
}

class WeaponTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_hits.clear();
    g_effects.clear();
    scene_.emplace();
    qRdrInit("");
    qWepSetEffectLibrary({nullptr, nullptr, nullptr, nullptr, nullptr, findEffect, spawnEffect});
    qWepSetTerrainLibrary({});
    qWepInit();
    buildWorld();
  }
  void TearDown() override {
    qWepUnload();
    qWepClearHitHandler(target);
    qWepSetEffectLibrary({});
    qRdrCloseArchives(1);
    scene_.reset();
    qutl_frame_time = 0;
    qutl_total_time = 0;
  }

  static Model3D* quads(const std::vector<std::vector<Vec3>>& faces) {
    Model3D* m = kModModel3DNew();
    Material q{};
    kModMatlReset(&q);
    Material* mat = kModMatlFind(&q);
    for (const auto& f : faces)
      kModAddPolygonNoNormals(m, static_cast<int>(f.size()), f.data(), nullptr, 0, nullptr, nullptr, mat, 0, 1,
                              nullptr);
    return m;
  }

  static Model3D* cube(float h) {
    const Vec3 a{-h, -h, -h}, b{h, -h, -h}, c{h, h, -h}, d{-h, h, -h};
    const Vec3 e{-h, -h, h}, f{h, -h, h}, g{h, h, h}, k{-h, h, h};
    // The face toward the origin first: a model's segment test gives the
    // first of its polygons the segment crosses.
    return quads({{e, f, g, k}, {a, d, c, b}, {a, e, k, d}, {b, c, g, f}, {d, k, g, c}, {a, b, f, e}});
  }

  void buildWorld() {
    world = kwWorldNew();
    kwNodeSetDescription(world, "test_world");
    kwWorldSetOrigin(world, -1000, 1000);
    kwWorldSetExtents(world, 1000, -1000);
    kwWorldSetPartition(world, 500, -500);
    ground = kwObject3DNew();
    kwNodeSetDescription(ground, "ground");
    kwNodeSetGraphics(ground, quads({{{-1000, 0, 1000}, {1000, 0, 1000}, {1000, 0, -1000}, {-1000, 0, -1000}}}));
    kwNodeSetCanModify(ground, 1);
    kwNodeAddChild(world, ground);
    target = kwObject3DNew();
    kwNodeSetDescription(target, "target");
    kwNodeSetGraphics(target, cube(5));
    kwObject3DTranslate(target, 0, 5, -100);
    kwNodeAddChild(world, target);
    qWepSetHitHandler(&target_owner, target, recordHit);
    shooter = kwObject3DNew();
    kwNodeSetDescription(shooter, "shooter");
    kwNodeSetGraphics(shooter, cube(1));
    kwObject3DTranslate(shooter, 0, 20, 0);
    kwNodeAddChild(world, shooter);
    kwListFlushUpdates();
  }

  // The text as "weapons.qrd" in a fresh archive, then loaded.
  int load(const std::string& text) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(qrdCompile(text, "weapons.qrd", &bytes, &error)) << error;
    const std::string archive = (dir_.path() / ("w" + std::to_string(archives_++) + ".qbd")).string();
    CQarFile qar;
    EXPECT_EQ(qar.Create(archive.c_str()), 1);
    EXPECT_EQ(qar.AddEntry("weapons.qrd", bytes.data(), static_cast<int>(bytes.size())), 1);
    EXPECT_EQ(qar.Close(), 1);
    qRdrCloseArchives(1);
    EXPECT_EQ(qRdrOpenArchive(archive.c_str(), 0), 1);
    return qWepLoad(world, "weapons.qrd", 0);
  }
  // One weapon "w" of the section's keys.
  WeaponDef* one(const std::string& keys) {
    if (load("{ VERSION 2 BALLISTICS { w { " + keys + " } } }") != 0) return nullptr;
    return qWepFind("w");
  }

  static void tick(float dt) {
    qutl_frame_time = dt;
    qutl_total_time += dt;
    weapon_tick(nullptr);
  }
  static int inFlight(const WeaponDef* w) {
    int n = 0;
    for (const Projectile* p = w->active; p; p = p->next) ++n;
    return n;
  }
  // The next homing launch locks on to these.
  void lockOn(const Vec3* position, const Vec3* velocity) {
    lock_pair_ = {position, velocity};
    lock_launches_ = 1;
    qWepSetLockTarget(&lock_launches_, &lock_pair_);
  }
  Projectile* fire(WeaponDef* w, const Vec3& from, const Vec3& direction, const Vec3& launch = {}) {
    return qWepFire(w, shooter, nullptr, from, direction, launch, &shooter_owner);
  }

  std::optional<EngineScene> scene_;
  TestTempDir dir_;
  int archives_ = 0;
  Node* world = nullptr;
  Node* ground = nullptr;
  Node* target = nullptr;
  Node* shooter = nullptr;
  int target_owner = 0;
  int shooter_owner = 0;
  QWepLockPair lock_pair_{};
  int lock_launches_ = 0;
};

}  // namespace weptest
