// Sound nodes against a recording stand-in of the sound module: flat and 3D
// starts, voice reservation, switching off, renaming and freeing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kwSceneFixture.h"
#include "qClass/kwSound.h"

using namespace kwtest;

namespace {

// What the node asked of the sound module. Voices and sounds are addresses
// of these records.
struct FakeSound {
  std::string name;
};
struct FakeVoice {
  bool playing = false;
  bool locked = false;
  bool in_3d = false;
  Vec3 position = {0, 0, 0};
  int moves = 0;
};
struct SoundRecorder {
  std::vector<FakeSound> sounds = {{"engine"}, {"horn"}};
  std::vector<FakeVoice> voices = std::vector<FakeVoice>(8);
  int next_voice = 0;
  bool refuse_lock = false;
};
SoundRecorder* g_sound = nullptr;

FakeVoice* fv(QSndVoice* v) { return reinterpret_cast<FakeVoice*>(v); }

QSndVoice* start(bool in_3d, const Vec3* position) {
  FakeVoice& v = g_sound->voices.at(static_cast<size_t>(g_sound->next_voice++));
  v.playing = true;
  v.in_3d = in_3d;
  if (position) v.position = *position;
  return reinterpret_cast<QSndVoice*>(&v);
}

const KWSoundLibrary kHooks = [] {
  KWSoundLibrary ops{};
  ops.find = [](const char* name) -> QSndSound* {
    for (FakeSound& s : g_sound->sounds)
      if (s.name == name) return reinterpret_cast<QSndSound*>(&s);
    return nullptr;
  };
  ops.play = [](QSndSound*, float) { return start(false, nullptr); };
  ops.play_3d = [](QSndSound*, const Vec3* p, float, const Vec3*) { return start(true, p); };
  ops.set_3d = [](QSndVoice* v, const Vec3* p, const Vec3*, int) {
    fv(v)->position = *p;
    ++fv(v)->moves;
    return 1;
  };
  ops.stop = [](QSndVoice* v) {
    fv(v)->playing = false;
    return 1;
  };
  ops.lock_voice = [](QSndVoice* v) {
    if (g_sound->refuse_lock || fv(v)->locked) return 0;
    fv(v)->locked = true;
    return 1;
  };
  ops.unlock_voice = [](QSndVoice* v) {
    if (!fv(v)->locked) return 0;
    fv(v)->locked = false;
    return 1;
  };
  return ops;
}();

class Sounds : public SceneTest {
 protected:
  SoundRecorder rec;

  void SetUp() override {
    SceneTest::SetUp();
    g_sound = &rec;
    kwSetSoundLibrary(&kHooks);
  }
  void TearDown() override {
    SceneTest::TearDown();  // nodes go first: they stop their voices
    kwSetSoundLibrary(nullptr);
    g_sound = nullptr;
  }

  static Sound* snd(Node* n) { return static_cast<Sound*>(n->class_data); }
  static FakeVoice* voice(Node* n) { return fv(snd(n)->voice); }

