// A test pilot for the player's jet in the whole program. It flies by the
// player's own controls only: the scripted joystick's stick (X roll, Y
// pitch) and the keyboard's keys, lines added to the input script before
// each frame, so that they reach the game, and a recording, as a player's
// would. What it steers by is what the cockpit shows: the jet's
// attitude, speed and height, the stores page's rounds, the HUD's target
// list and current target, the missile warning and the mission's map
// markers. It never calls into the game.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "game/ai/AiVec.h"
#include "game/hud/CHudMarkers.h"
#include "game/mission/Mission.h"
#include "game/vehicles/LandingApproach.h"
#include "game/weapons/Weapons.h"
#include "game/world/MissionStats.h"
#include "game/world/Vehicle.h"
#include "game/world/World.h"
#include "platform/plat_dinput.h"
#include "platform/plat_inputscript.h"
#include "platform/plat_time.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qMath/qMath.h"

// What the pilot sets out to do once it is off the deck.
enum class PilotPlan {
  Fight,  // the patrol shot down, then the bunker strafed
  Orbit,  // circles above the carrier
  Dive,   // noses into the sea
  Land,   // out some way, back by the HUD's marker, down on the wires
  Bridge, // the road's bridge strafed until it falls
};

class TestPilot {
 public:
  // DIK codes of the keys it presses (the default command table).
  enum : int {
    kKeyTrigger = 57, kKeyMissile = 29, kKeyGear = 34, kKeyNextTarget = 44, kKeyFlare = 47, kKeyChaff = 46,
    kKeyAfterburner = 30, kKeyFullThrottle = 7, kKeyStation1 = 59, kKeyFlaps = 33, kKeyThrottleUp = 32,
    kKeyThrottleDown = 31, kKeyNextMarker = 17, kKeyRudderLeft = 51, kKeyRudderRight = 52,
    kKeySpeedBrake = 48
  };
  enum class Phase { Deck, ClimbOut, Patrol, Fight, ToBunker, Strafe, BreakAway, Orbit, Dive, Done, Outbound,
                     Homing, Approach, Landed };

  explicit TestPilot(PilotPlan plan) : plan_(plan) {}

  // Before each of the program's frames: the stick and the keys for it.
  void Fly() {
    ++frame_;
    releaseTappedKeys();
    CVehicle* jet = g_player_vehicle;
    // Touched down: the landing's animation takes the jet from here.
    if (phase_ == Phase::Approach && jet && jet->rearm_pending) {
      phase_ = Phase::Landed;
      note("down on the deck");
    }
    if (!jet || jet->state == VEHICLE_DEAD) {
      centreStick();
      hold(kKeyTrigger, false);
      return;
    }
    if (frame_ % 30 == 0) trace(jet);
    switch (phase_) {
      case Phase::Deck: deck(jet); break;
      case Phase::ClimbOut: climbOut(jet); break;
      case Phase::Patrol:
      case Phase::Fight: fight(jet); break;
      case Phase::ToBunker:
      case Phase::Strafe:
      case Phase::BreakAway: strafe(jet); break;
      case Phase::Orbit:
      case Phase::Done: orbit(jet); break;
      case Phase::Dive: dive(jet); break;
      case Phase::Outbound:
      case Phase::Homing:
      case Phase::Approach:
      case Phase::Landed: land(jet); break;
    }
    countermeasures(jet);
  }

  Phase phase() const { return phase_; }
  const std::string& Log() const { return log_; }
  int missiles_fired() const { return missiles_fired_; }

 private:
  // Heights in world units (10 m) above the sea.
  static constexpr float kCruiseHeight = 250, kStrafeHeight = 150, kFloor = 25;
  // Below this speed the jet is kept from tight turns and climbs.
  static constexpr float kLowSpeed = 11;
  static constexpr float kCeiling = 450;
  static constexpr float kTooClose = 90;
  // The enemy helicopter's gun reaches 300, the cannon 400: closer than
  // this the pilot turns away and comes round again.
  static constexpr float kHeliReach = 220;
  // Beyond this angle off the nose (radians) the pilot turns by roll and pull.
  static constexpr float kPursuitCone = 0.4f;
  // The patrol's aircraft: two fighters and the helicopter.
  static constexpr int kPatrol = 3;
  // The cannon's reach and where a run breaks off, from the bunker; the
  // runs come from the west, away from the gun site east of it.
  static constexpr float kOpenFire = 390, kBreakOff = 260, kRunStart = 1400, kRunHeight = 14, kRunIn = 1000;
  // The run's speed: fast enough to be steady, slow enough for the
  // rudder, which loses its grip at speed, to hold the line.
  static constexpr float kRunSpeed = 16;
  // The way home: how far out the pilot goes; the approach's entry on the
  // deck's line astern of the wires, its height and speed; the glide down
  // to just above the deck at the wires (15 units on from the stern's
  // spot) and the speed over them, under the touchdown's 200 knots.
  static constexpr const char* kCarrierZone = "Carrier";
  static constexpr const char* kCarrierSite = "acarrier_01";
  static constexpr float kOutbound = 800, kGate = 2500, kGateHeight = 150, kGateSpeed = 13;
  static constexpr float kGlide = 0.08f, kAboveDeck = 0.8f, kTouchSpeed = 9.6f, kWiresFromStern = 15;

