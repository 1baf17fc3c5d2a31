// The objectives: "objectives.qrd" read into the mission, the objectives'
// timers, conditions and links, the decision, and the objective views.
#include "game/mission/Objectives.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "game/hud/CHudInset.h"
#include "game/hud/CHudMarkers.h"
#include "game/hud/CHudObjectives.h"
#include "game/hud/Hud.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionCalls.h"
#include "game/mission/MissionContent.h"
#include "game/mission/MissionTimer.h"
#include "game/vehicles/CameraViews.h"
#include "game/vehicles/LandingSites.h"
#include "game/weapons/Weapons.h"
#include "game/world/MissionLog.h"
#include "game/world/World.h"
#include "platform/plat_file.h"
#include "qClass/kwCamera.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwTransform.h"
#include "qEffect/qEffAnim.h"
#include "qError/qError.h"
#include "qImage/qImgTexture.h"
#include "qMath/qMath.h"
#include "qNetwork/qNetwork.h"
#include "qReader/qRdr.h"
#include "qSound/qSound.h"
#include "qUtil/qLoc.h"
#include "qUtil/qUtlTimer.h"

namespace {

constexpr int kMsgTimeUp = 16404;
constexpr int kMsgMissionFailed = 16405;
constexpr int kMsgMissionComplete = 16406;
constexpr float kExpiryMessageSeconds = 5.0f;
constexpr float kCompletionMessageSeconds = 3.0f;
constexpr float kEndDelay = 3.0f;
// What the vehicles of a group that an objective counts are given: wherever
// the player flies, they take part.
constexpr RangeCylinder kCountedEnemyZone = {81000000.0f, 9000.0f, -9000.0f};
// Offset from the viewed point to the camera when an objective has a view but the file gives no
// camera place for it.
constexpr Vec3 kDefaultViewDelta = {0, 20, 20};
// Added to an index to ask for that objective again: code 1003 stands for index 3.
// SelectObjectiveView takes it off before use, so plain indices must stay below 1000.
constexpr int kIndexRecall = 1000;
constexpr int kDefaultLives = 1;

const int32_t kStationsAam[kPlayerStations] = {0, 2, 4, 15, 8, 4, 6};
const int32_t kStationsAgm[kPlayerStations] = {1, 3, 4, 14, 15, 5, 20};

// ---- the reader tree

std::span<QRdrNode> items(QRdrNode* value) {
  // Lets a single value and a list be read alike: a lone value becomes a span of one. Element 0 of
  // a list holds its length with itself included, so a stored 4 means three items, at 1 to 3. A
  // missing value gives an empty span.
  if (!value) return {};
  if (value->type != QRDR_LIST) return {value, 1};
  const int32_t n = value->value.list[0].value.i;
  return {value->value.list + 1, static_cast<size_t>(n > 1 ? n - 1 : 0)};
}

bool isNumber(const QRdrNode& n) { return n.type == QRDR_INT || n.type == QRDR_FLOAT; }
// Any type other than an integer is read as a float, so callers check isNumber first.
float numberOf(const QRdrNode& n) { return n.type == QRDR_INT ? static_cast<float>(n.value.i) : n.value.f; }
const char* text(const QRdrNode& n) { return n.type == QRDR_STRING ? n.value.text : nullptr; }
bool isText(const QRdrNode& n, const char* word) {
  const char* t = text(n);
  return t && std::strcmp(t, word) == 0;
}

// A presence key counts wherever it stands, the end of a list included.
bool present(QRdrNode* list, const char* key, int depth = 0) {
  // Searches nested lists too. The depth limit bounds the recursion, and anything nested deeper
  // counts as absent.
  if (!list || list->type != QRDR_LIST || depth > QRDR_MAX_DEPTH) return false;
  for (QRdrNode& n : items(list))
    if (isText(n, key) || (n.type == QRDR_LIST && present(&n, key, depth + 1))) return true;
  return false;
}

Node* findNode(const char* name) { return name ? kwListFindNode(KW_LIST_ALL, name) : nullptr; }

QSndSound* findSound(QRdrNode* list, const char* key) {
  QRdrNode* v = qRdrFindKey(list, key);
  std::span<QRdrNode> s = items(v);
  return !s.empty() && text(s[0]) ? qSndFind(text(s[0])) : nullptr;
}

std::string textValue(QRdrNode* list, const char* key) {
  std::span<QRdrNode> s = items(qRdrFindKey(list, key));
  return !s.empty() && text(s[0]) ? text(s[0]) : "";
}

// Items that are not texts are skipped, so later texts move up: "a", 3, "b" gives two entries, "a"
// and "b".
std::vector<std::string> texts(QRdrNode* value) {
  std::vector<std::string> out;
  for (QRdrNode& n : items(value))
    if (text(n)) out.emplace_back(text(n));
  return out;
}

// An empty text is returned as it is, without a lookup. The pointer is read at once, so it must
// not be null.
std::string localised(const char* t) { return *t ? CollapseObjectiveText(QLocString(t)) : std::string(); }

// One read: the first value of the wrong type in a timer, traveller, dormancy,
// nap or view key fails it, and nothing it read is kept; other keys of the
// wrong type are left out (whole).
struct Reader {
  // Two kinds of error live here. fail marks the whole read as failed, and ReadObjectivesTree then
  // drops it; ignore reports the key and lets the read go on.
  const char* file;
  bool failed = false;

  void fail(const char* key) {
    // Just the first failure is reported; later ones in the same read change nothing.
    if (!failed) qErrReport(QERR_DATA, __FILE__, __LINE__, "%s: %s has a value of the wrong type", file, key);
    failed = true;
  }
  // min..max numbers; absent: false, nothing written.
  bool numbers(QRdrNode* list, const char* key, float* out, int min, int max) {
    // Counts the leading numbers and stops at the first other value. With limits 1 to 4, the items
    // 10, 5 pass and leave out[2] and out[3] as the caller set them, while 10, "x" fails because a
    // wrong value stands inside the limit. Items past max are not looked at. On failure, some of
    // out may already be written.
    QRdrNode* v = qRdrFindKey(list, key);
    if (!v) return false;
    std::span<QRdrNode> s = items(v);
    int k = 0;
    for (; k < static_cast<int>(s.size()) && k < max; ++k) {
      if (!isNumber(s[k])) break;
      out[k] = numberOf(s[k]);
    }
    if (k < min || (k < max && k < static_cast<int>(s.size()))) {
      fail(key);
      return false;
    }
    return true;
  }
  // Stricter than whole: a float here fails the read instead of being cut to its whole part.
  bool integer(QRdrNode* list, const char* key, int32_t* out) {
    QRdrNode* v = qRdrFindKey(list, key);
    if (!v) return false;
    std::span<QRdrNode> s = items(v);
    if (s.empty() || s[0].type != QRDR_INT) {
      fail(key);
      return false;
    }
    *out = s[0].value.i;
    return true;
  }
  // The keys whose wrong type does not end the read: reported, and the key
  // is left out.
  void ignore(const char* key) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "%s: %s has a value of the wrong type: ignored", file, key);
  }
  // A whole number of such a key; a float counts by its whole part.
  bool whole(QRdrNode* list, const char* key, int32_t* out) {
    // On a missing or wrong value *out is left alone, so the caller's default stands.
    QRdrNode* v = qRdrFindKey(list, key);
    if (!v) return false;
    std::span<QRdrNode> s = items(v);
    if (s.empty() || !wholeOf(s[0], out)) {
      ignore(key);
      return false;
    }
    return true;
  }
  // Objective numbers, as written (1-based), at most `max`.
  int numberList(QRdrNode* list, const char* key, int32_t* out, int max) {
    // One wrong entry drops the list: the count returned is 0, even if earlier entries were
    // already written to out. Entries past max are still checked for type but not stored.
    QRdrNode* v = qRdrFindKey(list, key);
    if (!v) return 0;
    int k = 0;
    for (QRdrNode& n : items(v)) {
      int32_t number = 0;
      if (!wholeOf(n, &number)) {
        ignore(key);
        return 0;
      }
      if (k < max) out[k++] = number;
    }
    return k;
  }
  static bool wholeOf(const QRdrNode& n, int32_t* out) {
    // The bound of 2e9 lies below the largest 32-bit integer, so the cast can't overflow, and a
    // NaN fails the comparison. The cast cuts toward zero: 2.9 becomes 2 and -2.9 becomes -2.
    if (n.type == QRDR_INT) *out = n.value.i;
    else if (n.type == QRDR_FLOAT && std::fabs(n.value.f) < 2e9f) *out = static_cast<int32_t>(n.value.f);
    else return false;
    return true;
  }
  // Three leading numbers in a list are enough; further items are allowed and not read.
  static bool isPoint(QRdrNode& n) {
    std::span<QRdrNode> s = items(&n);
    return n.type == QRDR_LIST && s.size() >= 3 && isNumber(s[0]) && isNumber(s[1]) && isNumber(s[2]);
  }
  bool point(QRdrNode& n, const char* key, Vec3* out) {
    std::span<QRdrNode> s = items(&n);
    if (!isPoint(n)) {
      fail(key);
      return false;
    }
    *out = {numberOf(s[0]), numberOf(s[1]), numberOf(s[2])};
    return true;
  }
};

