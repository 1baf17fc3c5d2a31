/*
 * Tests whether the player flies down one of a landing site's two corridors, remembers the site
 * that passed and later starts the approach animation for it. The remembered approach lives in the
 * globals below: KeepIlsApproach fills them and raises the valid flag, and StartAutoLanding needs
 * that flag and uses it up. The site's name links the two halves, since MatchLandingZone looks up
 * the mission's zone by it. ReadIlsSettings clears this state and loads the limits, so it has to
 * run before the tests of a new mission.
 */
#include "game/vehicles/LandingApproach.h"

#include <cmath>
#include <cstring>

#include "game/vehicles/Vehicles.h"
#include "game/world/Vehicle.h"
#include "qEffect/qEffAnim.h"
#include "qMath/qMath.h"
#include "qReader/qRdr.h"

IlsSettings g_ils_settings;
LandingSiteTable g_landing_sites;
std::vector<LandingZone> g_landing_zones;

int32_t g_approach_valid = 0;
Node* g_approach_site_node = nullptr;
Node* g_approach_target = nullptr;
char g_approach_site_name[LANDING_SITE_NAME_SIZE] = {};
Node* g_approach_lz_node = nullptr;

namespace {

// 350 knots give the default top speed of 18.004.
constexpr float kKnotsToUnits = 0.05144f;

// Cuts the name to 255 characters and ends it with a zero; null gives an empty name. The move
// allows source and destination to be the same buffer.
void copyName(char* out, const char* name) {
  const size_t n = name ? strnlen(name, LANDING_SITE_NAME_SIZE - 1) : 0;
  if (n) std::memmove(out, name, n);
  out[n] = '\0';
}

// Degrees between two unit vectors; the dot clamped, since rounding can push
// an exact alignment past 1.
float angleDegrees(const Vec3& a, const Vec3& b) {
  float d = qMthVecDot(a, b);
  d = d < -1 ? -1 : d > 1 ? 1 : d;
  return std::acos(d) / kQMthDegree;
}

// False for a zero vector.
bool unit(const Vec3& v, Vec3* out) {
  const float len = qMthVecLength(v);
  // Written as a negated test so that a length that is not a number fails too.
  if (!(len > 0) || !std::isfinite(len)) return false;
  *out = {v.x / len, v.y / len, v.z / len};
  return true;
}

// Two angles are measured against the corridor's axis: the flight direction, and the bearing from
// the player to the corridor's end. Past the end the bearing swings round to about 180 degrees and
// fails. The start only sets the axis, so a player still short of it can pass.
bool inCorridor(const Vec3& start, const Vec3& end, const Vec3& p, const Vec3& f) {
  Vec3 d, t;
  if (!unit(qMthVecSub(end, start), &d)) return false;
  if (!unit(qMthVecSub(end, p), &t)) return false;
  return angleDegrees(d, f) <= g_ils_settings.flight_vector_thres &&
         angleDegrees(d, t) <= g_ils_settings.position_vector_thres;
}

bool isZero(const Vec3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

// An empty name ends the table even below the count, so loops can stop at the first invalid index.
bool validIndex(int i) {
  return i >= 0 && i < g_landing_sites.count && i < LANDING_SITES_MAX && g_landing_sites.sites[i].name[0];
}

}  // namespace

bool LandingSiteTable::Add(const LandingSite& site, const char* name) {
  if (count >= LANDING_SITES_MAX) return false;
  sites[count] = site;
  // The name argument replaces whatever name came with the copied site.
  copyName(sites[count].name, name);
  ++count;
  return true;
}

void ReadIlsSettings() {
  // A new mission's world: no approach, and no node of the last one kept.
  g_approach_valid = 0;
  g_approach_site_node = g_approach_target = g_approach_lz_node = nullptr;
  g_approach_site_name[0] = 0;
  IlsSettings& s = g_ils_settings;
  // Defaults go in first, so a missing file or key leaves its limit at the default.
  s = IlsSettings{};
  QRdrNode* root = qRdrOpen("ILS.qrd", 0);
  if (!root) return;
  float v = 0;
  // Kept squared to be compared with squared distances: 8 becomes 64 times the factor, about
  // 0.001866.
  if (qRdrGetFloat(root, "MAXRANGE", &v)) s.max_range = v * v * kIlsRangeFactor;
  if (qRdrGetFloat(root, "MINRANGE", &v)) s.min_range = v * v * kIlsRangeFactor;
  if (qRdrGetFloat(root, "FLIGHT_VECTOR_THRES", &v)) s.flight_vector_thres = v;
  if (qRdrGetFloat(root, "POSITION_VECTOR_THRES", &v)) s.position_vector_thres = v;
  if (qRdrGetFloat(root, "MAX_PITCH", &v)) s.max_pitch = v * kQMthDegree;
  if (qRdrGetFloat(root, "MAX_ROLL", &v)) s.max_roll = v * kQMthDegree;
  if (qRdrGetFloat(root, "MAX_SPEED", &v)) s.max_speed = v * kKnotsToUnits;
  qRdrFree(root);
}

bool IlsApproachTarget(int site_index, Node** target) {
  if (!g_player_vehicle || !validIndex(site_index)) return false;
  const LandingSite& site = g_landing_sites.sites[site_index];
  const Vec3 p = g_player_vehicle->position;
  Vec3 f;
  // A player at rest has no flight direction and cannot be on an approach.
  if (!unit(g_player_vehicle->velocity, &f)) return false;
  // The first corridor wins if both fit. On failure the target is left as it was.
  if (inCorridor(site.corridor1_start, site.corridor1_end, p, f))
    *target = site.corridor1_target;
  else if (!isZero(site.corridor2_start) && inCorridor(site.corridor2_start, site.corridor2_end, p, f))
    *target = site.corridor2_target;
  else
    return false;
  return true;
}

void KeepIlsApproach(int site_index, Node* target) {
  // A bad index leaves the earlier approach in place.
  if (!validIndex(site_index)) return;
  const LandingSite& site = g_landing_sites.sites[site_index];
  g_approach_site_node = site.node;
  g_approach_valid = 1;
  g_approach_target = target;
  copyName(g_approach_site_name, site.name);
}

bool CheckIlsApproach(int site_index) {
  // Cleared before the test, so a fail forgets the old approach; its site name and nodes stay.
  g_approach_valid = 0;
  Node* target = nullptr;
  if (!IlsApproachTarget(site_index, &target)) return false;
  KeepIlsApproach(site_index, target);
  return true;
}

bool MatchLandingZone() {
  for (const LandingZone& z : g_landing_zones) {
    // Either of the zone's names may match, and the first zone that does wins. Without a match the
    // old zone node stays.
    if (z.name != g_approach_site_name && z.lz != g_approach_site_name) continue;
    g_approach_lz_node = ResolveNodePath(z.path);
    return true;
  }
  return false;
}

void StartAutoLanding() {
  if (!g_approach_valid || !MatchLandingZone()) return;
  // The carrier has its own animation and is passed no target; other sites pass the corridor's
  // target node.
  const bool carrier = std::strcmp(g_approach_site_name, "acarrier_01") == 0;
  if (Animation* anim = qEffAnimFind(carrier ? "carrier_approach" : "runway_approach"))
    qEffAnimActivate(anim, carrier ? nullptr : g_approach_target, 0, 0, 0);
  // One valid approach starts at most one landing. A failed zone match returns earlier and keeps
  // the flag.
  g_approach_valid = 0;
}

LandingSite* FindLandingSite(const char* name) {
  if (!name) return nullptr;
  for (int i = 0; validIndex(i); ++i)
    if (std::strcmp(g_landing_sites.sites[i].name, name) == 0) return &g_landing_sites.sites[i];
  return nullptr;
}

bool SetApproachSite(const LandingSite* site) {
  if (!site) return false;
  // The name must be copied first, because MatchLandingZone searches by it. It stays set even if
  // no zone matches, and the approach is marked invalid either way.
  copyName(g_approach_site_name, site->name);
  const bool matched = MatchLandingZone();
  g_approach_valid = 0;
  return matched;
}

void ResetLandingApproach() {
  g_approach_valid = 0;
  g_approach_site_node = g_approach_target = g_approach_lz_node = nullptr;
  g_approach_site_name[0] = '\0';
}