  void note(const std::string& what) {
    char head[32];
    std::snprintf(head, sizeof head, "%d ", frame_);
    log_ += head + what + '\n';
  }

  void trace(const CVehicle* jet) {
    char line[200];
    const double shells = jet->loadout[0] >= 0 ? jet->weapon_slots[jet->loadout[0]].rounds : -1;
    std::snprintf(line, sizeof line,
                  "at %.0f %.0f %.0f speed %.1f bank %.0f path %.0f health %.0f phase %d enemy %.0f shells %.0f",
                  jet->position.x, jet->position.y, jet->position.z, qMthVecLength(jet->velocity),
                  bank(jet) * 180 / kQMthPi, pathAngle(jet) * 180 / kQMthPi, jet->health, static_cast<int>(phase_),
                  last_distance_, shells);
    note(line);
  }

  // ---- The controls ----

  // Played at the next frame's start.
  static void send(const std::string& event) { platInputScriptAdd("0 " + event, "the test pilot", platTimeMicros()); }
  void hold(int dik, bool down) {
    if (held_[dik] == down) return;
    held_[dik] = down;
    send("key " + std::to_string(dik) + (down ? " down" : " up"));
  }
  // A key down for three frames.
  void tap(int dik) {
    if (held_[dik]) return;
    hold(dik, true);
    tap_until_[dik] = frame_ + 3;
  }
  void releaseTappedKeys() {
    for (int k = 0; k < 256; ++k)
      if (tap_until_[k] && frame_ >= tap_until_[k]) {
        tap_until_[k] = 0;
        hold(k, false);
      }
  }
  // The stick as fractions of its travel: right rolls right, back pulls
  // the nose up. The stick's dead zone swallows a tenth of its travel: a
  // smaller deflection is made up over the frames, on or off.
  void stick(float right, float back) {
    axis(PlatDIAxis::X, right, &roll_owed_);
    axis(PlatDIAxis::Y, back, &pitch_owed_);
  }
  void centreStick() { stick(0, 0); }
  void axis(PlatDIAxis which, float value, float* owed) {
    value = std::clamp(std::isfinite(value) ? value : 0.0f, -1.0f, 1.0f);
    constexpr float kDead = 0.11f;
    float out = value;
    if (std::fabs(value) < kDead) {
      *owed += value;
      out = 0;
      if (std::fabs(*owed) >= kDead) {
        out = *owed > 0 ? kDead : -kDead;
        *owed -= out;
      }
    } else {
      *owed = 0;
    }
    // A line only when the stick moves: the recording keeps what changed.
    const long raw = std::lround(out * 32767);
    long& sent = which == PlatDIAxis::X ? sent_x_ : sent_y_;
    if (raw == sent) return;
    sent = raw;
    send(std::string("axis 0 ") + (which == PlatDIAxis::X ? "X " : "Y ") + std::to_string(raw));
  }

  // ---- What the instruments show ----

  // Right wing down positive, radians.
  static float bank(const CVehicle* jet) { return std::atan2(-ai::Right(jet).y, ai::Up(jet).y); }
  static float pathAngle(const CVehicle* jet) {
    const float s = qMthVecLength(jet->velocity);
    return s > 1 ? std::asin(std::clamp(jet->velocity.y / s, -1.0f, 1.0f)) : 0;
  }
  // Clockwise seen from above, 0 toward -z.
  static float headingOf(const Vec3& d) { return std::atan2(d.x, -d.z); }
  static float wrap(float a) {
    while (a > kQMthPi) a -= 2 * kQMthPi;
    while (a < -kQMthPi) a += 2 * kQMthPi;
    return a;
  }
  static float horizontal(const Vec3& d) { return std::sqrt(d.x * d.x + d.z * d.z); }
  // The angle between the nose and the way to a point.
  static float offNose(const CVehicle* jet, const Vec3& point) {
    Vec3 d = qMthVecSub(point, jet->position);
    if (!ai::Unit(&d)) return 0;
    return std::acos(std::clamp(qMthVecDot(d, ai::Forward(jet)), -1.0f, 1.0f));
  }

  // ---- Steering ----