// The links as written, resolved once the count is known.
constexpr int32_t kAbsent = INT32_MIN;
// Holds the 1-based numbers of the file until each section has been read, since an objective may
// name one that comes later. kAbsent marks a key that was not written, so that a written 0 or -1
// can still be reported as out of range.
struct RawLinks {
  int32_t tick = kAbsent, sleep = kAbsent, nap = kAbsent, primary = kAbsent, hide = kAbsent;
  int32_t wake[kWakeListSize] = {}, wake_sleep[kWakeListSize] = {};
  int wake_count = 0, wake_sleep_count = 0;
};

// The first text is the animation, the second, if there is one, the node it is started on. A
// missing key gives an empty name, which startAnim takes as nothing to do.
ObjectiveAnim anim(QRdrNode* list, const char* key) {
  std::vector<std::string> t = texts(qRdrFindKey(list, key));
  ObjectiveAnim a;
  if (!t.empty()) a.name = t[0];
  if (t.size() > 1) a.node = t[1];
  return a;
}

// Follows a path of names: the first is looked up among the nodes of the world, and each later one
// among the descendants of the node found before it. If a step finds nothing, the rest is skipped
// and the result is null. MOVEABLE is taken as a flag just for callers that pass the second
// argument; for others it is a name like any other.
Node* nodePath(QRdrNode* value, bool* moveable = nullptr) {
  Node* node = nullptr;
  bool first = true;
  for (QRdrNode& n : items(value)) {
    const char* t = text(n);
    if (!t) continue;
    if (moveable && std::strcmp(t, "MOVEABLE") == 0) {
      *moveable = true;
    } else if (first) {
      node = findNode(t);
      first = false;
    } else if (node) {
      node = kwNodeFindDescendant(node, t);
    }
  }
  return node;
}

// Heading and pitch that look from `from` at `at`.
Vec3 lookAngles(const Vec3& from, const Vec3& at) {
  const float dx = at.x - from.x, dy = at.y - from.y, dz = at.z - from.z;
  // Pitch is positive when looking down. From (0, 20, 20) at the origin, dy and dz are -20, so the
  // pitch is 45 degrees and the heading 180 degrees, both in radians.
  return {-std::atan2(dy, std::sqrt(dx * dx + dz * dz)), std::atan2(dx, dz), 0};
}

// What to look at comes from one of three keys, in this order: a node, a fixed point, a vehicle
// group. Later code depends on this order, since the camera place is worked out from view_position
// and the angles from both.
void readView(Reader& r, QRdrNode* s, CObjective& o) {
  if (QRdrNode* v = qRdrFindKey(s, "VIEW_OBJ_NODE")) {
    bool moveable = false;
    o.view_node = nodePath(v, &moveable);
    o.moving_view = moveable;
    o.has_view = true;
    if (o.view_node) kwNodeGetWorldPosition(o.view_node, &o.view_position);
  } else if (QRdrNode* p = qRdrFindKey(s, "VIEW_OBJ_POS")) {
    r.point(*p, "VIEW_OBJ_POS", &o.view_position);
    o.has_view = true;
  } else {
    int32_t group = -1;
    if (r.integer(s, "VIEW_VEH_GROUP", &group)) {
      o.view_group = group;
      o.has_view = o.moving_view = true;
    }
  }
  float from[6] = {};
  // VIEW_FROM_POS wins over VIEW_FROM_DELTA. With the view point at (1000, 0, 2000), a delta of
  // (0, 50, -100) puts the camera at (1000, 50, 1900), while the same numbers as a position are
  // taken as they stand.
  const bool absolute = qRdrFindKey(s, "VIEW_FROM_POS") != nullptr;
  QRdrNode* key = qRdrFindKey(s, absolute ? "VIEW_FROM_POS" : "VIEW_FROM_DELTA");
  const int given = key ? static_cast<int>(items(key).size()) : 0;
  if (key && r.numbers(s, absolute ? "VIEW_FROM_POS" : "VIEW_FROM_DELTA", from, 3, 6)) {
    const Vec3 at = {from[0], from[1], from[2]};
    o.camera_position = absolute ? at : Vec3{o.view_position.x + at.x, o.view_position.y + at.y, o.view_position.z + at.z};
    o.view_from_given = true;
    // The angles are used when all six numbers are there. With four or five the read still passes,
    // but the angles are computed from the camera to the view point.
    o.view_angles_given = given >= 6;
    if (o.view_angles_given) o.camera_angles = {from[3] * kQMthDegree, from[4] * kQMthDegree, from[5] * kQMthDegree};
  } else if (o.has_view) {
    const Vec3& p = o.view_position;
    o.camera_position = {p.x + kDefaultViewDelta.x, p.y + kDefaultViewDelta.y, p.z + kDefaultViewDelta.z};
  }
  if (!o.view_angles_given) o.camera_angles = lookAngles(o.camera_position, o.view_position);
  o.view_animation = textValue(s, "VIEW_ANIMATION");
  // A view animation that exists is a view by itself, even when no node, point or group was given.
  if (!o.view_animation.empty() && qEffAnimFind(o.view_animation.c_str())) o.has_view = true;
  float zoom = 0;
  // VIEW_ZOOM hides OBJECT_ZOOM and marks the zoom as fixed; the mark later goes to
  // PlaceFlybyCamera with the zoom.
  if (r.numbers(s, "VIEW_ZOOM", &zoom, 1, 1)) {
    o.zoom = zoom;
    o.fixed_zoom = true;
  } else if (r.numbers(s, "OBJECT_ZOOM", &zoom, 1, 1)) {
    o.zoom = zoom;
  }
  std::span<QRdrNode> sound = items(qRdrFindKey(s, "READ_SOUND"));
  if (!sound.empty() && text(sound[0])) o.read_sound = qSndFind(text(sound[0]));
}

// Reads the items by position with the cursor k: who travels (a node name or a group number), an
// optional APPROACHING, the target (a node name or a point), the radius, an optional count, then
// flag words. A node that isn't found is reported without failing the read, but an item of the
// wrong type fails it.
void readTravelers(Reader& r, QRdrNode* v, CObjective& o, int number) {
  std::span<QRdrNode> s = items(v);
  size_t k = 0;
  auto bad = [&] { r.fail("TRAVELERS"); };
  if (k >= s.size()) return bad();
  if (text(s[k])) {
    o.traveler_node = findNode(text(s[k]));
    if (!o.traveler_node)
      qErrReport(QERR_MISSING, __FILE__, __LINE__, "Cannot find objective %d's traveller %s", number, text(s[k]));
  } else if (s[k].type == QRDR_INT) {
    o.traveler_group = s[k].value.i;
  } else {
    return bad();
  }
  ++k;
  if (k < s.size() && isText(s[k], "APPROACHING")) {
    o.approaching = true;
    ++k;
  }
  if (k >= s.size()) return bad();
  if (text(s[k])) {
    o.travel_target_node = findNode(text(s[k]));
    if (!o.travel_target_node)
      qErrReport(QERR_MISSING, __FILE__, __LINE__, "Cannot find objective %d's target %s", number, text(s[k]));
  } else if (!r.point(s[k], "TRAVELERS", &o.travel_target)) {
    return;
  }
  ++k;
  if (k >= s.size() || !isNumber(s[k])) return bad();
  o.travel_radius = numberOf(s[k++]);
  // A text here is not the count but one of the flag words, so it is left for the search below.
  if (k < s.size() && !text(s[k])) {
    if (s[k].type != QRDR_INT) return bad();
    o.travel_needed = s[k++].value.i;
  }
  o.delete_on_success = present(v, "DELETE_ON_SUCCESS");
  // Set last, so an early return leaves TravelersArrived switched off.
  o.has_travelers = true;
}

