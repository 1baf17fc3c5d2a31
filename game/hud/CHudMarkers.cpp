// The navigation markers' list, its selection and its per-frame update.
#include "game/hud/CHudMarkers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/hud/CHud.h"
#include "game/hud/CHudTape.h"
#include "game/hud/Hud.h"
#include "game/world/Vehicle.h"
#include "qClass/kwCopy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwQuery.h"
#include "qClass/kwTransform.h"
#include "qMath/qMath.h"

namespace {

// Turns objectives, landing zones and waypoints into markers, keeps each one's range and bearing
// current, and lets one be selected at a time. Add fills what is known at once and leaves range
// and bearing at 0 until Update has run with a player present. Update also refreshes the
// selectable objectives from the facts their targets point at, and moves the selection on when its
// objective can no longer be selected. The selection is held as a flag on the marker and as an
// index to step from; SelectIndex sets both. The free functions at the end forward to one shared
// list.
constexpr float kCaptionSeconds = 8.0f;
constexpr float kRadiansToDegrees = 57.29577951f;
constexpr float kOverviewOffset = 100.0f;
// The series start a hundred apart, so sorting by id also groups the markers by kind: the third
// waypoint added gets 302.
constexpr int32_t kFirstIds[HUD_MARKER_KINDS] = {0, 100, 200, 300};
const char* const kPrefixes[HUD_MARKER_KINDS] = {"PRI ", "SEC ", "LZ ", "WP "};

// A null node gives the origin, so callers need no check of their own.
Vec3 centreOf(Node* node) {
  Vec3 c{0, 0, 0};
  if (node) kwNodeGetWorldCenter(node, &c);
  return c;
}

// Adds d on all three axes, so the point ends up about 1.73 times d away: 100 gives roughly 173
// units.
Vec3 offset(const Vec3& p, float d) { return {p.x + d, p.y + d, p.z + d}; }

Angles anglesTo(const Vec3& from, const Vec3& to) {
  Angles a{0, 0, 0};
  qMthAnglesTo(&from, &to, &a);
  return a;
}

// Left squared because callers only compare distances, which needs no root.
float distanceSq(const Vec3& a, const Vec3& b) {
  const Vec3 d = qMthVecSub(a, b);
  return qMthVecDot(d, d);
}

// The largest extent of a node's own box.
float boxSize(const Node* node) {
  // The box holds its minima in 0..2 and its maxima in 3..5. A box from (-2, 0, -5) to (2, 3, 7)
  // has extents 4, 3 and 12, so the size is 12.
  float size = 0;
  for (int i = 0; i < 3; ++i) size = std::max(size, node->bbox[i + 3] - node->bbox[i]);
  return size;
}

// The segment between the two nodes meets no intersection surface but
// their own; their own surfaces are switched off for the query and put
// back as they were. A failed query counts as in sight.
bool inSight(Node* from, Node* to) {
  Node* world = HudInstance().world;
  if (!world || !from || !to) return true;
  const Vec3 a = centreOf(from), b = centreOf(to);
  const bool from_on = (from->flags & KW_INTERSECT_SURFACE) != 0;
  const bool to_on = (to->flags & KW_INTERSECT_SURFACE) != 0;
  // The segment runs between the two centres, so either node's own surfaces could otherwise block
  // it. Both flags are read before this point, since the call changes them.
  kwNodeSetIntersectSurface(from, 0);
  kwNodeSetIntersectSurface(to, 0);
  KWHitList hits{};
  const int result = kwDISegment(world, &hits, a.x, a.y, a.z, b.x, b.y, b.z);
  kwNodeSetIntersectSurface(to, to_on);
  kwNodeSetIntersectSurface(from, from_on);
  return result != 0 || hits.count == 0;
}

}  // namespace

const HudObjectiveFacts& CHudMarker::Facts() const {
  // Stands in for a missing target as well as for the other kinds, so the returned reference can
  // be read without a check. Its defaults are neither awake nor with a view, which makes such an
  // objective unselectable.
  static const HudObjectiveFacts kNone;
  if ((kind == MARKER_PRIMARY || kind == MARKER_SECONDARY) && target)
    return *static_cast<const HudObjectiveFacts*>(target);
  return kNone;
}

// An objective prefers the inactive node that UpdateObjective last picked and falls back to its
// view node. The result may be null.
Node* CHudMarker::HealthNode() const {
  if (kind == MARKER_LANDING) return static_cast<Node*>(const_cast<void*>(target));
  if (kind == MARKER_WAYPOINT) return nullptr;
  return nearest_node ? nearest_node : Facts().view_node;
}