  // Toward a point by bank and pull: the heading error asks for a bank and
  // the path angle for the pull, which learns what the turn needs. The path
  // never points below `lowest` radians, nor down near `floor`; a slow jet
  // turns gently and noses down for speed.
  void steerTo(const CVehicle* jet, const Vec3& point, float lowest = -0.35f, float max_bank = 1.05f,
               float floor = kFloor) {
    // Not into the cloud floor, which the jet cannot fly through.
    const Vec3 d = qMthVecSub({point.x, std::min(point.y, kCeiling), point.z}, jet->position);
    const float along = horizontal(d);
    const Vec3 flight = jet->velocity;
    const float error = along > 1 ? wrap(headingOf(d) - headingOf(flight.x * flight.x + flight.z * flight.z > 1
                                                                       ? flight
                                                                       : ai::Forward(jet)))
                                  : 0;
    // No steeper climb than the speed keeps up.
    const float climb_limit = std::clamp((qMthVecLength(flight) - 12) * 0.03f, 0.0f, 0.5f);
    float wanted_path = std::clamp(std::atan2(d.y, std::max(along, 1.0f)), lowest, climb_limit);
    if (jet->position.y < floor * 2) wanted_path = std::max(wanted_path, (floor * 2 - jet->position.y) * 0.01f);
    const float speed = qMthVecLength(flight);
    if (speed < kLowSpeed) {
      max_bank = std::min(max_bank, 0.5f);
      wanted_path = std::min(wanted_path, -0.08f);
    }
    const float wanted_bank = std::clamp(error * 2.5f, -max_bank, max_bank);
    const float phi = bank(jet);
    float right = (wanted_bank - phi) * 1.6f;
    float back = pullFor(jet, wanted_path, phi);
    // Far off the nose: rolled so that the point lies straight above the
    // canopy, then pulled toward it, as the computer pilots steer.
    Vec3 to = d;
    if (ai::Unit(&to)) {
      const Vec3 l = ai::ToLocal(jet, to);
      const bool room = jet->position.y > kFloor * 3 || (jet->position.y > kFloor * 1.6f && d.y > -20);
      if (-l.z < std::cos(kPursuitCone) && room) {
        const float roll_error = std::atan2(l.x, l.y);
        right = roll_error * 2;
        back = std::fabs(roll_error) < 0.5f ? std::clamp((speed - 8) * 0.12f, 0.2f, 1.0f) : 0.2f;
      }
    }
    // Near the sea: wings level first, then up.
    if (jet->position.y < floor) {
      right = -phi * 2;
      back = std::fabs(phi) < 0.8f ? 1.0f : 0.0f;
    }
    stick(right, back);
  }

  // The pull holds the path angle: its error, and what the turn needs
  // learnt over the frames; more of both the steeper the bank.
  float pullFor(const CVehicle* jet, float wanted_path, float phi, float learning = 0.05f) {
    const float path_error = wanted_path - pathAngle(jet);
    pull_learnt_ = std::clamp(pull_learnt_ + path_error * learning, -0.3f, 0.8f);
    const float back = (3.0f * path_error + pull_learnt_) / std::max(std::cos(phi), 0.4f);
    return std::clamp(back, -0.4f, 1.0f);
  }

  // ---- The plan ----

  void deck(CVehicle* jet) {
    if (launch_.x == 0 && launch_.z == 0) launch_ = jet->position;
    centreStick();
    // The trigger on the deck fires the catapult.
    hold(kKeyTrigger, !jet->catapult_launched);
    if (jet->catapult_launched && jet->surface_class == SURFACE_NONE) {
      phase_ = Phase::ClimbOut;
      note("off the deck");
    }
  }

  void climbOut(CVehicle* jet) {
    if (jet->gear_down && jet->position.y > launch_.y + 8 && frame_ >= next_gear_) {
      tap(kKeyGear);
      next_gear_ = frame_ + 30;
      note("gear up");
    }
    if (!afterburner_) {
      tap(kKeyAfterburner);
      afterburner_ = true;
    }
    const Vec3 ahead = qMthVecAdd(jet->position, qMthVecScale(ai::Forward(jet), 600));
    steerTo(jet, {ahead.x, launch_.y + 120, ahead.z});
    if (jet->position.y < launch_.y + 60 || jet->gear_down) return;
    // The afterburner stays on for the fight; a full dry throttle else.
    if (plan_ != PilotPlan::Fight) {
      tap(kKeyFullThrottle);
      afterburner_ = false;
    }
    switch (plan_) {
      case PilotPlan::Fight: phase_ = Phase::Patrol; break;
      case PilotPlan::Orbit: phase_ = Phase::Orbit; break;
      case PilotPlan::Dive: phase_ = Phase::Dive; break;
      case PilotPlan::Land: phase_ = Phase::Outbound; break;
      case PilotPlan::Bridge: phase_ = Phase::ToBunker; break;
    }
    note("climbed out");
  }