// Fills one objective from its section. Links to other objectives go into the raw record as
// written, because the number of objectives is not known yet; the rest goes straight into the
// objective.
void readSection(Reader& r, QRdrNode* s, CObjective& o, RawLinks& links, int number) {
  o.number = number;
  o.invisible = present(s, "INVISIBLE");
  std::span<QRdrNode> head = items(s);
  if (o.invisible) {
    // An invisible objective has no image, so its first item is already the text. A visible one
    // starts with the image name, and its texts begin at the second item.
    if (!head.empty() && text(head[0])) o.lines[0] = localised(text(head[0]));
  } else {
    if (!head.empty() && text(head[0])) o.image = text(head[0]);
    for (size_t k = 1; k < head.size() && k <= 3 && text(head[k]); ++k) o.lines[k - 1] = localised(text(head[k]));
    char path[300];
    std::snprintf(path, sizeof path, "..\\data\\c%d\\images\\%s", g_mission.theatre, o.image.c_str());
    // A missing image is reported, but the objective is kept.
    if (o.image.empty() || !platPathExists(path))
      qErrReport(QERR_MISSING, __FILE__, __LINE__, "Cannot find objective %d's image file - %s", number, o.image.c_str());
  }
  r.whole(s, "TICK_DEPENDS_ON_OBJ", &links.tick);
  if (QRdrNode* v = qRdrFindKey(s, "DEDG")) {
    std::span<QRdrNode> d = items(v);
    // Group number, then the highest count that still passes as depleted, then an optional
    // generator whose remaining spawns are added to the count. GeneratorDepleted does the test.
    if (d.size() < 2 || d[0].type != QRDR_INT || d[1].type != QRDR_INT) {
      r.fail("DEDG");
    } else {
      o.dedg_group = d[0].value.i;
      o.dedg_limit = d[1].value.i;
      if (d.size() > 2 && text(d[2])) o.dedg_generator = text(d[2]);
    }
  }
  if (QRdrNode* v = qRdrFindKey(s, "TRAVELERS")) readTravelers(r, v, o, number);
  // The keys may have gaps: a number that is missing, or whose node isn't found, is passed over
  // and the next one is tried.
  for (int k = 1; k <= kInactiveKeys; ++k) {
    char key[16];
    std::snprintf(key, sizeof key, "INACTIVE%d", k);
    if (QRdrNode* v = qRdrFindKey(s, key))
      if (Node* node = nodePath(v)) {
        o.inactive_nodes.push_back(node);
        HudAddObjectiveNode(number - 1, node);
      }
  }
  r.numbers(s, "RESET_TIMER", &o.reset_timer, 1, 1);
  // The order is wake time, time awake before a nap, length of the nap, end time. Values not given
  // stay -1, which turns that step off: a lone 30 wakes the objective when the mission clock
  // reaches 30 and sets no nap and no end.
  float dormant[4] = {-1, -1, -1, -1};
  if (r.numbers(s, "BEGIN_DORMANT", dormant, 1, 4)) {
    o.state = OBJ_DORMANT;
    o.awake = false;
    o.wake_time = dormant[0];
    o.nap_after = dormant[1];
    o.nap_length = dormant[2];
    o.end_time = dormant[3];
  }
  // Looked up once the generators are loaded (ResolveObjectiveGenerators).
  o.wakeup_generator = textValue(s, "WAKEUP_GENERATOR");
  o.wake_anim = anim(s, "WAKE_ANIM");
  o.sleep_anim = anim(s, "SLEEP_ANIM");
  o.wakeup_sound = findSound(s, "WAKEUP_SOUND_GROUP");
  o.completed_sound = findSound(s, "COMPLETED_SOUND_GROUP");
  o.wakeup_debrief_sound = findSound(s, "WAKEUP_SET_DEBRIEF_SOUND_GROUP");
  o.completed_debrief_sound = findSound(s, "COMPLETED_SET_DEBRIEF_SOUND_GROUP");
  o.end_timer = present(s, "END_TIMER");
  o.primary = present(s, "PRIMARY");
  // More than one of these words may be present; the last test that matches decides, so LOST wins
  // over the three before it.
  if (present(s, "INSTANTWIN")) o.outcome = OUTCOME_INSTANTWIN;
  if (present(s, "INSTANTLOSS")) o.outcome = OUTCOME_INSTANTLOSS;
  if (present(s, "WON")) o.outcome = OUTCOME_WON;
  if (present(s, "LOST")) o.outcome = OUTCOME_LOST;
  links.wake_count = r.numberList(s, "WAKE_OBJECTIVE", links.wake, kWakeListSize);
  // The longer key is read when WAKE_OBJECTIVE gave no usable number.
  if (!links.wake_count) links.wake_count = r.numberList(s, "WAKE_OBJECTIVE_WHEN_I_COMPLETE", links.wake, kWakeListSize);
  r.whole(s, "SLEEP_OBJECTIVE_WHEN_I_COMPLETE", &links.sleep);
  if (QRdrNode* v = qRdrFindKey(s, "NAP_OBJECTIVE_WHEN_I_COMPLETE")) {
    std::span<QRdrNode> n = items(v);
    if (n.empty() || n[0].type != QRDR_INT || (n.size() > 1 && !isNumber(n[1]))) {
      r.fail("NAP_OBJECTIVE_WHEN_I_COMPLETE");
    } else {
      links.nap = n[0].value.i;
      if (n.size() > 1) o.nap_on_complete_length = numberOf(n[1]);
    }
  }
  links.wake_sleep_count = r.numberList(s, "WAKE_OBJECTIVE_WHEN_I_SLEEP", links.wake_sleep, kWakeListSize);
  r.whole(s, "MAKE_PRIMARY", &links.primary);
  r.whole(s, "HIDE_OBJ", &links.hide);
  readView(r, s, o);
  float adjust = 0;
  // Read before ADJUST_TIMER_WHEN_I_COMPLETE, which overwrites both flags and the value, so at
  // most one of set and adjust is on. With 20 seconds left, SET 60 leaves 60 and ADJUST 60 leaves
  // 80.
  if (r.numbers(s, "TIMER_ADJUST", &adjust, 1, 1)) {
    o.timer_adjust = true;
    o.timer_value = adjust;
  }
  if (QRdrNode* v = qRdrFindKey(s, "ADJUST_TIMER_WHEN_I_COMPLETE")) {
    std::span<QRdrNode> a = items(v);
    const bool set = !a.empty() && isText(a[0], "SET");
    if (a.size() < 2 || !(set || isText(a[0], "ADJUST")) || !isNumber(a[1])) {
      r.fail("ADJUST_TIMER_WHEN_I_COMPLETE");
    } else {
      o.timer_set = set;
      o.timer_adjust = !set;
      o.timer_value = numberOf(a[1]);
    }
  }
}

// An objective number of the file as an index; out of 1..count: reported, -1.
int32_t linkIndex(int32_t number, int count, const CObjective& o, const char* key) {
  if (number == kAbsent) return -1;
  // With four objectives, 1 becomes index 0 and 4 becomes index 3, while 0 and 5 are reported and
  // give -1.
  if (number >= 1 && number <= count) return number - 1;
  qErrReport(QERR_DATA, __FILE__, __LINE__, "Objective %d: %s names objective %d, which does not exist", o.number, key,
             static_cast<int>(number));
  return -1;
}

void linkList(const int32_t* raw, int n, int count, CObjective& o, const char* key, int32_t* out) {
  // Numbers that don't resolve are closed up instead of leaving holes, because WakeObjective stops
  // at the first negative entry. With five objectives, 2, 9, 3 becomes 1, 2 and then -1 to the
  // end.
  int k = 0;
  for (int i = 0; i < n; ++i) {
    const int32_t index = linkIndex(raw[i], count, o, key);
    if (index >= 0) out[k++] = index;
  }
  for (; k < kWakeListSize; ++k) out[k] = -1;
}

