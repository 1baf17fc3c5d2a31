// The aircraft's bodies: every piece closed and turned outward, with no
// polygon too small for the model builder to keep, and each kind of aircraft
// built of the pieces that make it one.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "aircraft_mesh.h"

namespace {

MeshPoint minus(MeshPoint a, MeshPoint b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
MeshPoint crossed(MeshPoint a, MeshPoint b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

using Key = std::tuple<long, long, long>;
Key key(MeshPoint p) { return {std::lround(p.x * 1000), std::lround(p.y * 1000), std::lround(p.z * 1000)}; }

TEST(AircraftMesh, EveryPieceIsClosedTurnedOutwardAndHasNoDegeneratePolygon) {
  for (const AircraftMesh& mesh : demoAircraftMeshes()) {
    for (const MeshPiece& piece : mesh.pieces) {
      SCOPED_TRACE(mesh.model + " " + piece.name);
      std::map<std::pair<Key, Key>, int> edges;
      double volume = 0;
      for (const MeshPolygon& p : piece.polygons) {
        ASSERT_GE(p.points.size(), 3u);
        ASSERT_LT(static_cast<size_t>(p.material), mesh.colours.size());
        const size_t n = p.points.size();
        for (size_t i = 0; i < n; ++i) {
          const MeshPoint a = p.points[i], b = p.points[(i + 1) % n], c = p.points[(i + n - 1) % n];
          // The model builder drops a corner whose edges' cross product is
          // within a thousandth on every axis; none may come near that.
          const MeshPoint corner = crossed(minus(c, a), minus(b, a));
          EXPECT_GT(std::fabs(corner.x) + std::fabs(corner.y) + std::fabs(corner.z), 0.004);
          ++edges[{key(a), key(b)}];
          // The signed volume by the divergence theorem: positive only when
          // the faces look outward.
          if (i > 0 && i + 1 < n) {
            const MeshPoint o = p.points[0], q = crossed(a, b);
            volume += (o.x * q.x + o.y * q.y + o.z * q.z) / 6;
          }
        }
      }
      // Closed and consistently turned: each edge once each way.
      for (const auto& [edge, count] : edges) {
        EXPECT_EQ(count, 1);
        auto back = edges.find({edge.second, edge.first});
        EXPECT_TRUE(back != edges.end() && back->second == 1) << "an open or doubled edge";
      }
      EXPECT_GT(volume, 0);
    }
  }
}

TEST(AircraftMesh, EachAircraftHasThePiecesOfItsKind) {
  const std::set<std::string> jet = {"fuselage", "canopy", "left_wing", "right_wing"};
  const std::set<std::string> helicopter = {"cabin",      "tail_boom", "rotor_blade_1", "rotor_blade_2",
                                            "tail_rotor", "left_skid", "right_skid"};
  std::set<std::string> models;
  for (const AircraftMesh& mesh : demoAircraftMeshes()) {
    SCOPED_TRACE(mesh.model);
    models.insert(mesh.model);
    std::set<std::string> names;
    double span = 0, length_ahead = 0, length_behind = 0;
    for (const MeshPiece& piece : mesh.pieces) {
      names.insert(piece.name);
      for (const MeshPolygon& p : piece.polygons)
        for (const MeshPoint& v : p.points) {
          span = std::max(span, std::fabs(v.x));
          length_ahead = std::max(length_ahead, -v.z);
          length_behind = std::max(length_behind, v.z);
        }
    }
    const bool heli = mesh.model == "heli_a_healthy";
    for (const std::string& want : heli ? helicopter : jet) EXPECT_TRUE(names.count(want)) << want;
    if (!heli) {
      EXPECT_TRUE(names.count("fin") || (names.count("left_fin") && names.count("right_fin")));
      EXPECT_TRUE(names.count("nozzle") || (names.count("left_nozzle") && names.count("right_nozzle")));
      // Wings span several body widths and the body runs nose to tail
      // round the origin, as the parts hung on it expect.
      EXPECT_GT(span, 3.0);
      EXPECT_GT(length_ahead, 4.0);
      EXPECT_GT(length_behind, 3.5);
    }
    const std::string script = aircraftMeshScript(mesh);
    EXPECT_EQ(script.rfind("ModelNew " + mesh.model + "\n", 0), 0u);
  }
  // The bodies the world scripts source.
  for (const char* m : {"pilotjet_00_healthy", "pilotjet_model_healthy", "fury_model_healthy", "pilotjet_healthy",
                        "wingman_01_healthy", "fighter_a_healthy", "vtol_a_healthy", "heli_a_healthy"})
    EXPECT_TRUE(models.count(m)) << m;
}

// The cockpit's eye (y 2.2, z -3.5) looks ahead over the nose: the player's
// jet keeps every point ahead of it below the line 33 degrees down from the
// eye, where the old body's nose fell, so no flat top fills the view ahead.
TEST(AircraftMesh, ThePlayersNoseFallsAwayBelowTheCockpitEye) {
  for (const AircraftMesh& mesh : demoAircraftMeshes()) {
    if (mesh.model != "pilotjet_00_healthy") continue;
    for (const MeshPiece& piece : mesh.pieces) {
      if (piece.name == "canopy") {
        // The eye sits inside it, so every face looks away from the eye.
        for (const MeshPolygon& p : piece.polygons) {
          const MeshPoint n = crossed(minus(p.points[1], p.points[0]), minus(p.points[2], p.points[0]));
          const MeshPoint to_eye = minus({0, 2.2, -3.5}, p.points[0]);
          EXPECT_LT(n.x * to_eye.x + n.y * to_eye.y + n.z * to_eye.z, 0);
        }
        continue;
      }
      for (const MeshPolygon& p : piece.polygons)
        for (const MeshPoint& v : p.points)
          if (v.z < -3.5) {
            EXPECT_LE(v.y, 2.2 - 0.64 * (-3.5 - v.z) + 1e-3) << piece.name << " at z " << v.z;
          }
    }
    return;
  }
  FAIL() << "no player's jet";
}

}  // namespace
