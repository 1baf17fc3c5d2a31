// The landing approach: the limits of "ILS.qrd", the corridor test against
// the landing sites, the site of the last valid approach and the start of the
// approach animation the landing key hands over to.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/vehicles/PlayerPlacement.h"
#include "qMath/qMath.h"

struct Node;

// Squared world distance to the factor the lamp's ranges are kept in.
constexpr float kIlsRangeFactor = 0.000029155335f;

struct IlsSettings {
  float max_range = 0.0018659414f;     // range 8, squared x factor
  float min_range = 7.288834e-6f;      // range 0.5
  float flight_vector_thres = 0.2617994f;    // degrees
  float position_vector_thres = 0.2617994f;  // degrees
  float max_pitch = 0.2617994f;  // radians
  float max_roll = 0.2617994f;   // radians
  float max_speed = 18.004f;     // units per second
};
extern IlsSettings g_ils_settings;

enum : int { LANDING_SITE_NAME_SIZE = 256, LANDING_SITES_MAX = 32 };

struct LandingSite {
  Node* node = nullptr;
  char name[LANDING_SITE_NAME_SIZE] = {};
  Vec3 position = {0, 0, 0};
  Vec3 corridor1_start = {0, 0, 0}, corridor1_end = {0, 0, 0};
  Vec3 corridor2_start = {0, 0, 0}, corridor2_end = {0, 0, 0};  // all zero: no second corridor
  Node* corridor1_target = nullptr;
  Node* corridor2_target = nullptr;
};

// Filled by the HUD's landing guidance; the first site with an empty name,
// or the count, ends it.
struct LandingSiteTable {
  LandingSite sites[LANDING_SITES_MAX];
  int32_t count = 0;
  // Copies the name cut to fit; false when the table is full.
  bool Add(const LandingSite& site, const char* name);
  void Clear() { count = 0; }
};
extern LandingSiteTable g_landing_sites;

// The mission's landing zones: a first name, a node path, a second name.
struct LandingZone {
  std::string name;
  NodePath path;
  std::string lz;
};
extern std::vector<LandingZone> g_landing_zones;

extern int32_t g_approach_valid;
extern Node* g_approach_site_node;
extern Node* g_approach_target;
extern char g_approach_site_name[LANDING_SITE_NAME_SIZE];
extern Node* g_approach_lz_node;

// ReadIlsSettings (in Vehicles.h): defaults, then the keys "ILS.qrd" has.
// The corridor test alone: true with the corridor's target node when the
// player flies down one of the site's corridors; the kept approach stays.
bool IlsApproachTarget(int site_index, Node** target);
// The site's approach kept as the last valid one.
void KeepIlsApproach(int site_index, Node* target);
// The corridor test, its pass kept as the last valid approach and a fail
// forgetting it.
bool CheckIlsApproach(int site_index);
bool MatchLandingZone();
void StartAutoLanding();
// The last valid approach and its site forgotten (the carrier's landing
// ended).
void ResetLandingApproach();
LandingSite* FindLandingSite(const char* name);
bool SetApproachSite(const LandingSite* site);