// Must run once the sections are all read, so that count is final and a link to a later objective
// is accepted.
void resolveLinks(CObjective& o, const RawLinks& l, int count) {
  o.tick_depends_on = linkIndex(l.tick, count, o, "TICK_DEPENDS_ON_OBJ");
  o.sleep_on_complete = linkIndex(l.sleep, count, o, "SLEEP_OBJECTIVE_WHEN_I_COMPLETE");
  o.nap_on_complete = linkIndex(l.nap, count, o, "NAP_OBJECTIVE_WHEN_I_COMPLETE");
  o.make_primary = linkIndex(l.primary, count, o, "MAKE_PRIMARY");
  o.hide_obj = linkIndex(l.hide, count, o, "HIDE_OBJ");
  linkList(l.wake, l.wake_count, count, o, "WAKE_OBJECTIVE", o.wake_on_complete);
  linkList(l.wake_sleep, l.wake_sleep_count, count, o, "WAKE_OBJECTIVE_WHEN_I_SLEEP", o.wake_on_sleep);
}

// The mission-wide values, into a record that the mission takes only when
// the whole file read.
struct MissionRead {
  MissionFileValues values;
  int32_t lives = 1;
  std::vector<std::string> restore_anims;
  QSndSound* won_sound = nullptr;
  QSndSound* lost_sound = nullptr;
  bool timer = false, no_loss = false;
  float countdown = 0;
};

void readStations(Reader& r, QRdrNode* root, MissionFileValues& m) {
  // The two preset words win over a written PLAYER_WEAPONS list, and the AAM preset wins when both
  // are there. The -1 beside each weapon stands for no second number given.
  if (present(root, "PLAYER_WEAPONS_AAM") || present(root, "PLAYER_WEAPONS_AGM")) {
    const int32_t* w = present(root, "PLAYER_WEAPONS_AAM") ? kStationsAam : kStationsAgm;
    for (int k = 0; k < kPlayerStations; ++k) m.weapons[k] = {w[k], -1};
    return;
  }
  QRdrNode* v = qRdrFindKey(root, "PLAYER_WEAPONS");
  if (!v) return;
  std::span<QRdrNode> s = items(v);
  // The list must name exactly kPlayerStations stations; a shorter or longer one fails the read.
  if (s.size() != kPlayerStations) return r.fail("PLAYER_WEAPONS");
  for (int k = 0; k < kPlayerStations; ++k) {
    std::span<QRdrNode> e = items(&s[k]);
    // An entry is either a single integer or a list of exactly two.
    if (e.empty() || e[0].type != QRDR_INT || (s[k].type == QRDR_LIST && (e.size() != 2 || e[1].type != QRDR_INT)))
      return r.fail("PLAYER_WEAPONS");
    m.weapons[k] = {e[0].value.i, e.size() > 1 ? e[1].value.i : -1};
  }
}

// Reads the mission-wide keys into out and touches nothing of the mission itself. A key that fails
// may return at once and leave the rest unread, which does no harm because ReadObjectivesTree
// throws the record away after a failure.
void readMissionValues(Reader& r, QRdrNode* root, MissionRead& out) {
  MissionFileValues& m = out.values;
  if (QRdrNode* v = qRdrFindKey(root, "MISSION_TIMER")) {
    std::span<QRdrNode> s = items(v);
    if (s.empty() || !isNumber(s[0])) return r.fail("MISSION_TIMER");
    out.timer = true;
    out.countdown = numberOf(s[0]);
    // Looked for inside the MISSION_TIMER value, so the word elsewhere in the file has no effect.
    out.no_loss = present(v, "NOLOSS");
  }
  r.whole(root, "PLAYER_LIVES", &out.lives);
  r.whole(root, "USE_FURY", &m.use_fury);
  m.objectives_won_sound = findSound(root, "OBJECTIVES_WON_SOUND");
  m.objectives_lost_sound = findSound(root, "OBJECTIVES_LOST_SOUND");
  out.won_sound = findSound(root, "MISSION_WON_SOUND");
  out.lost_sound = findSound(root, "MISSION_LOST_SOUND");
  out.restore_anims = texts(qRdrFindKey(root, "RESTORE_ANIMS"));
  if (QRdrNode* v = qRdrFindKey(root, "PLAYER_LAUNCH")) {
    for (QRdrNode& e : items(v)) {
      if (e.type != QRDR_LIST) continue;
      MissionLaunchEntry l;
      l.name = textValue(&e, "NAME");
      l.healthy = texts(qRdrFindKey(&e, "HEALTHY"));
      l.start = texts(qRdrFindKey(&e, "START"));
      l.lz = textValue(&e, "LZ");
      m.launch.push_back(std::move(l));
    }
  }
  readStations(r, root, m);
  r.whole(root, "PLAYER_LOADOUT", &m.player_loadout);
  float wander[4] = {};
  // Centre and radius, all four numbers required. The radius is stored squared: 5000 is kept as
  // 25,000,000.
  if (r.numbers(root, "WANDERING_WARNING", wander, 4, 4)) {
    m.wander_centre = {wander[0], wander[1], wander[2]};
    m.wander_radius_sq = wander[3] * wander[3];
  }
  m.radar_jammers = texts(qRdrFindKey(root, "RADAR_JAMMERS"));
  if (QRdrNode* v = qRdrFindKey(root, "PLAYER_INIT")) {
    std::span<QRdrNode> s = items(v);
    PlayerInit& p = m.player_init;
    // An animation name, a position, the angles, two numbers and an optional third. The types are
    // checked before anything is stored, and given is set last, when the whole entry has been
    // read.
    if (s.size() < 5 || !text(s[0]) || !isNumber(s[3]) || !isNumber(s[4]) || (s.size() > 5 && !isNumber(s[5])))
      return r.fail("PLAYER_INIT");
    if (!r.point(s[1], "PLAYER_INIT", &p.position) || !r.point(s[2], "PLAYER_INIT", &p.angles)) return;
    // The file gives degrees; the angles are kept in radians.
    p.angles = {p.angles.x * kQMthDegree, p.angles.y * kQMthDegree, p.angles.z * kQMthDegree};
    p.animation = text(s[0]);
    p.value_a = numberOf(s[3]);
    // Scaled by a tenth: 50 in the file is stored as 5.
    p.value_b = numberOf(s[4]) * 0.1f;
    if (s.size() > 5) p.value_c = numberOf(s[5]);
    p.given = true;
  }
  m.win_anim = textValue(root, "WIN_ANIM");
  m.loss_anim = textValue(root, "LOSS_ANIM");
  r.whole(root, "PLAY_LOSS_ANIM_WHEN_OSTREVIN_ON_RUNWAY", &m.loss_anim_on_runway);
  // Gaps between the marker numbers are allowed, unlike the objectives, where the first missing
  // number ends the list.
  for (int k = 0; k < kMarkerKeys; ++k) {
    char key[16];
    std::snprintf(key, sizeof key, "MARKER%d", k);
    QRdrNode* v = qRdrFindKey(root, key);
    if (!v) continue;
    MissionMarker marker;
    const std::string desc = textValue(v, "DESC");
    if (!desc.empty()) marker.description = localised(desc.c_str());
    QRdrNode* pos = qRdrFindKey(v, "POS");
    // Checked here so that a bad position drops this marker alone; r.point on its own would fail
    // the whole read.
    if (!pos || !Reader::isPoint(*pos)) {
      r.ignore(key);
      continue;
    }
    r.point(*pos, key, &marker.position);
    m.markers.push_back(std::move(marker));
  }
}

// Objectives remember a vehicle by its id, so one that has left the list gives null here instead
// of a stale pointer.
CVehicle* vehicleById(int32_t id) {
  for (CVehicle* v = g_vehicle_list.first; v; v = v->next)
    if (v->id == id) return v;
  return nullptr;
}

bool liveEnemy(const CVehicle* v, int group) { return v != g_player_vehicle && v->state != VEHICLE_DEAD && v->group == group; }

