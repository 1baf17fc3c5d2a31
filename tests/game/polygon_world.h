// A partitioned world of real polygons for the game's ground tests: soil-
// tagged materials, quads placed as altitude and intersection surfaces.
#pragma once
#include <gtest/gtest.h>

#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwWorld.h"
#include "qModel/kModel.h"

namespace polygon_world {

// A 4 x 4 grid of cells from the origin toward -z.
inline Node* NewWorld(float cell) {
  Node* world = kwWorldNew();
  kwWorldSetOrigin(world, 0, 0);
  kwWorldSetExtents(world, 4 * cell, -4 * cell);
  kwWorldSetPartition(world, cell, -cell);
  return world;
}
// Materials of one colour are one material: the soil picks the colour.
inline Material* SoilMaterial(int soil) {
  Material m{};
  kModMatlReset(&m);
  m.g = 100;
  m.r = static_cast<float>(soil * 10);
  m.soil = soil;
  return kModMatlFind(&m);
}
inline Model3D* Quad(Material* m, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
  Model3D* model = kModModel3DNew();
  const Vec3 v[] = {a, b, c, d};
  EXPECT_EQ(kModAddPolygonNoNormals(model, 4, v, nullptr, 0, nullptr, nullptr, m, 0, 0, nullptr), 0);
  return model;
}
inline Model3D* Floor(Material* m, float dx, float dz) { return Quad(m, {0, 0, 0}, {dx, 0, 0}, {dx, 0, -dz}, {0, 0, -dz}); }
inline Node* Place(Node* world, Model3D* model, float x, float y, float z) {
  Node* n = kwObject3DNew();
  kwNodeSetGraphics(n, model);
  kwObject3DTranslate(n, x, y, z);
  kwNodeSetAltitudeSurface(n, 1);
  kwNodeSetIntersectSurface(n, 1);
  kwNodeAddChild(world, n);
  kwListFlushUpdates();
  return n;
}

}  // namespace polygon_world
