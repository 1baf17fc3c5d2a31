// What the animation save harness and its seed writer share: a scene named
// after the demo world's nodes, animations over it compiled from the text
// below (lights, a sound node, node states, timed moves and fades, the
// recording overrides), and the input's form: the three chunk kinds' bytes,
// one after another as [u8 kind][u32 size][bytes].
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qClass/kwHierarchy.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwWorld.h"
#include "qEffect/qEffAnim.h"
#include "qEffect/qEffect.h"
#include "tools/qanim/qanim_text.h"

enum FuzzAnimChunk : uint8_t { FUZZ_ANIM_ACTIVATION = 0, FUZZ_ANIM_RUNNING = 1, FUZZ_ANIM_STATE = 2 };
inline const char* const kFuzzAnimChunkNames[] = {"AnimActivation", "RunningAnim", "Anim"};

inline const char* const kFuzzAnimSource = R"({ ANIMATIONS {
  { NAME carrier_launch ROOT acarrier_01 NODE_STATES { pilotjet_00 g372 } LIGHTS { deck_light } SOUND_NODES { snd_hum }
    SEQUENCES {
      { NAME stroke EVENTS {
          { light LIGHT deck_light ACTIVE 1 FLAGS { RELATIVE } REFERENCE pilotjet_00 }
          { transform_blend TIME 0.2 FLAGS { TRANSLATE } NODE pilotjet_00 TRANSLATE_END { 0.0 0.0 -8.0 }
            TRANSLATE_RATE { 0.0 0.0 -3.2 } DURATION 2.5 }
          { game_callback VALUE 951 }
          { loop FLAGS { COUNT } LIMIT 3 } } }
      { NAME glow EVENTS {
          { opacity_fade NODE g372 START_ON 1 END_ON 1 START 1.0 END 0.2 RATE -0.4 DURATION 2.0 } } } } }
  { NAME open_pilotjetexhaust ROOT pilotjet_00 FLAGS { RECORD_OVERRIDE RECORD } NODE_STATES { g372 }
    SEQUENCES { { NAME open EVENTS {
        { transform_blend FLAGS { SCALE } NODE g372 SCALE_START { 1.0 1.0 1.0 } SCALE_END { 1.3 1.3 1.0 }
          SCALE_RATE { 1.2 1.2 0.0 } DURATION 0.25 } } } } }
  { NAME tower_lights ROOT tower_0 NODE_STATES { tower_0 }
    SEQUENCES { { NAME blink EVENTS { { node_active NODE tower_0 ACTIVE 0 } { node_active TIME 0.5 NODE tower_0 ACTIVE 1 }
        { loop FLAGS { COUNT } LIMIT -1 } } } } }
  { NAME quiet ROOT landing_vector1 FLAGS { RECORD_OVERRIDE } }
} })";

// A small pool, made at the first scene and emptied in place after.
inline constexpr int kFuzzAnimSaveNodes = 96;

// Empties the node pool, keeping it: every node, its cells and what it owns go.
inline void fuzzAnimSaveEmpty() {
  kwSetSaveEnable(0);
  kwNodeArrayEmpty(kFuzzAnimSaveNodes);
}

// Empties the node pool and builds the scene again: world1 holding the
// carrier with the aircraft and its nozzle, the landing vector and a tower.
// Returns the nodes in use.
inline int fuzzAnimSaveScene() {
  fuzzAnimSaveEmpty();
  Node* world = kwWorldNew();
  kwNodeSetDescription(world, "world1");
  auto object = [](Node* parent, const char* name) {
    Node* n = kwObject3DNew();
    kwNodeSetDescription(n, name);
    kwNodeAddChild(parent, n);
    return n;
  };
  Node* carrier = object(world, "acarrier_01");
  Node* jet = object(carrier, "pilotjet_00");
  object(jet, "g372");
  object(carrier, "landing_vector1");
  object(world, "tower_0");
  qEffSetWorld(world);
  return kwNodeCountInUse();
}

// The animation file of the source, or empty when it does not compile.
inline std::vector<uint8_t> fuzzAnimSaveFile() {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!qanimCompile({{kFuzzAnimSource, "fuzz.qanim", "", 0}}, {}, &bytes, &error)) bytes.clear();
  return bytes;
}