// When a node is named but not found, nothing is started. Without a node name the animation is
// started with a null node.
void startAnim(const ObjectiveAnim& a) {
  if (a.name.empty()) return;
  Animation* animation = qEffAnimFind(a.name.c_str());
  if (!animation) return;
  Node* node = nullptr;
  if (!a.node.empty() && !(node = findNode(a.node.c_str()))) return;
  qEffAnimActivate(animation, node, 0, 0, 0);
}

void play(QSndSound* sound) {
  if (sound) mission_calls.qSndPlay(sound, 1.0f);
}

// A group view keeps its vehicle until the re-pick count is reached or the
// vehicle is gone; then the last live one of the group. False when none.
bool trackGroupVehicle(CObjective& o) {
  // RefreshView raises the counter once per frame, which is what brings the re-pick round. The id
  // is looked up again at each call, so a vehicle that has left the list or died forces a new pick
  // at once.
  CVehicle* tracked = vehicleById(o.view_vehicle_id);
  if (o.repick_counter < kViewRepickFrames && tracked && tracked->state != VEHICLE_DEAD) return true;
  o.repick_counter = 0;
  CVehicle* pick = nullptr;
  if (!CountGeneratorVehicles(o.view_group, &pick)) {
    o.view_vehicle_id = -1;
    o.view_node = nullptr;
    return false;
  }
  // The node is stored along with the id, because RefreshView and SelectObjectiveView read the
  // position and aim through view_node.
  o.view_vehicle_id = pick->id;
  o.view_node = pick->node;
  return true;
}

bool outcomeWins(ObjectiveOutcome o) { return o == OUTCOME_WON || o == OUTCOME_INSTANTWIN; }

}  // namespace

// Turns the line breaks of a text into spaces for display. Leading breaks are dropped, and a break
// next to a space adds none: "\nFly\nhome" and "Fly \nhome" both give "Fly home". A null text
// gives an empty string.
std::string CollapseObjectiveText(const char* t) {
  std::string out;
  if (!t) return out;
  while (*t == '\n') ++t;
  for (const char* p = t; *p; ++p) {
    if (*p != '\n') {
      out += *p;
      continue;
    }
    const bool space_before = p > t && p[-1] == ' ';
    if (!space_before && p[1] != ' ') out += ' ';
  }
  return out;
}

// Counts the group's living vehicles without the player's own. If remember is given, it ends up on
// the last one in list order; when the count is 0 it is left untouched.
int CountGeneratorVehicles(int group, CVehicle** remember) {
  int count = 0;
  for (CVehicle* v = g_vehicle_list.first; v; v = v->next) {
    if (!liveEnemy(v, group)) continue;
    ++count;
    if (remember) *remember = v;
  }
  return count;
}

bool CObjective::AllNodesInactive() const {
  // Without this test an objective that has no such nodes would pass the loop and complete at
  // once.
  if (inactive_nodes.empty()) return false;
  for (Node* n : inactive_nodes)
    if (n->flags & KW_ACTIVE) return false;
  return true;
}

// True when the group's living vehicles plus the generator's remaining spawns are at or below the
// limit. With a limit of 2, one vehicle alive and two spawns left make 3, so it is not yet
// depleted; one loss more makes it so. A group of 0 or less, or a negative limit, switches the
// test off.
bool CObjective::GeneratorDepleted() {
  if (dedg_group <= 0 || dedg_limit < 0) return false;
  int count = 0;
  for (CVehicle* v = g_vehicle_list.first; v; v = v->next) {
    if (!liveEnemy(v, dedg_group)) continue;
    ++count;
    // The count also changes the vehicles it meets, so this test is more than a query: it widens
    // their zone each time it runs.
    v->activation_zone = kCountedEnemyZone;
  }
  if (!dedg_generator.empty()) {
    CEnemyGenerator* g = FindEnemyGenerator(dedg_generator.c_str());
    if (!g) {
      qErrReport(QERR_MISSING, __FILE__, __LINE__, "Cannot find generator %s", dedg_generator.c_str());
      // Clearing the name means the report is made once, and later frames count the living
      // vehicles alone.
      dedg_generator.clear();
    } else {
      count += GeneratorSpawnsLeft(g);
    }
  }
  return dedg_limit >= count;
}

// Tests a single node or a vehicle group. An active node decides by itself; if there is no node,
// or it is inactive, the group is tried. Arrivals of a group add up over frames, so its vehicles
// need not be there at the same time.
bool CObjective::TravelersArrived() {
  if (!has_travelers) return false;
  Vec3 target = travel_target;
  if (travel_target_node) kwNodeGetWorldPosition(travel_target_node, &target);
  // Distances are compared squared, which saves the root: a radius of 100 is tested against
  // 10,000.
  const float r2 = travel_radius * travel_radius;
  auto holds = [&](const Vec3& p) {
    const float d2 = qMthDistanceSquared(&p, &target);
    // With APPROACHING the traveller must come inside the radius; without it, it must get farther
    // away than the radius.
    return approaching ? d2 < r2 : d2 > r2;
  };
  if (traveler_node && (traveler_node->flags & KW_ACTIVE)) {
    Vec3 p{};
    kwNodeGetWorldPosition(traveler_node, &p);
    if (!holds(p)) return false;
    if (delete_on_success) kwNodeSetActive(traveler_node, 0);
    return true;
  }
  if (traveler_group < 0) return false;
  for (CVehicle* v = g_vehicle_list.first; v;) {
    // Taken before ExplodeVehicle, so that the walk doesn't depend on the vehicle after it has
    // been blown up.
    CVehicle* next = v->next;
    if (liveEnemy(v, traveler_group) && holds(v->position)) {
      bool counted = false;
      // A vehicle that stays at the target would otherwise be counted again on the next frame.
      for (int32_t id : arrived_ids) counted = counted || id == v->id;
      if (!counted) {
        arrived_ids.push_back(v->id);
        ++arrived;
      }
      if (delete_on_success) ExplodeVehicle(v);
    }
    v = next;
  }
  if (arrived < travel_needed) return false;
  // Starts the count afresh, since an objective put to nap by another's completion can be woken
  // and completed again.
  arrived = 0;
  arrived_ids.clear();
  return true;
}

// ---- the mission's side

int CMission::ReadObjectives(const char* file) {
  QRdrNode* root = qRdrOpen(file, 0);
  const int result = ReadObjectivesTree(root, file);
  qRdrFree(root);
  return result;
}

// Returns 0 when read, 1 without a tree and -1 when a value failed the read. The old objectives
// are freed and the defaults set before anything is tested, so after an error the mission has no
// objectives rather than the old ones.
int CMission::ReadObjectivesTree(QRdrNode* root, const char* file) {
  FreeObjectives();
  player_lives = kDefaultLives;
  g_mission_timer.Clear();
  primary_done = secondary_done = 0;
  game_setup.Reset();
  game_setup.ApplyFrontEndChoices(mission == kInstantActionMission);
  // The time limit from the setup is the default; a MISSION_TIMER in the file replaces it at the
  // end of a good read.
  g_mission_timer.SetCountdown(game_setup.no_time_limit ? 0.0f : game_setup.time_limit);
  if (!root) {
    qErrReport(QERR_MISSING, __FILE__, __LINE__, "Failed to read %s", file);
    return 1;
  }
  char images[64];
  std::snprintf(images, sizeof images, "..\\data\\c%d\\images\\", theatre);
  qImgAddPath(images);
  Reader r{file};
  MissionRead read;
  readMissionValues(r, root, read);
  // The objectives are built aside and moved into the mission after the last check, so a failed
  // read leaves none of them half filled.
  CObjective* staged = new CObjective[kObjectiveSlots];
  RawLinks links[kObjectiveSlots];
  int count = 0;
  // Reads OBJECTIVE1, OBJECTIVE2 and so on up to the first missing number: with 1, 2 and 4 in the
  // file, two are read.
  for (int n = 1; !r.failed; ++n) {
    char key[24];
    std::snprintf(key, sizeof key, "OBJECTIVE%d", n);
    QRdrNode* section = qRdrFindKey(root, key);
    if (!section) break;
    // Too many objectives are reported, but those read so far are kept and the read still
    // succeeds.
    if (n > kMaxObjectives) {
      qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Mission objectives array overflow; MAX allowable = %d", kMaxObjectives);
      break;
    }
    if (section->type != QRDR_LIST) {
      r.fail(key);
      break;
    }
    readSection(r, section, staged[count], links[count], n);
    ++count;
  }
  if (r.failed) {
    delete[] staged;
    return -1;
  }
  for (int k = 0; k < count; ++k) resolveLinks(staged[k], links[k], count);
  // Moves the unused slots too, which puts them back to their defaults.
  for (int k = 0; k < kObjectiveSlots; ++k) objectives[k] = std::move(staged[k]);
  delete[] staged;
  file_values = std::move(read.values);
  player_lives = read.lives;
  restore_anims = std::move(read.restore_anims);
  mission_won_sound = read.won_sound;
  mission_lost_sound = read.lost_sound;
  if (read.timer) g_mission_timer.SetCountdown(read.countdown);
  if (read.no_loss) g_mission_timer.SetNoLoss(1);
  objective_count = count;
  // Comes last because it walks the objectives, launch entries and markers just stored and needs
  // objective_count.
  AddNavigationMarkers(*this);
  return 0;
}

