// The demo aircraft's bodies, built from a few closed pieces (fuselage lofts,
// wing and fin slabs, canopy, intakes, nozzles; a helicopter's cabin, boom,
// rotors and skids) and written as the "healthy" models the world scripts
// source. Axes as the world's models: y up, the nose toward -z.
#pragma once
#include <array>
#include <string>
#include <vector>

struct MeshPoint {
  double x, y, z;
};

struct MeshPolygon {
  std::vector<MeshPoint> points;  // counter-clockwise seen from outside
  int material;
};

// One closed piece of the body ("fuselage", "wing", "rotor" ...).
struct MeshPiece {
  std::string name;
  std::vector<MeshPolygon> polygons;
};

struct AircraftMesh {
  std::string model;  // the model's node name, "fighter_a_healthy"
  std::vector<std::array<int, 3>> colours;  // the materials, by index
  std::vector<MeshPiece> pieces;
};

// Every body the demo's world scripts source, one per model.
std::vector<AircraftMesh> demoAircraftMeshes();

// The model as world-script lines: ModelNew, then each material and its
// polygons.
std::string aircraftMeshScript(const AircraftMesh& mesh);

// Writes each body as DIR/MODEL.kw; false when a file cannot be written.
bool writeAircraftModels(const std::string& dir);
