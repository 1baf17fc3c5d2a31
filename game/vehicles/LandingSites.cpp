// The landing sites the ILS lamp and the landing key test.
#include "game/vehicles/LandingSites.h"

#include "game/hud/CHudObjectives.h"
#include "game/vehicles/LandingApproach.h"
#include "game/weapons/Weapons.h"
#include "qClass/kwTransform.h"

namespace {

constexpr char kCarrier[] = "acarrier_01";

// The site's node: the zone's LZ at top level, else its path; the carrier
// by its own name.
Node* siteNode(const LandingZone& z) {
  if (!z.lz.empty()) return ResolveNodePathPart(nullptr, z.lz);
  if (z.name == kCarrier) return ResolveNodePathPart(nullptr, kCarrier);
  return ResolveNodePath(z.path);
}

Vec3 worldPosition(Node* node) {
  Vec3 p{0, 0, 0};
  if (node) kwNodeGetWorldPosition(node, &p);
  return p;
}

}  // namespace

void ResetLandingSites() {
  for (LandingSite& s : g_landing_sites.sites) s = LandingSite{};
  g_landing_sites.Clear();
}

void FindLandingVectors() {
  for (const LandingZone& z : g_landing_zones) {
    Node* node = siteNode(z);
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
    if (!g_landing_sites.Add(site, z.lz.empty() ? z.name.c_str() : z.lz.c_str())) break;
  }
}

bool HudLandingSiteAt(int index, HudLandingSite* out) {
  if (index < 0 || index >= g_landing_sites.count || index >= LANDING_SITES_MAX) return false;
  const LandingSite& s = g_landing_sites.sites[index];
  if (!s.name[0]) return false;
  *out = {s.node, s.position};
  return true;
}

HudIlsLimits HudLandingLimits() {
  const IlsSettings& s = g_ils_settings;
  return {s.max_roll, s.max_pitch, s.max_speed, s.min_range, s.max_range};
}

void HudFindLandingSites() {
  ResetLandingSites();
  FindLandingVectors();
}

void ClearIlsApproach() { g_approach_valid = 0; }
int FriendlyFireLevel() { return GetFriendlyFire().level; }