// WakeObjective hands the result of the lookup straight to AddGeneratorSpawn, so names that find
// no generator are reported and cleared here first.
void CMission::ResolveObjectiveGenerators() {
  for (int i = 0; i < objective_count; ++i) {
    CObjective& o = objectives[i];
    if (o.wakeup_generator.empty() || FindEnemyGenerator(o.wakeup_generator.c_str())) continue;
    qErrReport(QERR_MISSING, __FILE__, __LINE__, "Cannot find generator %s", o.wakeup_generator.c_str());
    o.wakeup_generator.clear();
  }
}

void CMission::FreeObjectives() {
  // The mission's own order resets or frees the animations themselves.
  view_animation = nullptr;
  view_animation_index = -1;
  viewed_objective = -1;
  HudClearMarkers();
  for (CObjective& o : objectives) o = CObjective{};
  objective_count = 0;
  file_values = MissionFileValues{};
  restore_anims.clear();
  mission_won_sound = mission_lost_sound = nullptr;
}

namespace {
// The objective's own words (its first line), for the log.
const char* objectiveText(const CObjective& o) { return o.lines[0].c_str(); }
}  // namespace

// Wakes one objective, the first in the list that isn't completed, and returns its index, or -1 if
// there is none. With the list 2, 5, objective 2 is woken; once 2 is completed, the same list
// wakes 5. The list ends at its first negative entry.
int CMission::WakeObjective(const int32_t* list) {
  int index = -1;
  for (int k = 0; k < kWakeListSize && list[k] >= 0; ++k) {
    if (list[k] < objective_count && !objectives[list[k]].completed) {
      index = list[k];
      break;
    }
  }
  if (index < 0) return -1;
  CObjective& o = objectives[index];
  // Already awake: its nap time starts over, but the sounds, animation and generator are not
  // triggered again.
  if (o.state == OBJ_AWAKE) {
    o.state_timer = 0;
    return index;
  }
  // Noted before the state changes. The countdown reset and the hiding below belong to leaving
  // dormancy and don't happen on waking from a nap.
  const bool from_dormant = o.state == OBJ_DORMANT;
  LogMissionEvent("objective %d awake: %s", o.number, objectiveText(o));
  o.awake = true;
  o.state = OBJ_AWAKE;
  o.state_timer = 0;
  if (!o.wakeup_generator.empty()) AddGeneratorSpawn(FindEnemyGenerator(o.wakeup_generator.c_str()));
  startAnim(o.wake_anim);
  play(o.wakeup_sound);
  if (o.wakeup_debrief_sound) debrief_sound = o.wakeup_debrief_sound;
  if (from_dormant) {
    if (o.reset_timer > 0) {
      g_mission_timer.SetCountdown(o.reset_timer);
      g_mission_timer.Start();
      // Zeroed so that the reset is used up.
      o.reset_timer = 0;
    }
    if (o.hide_obj >= 0) {
      CObjective& h = objectives[o.hide_obj];
      // Completed without an outcome and no longer primary, the hidden objective is skipped by the
      // condition tests and counts neither toward winning nor losing in Decide.
      h.primary = false;
      h.invisible = true;
      h.completed = true;
      h.outcome = OUTCOME_NONE;
    }
  }
  return index;
}

int CMission::WakeOne(int index) {
  const int32_t list[kWakeListSize] = {index, -1, -1, -1, -1, -1};
  return WakeObjective(list);
}

// Acts just when the running view animation belongs to this objective, so ending one objective
// doesn't cut off the view of another.
void CMission::StopViewAnimationOf(int index) {
  const CObjective& o = objectives[index];
  if (!o.has_view || o.invisible || !view_animation || view_animation_index != index) return;
  qEffAnimStop(view_animation, nullptr);
  view_animation = nullptr;
  view_animation_index = -1;
}

// Used for naps and for ending: the caller picks the state. A napping objective can wake by its
// own timer; one put to OBJ_DONE has no timer left but can still be woken through a list if it
// isn't completed. An index out of range is ignored.
void CMission::SleepObjective(int index, ObjectiveState new_state) {
  if (index < 0 || index >= objective_count) return;
  StopViewAnimationOf(index);
  CObjective& o = objectives[index];
  o.awake = false;
  o.state = new_state;
  o.state_timer = 0;
  startAnim(o.sleep_anim);
}

// Marks the objective done, then carries out its effects on other objectives, the view and the
// countdown. It doesn't end the mission: it sets won or lost, which UpdateObjectives acts on later
// in the same frame.
void CMission::CompleteObjective(int index) {
  CObjective& o = objectives[index];
  o.completed = true;
  o.awake = false;
  o.state = OBJ_DONE;
  const bool loses = o.outcome == OUTCOME_LOST || o.outcome == OUTCOME_INSTANTLOSS;
  LogMissionEvent("objective %d %s: %s", o.number, loses ? "failed" : "complete", objectiveText(o));
  if (loses) SetMissionEndCause(("objective " + std::to_string(o.number) + " failed: " + objectiveText(o)).c_str());
  play(o.completed_sound);
  if (o.completed_debrief_sound) debrief_sound = o.completed_debrief_sound;
  if (o.outcome == OUTCOME_INSTANTWIN && !ended) {
    // Counted as primary whatever its own flag says. Clearing not_counted keeps Decide from
    // counting it a second time.
    if (o.not_counted) {
      ++primary_done;
      SetPrimaryObjectivesDone(primary_done);
      o.not_counted = false;
    }
    won = 1;
  } else if (o.outcome == OUTCOME_INSTANTLOSS && !ended) {
    lost = 1;
  }
  WakeObjective(o.wake_on_complete);
  if (o.nap_on_complete >= 0) {
    // The nap length is replaced after the objective is put to sleep, and completed is cleared
    // because WakeObjective passes over completed ones. That lets it wake and be completed again.
    SleepObjective(o.nap_on_complete, OBJ_NAPPING);
    objectives[o.nap_on_complete].nap_length = o.nap_on_complete_length;
    objectives[o.nap_on_complete].completed = false;
  }
  if (o.sleep_on_complete >= 0) SleepObjective(o.sleep_on_complete, OBJ_DONE);
  if (o.make_primary >= 0) objectives[o.make_primary].primary = true;
  // A text of the file, shown as it stands.
  if (!o.lines[2].empty()) HudAddMessage(o.lines[2].c_str(), kCompletionMessageSeconds);
  StopViewAnimationOf(index);
  // These come after the wake above, which may itself reset and start the countdown. So this
  // objective's own value wins over that reset, and END_TIMER stops a countdown the wake has just
  // started.
  if (o.timer_set) g_mission_timer.SetCountdown(o.timer_value);
  if (o.timer_adjust) g_mission_timer.Adjust(o.timer_value);
  if (o.end_timer) g_mission_timer.Stop();
}