  // The enemy aircraft on the HUD's target list to fight: the one fought
  // so far while it is there, unless another is much nearer, or ahead.
  const TargetRef* chooseAircraft(const CVehicle* jet) const {
    const TargetRef* best = nullptr;
    float best_cost = 0;
    for (int i = 0; i < TargetCount(); ++i) {
      const TargetRef* t = TargetAt(i);
      if (!t || t->kind != TARGET_VEHICLE || t->IsDestroyed()) continue;
      const auto* v = static_cast<const CVehicle*>(t->object);
      if (v->domain != DOMAIN_AIR || v->team <= TEAM_ALLIED) continue;
      const Vec3 p = t->Position();
      float cost = qMthDistance(&p, &jet->position) * (1 + offNose(jet, p));
      if (t->object == fought_) cost *= 0.5f;
      if (!best || cost < best_cost) best = t, best_cost = cost;
    }
    return best;
  }
  static const TargetRef* groundTarget() {
    for (int i = 0; i < TargetCount(); ++i)
      if (const TargetRef* t = TargetAt(i); t && t->kind == TARGET_GROUND && !t->IsDestroyed()) return t;
    return nullptr;
  }

  // The stations with rounds left in turn: the short-range missiles, then
  // the radar missiles under the centre, whose last one is kept for the
  // helicopter, which turns little and goes down to one. False when none is
  // left for it.
  bool chooseMissileStation(CVehicle* jet, bool helicopter) {
    static constexpr int kRadar = 4, kFighterOrder[] = {0, 1, kRadar}, kHelicopterOrder[] = {kRadar, 0, 1};
    for (int s : helicopter ? kHelicopterOrder : kFighterOrder) {
      const int rounds = jet->pylons[s].rounds + jet->pylons[s + 5].rounds;
      if (rounds <= (s == kRadar && !helicopter ? 1 : 0)) continue;
      if (jet->selected_station != s && frame_ >= next_station_) {
        tap(kKeyStation1 + s);
        next_station_ = frame_ + 10;
      }
      return jet->selected_station == s;
    }
    return false;
  }

  void fight(CVehicle* jet) {
    const TargetRef* enemy = chooseAircraft(jet);
    if (!enemy) {
      hold(kKeyTrigger, false);
      ++quiet_frames_;
      // Where the enemy was last seen, else the patrol's circuit on the map.
      const std::vector<MissionMarker>& markers = g_mission.file_values.markers;
      const Vec3 circuit = phase_ == Phase::Fight ? last_seen_ : markers.empty() ? launch_ : markers[0].position;
      steerTo(jet, {circuit.x, kCruiseHeight, circuit.z});
      // The HUD's kills board counts the patrol down.
      if (GetKillCount(KILL_AIR, 1, 0) + GetKillCount(KILL_AIR, 1, 1) >= kPatrol && quiet_frames_ > 3 * 30) {
        phase_ = Phase::ToBunker;
        note("the sky is clear");
      }
      return;
    }
    if (phase_ != Phase::Fight) note("enemy on the HUD");
    phase_ = Phase::Fight;
    quiet_frames_ = 0;
    const auto* foe = static_cast<const CVehicle*>(enemy->object);
    if (enemy->object != fought_) {
      fought_ = enemy->object;
      note("attacking " + foe->node_name);
    }
    // The current target is the one the missile locks on: stepped to it.
    const TargetRef* current = CurrentTarget();
    if ((!current || current->object != enemy->object) && frame_ >= next_target_key_) {
      tap(kKeyNextTarget);
      next_target_key_ = frame_ + 6;
    }
    const Vec3 at = enemy->Position();
    last_seen_ = at;
    const float distance = qMthDistance(&at, &jet->position);
    // Lead for the shells when close.
    const float lead = distance < 700 ? distance / 250 : 0;
    Vec3 aim = qMthVecAdd(at, qMthVecScale(enemy->Velocity(), lead));
    // Too close: over it, not into it.
    if (distance < kTooClose) aim.y += kTooClose;
    // The helicopter's gun reaches less far than the cannon: it is shot at
    // from beyond its reach, and left for another run once inside it.
    const bool helicopter = foe->mode == MODE_HELI;
    const bool missile_ready = chooseMissileStation(jet, helicopter);
    if (helicopter && distance < kHeliReach) standing_off_ = true;
    if (!helicopter || distance > 3 * kHeliReach) standing_off_ = false;
    if (standing_off_) {
      const Vec3 away = qMthVecSub(jet->position, at);
      aim = qMthVecAdd(jet->position, qMthVecScale(away, 1000 / std::max(distance, 1.0f)));
      aim.y = kCruiseHeight;
    }
    steerTo(jet, aim, -0.6f);
    if (standing_off_) {
      hold(kKeyTrigger, false);
      return;
    }
    const float off = offNose(jet, aim);
    current = CurrentTarget();
    if (current && current->object == enemy->object && distance < 1200 && off < 0.5f && frame_ >= next_missile_ &&
        missile_ready) {
      tap(kKeyMissile);
      ++missiles_fired_;
      // One at a time: the next once this one has had time to arrive.
      next_missile_ = frame_ + 120;
      note("missile at " + foe->node_name);
    }
    hold(kKeyTrigger, distance < 420 && distance > kTooClose && off < 0.07f);
    last_distance_ = distance;
  }

