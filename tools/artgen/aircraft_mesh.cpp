#include "aircraft_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

constexpr double kPi = 3.14159265358979;

MeshPoint sub(MeshPoint a, MeshPoint b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
MeshPoint cross(MeshPoint a, MeshPoint b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(MeshPoint a, MeshPoint b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

MeshPoint centre(const std::vector<MeshPoint>& points) {
  MeshPoint c{0, 0, 0};
  for (const MeshPoint& p : points) c = {c.x + p.x, c.y + p.y, c.z + p.z};
  const double n = static_cast<double>(points.size());
  return {c.x / n, c.y / n, c.z / n};
}

// Adds the polygon turned to face away from a point inside its piece.
void addOutward(MeshPiece& piece, std::vector<MeshPoint> points, int material, MeshPoint inside) {
  MeshPoint normal = cross(sub(points[1], points[0]), sub(points[2], points[0]));
  if (dot(normal, sub(centre(points), inside)) < 0) std::reverse(points.begin(), points.end());
  piece.polygons.push_back({std::move(points), material});
}

// A loft's cross-section: an ellipse round (0, y) at z; a zero size is a
// point (only at either end).
struct Station {
  double z, y, half_width, half_height;
};

// A body of revolution-like shape through its stations, each open end
// closed by a flat cap of end_material.
MeshPiece loft(const std::string& name, double x, const std::vector<Station>& stations, int material,
               int end_material, int sides = 8) {
  MeshPiece piece{name, {}};
  auto ring = [&](const Station& s) {
    std::vector<MeshPoint> r;
    for (int k = 0; k < sides; ++k) {
      double a = 2 * kPi * (k + 0.5) / sides;
      r.push_back({x + s.half_width * std::cos(a), s.y + s.half_height * std::sin(a), s.z});
    }
    return r;
  };
  auto pointed = [](const Station& s) { return s.half_width <= 0 || s.half_height <= 0; };
  for (size_t i = 0; i + 1 < stations.size(); ++i) {
    const Station &a = stations[i], &b = stations[i + 1];
    const MeshPoint inside{x, (a.y + b.y) / 2, (a.z + b.z) / 2};
    std::vector<MeshPoint> ra = ring(a), rb = ring(b);
    for (int k = 0; k < sides; ++k) {
      const int n = (k + 1) % sides;
      const size_t ku = static_cast<size_t>(k), nu = static_cast<size_t>(n);
      if (pointed(a)) addOutward(piece, {{x, a.y, a.z}, rb[ku], rb[nu]}, material, inside);
      else if (pointed(b)) addOutward(piece, {ra[ku], ra[nu], {x, b.y, b.z}}, material, inside);
      else {
        addOutward(piece, {ra[ku], ra[nu], rb[nu]}, material, inside);
        addOutward(piece, {ra[ku], rb[nu], rb[ku]}, material, inside);
      }
    }
  }
  for (const Station* end : {&stations.front(), &stations.back()}) {
    if (pointed(*end)) continue;
    const Station& next = end == &stations.front() ? stations[1] : stations[stations.size() - 2];
    addOutward(piece, ring(*end), end_material, {x, next.y, next.z});
  }
  return piece;
}

// Six faces through eight corners, corner a + 2b + 4c: a across the span, b
// along the chord, c through the thickness. Opposite edges are parallel, so
// every face is flat.
MeshPiece hexahedron(const std::string& name, const MeshPoint (&p)[8], int material) {
  MeshPiece piece{name, {}};
  const MeshPoint inside = centre(std::vector<MeshPoint>(std::begin(p), std::end(p)));
  static const int faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  for (const auto& f : faces) addOutward(piece, {p[f[0]], p[f[1]], p[f[2]], p[f[3]]}, material, inside);
  return piece;
}

// A flat surface (wing, tailplane, fin, blade) from its root to its tip, each
// chord along z from the leading edge to the trailing one; "up" is the
// thickness's half, the same at root and tip.
struct Surface {
  MeshPoint root;  // on the root chord, the leading edge
  double root_chord;
  MeshPoint tip;  // the tip's leading edge
  double tip_chord;
  MeshPoint up;
};

MeshPiece slab(const std::string& name, const Surface& s, int material) {
  MeshPoint p[8];
  for (int i = 0; i < 8; ++i) {
    const bool tip = i & 1, trailing = i & 2, upper = i & 4;
    MeshPoint q = tip ? s.tip : s.root;
    if (trailing) q.z += tip ? s.tip_chord : s.root_chord;
    const double side = upper ? 1 : -1;
    p[i] = {q.x + side * s.up.x, q.y + side * s.up.y, q.z + side * s.up.z};
  }
  return hexahedron(name, p, material);
}

MeshPiece box(const std::string& name, MeshPoint low, MeshPoint high, int material) {
  MeshPoint p[8];
  for (int i = 0; i < 8; ++i)
    p[i] = {i & 1 ? high.x : low.x, i & 2 ? high.y : low.y, i & 4 ? high.z : low.z};
  return hexahedron(name, p, material);
}

// The surface and its mirror across x = 0.
void mirrored(AircraftMesh& m, const std::string& name, Surface s, int material) {
  const bool left = s.root.x + s.tip.x < 0;
  m.pieces.push_back(slab((left ? "left_" : "right_") + name, s, material));
  s.root.x = -s.root.x, s.tip.x = -s.tip.x, s.up.x = -s.up.x;
  m.pieces.push_back(slab((left ? "right_" : "left_") + name, s, material));
}

enum Material { kBody, kWing, kTail, kCanopy, kDark, kNozzle };

struct JetShape {
  std::string model;
  std::array<int, 3> body;
  std::vector<Station> fuselage, canopy;
  Surface wing;
  Surface fin;  // the left (or only, at x = 0) fin
  bool twin_fins, tailplanes, intakes;
  int nozzles;
  double nozzle_z, nozzle_radius;
};

std::array<int, 3> shade(std::array<int, 3> c, int by) { return {c[0] - by, c[1] - by, c[2] - by}; }

AircraftMesh jet(const JetShape& s) {
  AircraftMesh m{s.model, {s.body, shade(s.body, 20), shade(s.body, 35), {40, 70, 110}, {28, 30, 34}, {58, 58, 62}}, {}};
  m.pieces.push_back(loft("fuselage", 0, s.fuselage, kBody, kDark));
  m.pieces.push_back(loft("canopy", 0, s.canopy, kCanopy, kCanopy));
  mirrored(m, "wing", s.wing, kWing);
  if (s.twin_fins) mirrored(m, "fin", s.fin, kTail);
  else m.pieces.push_back(slab("fin", s.fin, kTail));
  if (s.tailplanes) {
    const double y = s.wing.root.y, z = s.fuselage.back().z;
    mirrored(m, "tailplane", {{0.45, y, z - 1.9}, 1.6, {2.6, y, z - 0.9}, 0.8, {0, 0.05, 0}}, kWing);
  }
  if (s.intakes) {
    // Boxes along the body's sides, their open fronts dark.
    for (double side : {-1.0, 1.0}) {
      MeshPiece intake = box(side < 0 ? "left_intake" : "right_intake", {side * 0.55, 0.85, -2.6},
                             {side * 1.05, 1.55, 0.6}, kBody);
      for (MeshPolygon& p : intake.polygons)
        if (centre(p.points).z < -2.5) p.material = kDark;
      m.pieces.push_back(std::move(intake));
    }
  }
  const double y = s.fuselage.back().y, r = s.nozzle_radius, z = s.nozzle_z;
  for (int i = 0; i < s.nozzles; ++i) {
    const double x = s.nozzles == 1 ? 0 : (i ? 0.32 : -0.32);
    m.pieces.push_back(loft(s.nozzles == 1 ? "nozzle" : (i ? "right_nozzle" : "left_nozzle"), x,
                            {{z, y, r, r}, {z + 0.7, y, r * 0.85, r * 0.85}}, kNozzle, kDark));
  }
  return m;
}

// The carrier jet: a long body whose nose falls to a low point ahead of the
// cockpit (the cockpit eye sits at y 2.2, z -3.5 and must see over it), swept
// wings, twin fins ahead of the rudders, side intakes and two nozzles.
JetShape carrierJet(const std::string& model, std::array<int, 3> body) {
  JetShape s;
  s.model = model;
  s.body = body;
  s.fuselage = {{-6.0, 0.55, 0, 0},      {-5.3, 0.8, 0.26, 0.16}, {-4.4, 1.05, 0.48, 0.38},
                {-3.2, 1.25, 0.68, 0.6}, {-1.0, 1.3, 0.8, 0.68}, {3.5, 1.3, 0.78, 0.62},
                {5.5, 1.3, 0.66, 0.45},  {6.0, 1.3, 0.6, 0.4}};
  s.canopy = {{-4.6, 1.5, 0, 0}, {-4.0, 1.75, 0.3, 0.3}, {-3.3, 1.9, 0.42, 0.45}, {-2.3, 1.9, 0.4, 0.42},
              {-0.8, 1.75, 0, 0}};
  s.wing = {{0.7, 1.31, -1.5}, 3.5, {5.0, 1.31, 1.4}, 0.6, {0, 0.06, 0}};
  s.fin = {{-0.6, 1.85, 2.8}, 2.4, {-0.6, 4.6, 4.3}, 0.9, {0.05, 0, 0}};
  s.twin_fins = true;
  s.tailplanes = false;  // the elevators are their own nodes
  s.intakes = true;
  s.nozzles = 2;
  s.nozzle_z = 5.8;
  s.nozzle_radius = 0.32;
  return s;
}

// The enemy fighter: one fin, a cranked body with its own tailplanes, a
// single nozzle and a higher nose.
JetShape fighter(const std::string& model, std::array<int, 3> body) {
  JetShape s = carrierJet(model, body);
  s.fuselage = {{-6.0, 1.0, 0, 0},      {-5.0, 1.1, 0.3, 0.26}, {-3.5, 1.25, 0.6, 0.5}, {-1.0, 1.3, 0.8, 0.66},
                {3.5, 1.3, 0.72, 0.6}, {5.6, 1.3, 0.5, 0.45}};
  s.canopy = {{-4.4, 1.55, 0, 0}, {-3.8, 1.8, 0.32, 0.32}, {-2.8, 1.9, 0.4, 0.42}, {-1.0, 1.8, 0, 0}};
  s.wing = {{0.7, 1.25, -2.0}, 4.6, {5.0, 1.25, 2.2}, 0.7, {0, 0.06, 0}};
  s.fin = {{0, 1.8, 2.4}, 3.0, {0, 4.4, 4.6}, 1.0, {0.06, 0, 0}};
  s.twin_fins = false;
  s.tailplanes = true;
  s.nozzles = 1;
  s.nozzle_z = 5.4;
  s.nozzle_radius = 0.45;
  return s;
}

// The jump jet: short, a shoulder wing broad and little swept, a tall fin.
JetShape jumpJet() {
  JetShape s = fighter("vtol_a_healthy", {96, 104, 82});
  s.fuselage = {{-4.5, 0.95, 0, 0},     {-3.6, 1.05, 0.35, 0.3}, {-2.4, 1.2, 0.8, 0.7}, {1.0, 1.25, 0.9, 0.75},
                {3.4, 1.3, 0.55, 0.5}, {4.2, 1.35, 0.35, 0.3}};
  s.canopy = {{-3.2, 1.5, 0, 0}, {-2.7, 1.8, 0.34, 0.34}, {-1.8, 1.95, 0.42, 0.45}, {-0.4, 1.85, 0, 0}};
  s.wing = {{0.8, 1.9, -1.2}, 2.9, {3.5, 1.7, 0.2}, 1.2, {0, 0.06, 0}};
  s.fin = {{0, 1.9, 1.8}, 2.2, {0, 4.0, 3.4}, 0.9, {0.06, 0, 0}};
  s.nozzle_z = 3.9;
  s.nozzle_radius = 0.3;
  return s;
}

// The helicopter: a rounded cabin, a tail boom with its fin and rotor, the
// main rotor's two blades over its mast, and skids.
AircraftMesh helicopter() {
  AircraftMesh m{"heli_a_healthy", {{90, 100, 70}, {72, 80, 56}, {50, 50, 50}, {40, 70, 110}}, {}};
  enum { kCabin, kBoom, kRotor, kGlass };
  m.pieces.push_back(loft("cabin", 0,
                          {{-2.8, 0.9, 0, 0}, {-2.3, 1.0, 0.6, 0.5}, {-1.2, 1.05, 0.95, 0.8}, {1.0, 1.1, 0.95, 0.75},
                           {2.2, 1.25, 0.5, 0.45}},
                          kCabin, kCabin));
  m.pieces.push_back(loft("windscreen", 0, {{-2.6, 1.2, 0, 0}, {-2.0, 1.3, 0.6, 0.5}, {-1.2, 1.4, 0.7, 0.45}, {-0.6, 1.5, 0, 0}},
                          kGlass, kGlass));
  m.pieces.push_back(loft("tail_boom", 0, {{2.0, 1.25, 0.3, 0.28}, {6.6, 1.4, 0.14, 0.14}}, kBoom, kBoom, 6));
  m.pieces.push_back(slab("tail_fin", {{0, 1.3, 5.6}, 1.1, {0, 2.5, 6.3}, 0.5, {0.05, 0, 0}}, kBoom));
  m.pieces.push_back(slab("tail_rotor", {{0.22, 1.0, 6.35}, 0.25, {0.22, 2.2, 6.35}, 0.25, {0.03, 0, 0}}, kRotor));
  m.pieces.push_back(box("mast", {-0.1, 1.8, -0.3}, {0.1, 2.2, -0.1}, kRotor));
  m.pieces.push_back(slab("rotor_blade_1", {{-5.5, 2.2, -0.35}, 0.3, {5.5, 2.2, -0.35}, 0.3, {0, 0.03, 0}}, kRotor));
  m.pieces.push_back(slab("rotor_blade_2", {{-0.15, 2.25, -5.7}, 11, {0.15, 2.25, -5.7}, 11, {0, 0.03, 0}}, kRotor));
  for (double side : {-1.0, 1.0}) {
    const std::string s = side < 0 ? "left_" : "right_";
    m.pieces.push_back(box(s + "skid", {side * 0.85, 0, -2.2}, {side * 1.0, 0.1, 2.0}, kRotor));
    for (double z : {-1.2, 0.8})
      m.pieces.push_back(box(s + "skid_strut", {side * 0.86, 0.1, z}, {side * 0.94, 0.5, z + 0.12}, kRotor));
  }
  return m;
}

void number(std::string& out, double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", std::fabs(v) < 5e-4 ? 0.0 : v);
  std::string t = text;
  t.erase(t.find_last_not_of('0') + 1);
  if (t.back() == '.') t.pop_back();
  out += ' ' + t;
}

}  // namespace

std::vector<AircraftMesh> demoAircraftMeshes() {
  return {jet(carrierJet("pilotjet_00_healthy", {150, 158, 170})),
          jet(carrierJet("pilotjet_model_healthy", {150, 158, 170})),
          jet(carrierJet("fury_model_healthy", {96, 104, 92})),
          jet(carrierJet("pilotjet_healthy", {104, 110, 122})),
          jet(carrierJet("wingman_01_healthy", {196, 200, 206})),
          jet(fighter("fighter_a_healthy", {150, 70, 60})),
          jet(jumpJet()),
          helicopter()};
}

std::string aircraftMeshScript(const AircraftMesh& mesh) {
  std::string out = "ModelNew " + mesh.model + "\n";
  for (size_t material = 0; material < mesh.colours.size(); ++material) {
    const auto& c = mesh.colours[material];
    out += "MatlNew\nMatlFaceColor " + std::to_string(c[0]) + ' ' + std::to_string(c[1]) + ' ' +
           std::to_string(c[2]) + '\n';
    for (const MeshPiece& piece : mesh.pieces)
      for (const MeshPolygon& p : piece.polygons) {
        if (p.material != static_cast<int>(material)) continue;
        out += "ModelPolygonBegin\n";
        for (const MeshPoint& v : p.points) {
          out += "ModelPolygonVertex";
          number(out, v.x);
          number(out, v.y);
          number(out, v.z);
          out += '\n';
        }
        out += "ModelPolygonEnd\n";
      }
  }
  return out;
}

bool writeAircraftModels(const std::string& dir) {
  for (const AircraftMesh& mesh : demoAircraftMeshes()) {
    std::ofstream out(dir + mesh.model + ".kw", std::ios::binary);
    out << "# Written by artgen: the body of " << mesh.model << ".\n" << aircraftMeshScript(mesh);
    if (!out) {
      std::fprintf(stderr, "artgen: cannot write %s%s.kw\n", dir.c_str(), mesh.model.c_str());
      return false;
    }
  }
  return true;
}
