// The animation tests' scene: a world with two tanks that carry equally
// named turrets, and a detached prototype tree; animation sources compiled
// by the project's compiler and loaded as the mission loads them.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/qClass/kwSceneFixture.h"
#include "qClass/kwWorld.h"
#include "qEffect/qEffAnim.h"
#include "qEffect/qEffAnimInternal.h"
#include "qEffect/qEffAnimRun.h"
#include "qEffect/qEffect.h"
#include "qTwoD/CTwoDEffectLayer.h"
#include "qTwoD/CTwoDMessageLines.h"
#include "qUtil/qUtlTimer.h"
#include "test_files.h"
#include "tools/qanim/qanim_text.h"

namespace animtest {

inline std::string anims(const std::string& body) { return "{ ANIMATIONS { " + body + " } }"; }

class AnimSceneTest : public kwtest::SceneTest {
 protected:
  std::string path;
  Node* world1 = nullptr;
  Node* tank[2] = {};
  Node* turret[2] = {};
  Node* gun = nullptr;  // tank_a's alone
  Node* proto = nullptr;
  Node* wing = nullptr;

  void SetUp() override {
    SceneTest::SetUp();
    qEffInit();
    qutl_frame_time = 0;
    // No flash, glow or message left from another test.
    qTwoDUpdateEffects(0);
    qTwoDGetMessageLines()->Clear();
    path = testTempPath("anim", ".qbd");
    world1 = kwWorldNew();  // without a grid: what it holds are its direct children
    kwNodeSetDescription(world1, "world1");
    const char* names[2] = {"tank_a", "tank_b"};
    for (int i = 0; i < 2; ++i) {
      tank[i] = object(names[i]);
      turret[i] = object("turret");
      kwNodeAddChild(tank[i], turret[i]);
      kwNodeAddChild(world1, tank[i]);
    }
    gun = object("gun");
    kwNodeAddChild(tank[0], gun);
    proto = object("proto");
    wing = object("wing");
    kwNodeAddChild(proto, wing);
    qEffSetWorld(world1);
  }
  void TearDown() override {
    qEffShutdown();
    std::remove(path.c_str());
    SceneTest::TearDown();
  }

  // The glow added last, while fewer than five were added since the layer's
  // last update.
  static const CTwoDGlow& latestGlow() {
    const CTwoDEffectLayer* layer = qTwoDGetEffectLayer();
    return layer->glows[layer->glow_count > 0 ? layer->glow_count - 1 : 0];
  }

  int load(const std::string& text) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(qanimCompile({{text, "t.qanim", "anim\\t.qanim", 0}}, {}, &out, &error)) << error;
    EXPECT_TRUE(testWriteFile(path, out));
    EXPECT_EQ(qEffAnimSetFile(path.c_str()), 0);
    return qEffAnimLoadAll(nullptr);
  }

  // The record of the sequence's n-th event (from 0).
  static uint8_t* record(const AnimSequence& s, int n) {
    uint8_t* r = s.events;
    for (int i = 0; i < n; ++i) r += qEffAnimI32(r, 4);
    return r;
  }
  static int indexOf(const AnimSequence& s, const uint8_t* r) {
    int n = 0;
    for (uint8_t* p = s.events; p < r; p += qEffAnimI32(p, 4)) ++n;
    return n;
  }
  // Runs the current event's handler as the runner does.
  static int runEvent(Animation* a, AnimSequence& s) {
    AnimEventHandler h = qEffAnimControlHandler(s.current[0]);
    EXPECT_NE(h, nullptr) << int(s.current[0]);
    return h ? h(a, &s, s.current) : QEFF_EVENT_FAILED;
  }
};

}  // namespace animtest