  void strafe(CVehicle* jet) {
    if (plan_ == PilotPlan::Bridge) return strafeTheBridge(jet);
    const TargetRef* target = groundTarget();
    if (!target) {
      hold(kKeyTrigger, false);
      // West of the carrier, where the briefing puts the bunker.
      steerTo(jet, {launch_.x - 2200, kCruiseHeight, launch_.z});
      if (phase_ != Phase::ToBunker && ++quiet_frames_ > 90) {
        phase_ = Phase::Done;
        note("the bunker is down");
      }
      return;
    }
    quiet_frames_ = 0;
    const Vec3 b = target->Position();
    // The run goes east, level and at speed, set up from its entry far
    // enough west for the turn onto its line.
    const Vec3 east = {1, 0, 0};
    const Vec3 entry = {b.x - kRunStart - kRunIn, kStrafeHeight, b.z};
    const float distance = qMthDistance(&b, &jet->position);
    switch (phase_) {
      case Phase::ToBunker:
        hold(kKeyTrigger, false);
        holdSpeed(jet, kRunSpeed);
        flyToward(jet, entry);
        // At the entry, or anywhere west of the run's start: the turn
        // onto the line is left room there.
        if (horizontal(qMthVecSub(entry, jet->position)) < 400 || jet->position.x < b.x - kRunStart - 300) {
          phase_ = Phase::Strafe;
          lined_up_ = false;
          note("run on the bunker");
        }
        break;
      case Phase::Strafe: {
        // On the line, down to just above the roof from the run's start,
        // the rudder keeping the nose on it: the cannon points at the
        // bunker's side from its reach on.
        const LineFix f = onLine(jet, {b.x, b.y + kRunHeight, b.z}, east);
        const Vec3 middle = {b.x, b.y + 4, b.z};
        holdSpeed(jet, kRunSpeed);
        if (!lined_up_) {
          hold(kKeyTrigger, false);
          lined_up_ = turnOntoLine(jet, f, kStrafeHeight);
          if (lined_up_) note("lined up on the bunker");
        } else {
          // Down a slope to the run's height, then, within the cannon's
          // reach and a little more, the path straight at the bunker's
          // side, so that the nose is on it; never below its roof.
          const float run_height = b.y + kRunHeight + std::max(f.short_of - kOpenFire, 0.0f) * 0.1f;
          float wanted_path = std::clamp((std::min(run_height, kStrafeHeight) - jet->position.y) * 0.03f, -0.25f, 0.1f);
          if (f.short_of < kOpenFire + 150)
            wanted_path = std::max(std::atan2(middle.y - jet->position.y, std::max(f.short_of, 1.0f)), -0.15f);
          if (jet->position.y < b.y + 8) wanted_path = std::max(wanted_path, 0.1f);
          rudderAlong(jet, std::clamp(f.error, -0.1f, 0.1f), wanted_path);
          hold(kKeyTrigger, distance < kOpenFire && offNose(jet, middle) < 0.05f);
        }
        if (jet->position.x > b.x - kBreakOff) {
          letGoOfTheRun();
          phase_ = Phase::BreakAway;
          note("break away");
        }
        break;
      }
      default:
        // A right turn, south, away from the gun site, and round to the start.
        hold(kKeyTrigger, false);
        steerTo(jet, {b.x - 600, kStrafeHeight, b.z + 1000}, -0.3f, 1.05f, kRunHeight / 2);
        if (jet->position.z > b.z + 600) phase_ = Phase::ToBunker;
        break;
    }
  }

  // The trigger and the rudder released at a run's end.
  void letGoOfTheRun() {
    hold(kKeyTrigger, false);
    hold(kKeyRudderLeft, false);
    hold(kKeyRudderRight, false);
  }

  // ---- Flying a line: the run on the bunker and the approach ----

