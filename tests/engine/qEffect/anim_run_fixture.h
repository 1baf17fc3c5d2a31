// A small animated world for the runner's tests: the real sound module with
// one loaded 3D sound, a world with a flat ground that the altitude query
// finds, and animations compiled from text by the project's compiler,
// loaded and stepped frame by frame.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/qClass/kwModelCalls.h"
#include "engine/qClass/kwSceneFixture.h"
#include "engine/qSound/sound_fixture.h"
#include "qClass/kwList.h"
#include "qClass/kwQuery.h"
#include "qClass/kwWorld.h"
#include "qEffect/qEffAnim.h"
#include "qEffect/qEffAnimInternal.h"
#include "qEffect/qEffAnimRun.h"
#include "qEffect/qEffect.h"
#include "qUtil/qUtlRandom.h"
#include "qUtil/qUtlTimer.h"
#include "test_files.h"
#include "tools/qanim/qanim_text.h"

class AnimRunTest : public SoundTest {
 protected:
  Node* world = nullptr;
  Node* ground = nullptr;
  // The ground node points at this member, so TearDown must free the nodes before the fixture
  // itself is destroyed.
  kwtest::FakeModel ground_model;
  std::string file;

  void SetUp() override {
    SoundTest::SetUp();
    writeLoose("thud.wav", wave(kWavMedium, 0.5f, 22050));
    start("T { { snd_thud \"thud.wav\" \"3D\" RANGE { 64.0 512.0 } } }");
    ASSERT_EQ(qSndLoadSet("T"), 1);
    listenAt({0, 0, 0});
    // The node pool is taken down before the class operations and the model library are exchanged
    // and set up again afterwards, so no node lives across the change.
    kwNodeArrayShutdown();
    for (int c = 0; c < KW_CLASS_COUNT; ++c) kwClassSetOps(c, nullptr);
    kwSetModelLibrary(&kwtest::kFakeModelOps);
    kwSetWorldPartitionOps(nullptr);
    kwNodeArrayInit();
    // Static, so the table is built once and stays valid from test to test.
    static const KWModelLibrary ground_ops = [] {
      KWModelLibrary ops{};
      // Every model is a flat ground at height 0.
      ops.altitude = [](Model3D*, KWHit* hit, const Vec3* p) {
        // The point straight above or below p at height 0, with the normal pointing up; 1 reports
        // a hit.
        hit->point = {p->x, 0, p->z};
        hit->normal = {0, 1, 0};
        return 1;
      };
      return ops;
    }();
    kwtest::installModelCalls(ground_ops);
    world = kwWorldNew();
    kwNodeSetDescription(world, "world1");
    ground = object("ground");
    const float box[6] = {-1000, -1, -1000, 1000, 0, 1000};
    std::copy(box, box + 6, ground_model.box);
    kwNodeSetGraphics(ground, kwtest::asModel(&ground_model));
    // object() leaves out a node named "ground", so that it joins the world here, after its model
    // and box are set.
    kwNodeAddChild(world, ground);
    qEffInit();
    qEffSetWorld(world);
    // The fixed seed comes before the fill, so each test draws the same random values.
    qUtlSRand(7);
    qEffAnimFillRandom();
    file = path("run.qbd");
    qutl_frame_time = 0.1f;
  }

  void TearDown() override {
    // The effects go first, while the nodes their animations refer to still exist.
    qEffShutdown();
    kwNodeArrayShutdown();
    kwSetModelLibrary(nullptr);
    std::remove(file.c_str());
    qutl_frame_time = 0;
    SoundTest::TearDown();
  }

  Node* object(const char* name, Vec3 at = {0, 0, 0}) {
    Node* n = kwObject3DNew();
    kwNodeSetDescription(n, name);
    kwObject3DTranslate(n, at.x, at.y, at.z);
    // The world itself must exist for the node to be added; otherwise the node stays detached.
    if (world && name != std::string("ground")) kwNodeAddChild(world, n);
    return n;
  }

  // Compiles and loads the animations: 0, or -1.
  int load(const std::string& animations) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(qanimCompile({{"{ ANIMATIONS { " + animations + " } }", "t.qanim", "", 0}}, {}, &bytes, &error))
        << error;
    EXPECT_TRUE(testWriteFile(file, bytes));
    qEffAnimSetFile(file.c_str());
    // A compile or write error only marks the test as failed, so the load is still tried and its
    // result returned.
    return qEffAnimLoadAll(nullptr);
  }

  static Animation* run(const char* name) {
    Animation* a = qEffAnimFind(name);
    EXPECT_NE(a, nullptr) << name;
    return a ? _qEffAnimActivate(a, nullptr, 0, 0, 0) : nullptr;
  }

  // One frame of every running animation.
  static void frames(int n, float dt = 0.1f) {
    // Both clocks move together: frames(5) runs five steps of 0.1 and adds 0.5 to the total time.
    // The frame time stays at dt after the call.
    qutl_frame_time = dt;
    for (int i = 0; i < n; ++i) {
      qutl_total_time += dt;
      kwListRunFrame();
    }
  }

  static Vec3 at(Node* n) {
    Vec3 v{};
    kwObject3DGetTranslate(n, &v.x, &v.y, &v.z);
    return v;
  }
};