// Moves the objectives through their states by time. Wake and end times are compared with the
// mission clock, while naps count the seconds since the last change of state.
void CMission::TickObjectiveTimers(float dt) {
  for (int i = 0; i < objective_count; ++i) {
    CObjective& o = objectives[i];
    // While the objective it depends on isn't awake, this one stands still: neither its naps nor
    // its wake and end times are looked at.
    if (o.tick_depends_on >= 0 && objectives[o.tick_depends_on].state != OBJ_AWAKE) continue;
    switch (o.state) {
      case OBJ_DORMANT:
        if (o.wake_time >= 0 && !o.completed && !o.awake && mission_clock >= o.wake_time) WakeOne(i);
        break;
      case OBJ_AWAKE:
        if (o.nap_after > 0) {
          o.state_timer += dt;
          // The wake list for sleeping runs first. If it leads back to this objective,
          // WakeObjective has just set its timer to 0 and returned i, so it stays awake for
          // another round; otherwise, also with an empty list, it goes to nap.
          if (o.state_timer >= o.nap_after && WakeObjective(o.wake_on_sleep) != i) SleepObjective(i, OBJ_NAPPING);
        }
        break;
      case OBJ_NAPPING:
        // Without a length the nap has no end of its own and lasts until another objective wakes
        // this one.
        if (o.nap_length > 0) {
          o.state_timer += dt;
          if (o.state_timer >= o.nap_length) WakeOne(i);
        }
        break;
      case OBJ_DONE:
        break;
    }
    // Stands after the switch, so an objective that was woken in this same pass is also checked
    // against its end time.
    if (o.state == OBJ_AWAKE && o.end_time >= 0 && mission_clock >= o.end_time) {
      SleepObjective(i, OBJ_DONE);
      WakeObjective(o.wake_on_sleep);
    }
  }
}

// Counts toward the re-pick and updates the point looked at when it can move. Returns false when
// the group has no live vehicle, and then view_position keeps its last value.
bool CMission::RefreshView(CObjective& o) {
  if (o.view_group >= 0) {
    ++o.repick_counter;
    if (!trackGroupVehicle(o)) return false;
  }
  if ((o.moving_view || o.view_group >= 0) && o.view_node) kwNodeGetWorldPosition(o.view_node, &o.view_position);
  return true;
}

// Runs once per frame: the countdown and its expiry, the clock, the objectives' timers, their
// conditions, then the decision. Returns 1 when the mission has ended or ends now, else 0.
int CMission::UpdateObjectives() {
  if (g_game_over_anim) return 0;
  const float dt = qutl_frame_time;
  g_mission_timer.Tick(dt);
  // The countdown is taken as run out while it stands between -1 and 0. With 0.01 seconds left, a
  // frame of 0.03 gives -0.02 and ends the mission.
  if (g_mission_timer.IsExpired() && !ended && g_mission_timer.GetRemaining() > -1) {
    Finish(1, kEndDelay);
    SetMissionEndCause("the mission's time ran out");
    LogMissionEvent("the mission's time ran out");
    HudAddMessage(QLocMessage(kMsgTimeUp), kExpiryMessageSeconds);
    HudAddMessage(QLocMessage(kMsgMissionFailed), kExpiryMessageSeconds);
    g_mission_timer.Stop();
  }
  mission_clock += dt;
  // In a network session the countdown and the clock run, but the objectives are not evaluated
  // here.
  if (qNetInSession()) return 0;
  if (ended) return 1;
  TickObjectiveTimers(dt);
  int done = -1;
  for (int i = 0; i < objective_count; ++i) {
    CObjective& o = objectives[i];
    if (!o.awake || o.completed) continue;
    // At most one objective is completed per frame; others whose conditions hold wait for the next
    // one. The tests stop at the first that is true, so the later ones, with their effects on
    // vehicles, are not run then.
    if (done < 0 && (o.AllNodesInactive() || o.GeneratorDepleted() || o.TravelersArrived())) {
      CompleteObjective(i);
      done = i;
      continue;
    }
    // A group with no live vehicle has nothing to show: only that view waits.
    if (!o.invisible && o.has_view) RefreshView(o);
  }
  if (done >= 0) Decide();
  if (check_function) {
    const int result = check_function();
    if (result == 1) lost = 1;
    if (result == 2) won = 1;
  }
  if (lost || won) {
    if (won) SetMissionEndCause("every primary objective is done");
    LogMissionEvent("the mission is %s: %s", lost ? "lost" : "won", MissionEndCause());
    Finish(1, kEndDelay);
    // If won and lost are both set in one frame, the title, log line and sound are those of the
    // loss.
    mission_title = lost ? kMsgMissionFailed : kMsgMissionComplete;
    SetMissionTitle(QLocMessage(mission_title));
    play(lost ? file_values.objectives_lost_sound : file_values.objectives_won_sound);
    g_mission_timer.Stop();
    return 1;
  }
  return 0;
}

// Counts newly completed objectives for the totals, then looks for the end. The mission is won
// when every primary with outcome WON is completed and lost when every primary with outcome LOST
// is, so with two LOST primaries one failure isn't enough. Instant outcomes are handled in
// CompleteObjective.
void CMission::Decide() {
  bool any_won = false, all_won = true, any_lost = false, all_lost = true;
  for (int i = 0; i < objective_count; ++i) {
    CObjective& o = objectives[i];
    if (o.completed && o.not_counted) {
      if (outcomeWins(o.outcome)) ++(o.primary ? primary_done : secondary_done);
      SetPrimaryObjectivesDone(primary_done);
      SetSecondaryObjectivesDone(secondary_done);
      o.not_counted = false;
    }
    if (!o.primary) continue;
    if (o.outcome == OUTCOME_WON) {
      any_won = true;
      all_won = all_won && o.completed;
    } else if (o.outcome == OUTCOME_LOST) {
      any_lost = true;
      all_lost = all_lost && o.completed;
    }
  }
  // any_won is needed because all_won starts out true: without it a mission with no such primary
  // would be won at the first completion.
  if (any_won && all_won) won = 1;
  if (any_lost && all_lost) lost = 1;
}

void CMission::ReleasePrimaries() {
  bool instant_won = false, any_won = false, all_won = true;
  for (int i = 0; i < objective_count; ++i) {
    CObjective& o = objectives[i];
    if (o.awake && o.completed && (o.outcome == OUTCOME_LOST || o.outcome == OUTCOME_INSTANTLOSS)) o.primary = false;
    instant_won = instant_won || (o.outcome == OUTCOME_INSTANTWIN && o.completed);
    if (o.primary && o.outcome == OUTCOME_WON) {
      any_won = true;
      all_won = all_won && o.completed;
    }
  }
  // Goes on when an instant win is completed or the primaries with outcome WON are all done; until
  // then the winning objectives keep their flags.
  if (!instant_won && !(any_won && all_won)) return;
  for (int i = 0; i < objective_count; ++i)
    if (outcomeWins(objectives[i].outcome)) objectives[i].primary = false;
}

int CMission::CountVisibleObjectives() const {
  int n = 0;
  for (int i = 0; i < objective_count; ++i) {
    const CObjective& o = objectives[i];
    if (o.awake && !o.completed && !o.invisible && o.has_view) ++n;
  }
  return n;
}