  // Where the jet stands to a level line that runs along `along` (a unit
  // vector) to `target`: how far short of the target and aside of the
  // line, and the heading error to a point on it ahead, the nearer the
  // closer the jet comes.
  struct LineFix {
    float short_of, aside, error;
    Vec3 aim;
  };
  static LineFix onLine(const CVehicle* jet, const Vec3& target, const Vec3& along) {
    LineFix f;
    const Vec3 to = qMthVecSub(target, jet->position);
    f.short_of = qMthVecDot(to, along);
    f.aside = to.x * along.z - to.z * along.x;
    const float look = std::clamp(f.short_of * 0.4f, 60.0f, 400.0f);
    f.aim = qMthVecSub(target, qMthVecScale(along, f.short_of - look));
    f.error = wrap(headingOf(qMthVecSub(f.aim, jet->position)) - headingOf(jet->velocity));
    return f;
  }

  // Onto the line at `height`: nearly on its heading the rudder finishes
  // the turn; else rolled so that the line's point lies above the canopy,
  // then pulled toward it, the less the nearer the heading. True once on
  // it, level and on its heading.
  bool turnOntoLine(const CVehicle* jet, const LineFix& f, float height) {
    Vec3 to = qMthVecSub({f.aim.x, height, f.aim.z}, jet->position);
    if (std::fabs(f.error) < 0.12f) {
      rudderAlong(jet, f.error, std::clamp((height - jet->position.y) * 0.01f, -0.1f, 0.1f));
    } else if (ai::Unit(&to)) {
      hold(kKeyRudderLeft, false);
      hold(kKeyRudderRight, false);
      const Vec3 l = ai::ToLocal(jet, to);
      const float roll_error = std::atan2(l.x, l.y);
      const float speed = qMthVecLength(jet->velocity);
      const float pull = std::clamp((speed - 8) * 0.12f, 0.2f, 1.0f) * std::min(1.0f, std::fabs(f.error) * 3);
      stick(roll_error * 2, std::fabs(roll_error) < 0.5f ? pull : 0.2f);
    }
    return std::fabs(f.error) < 0.1f && std::fabs(f.aside) < 60 && std::fabs(bank(jet)) < 0.2f;
  }

  // Straight to a point at its height, by the same turns.
  void flyToward(const CVehicle* jet, const Vec3& point) {
    Vec3 along = qMthVecSub(point, jet->position);
    along.y = 0;
    if (ai::Unit(&along)) turnOntoLine(jet, onLine(jet, point, along), point.y);
  }

  // ---- The way back and the landing ----

  // The HUD's landing-zone marker on the carrier, stepped to with the marker
  // key; null until it is the selected one.
  const CHudMarker* carrierMarker() {
    CHudMarkers& markers = HudMarkers();
    const int at = markers.SelectedIndex();
    const CHudMarker* m = at >= 0 ? markers.Get(at) : nullptr;
    if (m && m->kind == MARKER_LANDING && m->label == HudMarkerLabel(MARKER_LANDING, kCarrierZone)) return m;
    if (frame_ >= next_marker_key_) {
      tap(kKeyNextMarker);
      next_marker_key_ = frame_ + 10;
    }
    return nullptr;
  }

  // The throttle keys held toward a speed, with what the speed is doing
  // now taken into account, so that the slow jet does not hunt.
  void holdSpeed(const CVehicle* jet, float wanted) {
    const float speed = qMthVecLength(jet->velocity);
    const float rate = (speed - last_speed_) * 30;
    last_speed_ = speed;
    const float ahead = wanted - speed - rate * 4;
    hold(kKeyThrottleUp, ahead > 0.1f);
    // Never quite idle: the slow jet's drag grows at idle.
    hold(kKeyThrottleDown, ahead < -0.1f && jet->throttle_command > 0.05f);
  }

  // The velocity follows the nose: wings level, the rudder turns it by a
  // heading error (radians, right positive) and the stick holds a path
  // angle, each with what its error is doing now, so that the slow jet
  // does not swing about the line and the glide.
  void rudderAlong(const CVehicle* jet, float error, float wanted_path) {
    const float phi = bank(jet), path = pathAngle(jet);
    const float error_rate = (error - last_error_) * 30, path_rate = (path - last_path_) * 30;
    last_error_ = error;
    last_path_ = path;
    stick(-phi * 2, std::clamp(4.0f * (wanted_path - path) - 2.0f * path_rate, -0.4f, 1.0f));
    const float turn = error + 1.5f * error_rate;
    hold(kKeyRudderRight, turn > 0.005f);
    hold(kKeyRudderLeft, turn < -0.005f);
  }