  static Node* sound(const char* name) {
    Node* n = kwSoundNew();
    kwSoundSetName(n, name);
    return n;
  }
};

TEST_F(Sounds, ANewSoundNodeIsActiveChangedAndOnTheSoundList) {
  Node* n = kwSoundNew();
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(snd(n)->sound_flags, KW_SND_CHANGED);
  EXPECT_EQ(snd(n)->sound, nullptr);
  EXPECT_EQ(snd(n)->voice, nullptr);
  EXPECT_EQ(snd(n)->reserved_ranges[2], 4096.0f);
  EXPECT_TRUE(n->flags & KW_ACTIVE);
  EXPECT_TRUE(n->flags & KW_BBOX_VALID);
  EXPECT_TRUE(onList(KW_LIST_SOUNDS, n));
  kwSoundUpdate(n);  // no sound to play
  EXPECT_EQ(snd(n)->voice, nullptr);
  EXPECT_FALSE(snd(n)->sound_flags & KW_SND_CHANGED);
}

TEST_F(Sounds, ARootNodeWithoutAPositionPlaysFlatAndAfterATranslateIn3d) {
  Node* n = sound("engine");
  ASSERT_NE(snd(n)->sound, nullptr);
  kwSoundUpdate(n);
  ASSERT_NE(voice(n), nullptr);
  EXPECT_FALSE(voice(n)->in_3d);
  EXPECT_TRUE(voice(n)->locked);
  EXPECT_TRUE(snd(n)->sound_flags & KW_SND_RESERVED);
  EXPECT_FALSE(snd(n)->sound_flags & KW_SND_3D);
  kwSoundUpdate(n);  // the voice plays on; nothing starts again
  EXPECT_EQ(rec.next_voice, 1);

  EXPECT_EQ(kwSoundSetTranslate(n, 5, 0, -3), KW_OK);
  EXPECT_TRUE(snd(n)->sound_flags & KW_SND_POSITIONED);
  kwSoundUpdate(n);  // a flat voice stays flat until it is started again
  EXPECT_EQ(rec.next_voice, 1);
  kwSoundSetActive(n, 0);
  kwSoundSetActive(n, 1);
  kwSoundUpdate(n);
  ASSERT_NE(voice(n), nullptr);
  EXPECT_TRUE(voice(n)->in_3d);
  EXPECT_EQ(voice(n)->position.x, 5.0f);
  EXPECT_EQ(voice(n)->position.z, -3.0f);
}

TEST_F(Sounds, ALinkedNodePlaysIn3dAndItsVoiceFollowsItsParent) {
  Node* carrier = object("carrier");
  Node* n = sound("engine");
  kwObject3DAddChild(carrier, n);
  translate(carrier, 100, 0, 0);
  kwListFlushUpdates();
  kwSoundUpdate(n);
  ASSERT_NE(voice(n), nullptr);
  EXPECT_TRUE(voice(n)->in_3d);
  EXPECT_EQ(voice(n)->position.x, 100.0f);
  translate(carrier, 150, 0, 0);
  kwListFlushUpdates();
  kwSoundUpdate(n);
  EXPECT_EQ(voice(n)->moves, 1);
  EXPECT_EQ(voice(n)->position.x, 150.0f);
  EXPECT_EQ(rec.next_voice, 1);
}

TEST_F(Sounds, SwitchingOffStopsTheVoiceAndReleasesItsReservation) {
  Node* n = sound("engine");
  kwSoundUpdate(n);
  FakeVoice* v = voice(n);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(kwNodeSetActive(n, 0), KW_OK);  // the node's own switch reaches the sound's
  EXPECT_FALSE(v->playing);
  EXPECT_FALSE(v->locked);
  EXPECT_EQ(snd(n)->voice, nullptr);
  EXPECT_FALSE(snd(n)->sound_flags & KW_SND_RESERVED);
  EXPECT_FALSE(n->flags & KW_ACTIVE);
  kwSoundUpdate(n);  // inactive: nothing starts
  EXPECT_EQ(rec.next_voice, 1);

  kwSoundSetActive(n, 2);  // neither on nor off
  EXPECT_FALSE(n->flags & KW_ACTIVE);
  kwSoundSetActive(n, 1);
  kwSoundUpdate(n);
  EXPECT_EQ(rec.next_voice, 2);
  EXPECT_TRUE(voice(n)->playing);
}

TEST_F(Sounds, ANewNameStopsTheVoiceAndTheNextUpdatePlaysTheNewSound) {
  Node* n = sound("engine");
  kwSoundUpdate(n);
  FakeVoice* first = voice(n);
  kwSoundSetName(n, "horn");
  EXPECT_FALSE(first->playing);
  EXPECT_FALSE(first->locked);
  EXPECT_EQ(snd(n)->sound, reinterpret_cast<QSndSound*>(&rec.sounds[1]));
  EXPECT_TRUE(snd(n)->sound_flags & KW_SND_CHANGED);
  EXPECT_TRUE(n->flags & KW_ACTIVE);
  kwSoundUpdate(n);
  EXPECT_NE(voice(n), first);

  kwSoundSetName(n, "no such sound, and a name longer than thirty-five characters");
  EXPECT_EQ(std::string(snd(n)->sound_name), "no such sound, and a name longer th");
  EXPECT_EQ(snd(n)->sound, nullptr);
}

TEST_F(Sounds, ARefusedReservationLeavesTheFlagClear) {
  rec.refuse_lock = true;
  Node* n = sound("engine");
  kwSoundUpdate(n);
  ASSERT_NE(voice(n), nullptr);
  EXPECT_FALSE(snd(n)->sound_flags & KW_SND_RESERVED);
}

TEST_F(Sounds, HoweverAPlayingNodeGoesItsVoiceIsStoppedAndReleased) {
  struct Way {
    const char* what;
    int (*remove)(Node*);
  };
  const Way ways[] = {
      {"kwSoundFree", kwSoundFree},
      {"kwNodeFree", kwNodeFree},
      {"kwNodeDelete", kwNodeDelete},
      {"list deletion", [](Node*) { return kwListDeleteAll(KW_LIST_SOUNDS); }},
  };
  for (const Way& w : ways) {
    Node* n = sound("engine");
    kwSoundUpdate(n);
    FakeVoice* v = voice(n);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(w.remove(n), KW_OK) << w.what;
    EXPECT_FALSE(kwNodeInUse(n)) << w.what;
    EXPECT_FALSE(v->playing) << w.what;
    EXPECT_FALSE(v->locked) << w.what;
  }
}

TEST_F(Sounds, ANodeAttachedToAWorldKeepsItsRecordButNotItsVoice) {
  Node* n = sound("engine");
  kwSoundUpdate(n);
  FakeVoice* v = voice(n);
  snd(n)->world_count = 1;
  snd(n)->worlds = static_cast<Node**>(qUtlMalloc(sizeof(Node*)));
  snd(n)->worlds[0] = n;
  EXPECT_EQ(kwSoundFree(n), KW_REFUSED);
  EXPECT_TRUE(kwNodeInUse(n));
  EXPECT_FALSE(v->playing);
  EXPECT_EQ(snd(n)->voice, nullptr);
  snd(n)->world_count = 0;
}

TEST_F(Sounds, ASoundTheSoundModuleFreesIsForgottenByItsNodes) {
  Node* a = sound("engine");
  Node* b = sound("horn");
  kwSoundUpdate(a);
  kwSoundUpdate(b);
  FakeVoice* va = voice(a);
  kwSoundForget(reinterpret_cast<QSndSound*>(&rec.sounds[0]));
  EXPECT_EQ(snd(a)->voice, nullptr);
  EXPECT_EQ(snd(a)->sound, nullptr);
  EXPECT_TRUE(va->playing);  // not stopped: its buffers are the module's to free
  EXPECT_NE(snd(b)->voice, nullptr);
  kwSoundUpdate(a);  // silent until named again
  EXPECT_EQ(snd(a)->voice, nullptr);
  kwSoundForget(nullptr);
  EXPECT_EQ(snd(b)->voice, nullptr);
}

}  // namespace
