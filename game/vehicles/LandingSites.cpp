// The landing sites the ILS lamp and the landing key test.
#include "game/vehicles/LandingSites.h"

#include <cmath>

#include "game/hud/CHudMarkers.h"
#include "game/hud/CHudObjectives.h"
#include "game/vehicles/LandingApproach.h"
#include "game/weapons/Weapons.h"
#include "game/world/Vehicle.h"
#include "qClass/kwNode.h"
#include "qClass/kwTransform.h"
#include "qMath/qMath.h"

namespace {

constexpr char kCarrier[] = "acarrier_01";

// The site the lamp was told of this frame, and its corridor's target.
int g_lamp_site = -1;
// Means something only while g_lamp_site is not negative; a failed search leaves the old node
// here.
Node* g_lamp_target = nullptr;

// The site's node: the zone's LZ at top level, else its path; the carrier
// by its own name.
Node* siteNode(const LandingZone& z) {
  // The LZ name comes first, then the carrier, then the path. FindLandingVectors also prefers the
  // LZ name when it names the site.
  if (!z.lz.empty()) return ResolveNodePathPart(nullptr, z.lz);
  if (z.name == kCarrier) return ResolveNodePathPart(nullptr, kCarrier);
  return ResolveNodePath(z.path);
}

Vec3 worldPosition(Node* node) {
  // A missing node gives the origin. A site without second-corridor nodes thus gets an all-zero
  // start, which IlsApproachTarget reads as no second corridor.
  Vec3 p{0, 0, 0};
  if (node) kwNodeGetWorldPosition(node, &p);
  return p;
}

}  // namespace

void ResetLandingSites() {
  // Clear only resets the count, so the entries are wiped here to drop their old names and nodes.
  for (LandingSite& s : g_landing_sites.sites) s = LandingSite{};
  g_landing_sites.Clear();
}

void FindLandingVectors() {
  for (const LandingZone& z : g_landing_zones) {
    Node* node = siteNode(z);
    // A zone whose node is not in the world gets no site, so site and zone indices can differ.
    if (!node) continue;
    LandingSite site;
    site.node = node;
    kwNodeGetWorldCenter(node, &site.position);
    Node* v1 = ResolveNodePathPart(node, "landing_vector1");
    Node* v1b = ResolveNodePathPart(node, "landing_vector1b");
    Node* v2 = ResolveNodePathPart(node, "landing_vector2");
    Node* v2b = ResolveNodePathPart(node, "landing_vector2b");
    site.corridor1_start = worldPosition(v1);
    site.corridor1_end = worldPosition(v1b);
    site.corridor2_start = worldPosition(v2);
    site.corridor2_end = worldPosition(v2b);
    site.corridor1_target = v1b;
    site.corridor2_target = v2b;
    // A full table ends the search; the remaining zones get no site.
    if (!g_landing_sites.Add(site, z.lz.empty() ? z.name.c_str() : z.lz.c_str())) break;
  }
}

// Null past the last site, which is what ends the loop in IlsLampSite.
const LandingSite* LandingSiteAt(int index) {
  if (index < 0 || index >= g_landing_sites.count || index >= LANDING_SITES_MAX) return nullptr;
  const LandingSite& s = g_landing_sites.sites[index];
  return s.name[0] ? &s : nullptr;
}

void MakeLandingSites() {
  ResetLandingSites();
  FindLandingVectors();
}

// Returns the first site whose range and corridor both fit, or -1. The player's own state is
// checked once before the loop, as it is the same for every site.
int IlsLampSite(int standing, Node** target) {
  const CVehicle* p = g_player_vehicle;
  if (!p || standing >= 2) return -1;
  Vec3 c = p->position;
  if (p->node) kwNodeGetWorldCenter(p->node, &c);
  const float speed = qMthVecLength(p->velocity);
  Angles a{0, 0, 0};
  qMthMatrixToAngles(&p->matrix, &a);
  const IlsSettings& lim = g_ils_settings;
  // Roll and pitch count in both directions. Gear and flaps must both be down and at least one
  // site must exist.
  if (std::fabs(a.z) > lim.max_roll || std::fabs(a.x) > lim.max_pitch || !p->gear_down || !p->flaps_down ||
      speed > lim.max_speed || !LandingSiteAt(0))
    return -1;
  for (int i = 0; const LandingSite* s = LandingSiteAt(i); ++i) {
    if (!s->node || !(s->node->flags & KW_ACTIVE)) continue;
    const Vec3 d = qMthVecSub(c, s->position);
    // Squared miles against squared limits, which saves the root.
    const float d2 = qMthVecDot(d, d) * kHudUnitsToMiles * kHudUnitsToMiles;
    // The corridor test comes last, so the target is written only for the site that is returned.
    if (d2 <= lim.max_range && d2 >= lim.min_range && IlsApproachTarget(i, target)) return i;
  }
  return -1;
}

void TellIlsLamp() {
  // A run left by a tick outside the flying frame is none of this frame's.
  HudTakeIlsLampRun(nullptr);
  // Reset before the early return, so a frame in which the lamp is not due cannot reuse an older
  // site.
  g_lamp_site = -1;
  if (!HudIlsLampDue()) return;
  // The table must be rebuilt before it is searched, or the index would refer to the old sites.
  if (HudTakeLandingSitesAsk()) MakeLandingSites();
  g_lamp_site = IlsLampSite(GetFriendlyFire().level, &g_lamp_target);
  HudSetIlsApproach(g_lamp_site >= 0);
}

// Second half of the frame's work, after TellIlsLamp has chosen the site. Without a lamp run the
// kept approach stays as it is; with one it is forgotten unless the lamp is lit and a site was
// found.
void SettleIlsApproach() {
  int lit = 0;
  if (!HudTakeIlsLampRun(&lit)) return;
  g_approach_valid = 0;
  if (lit && g_lamp_site >= 0) KeepIlsApproach(g_lamp_site, g_lamp_target);
}