  void land(CVehicle* jet) {
    hold(kKeyTrigger, false);
    if (phase_ == Phase::Landed) {
      centreStick();
      hold(kKeyThrottleUp, false);
      hold(kKeyThrottleDown, false);
      return;
    }
    const CHudMarker* carrier = carrierMarker();
    const LandingSite* site = FindLandingSite(kCarrierSite);
    if (!carrier || !site) {
      steerTo(jet, qMthVecAdd(jet->position, qMthVecScale(ai::Forward(jet), 600)));
      return;
    }
    // The deck's line, stern to bow, level; the wires lie along it from
    // the stern's spot.
    Vec3 along = qMthVecSub(site->corridor1_end, site->corridor1_start);
    along.y = 0;
    if (!ai::Unit(&along)) return;
    const Vec3 wires = qMthVecAdd(site->corridor1_start, qMthVecScale(along, kWiresFromStern));
    const Vec3 entry = qMthVecSub(wires, qMthVecScale(along, kGate));
    switch (phase_) {
      case Phase::Outbound:
        // Out east, away from the patrol and the bunker, then round.
        tap(kKeyFullThrottle);
        steerTo(jet, {carrier->position.x + kOutbound + 500, kCruiseHeight, carrier->position.z});
        if (horizontal(qMthVecSub(carrier->position, jet->position)) > kOutbound) {
          phase_ = Phase::Homing;
          note("turning back");
        }
        break;
      case Phase::Homing: {
        // The entry far astern on the deck's line, where the marker shows
        // the carrier, level at the approach's height.
        const Vec3 toward = qMthVecAdd(carrier->position, qMthVecSub(entry, site->position));
        const float to_entry = horizontal(qMthVecSub(toward, jet->position));
        holdSpeed(jet, to_entry > 700 ? 20.0f : kGateSpeed);
        steerTo(jet, {toward.x, kGateHeight, toward.z}, -0.2f, 0.9f);
        if (to_entry < 400) {
          phase_ = Phase::Approach;
          note("on the approach");
        }
        break;
      }
      default: {
        // Onto the deck's line and down its glide to just above the deck
        // at the wires.
        const LineFix f = onLine(jet, wires, along);
        const float short_of = f.short_of, aside = f.aside, error = f.error;
        const float glide_height = wires.y + kAboveDeck + std::max(short_of, 0.0f) * kGlide;
        const float speed = qMthVecLength(jet->velocity);
        // The turn onto the line at speed, which the slow jet lacks; then
        // slowed on it, gear and flaps down, the rudder keeping it there.
        if (!lined_up_) {
          holdSpeed(jet, 20);
          lined_up_ = turnOntoLine(jet, f, kGateHeight);
          if (lined_up_) note("lined up");
        } else {
          if (!jet->gear_down && speed < 15 && frame_ >= next_gear_) {
            tap(kKeyGear);
            next_gear_ = frame_ + 30;
            note("gear down");
          }
          if (!jet->flaps_down && jet->gear_down && frame_ >= next_flaps_) {
            tap(kKeyFlaps);
            next_flaps_ = frame_ + 30;
            note("flaps down");
          }
          // The speed brake on the glide: with it the throttle, not the
          // glide's pull, keeps the speed under the touchdown's.
          if (!jet->speed_brake && speed < 12 && frame_ >= next_brake_) {
            tap(kKeySpeedBrake);
            next_brake_ = frame_ + 30;
            note("speed brake");
          }
          holdSpeed(jet, short_of > kGate * 0.5f ? kGateSpeed : kTouchSpeed);
          // Over the stern no steeper than the touchdown's sink allows.
          const float wanted_path = std::max(
              -kGlide * (short_of > 0) + std::clamp((std::min(glide_height, kGateHeight) - jet->position.y) * 0.03f,
                                                    -0.05f, 0.12f),
              short_of < 200 ? -0.09f : -0.2f);
          rudderAlong(jet, std::clamp(error, -0.1f, 0.1f), wanted_path);
        }
        if (frame_ % 30 == 0) {
          char line[160];
          std::snprintf(line, sizeof line,
                      "approach short %.0f aside %.1f above glide %.1f speed %.2f throttle %.2f error %.3f path %.3f",
                        short_of, aside, jet->position.y - glide_height, speed, jet->throttle_command, error,
                        pathAngle(jet));
          note(line);
        }
        if (short_of < -100) {
          // Past the deck: round again.
          phase_ = Phase::Homing;
          lined_up_ = false;
          note("missed, round again");
        }
        break;
      }
    }
  }

  void orbit(CVehicle* jet) {
    hold(kKeyTrigger, false);
    // A circle of 800 round the launch point, a little ahead on it.
    const Vec3 d = qMthVecSub(jet->position, launch_);
    const float around = std::atan2(d.z, d.x) + 0.5f;
    steerTo(jet, {launch_.x + 800 * std::cos(around), kCruiseHeight, launch_.z + 800 * std::sin(around)});
  }

  void dive(CVehicle* jet) {
    hold(kKeyTrigger, false);
    // Wings level and the nose down.
    stick(-bank(jet) * 2, pathAngle(jet) > -0.5f ? -0.6f : 0.0f);
  }