std::string HudMarkerLabel(int kind, const char* name) {
  if (kind == MARKER_LANDING && (!name || !name[0])) return "LZ Runway";
  // Must come before the prefix table is indexed; an unknown kind gets its bare name.
  if (kind < 0 || kind >= HUD_MARKER_KINDS) return name ? name : "";
  return std::string(kPrefixes[kind]) + (name ? name : "");
}

void HudMarkerRangeBearing(const Vec3& point, const Vec3& player, float* range, float* bearing) {
  // Height is ignored, so the range is the horizontal one. dz is taken from the point to the
  // player, which makes negative z bearing 0.
  const float dx = point.x - player.x, dz = player.z - point.z;
  float d = std::sqrt(dx * dx + dz * dz);
  // Keeps the range above zero when the point lies exactly at the player.
  if (d == 0) d = 0.1f;
  *range = d * kHudUnitsToMiles;
  // Turns the counterclockwise angle from +x into a clockwise bearing. For dx = -10, dz = 0 the
  // angle is 180, which gives -90 and then 270. The difference never falls below -90, so adding
  // 360 once is enough.
  float b = 90.0f - std::atan2(dz, dx) * kRadiansToDegrees;
  if (b < 0) b += 360.0f;
  *bearing = b;
}

CHudMarkers::CHudMarkers() { Clear(); }

// The returned index is the marker's place at the end of the list and holds only until the next
// Sort or Clear.
int CHudMarkers::Add(int kind, const void* target, int active, const char* name) {
  // Each marker has its own allocation, so a waypoint's target, which points into the marker
  // itself, stays valid while the vector grows or is sorted.
  auto marker = std::make_unique<CHudMarker>();
  CHudMarker& m = *marker;
  if (kind >= 0 && kind < HUD_MARKER_KINDS) {
    m.id = counters[kind]++;
  } else {
    m.id = kind;
  }
  m.kind = kind;
  m.target = target;
  m.active = active;
  m.caption_time = kCaptionSeconds;
  switch (kind) {
    case MARKER_PRIMARY:
    case MARKER_SECONDARY: {
      const HudObjectiveFacts& f = m.Facts();
      m.label = HudMarkerLabel(kind, f.lines[0].c_str());
      m.description = f.lines[1];
      m.zoom = f.zoom;
      m.fixed_zoom = f.fixed_zoom;
      if (f.view_group >= 0) {
        // A nonzero count switches on the search for the group's nearest vehicle in
        // UpdateObjective, which supplies the position; until then it stays at the origin.
        m.target_count = 1;
      } else if (f.view_node) {
        m.target_count = f.moving_view;
        m.position = centreOf(f.view_node);
        m.view_from = f.camera_position;
        m.view_angles = anglesTo(m.view_from, m.position);
      } else {
        // Only the camera is set here; UpdateObjective copies view_position into the marker's
        // position once the objective is selectable.
        m.view_from = f.camera_position;
        m.view_angles = anglesTo(m.view_from, f.view_position);
      }
      break;
    }
    case MARKER_LANDING:
      m.label = HudMarkerLabel(kind, name);
      m.position = centreOf(static_cast<Node*>(const_cast<void*>(target)));
      m.view_from = offset(m.position, kOverviewOffset);
      m.view_angles = anglesTo(m.view_from, m.position);
      break;
    case MARKER_WAYPOINT:
      m.label = HudMarkerLabel(kind, name);
      if (target) m.waypoint.point = *static_cast<const Vec3*>(target);
      m.waypoint.label = name ? name : "";
      // The record is the marker's own: the caller's point may go.
      m.target = &m.waypoint;
      m.position = m.waypoint.point;
      m.view_from = offset(m.position, kOverviewOffset);
      m.view_angles = anglesTo(m.view_from, m.position);
      break;
    default:
      m.label = name ? name : "";
      break;
  }
  markers.push_back(std::move(marker));
  return Count() - 1;
}

// Destroys the markers, so pointers obtained from Get end here. Ids start over, and the next
// Update looks for the camera again; the display settings are kept.
void CHudMarkers::Clear() {
  markers.clear();
  std::copy(std::begin(kFirstIds), std::end(kFirstIds), counters);
  selection = 0;
  camera = nullptr;
  camera_sought = 0;
}

