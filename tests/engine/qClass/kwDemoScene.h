// A small scene holding a node of every class the world file stores: a world
// with a 4 x 4 partition, fog, ground tiles in cells, a landmark, a vehicle
// tree with a LOD, a light and a sound attached to the world, a node with two
// parents, a sequence, plain nodes with and without links, a camera with its
// window and horizons, a display, and free records between the nodes. For the
// world-file tests, the dump tool's test and the fuzz harness's seed files.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "qClass/kwCamera.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwLOD.h"
#include "qClass/kwLight.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwSequence.h"
#include "qClass/kwSound.h"
#include "qClass/kwWindow.h"
#include "qClass/kwWorld.h"

namespace kwtest {

struct DemoScene {
  Node* world;
  std::vector<Node*> ground;  // in cells (0, 1), (1, 1) twice, (2, 1)
  Node* sky;                  // a landmark: a direct child of the world
  Node* tank;                 // in cell (1, 2)
  Node* turret;
  Node* gun;
  Node* lod;
  Node* far_tank;
  Node* antenna;  // under the turret and under the far tank
  Node* light;
  Node* sound;
  Node* beacon;  // a sequence of two entries
  Node* marker;  // plain, unlinked
  Node* group;   // plain, with a plain member
  Node* member;
  Node* camera;
  Node* window;
  Node* display;
};

// The environment record the demo's tank points at; never written.
inline int g_demo_environment = 0;

// make_model gives a model of a box; null leaves the node without one.
inline DemoScene buildDemoScene(Model3D* (*make_model)(const float box[6])) {
  DemoScene s{};
  auto object = [](const char* name) {
    Node* n = kwObject3DNew();
    kwNodeSetDescription(n, name);
    return n;
  };
  auto model = [&](Node* n, float x0, float y0, float z0, float x1, float y1, float z1) {
    const float box[6] = {x0, y0, z0, x1, y1, z1};
    if (Model3D* m = make_model ? make_model(box) : nullptr) kwNodeSetGraphics(n, m);
  };
  // Taken first and freed last, so that free records sit among the nodes.
  Node* scratch[2] = {object("scratch_a"), object("scratch_b")};

  s.world = kwWorldNew();
  kwNodeSetDescription(s.world, "demo_world");
  kwWorldSetOrigin(s.world, 0, 0);
  kwWorldSetExtents(s.world, 400, -400);
  kwWorldSetPartition(s.world, 100, -100);
  kwWorldSetFogState(s.world, 1);
  kwWorldSetFogColor(s.world, 0.5f, 0.6f, 0.7f);
  kwWorldSetFogRange(s.world, 100, 900);
  kwWorldSetFogAltitude(s.world, 10, 80);
  kwWorldSetFogDensity(s.world, 0.25f);
  kwWorldSetMaxDECFeatureCount(s.world, 20);

  const int tiles[][2] = {{0, 1}, {1, 1}, {1, 1}, {2, 1}};
  for (int i = 0; i < 4; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "ground_%d", i);
    Node* g = object(name);
    const float x = tiles[i][0] * 100.0f, z = tiles[i][1] * -100.0f;
    model(g, x + 10, 0, z - 90 + i, x + 90, 5.0f + i, z - 10);
    kwNodeSetZone(g, 1);
    kwNodeSetCanModify(g, 1);
    kwNodeAddChild(s.world, g);
    s.ground.push_back(g);
  }

  s.sky = object("sky");
  model(s.sky, -5000, 500, -5000, 5000, 600, 5000);
  kwNodeSetLandmark(s.sky, 1);
  kwNodeSetAltitudeSurface(s.sky, 0);
  kwNodeAddChild(s.world, s.sky);