// Finds the objective to show and starts its view. The code is an index or an index plus
// kIndexRecall, and direction steps to a neighbour first. Returns the index shown, or -1 when none
// qualifies. placed becomes 1 when the caller should set the camera itself.
int CMission::SelectObjectiveView(int code, int direction, Node* camera, int* placed, Vec3* position, Vec3* angles) {
  if (placed) *placed = 0;
  const bool recall = code >= kIndexRecall;
  const int index = recall ? code - kIndexRecall : code;
  // A step to another objective starts from normal zoom, so the zoom of the view before doesn't
  // carry over.
  if (direction && camera) {
    kwCameraSetZoom(camera, 1.0f, 1.0f);
    kwCameraSetLODMultiplier(camera, 1.0f);
  }
  const int n = objective_count;
  if (n <= 0) {
    viewed_objective = -1;
    return -1;
  }
  int at = index >= 0 && index < n ? index : 0;
  // Wraps at both ends. With four objectives, a step forward from 3 gives 0, and a step back from
  // 0 gives ((-1) % 4 + 4) % 4 = 3.
  if (direction && index >= 0 && index < n) at = ((index + (direction > 0 ? 1 : -1)) % n + n) % n;
  int chosen = -1;
  // Starts with the wanted objective itself and goes round once, so a recall stays on the same
  // objective as long as it qualifies.
  for (int k = 0; k < n && chosen < 0; ++k) {
    const int i = (at + k) % n;
    const CObjective& o = objectives[i];
    if (o.has_view && o.awake && !o.invisible && !o.completed) chosen = i;
  }
  if (chosen < 0) {
    viewed_objective = -1;
    return -1;
  }
  // Compared before the new index is stored, so the read sound plays when the view moves and not
  // at each repeat of the same one.
  const bool changed = chosen != viewed_objective;
  viewed_objective = chosen;
  StopObjectiveView();
  view_animation = nullptr;
  view_animation_index = -1;
  CObjective& o = objectives[chosen];
  Animation* a = o.view_animation.empty() ? nullptr : qEffAnimFind(o.view_animation.c_str());
  if (a) {
    // With an animation placed stays 0, so ObjectiveWindowSelect doesn't set the camera's place
    // itself.
    view_animation = qEffAnimActivate(a, nullptr, 0, 0, 0);
    view_animation_index = chosen;
  } else if (position && angles) {
    if (o.view_group >= 0 && !trackGroupVehicle(o)) {
      viewed_objective = -1;
      return -1;
    }
    if ((o.moving_view || o.view_group >= 0) && o.view_node && camera && g_player_vehicle) {
      // The flyby sets the camera directly. Its place and angles are read back into the objective
      // so that the lines below return those and not the values from the file.
      PlaceFlybyCamera(g_player_vehicle->node, o.view_node, camera, o.fixed_zoom ? 1 : 0, o.zoom);
      kwCameraGetTranslate(camera, &o.camera_position.x, &o.camera_position.y, &o.camera_position.z);
      kwCameraGetRotate(camera, &o.camera_angles.x, &o.camera_angles.y, &o.camera_angles.z);
    }
    *position = o.camera_position;
    *angles = o.camera_angles;
    if (placed) *placed = 1;
  } else if (placed) {
    *placed = 1;
  }
  if (!o.lines[1].empty()) HudSetInsetText(o.lines[1].c_str(), 0);
  if (changed) play(o.read_sound);
  return chosen;
}

void CMission::ViewCurrentObjective() {
  // Passes no camera and no place for the results, so this restarts a view animation and shows the
  // inset text again but places nothing.
  if (viewed_objective >= 0 && viewed_objective < objective_count)
    SelectObjectiveView(viewed_objective + kIndexRecall, 0, nullptr, nullptr, nullptr, nullptr);
}

void CMission::StopObjectiveView() {
  // Leaves the pointer set; SelectObjectiveView and StopViewAnimationOf clear it themselves after
  // stopping.
  if (view_animation) qEffAnimStop(view_animation, nullptr);
}

namespace {

// The window camera's zoom that makes an object of that radius fill the
// view from `from`: the fixed-zoom flag takes the radius as it is, else it
// is scaled by (2 - zoom).
float computeObjectZoom(Node* camera, int fixed_zoom, const Vec3& from, const Vec3& at, float radius, float zoom) {
  const float size = fixed_zoom ? radius : radius * (2 - zoom);
  // The angle the object covers is twice the arctangent of its size over the distance. At radius
  // 10, zoom 1 and distance 100 that is about 0.2 radians, so a horizontal field of 1 radian gives
  // a zoom of about 5. The lower bound keeps the division defined when the size is 0.
  const float angle = std::max(2 * std::atan2(size, qMthFastSqrt(qMthDistanceSquared(&from, &at))), 0.001f);
  float h = 1, v = 1;
  kwCameraGetFOV(camera, &h, &v);
  return h / angle;
}

}  // namespace

// Shows the marker's text and points the camera at it. The text is set even without a camera; a
// marker without targets moves the camera but leaves the zoom as it was.
void ApplyObjectiveCameraView(CHudMarker* marker, int, Node* camera) {
  if (!marker) return;
  // Counts down at each call. The description is shown while time is left, after that, or without
  // a description, the label.
  marker->caption_time -= qutl_frame_time;
  const std::string& caption =
      marker->caption_time > 0 && !marker->description.empty() ? marker->description : marker->label;
  if (!caption.empty()) HudSetInsetText(caption.c_str(), 0);
  if (!camera) return;
  kwCameraSetTranslate(camera, marker->view_from.x, marker->view_from.y, marker->view_from.z);
  kwCameraSetRotate(camera, marker->view_angles.x, marker->view_angles.y, marker->view_angles.z);
  if (marker->target_count == 0) return;
  const float zoom =
      computeObjectZoom(camera, marker->fixed_zoom, marker->view_from, marker->position, marker->radius, marker->zoom);
  kwCameraSetZoom(camera, zoom, zoom);
  // Raised with the zoom, so that objects seen larger also use a finer level of detail.
  kwCameraSetLODMultiplier(camera, 3 * zoom);
}

// ---- the joins

bool ObjectiveWindowSelect(int code, int direction, int* shown) {
  Node* camera = g_window_camera.camera;
  int placed = 0;
  Vec3 position{}, angles{};
  const int index = g_mission.SelectObjectiveView(code, direction, camera, &placed, &position, &angles);
  if (index < 0) return false;
  if (placed && camera) {
    kwCameraSetTranslate(camera, position.x, position.y, position.z);
    kwCameraSetRotate(camera, angles.x, angles.y, angles.z);
  }
  *shown = index;
  // *shown is written just on success; when false is returned the caller's value is untouched.
  return true;
}

void ObjectiveWindowStop() { g_mission.StopObjectiveView(); }

void ObjectiveWindowMarker(int index) { ApplyObjectiveCameraView(HudGetMarker(index), 0, g_window_camera.camera); }

// Health belongs to the animations that a node triggers, so the table is searched for the first
// one with this trigger and a kind up to QEFF_TRIGGER_DAMAGE. Both results are 0 when false is
// returned.
bool GetNodeHealth(Node* node, float* health, float* maximum) {
  *health = *maximum = 0;
  if (!node) return false;
  Animation* table = qEffAnimTable();
  for (int i = 0, n = table ? qEffAnimCount() : 0; i < n; ++i) {
    Animation& a = table[i];
    if (a.trigger != node || a.trigger_kind > QEFF_TRIGGER_DAMAGE) continue;
    *health = qEffAnimGetHealth(&a);
    *maximum = qEffAnimGetMaxHealth(&a);
    return true;
  }
  return false;
}

void AddNavigationMarkers(CMission& m) {
  for (int k = 0; k < m.objective_count; ++k) {
    const CObjective& o = m.objectives[k];
    // Invisible objectives get no marker. A visible one that is asleep, completed or has no view
    // still gets one, with its flag off.
    if (o.invisible) continue;
    HudAddMarker(o.primary ? MARKER_PRIMARY : MARKER_SECONDARY, static_cast<const HudObjectiveFacts*>(&o),
                 o.has_view && o.awake && !o.completed, nullptr);
  }
  // A launch entry with a name is a landing zone, on the node its LZ names
  // (else the first of its HEALTHY path).
  for (const MissionLaunchEntry& l : m.file_values.launch) {
    if (l.name.empty()) continue;
    const std::string& site = !l.lz.empty() ? l.lz : l.healthy.empty() ? std::string() : l.healthy.front();
    if (Node* node = findNode(site.c_str())) HudAddMarker(MARKER_LANDING, node, 1, l.name.c_str());
  }
  for (const MissionMarker& w : m.file_values.markers)
    HudAddMarker(MARKER_WAYPOINT, &w.position, 1, w.description.c_str());
  // Sorted once the objectives, landing zones and waypoints are all in; selecting before that
  // could leave the choice on a marker that then moves.
  HudSortMarkers();
  HudSelectMarker(0);
}


void ReadObjectives(const char* file) { g_mission.ReadObjectives(file); }
void FreeObjectives() { g_mission.FreeObjectives(); }

// Makes the viewed node active and the INACTIVE nodes inactive, which is the state
// AllNodesInactive tests for. An index out of range does nothing.
void CMission::ShowObjectiveNodes(int index) {
  if (index < 0 || index >= objective_count) return;
  CObjective& o = objectives[index];
  if (o.view_node) kwNodeSetActive(o.view_node, 1);
  for (Node* n : o.inactive_nodes)
    if (n) kwNodeSetActive(n, 0);
}