void CHudMarkers::Sort() {
  std::stable_sort(markers.begin(), markers.end(), [](const auto& a, const auto& b) { return a->id < b->id; });
  // The selection follows its marker, not its old place.
  const int selected = SelectedIndex();
  if (selected >= 0) selection = selected;
}

// The index must be in range, which callers ensure. All flags are cleared first so that only one
// marker stays selected.
void CHudMarkers::SelectIndex(int index) {
  for (auto& m : markers) m->selected = 0;
  markers[index]->selected = 1;
  markers[index]->caption_time = kCaptionSeconds;
  selection = index;
}

void CHudMarkers::Select(int id) {
  for (int i = 0; i < Count(); ++i)
    if (markers[i]->id == id) {
      SelectIndex(i);
      return;
    }
  // An unknown id leaves nothing flagged, but the index stays, so Next and Prev continue from the
  // old place.
  for (auto& m : markers) m->selected = 0;
}

bool CHudMarkers::Selectable(int index) const {
  if (index < 0 || index >= Count()) return false;
  const CHudMarker& m = *markers[index];
  if (m.kind == MARKER_LANDING || m.kind == MARKER_WAYPOINT) return true;
  if (m.kind != MARKER_PRIMARY && m.kind != MARKER_SECONDARY) return false;
  const HudObjectiveFacts& f = m.Facts();
  return f.awake && !f.completed && f.has_view && !f.invisible;
}

// The end is exclusive and tested with !=, so step must land on it exactly. An empty range returns
// false and leaves the selection alone.
bool CHudMarkers::SelectIn(int from, int to, int step) {
  for (int i = from; i != to; i += step)
    if (Selectable(i)) {
      SelectIndex(i);
      return true;
    }
  return false;
}

void CHudMarkers::Next() {
  const int n = Count();
  if (n == 0) return;
  // With 5 markers and selection 3, index 4 is tried first, then 0 to 3. The current marker comes
  // last, so it stays selected when no other qualifies.
  const int start = selection + 1 >= n || selection + 1 < 0 ? 0 : selection + 1;
  if (!SelectIn(start, n, 1)) SelectIn(0, start, 1);
}

void CHudMarkers::Prev() {
  const int n = Count();
  if (n == 0) return;
  // The mirror of Next: from selection 3 of 5 the order is 2, 1, 0, then 4, 3.
  const int start = selection - 1 < 0 || selection - 1 >= n ? n - 1 : selection - 1;
  if (!SelectIn(start, -1, -1)) SelectIn(n - 1, start, -1);
}

void CHudMarkers::Reselect() {
  const int n = Count();
  if (n == 0) return;
  // Unlike Next, the search begins at the current index itself.
  const int start = selection < 0 || selection >= n ? 0 : selection;
  if (!SelectIn(start, n, 1)) SelectIn(0, start, 1);
}

void CHudMarkers::UpdateObjective(CHudMarker& m) {
  const int index = static_cast<int>(std::find_if(markers.begin(), markers.end(),
                                                  [&m](const auto& p) { return p.get() == &m; }) -
                                     markers.begin());
  if (!Selectable(index)) {
    // An objective that drops out passes its selection on; its position is no longer refreshed,
    // though Update still measures the range to it.
    if (m.selected) Reselect();
    return;
  }
  const HudObjectiveFacts& f = m.Facts();
  const CVehicle* player = g_player_vehicle;
  // The position has three sources, and the last to succeed wins: the view position, the nearest
  // active node, then the group's nearest vehicle.
  m.position = f.view_position;
  if (!f.inactive_nodes.empty() && player) {
    Node* nearest = nullptr;
    float best = 0;
    for (Node* n : f.inactive_nodes) {
      if (!n || !(n->flags & KW_ACTIVE)) continue;
      const float d = distanceSq(centreOf(n), player->position);
      // The null test comes first because best holds no real distance until a node has been taken.
      if (!nearest || d < best) nearest = n, best = d;
    }
    if (nearest) {
      m.position = centreOf(nearest);
      m.nearest_node = nearest;
      m.in_sight = inSight(player->node, nearest);
    }
  }
  if (m.target_count && f.view_group >= 0 && player) {
    const CVehicle* nearest = nullptr;
    float best = 0;
    for (const CVehicle* v = g_vehicle_list.first; v; v = v->next) {
      if (v == player || v->state == VEHICLE_DEAD || v->group != f.view_group) continue;
      const float d = distanceSq(v->position, player->position);
      if (!nearest || d < best) nearest = v, best = d;
    }
    if (nearest) {
      m.position = nearest->position;
      if (Node* node = nearest->node) {
        // The "destroyed" subnode's box is used when there is one. A size of 20 gives a radius of
        // 10 and a camera 20 units off on each axis.
        Node* destroyed = kwNodeFindSubNodeEx(node, "destroyed", 0, 0);
        const float size = boxSize(destroyed ? destroyed : node);
        m.radius = size / 2;
        m.view_from = offset(m.position, size);
        m.view_angles = anglesTo(m.view_from, m.position);
      }
    }
  }
  // The primary flag is read again each time, so an objective can change kind and then needs an id
  // from the other series.
  const int kind = f.primary ? MARKER_PRIMARY : MARKER_SECONDARY;
  if (kind != m.kind) {
    // Each series only grows: an id handed out once is never handed out
    // again, so two markers never share one.
    m.kind = kind;
    m.id = counters[kind]++;
    m.label = HudMarkerLabel(kind, f.lines[0].c_str());
    m.label_fresh = 1;
    resort_ = true;
  }
}

