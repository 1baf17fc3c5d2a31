// The scene graph's sound nodes and camera listener on the real sound
// module: what the sound module's start-up hands the scene graph.
#include "qClass/kwCamera.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwSound.h"
#include "qUtil/qUtlTimer.h"
#include "sound_fixture.h"

namespace {

// Runs scene nodes against a started module with one 3D sound, "loud", loaded and ready to be
// named by a node.
class SceneSound : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    // Shutting down first gives every test an empty node array, whatever the state before it.
    kwNodeArrayShutdown();
    kwNodeArrayInit();
    writeLoose("a.wav", wave(kWavMedium, 0.5f, 22050));
    start("M { { loud \"a.wav\" \"3D\" RANGE { 64.0 512.0 } } }");
    ASSERT_EQ(qSndLoadSet("M"), 1);
  }
  void TearDown() override {
    // Nodes go before the sound module does, because dropping a node stops and releases the voice
    // it holds.
    kwNodeArrayShutdown();
    qutl_frame_time = 0;
    SoundTest::TearDown();
  }

  static Sound* snd(Node* n) { return static_cast<Sound*>(n->class_data); }

  static Node* soundNode() {
    Node* n = kwSoundNew();
    kwSoundSetName(n, "loud");
    return n;
  }
};

TEST_F(SceneSound, ANodePlaysFlatThenIn3dOnAVoiceItReservesUntilSwitchedOff) {
  listenAt({0, 0, 0});
  Node* n = soundNode();
  ASSERT_EQ(snd(n)->sound, qSndFind("loud"));
  // No translation has been set on the node yet, so the play is flat although the sound itself is
  // 3D.
  kwSoundUpdate(n);
  QSndVoice* v = snd(n)->voice;
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(playing(v));
  EXPECT_EQ(v->positioned, 0);  // flat
  EXPECT_EQ(v->reserved, 1);
  EXPECT_EQ(qSndLockVoice(v), 0);  // nobody else may take it

  kwSoundSetActive(n, 0);
  EXPECT_FALSE(playing(v));
  EXPECT_EQ(v->reserved, 0);

  // Once the node has a place, the next update after switching on plays in 3D at that place.
  kwSoundSetTranslate(n, 0, 0, -256);
  kwSoundSetActive(n, 1);
  kwSoundUpdate(n);
  v = snd(n)->voice;
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->positioned, 1);
  EXPECT_EQ(v->position.z, -256.0f);
  kwNodeArrayShutdown();  // the node goes: so does its voice
  // The voice belongs to the sound and not to the node, so it can still be read here.
  EXPECT_FALSE(playing(v));
  EXPECT_EQ(v->reserved, 0);
  kwNodeArrayInit();
}

TEST_F(SceneSound, UnloadingTheSetLeavesNoNodeHoldingItsVoice) {
  Node* n = soundNode();
  kwSoundUpdate(n);
  ASSERT_NE(snd(n)->voice, nullptr);
  ASSERT_EQ(qSndUnloadSet("M"), 1);
  EXPECT_EQ(snd(n)->voice, nullptr);
  EXPECT_EQ(snd(n)->sound, nullptr);
  kwSoundSetActive(n, 0);  // nothing left to stop
  kwSoundSetActive(n, 1);
  kwSoundUpdate(n);
  EXPECT_EQ(snd(n)->voice, nullptr);

  // Closing the device forgets every node's voice as well.
  ASSERT_EQ(qSndLoadSet("M"), 1);
  // The unload cleared the node's sound, so the node is given its name again to find the reloaded
  // one.
  kwSoundSetName(n, "loud");
  kwSoundUpdate(n);
  ASSERT_NE(snd(n)->voice, nullptr);
  qSndCloseDevice();
  EXPECT_EQ(snd(n)->voice, nullptr);
}

TEST_F(SceneSound, AListenerCameraMovesTheSoundModulesListener) {
  Node* c = kwCameraNew();
  kwCameraSetListener(c, 1);
  kwCameraSetTranslate(c, 10, 0, 0);
  qutl_frame_time = 0.5f;
  kwCameraSetup(c);
  kwCameraSetTranslate(c, 20, 0, 0);
  kwCameraSetup(c);
  EXPECT_EQ(qsnd.listener_set, 1);
  EXPECT_EQ(qsnd.listener.t.x, 20.0f);
  // Velocity is the move between two set-ups over the frame time: (20 - 10) / 0.5 = 20 units a
  // second.
  EXPECT_EQ(qsnd.listener_velocity.x, 20.0f);
}

}  // namespace