  // Flares and chaff while a missile comes for the jet.
  void countermeasures(const CVehicle* jet) {
    if (frame_ < next_decoy_) return;
    for (const IncomingMissile* m = g_incoming_missiles; m; m = m->next) {
      if (m->target != &jet->position && m->target != &jet->target_point) continue;
      if (qMthDistanceSquared(&m->position, &jet->position) > 400.0f * 400.0f) continue;
      tap(m->decoy_type == 1 ? kKeyFlare : kKeyChaff);
      next_decoy_ = frame_ + 30;
      note("decoy");
      return;
    }
  }

  PilotPlan plan_;
  Phase phase_ = Phase::Deck;
  int frame_ = 0;
  Vec3 launch_ = {0, 0, 0};
  bool held_[256] = {};
  int tap_until_[256] = {};
  float roll_owed_ = 0, pitch_owed_ = 0, pull_learnt_ = 0;
  // The stick as last sent; it rests at the centre.
  long sent_x_ = 0, sent_y_ = 0;
  bool afterburner_ = false;
  int next_gear_ = 0, next_flaps_ = 0, next_brake_ = 0, next_marker_key_ = 0, next_station_ = 0, next_target_key_ = 0, next_missile_ = 0, next_decoy_ = 0;
  int quiet_frames_ = 0;
  const void* fought_ = nullptr;
  bool standing_off_ = false, lined_up_ = false;
  int missiles_fired_ = 0;
  float last_distance_ = 0, last_speed_ = 0, last_error_ = 0, last_path_ = 0;
  Vec3 last_seen_ = {0, 0, 0};
  std::string log_;

  void strafeTheBridge(CVehicle* jet);
  enum class BridgeStep { Toward, Dive, Away };
  BridgeStep bridge_step_ = BridgeStep::Toward;
};

// The bridge that carries the road over the stream, where the map shows it:
// dives on its deck from the way the jet comes, the cannon fired while the
// nose's line meets the deck within its reach, pulled out, on and round
// again, until the deck is seen gone. A level run's shells pass over the
// flat deck.
inline void TestPilot::strafeTheBridge(CVehicle* jet) {
  const Node* deck = kwListFindNode(KW_LIST_ALL, "bridge_01_deck");
  if (!deck || !(deck->flags & KW_ACTIVE)) {
    hold(kKeyTrigger, false);
    phase_ = Phase::Done;
    note("the bridge is down");
    return;
  }
  // The deck's middle, and its half length (along x) and half width.
  constexpr Vec3 kDeck = {-750, 4, 0};
  constexpr float kHalfLength = 230, kHalfWidth = 15;
  constexpr float kDiveFrom = 450, kDiveHeight = 200, kPullOut = 70, kRoundAgain = 1500;
  const float across = horizontal(qMthVecSub(kDeck, jet->position));
  switch (bridge_step_) {
    case BridgeStep::Toward:
      hold(kKeyTrigger, false);
      holdSpeed(jet, kRunSpeed);
      flyToward(jet, {kDeck.x, kDiveHeight, kDeck.z});
      if (across < kDiveFrom && jet->position.y > kDiveHeight * 0.6f &&
          offNose(jet, {kDeck.x, jet->position.y, kDeck.z}) < 0.1f) {
        bridge_step_ = BridgeStep::Dive;
        note("dive on the bridge");
      }
      break;
    case BridgeStep::Dive: {
      // Wings level, the rudder on the deck, the nose pushed down onto it;
      // the trigger while the nose's line meets the deck within the reach.
      const Vec3 to = qMthVecSub(kDeck, jet->position);
      const float error = wrap(headingOf(to) - headingOf(jet->velocity));
      rudderAlong(jet, std::clamp(error, -0.1f, 0.1f), std::max(std::atan2(to.y, std::max(across, 1.0f)), -0.6f));
      const Vec3 nose = ai::Forward(jet);
      bool on_deck = false;
      if (nose.y < -0.05f) {
        const float t = (kDeck.y - jet->position.y) / nose.y;
        const Vec3 at = qMthVecAdd(jet->position, qMthVecScale(nose, t));
        on_deck = t < kOpenFire && std::fabs(at.x - kDeck.x) < kHalfLength && std::fabs(at.z - kDeck.z) < kHalfWidth;
      }
      hold(kKeyTrigger, on_deck);
      if (jet->position.y < kPullOut) {
        letGoOfTheRun();
        bridge_step_ = BridgeStep::Away;
        note("pull out");
      }
      break;
    }
    case BridgeStep::Away: {
      hold(kKeyTrigger, false);
      holdSpeed(jet, kRunSpeed);
      // On along the dive's heading, climbing, then back toward the bridge.
      const Vec3 on = qMthVecAdd(jet->position, qMthVecScale(ai::Forward(jet), 800));
      steerTo(jet, {on.x, kDiveHeight, on.z});
      if (across > kRoundAgain) bridge_step_ = BridgeStep::Toward;
      break;
    }
  }
}