void CHudMarkers::Update(int index) {
  // Searched for once per list, even if nothing is found; Clear allows another try.
  if (!camera_sought) {
    camera = kwListFindNode(KW_LIST_CAMERAS, "camera2");
    camera_sought = 1;
  }
  const int n = Count();
  // A negative index updates the whole list. One past the end updates nothing: index 7 of 5 gives
  // first 7 and last 5.
  const int first = index < 0 ? 0 : index, last = index < 0 ? n : std::min(index + 1, n);
  resort_ = false;
  for (int i = first; i < last; ++i) {
    CHudMarker& m = *markers[i];
    if (m.kind == MARKER_PRIMARY || m.kind == MARKER_SECONDARY) UpdateObjective(m);
    if (g_player_vehicle) HudMarkerRangeBearing(m.position, g_player_vehicle->position, &m.range, &m.bearing);
  }
  // Sorted after the pass: a sort inside it would move markers under the
  // loop's index.
  if (resort_) Sort();
}

// Out of range gives null, so SelectedIndex's -1 can be passed straight in.
CHudMarker* CHudMarkers::Get(int index) { return index >= 0 && index < Count() ? markers[index].get() : nullptr; }

int CHudMarkers::SelectedIndex() const {
  for (int i = 0; i < Count(); ++i)
    if (markers[i]->selected) return i;
  return -1;
}

float CHudMarkers::NearestLandingRange() const {
  // The largest float is returned when the list has no landing zone.
  float nearest = std::numeric_limits<float>::max();
  for (const auto& m : markers)
    if (m->kind == MARKER_LANDING) nearest = std::min(nearest, m->range);
  return nearest;
}

CHudMarkers& HudMarkers() {
  // Never destroyed: a mission may be freed by another static's destructor
  // at exit, after a function-local list would be gone.
  static CHudMarkers* const markers = new CHudMarkers;
  return *markers;
}

bool HudTapeSelectedMarker(HudTapeMarker* out) {
  const CHudMarker* m = HudMarkers().Get(HudMarkers().SelectedIndex());
  // Without a selection, out is left untouched.
  if (!m) return false;
  out->bearing = m->bearing;
  out->range = m->range;
  switch (m->kind) {
    case MARKER_PRIMARY:
    case MARKER_SECONDARY:
      // The objective's bare name, without the "PRI " or "SEC " its label carries.
      out->name = m->Facts().lines[0];
      break;
    case MARKER_WAYPOINT:
      out->name = m->waypoint.label;
      break;
    default:
      out->name = m->label;
      break;
  }
  return true;
}

void HudAddMarker(int kind, const void* target, int active, const char* name) {
  HudMarkers().Add(kind, target, active, name);
}
void HudClearMarkers() { HudMarkers().Clear(); }
void HudSortMarkers() { HudMarkers().Sort(); }
void HudSelectMarker(int id) { HudMarkers().Select(id); }
void HudSelectNextMarker() { HudMarkers().Next(); }
void HudSelectPrevMarker() { HudMarkers().Prev(); }
CHudMarker* HudGetMarker(int index) { return HudMarkers().Get(index); }
int HudMarkerCount() { return HudMarkers().Count(); }
int HudSelectedMarker() { return HudMarkers().SelectedIndex(); }
void HudUpdateMarkers(int index) { HudMarkers().Update(index); }
float HudNearestLandingRange() { return HudMarkers().NearestLandingRange(); }