  s.tank = object("tank");
  model(s.tank, -4, 0, -6, 4, 3, 6);
  kwObject3DTranslate(s.tank, 150, 2, -250);
  kwObject3DRotate(s.tank, 0, 0.5f, 0);
  kwNodeSetZone(s.tank, 2);
  kwNodeSetActionPriority(s.tank, 4);
  kwNodeSetProximity(s.tank, 1);
  s.tank->flags |= 0x10000000u | KW_PROXIMITY_SIGHT_TEST;
  s.tank->draw_flags = 0x20000000u;
  s.tank->environment_data = &g_demo_environment;
  s.turret = object("turret");
  model(s.turret, -2, 0, -2, 2, 1, 2);
  kwObject3DTranslate(s.turret, 0, 3, 0);
  kwObject3DSetOpacity(s.turret, 0.75f);
  kwObject3DSetOpacityIsSet(s.turret, 1);
  kwObject3DAddChild(s.tank, s.turret);
  s.gun = object("gun");
  Matrix34 barrel = {{{1, 0, 0}, {0, 0.8f, 0.6f}, {0, -0.6f, 0.8f}}, {0, 0.5f, -3}};
  kwObject3DSetMatrix(s.gun, &barrel);
  kwNodeSetIntersectBBox(s.gun, 1);
  s.gun->damage_handler = reinterpret_cast<DamageHandler*>(uintptr_t{1});
  kwObject3DAddChild(s.turret, s.gun);
  s.lod = kwLODNew();
  kwNodeSetDescription(s.lod, "tank_lod");
  kwLODSetRanges(s.lod, 50, 800);
  const Vec3 fade = {40, 0, 0}, end = {0.25f, 1, 1};
  kwLODSetScaleFade(s.lod, &fade, &end, 1);
  kwLODSetOpacityFade(s.lod, 5, 60);
  kwLODSetModelFade(s.lod, 1, 30);
  kwObject3DAddChild(s.tank, s.lod);
  s.far_tank = object("tank_far");
  model(s.far_tank, -5, 0, -7, 5, 3, 7);
  kwLODAddChild(s.lod, s.far_tank);
  s.antenna = object("antenna");
  kwObject3DScale(s.antenna, 1, 3, 1);
  kwObject3DAddChild(s.turret, s.antenna);
  kwObject3DAddChild(s.far_tank, s.antenna);

  s.light = kwLightNew();
  kwNodeSetDescription(s.light, "headlight");
  kwLightSetRanges(s.light, 20, 120);
  kwLightSetDirectedSource(s.light);
  kwLightSetColor(s.light, 1, 0.9f, 0.6f);
  kwLightSetTranslate(s.light, 0, 1, -6);
  kwLightSetDiffuse(s.light, 0.8f);
  kwObject3DAddChild(s.tank, s.light);
  kwWorldAddLight(s.world, s.light);
  s.sound = kwSoundNew();
  kwNodeSetDescription(s.sound, "engine");
  kwSoundSetName(s.sound, "engine_hum");
  kwSoundSetTranslate(s.sound, 0, 1, 2);
  kwObject3DAddChild(s.tank, s.sound);
  kwWorldAddSound(s.world, s.sound);
  kwNodeAddChild(s.world, s.tank);

  s.beacon = kwSequenceNew();
  kwNodeSetDescription(s.beacon, "beacon");
  kwSequenceAddChild(s.beacon, object("beacon_red"), 0, 1.0f);
  kwSequenceAddChild(s.beacon, object("beacon_green"), 1, 0.5f);
  kwSequenceSetLoop(s.beacon, 1);
  kwSequenceSetRepeat(s.beacon, 1);
  kwSequenceSetActive(s.beacon, 1);
  kwNodeAddChild(s.world, s.beacon);

  s.marker = kwNodeNew();
  kwNodeSetDescription(s.marker, "marker");
  s.group = kwNodeNew();
  kwNodeSetDescription(s.group, "group");
  s.member = kwNodeNew();
  kwNodeSetDescription(s.member, "member");
  kwNodeLinkChild(s.group, s.member);
  kwNodeAddChild(s.world, s.group);

  s.window = kwWindowNew();
  kwNodeSetDescription(s.window, "view");
  kwWindowSetResolution(s.window, 320, 240);
  kwWindowSetOrigin(s.window, 10, 20);
  kwWindowSetBuffer(s.window, 2);
  for (Vec3 p : {Vec3{0, 0, 0}, Vec3{50, 0, 0}, Vec3{0, 40, 0}}) kwWindowAddClearPolygonVertex(s.window, &p);
  kwWindowCloseClearPolygon(s.window);
  s.display = kwDisplayNew();
  kwNodeSetDescription(s.display, "screen");
  kwDisplaySetResolution(s.display, 640, 480);
  kwDisplaySetClearColor(s.display, 0.1f, 0.2f, 0.3f);

  s.camera = kwCameraNew();
  kwNodeSetDescription(s.camera, "eye");
  kwCameraSetWorld(s.camera, s.world);
  kwCameraSetWindow(s.camera, s.window);
  kwCameraSetHorizon(s.camera, s.sky);
  kwCameraSetHorizonXZ(s.camera, s.ground[0]);
  kwCameraSetTranslate(s.camera, 100, 50, -100);
  kwCameraSetRotate(s.camera, -0.2f, 0.3f, 0);
  kwCameraSetNearFarClip(s.camera, 1, 2000);
  kwCameraSetFOV(s.camera, 1.0f, 0.75f);
  kwCameraSetZoom(s.camera, 1.5f, 1.5f);
  kwCameraSetLODMultiplier(s.camera, 1.5f);
  const uint8_t zones[4] = {2, 1, 2, 0};
  kwCameraSetZone(s.camera, zones);

  for (Node* n : scratch) kwNodeDelete(n);
  kwListFlushUpdates();
  kwListPurgeDeleted();
  return s;
}

}  // namespace kwtest
