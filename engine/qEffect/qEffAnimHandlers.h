// The runner's handlers of the event types 1 to 21 (qEffAnimRun.cpp's table)
// and the small scene steps they share.
#pragma once
#include <cstdint>

#include "qEffect/qEffAnimRun.h"

int qEffEvSound(Animation* a, AnimSequence* s, uint8_t* r);
int qEffEvSoundNode(Animation* a, AnimSequence* s, uint8_t* r);
int qEffEvEffect(Animation* a, AnimSequence* s, uint8_t* r);
int qEffEvLight(Animation* a, AnimSequence* s, uint8_t* r);
int qEffEvLightRamp(Animation* a, AnimSequence* s, uint8_t* r);
int qEffEvNodeActive(Animation* a, AnimSequence* s, uint8_t* r);
int qEffEvTranslate(Animation* a, AnimSequence* s, uint8_t* r);
int qEffEvScale(Animation* a, AnimSequence* s, uint8_t* r);
int qEffEvRotate(Animation* a, AnimSequence* s, uint8_t* r);
int qEffEvMotion(Animation* a, AnimSequence* s, uint8_t* r);
int qEffEvBlend(Animation* a, AnimSequence* s, uint8_t* r);
int qEffEvPath(Animation* a, AnimSequence* s, uint8_t* r);
int qEffEvOpacity(Animation* a, AnimSequence* s, uint8_t* r);
int qEffEvOpacityFade(Animation* a, AnimSequence* s, uint8_t* r);
int qEffEvAddChild(Animation* a, AnimSequence* s, uint8_t* r);
int qEffEvDeleteChild(Animation* a, AnimSequence* s, uint8_t* r);
int qEffEvTexFrame(Animation* a, AnimSequence* s, uint8_t* r);
int qEffEvAimStretch(Animation* a, AnimSequence* s, uint8_t* r);
int qEffEvTargeted(Animation* a, AnimSequence* s, uint8_t* r);
int qEffEvCameraSet(Animation* a, AnimSequence* s, uint8_t* r);
int qEffEvCameraRamp(Animation* a, AnimSequence* s, uint8_t* r);

// Moves and turns of the nodes an event may move: cameras and object3d
// nodes; any other node is left alone (false).
bool qEffAnimMoveNode(Node* node, const Vec3& v, bool relative);
bool qEffAnimTurnNode(Node* node, const Vec3& angles, bool relative);
// Adds to every scale axis, each kept at least 0.001 (object3d nodes).
void qEffAnimGrowScale(Node* node, const Vec3& d);
// Adds to the opacity, kept at most 1; below 0.00001 switches it off.
void qEffAnimAddOpacity(Node* node, float d);
// The world point of an event's node index: the node's origin, or for the
// activation node the activation position in its space. False for none.
bool qEffAnimEventPoint(const Animation* a, int index, Vec3* out);
// A local point of a node carried to world space; unchanged without one.
void qEffAnimToWorld(Node* node, Vec3* point);
Vec3 qEffAnimVec(const uint8_t* r, int offset);
void qEffAnimSetVec(uint8_t* r, int offset, const Vec3& v);
