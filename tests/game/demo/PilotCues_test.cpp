// What a pilot flies by, in the whole program: each case in a child process
// in a mirror of the run tree on the manual clock, flown by the software
// renderer from the fast start. The bomb's impact cross shows where the bomb
// lands; the HUD's weapon line follows the selected station; the loadout page
// offers what the jet carries and its presets differ; the radar shows the
// patrol from the deck; a hit on the jet flashes and sounds; a decoy lowers
// its count and is logged; a missile that hits nothing is no hit; the tape
// follows the shots and the target; Escape closes the mission menu.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "game/app/FlightTape.h"
#include "game/frontend/FrontendScreens.h"
#include "game/frontend/Loadout.h"
#include "game/hud/CHud.h"
#include "game/hud/CHudCurrentWeapons.h"
#include "game/hud/CHudGbMarker.h"
#include "game/hud/CHudRadar.h"
#include "game/hud/CHudStoresPage.h"
#include "game/hud/CHudView.h"
#include "game/hud/Hud.h"
#include "game/weapons/Weapons.h"
#include "game/world/MissionStats.h"
#include "game/world/World.h"
#include "platform/plat_dinput.h"
#include "platform/plat_inputscript.h"
#include "platform/plat_time.h"
#include "program_child.h"
#include "qClass/kwList.h"
#include "qClass/kwQuery.h"
#include "qClass/kwTransform.h"
#include "qEffect/qEffAnim.h"
#include "qMath/qMath.h"
#include "qSound/qSound.h"
#include "qImage/qImage.h"
#include "qTwoD/CTwoDElement.h"
#include "qVideo/qVideo.h"
#include "qWeapon/qWeapon.h"
#include "test_run_mirror.h"
#include "test_temp_dir.h"

namespace pilot_cues_test {

// DIK codes.
constexpr int kF1 = 59, kF4 = 62, kTab = 15, kKeyX = 45, kKeyC = 46, kKeyV = 47, kLeftCtrl = 29, kKeyN = 49;

// The child's exit codes: 0 when the check held, 1 when it failed, 2 when
// the program never reached the flight.
enum : int { kHeld = 0, kFailed = 1, kNoFlight = 2 };

// The demo's weapons by number, as the loadout page numbers them.
constexpr int kHeatSeeker = 4, kRadarMissile = 6, kBomb = 5;

bool frames(Vantir2App& app, int count) { return ProgramFramesPastLoadout(app, count); }

void press(Vantir2App& app, int dik, int with = 0) {
  ProgramPressKey([&](int n) { return frames(app, n); }, dik, with);
}

// The program from the fast start to the jet on the carrier's deck, then the
// check, whose result is the child's exit code.
int onTheDeck(const std::filesystem::path& mirror, const std::function<bool(Vantir2App&)>& check) {
  ProgramChildStart(mirror);
  Vantir2App app;
  if (!ProgramFastStartFlight(app, [&](int n) { return frames(app, n); })) return kNoFlight;
  if (!frames(app, 30) || !g_player_vehicle) return kNoFlight;
  const bool held = check(app);
  app.ExitInstance();
  return held ? kHeld : kFailed;
}

void expectHeld(const std::function<bool(Vantir2App&)>& check) {
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  EXPECT_EXIT(std::_Exit(onTheDeck(mirror.path(), check)), ::testing::ExitedWithCode(kHeld), "");
}

CHudView* view() { return HudInstance().current_view; }

// The jet in level flight at a point, heading north (-z) at `speed`.
void flyLevel(CVehicle* jet, const Vec3& at, float speed) {
  jet->orientation = {1, 0, 0, 0};
  qMthQuatToMatrix(&jet->orientation, &jet->matrix);
  jet->catapult_launched = true;
  jet->gear_down = false;
  jet->surface_class = SURFACE_NONE;
  jet->position = at;
  jet->matrix.t = at;
  jet->target_point = at;
  for (Vec3& p : jet->contact_prev_points) p = at;
  jet->velocity = {0, 0, -speed};
  jet->throttle = jet->throttle_command = 0.8f;
}

// The program's own output log so far.
std::string outputLog() {
  std::fflush(stdout);
  std::ifstream in("kelvo.out");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// ---- The bomb's cross ----

// The station whose weapon is `number`, 0-4, or -1.
int stationOf(const CVehicle* jet, int number) {
  for (int s = 0; s < 5; ++s)
    if (jet->loadout[s + 2] == number) return s;
  return -1;
}

// Where the bomb released now comes down: its projectile followed until the
// pool takes it back (its position then the impact's), or false.
bool bombImpact(Vantir2App& app, WeaponDef* bomb, Vec3* where) {
  Projectile* before = bomb->active;
  platDIScriptKey(kLeftCtrl, true);
  for (int i = 0; i < 4 && bomb->active == before; ++i) frames(app, 1);
  platDIScriptKey(kLeftCtrl, false);
  Projectile* p = bomb->active != before ? bomb->active : nullptr;
  if (!p) return false;
  for (int i = 0; i < 30 * 60 && p->in_flight; ++i) frames(app, 1);
  *where = p->position;
  return !p->in_flight;
}

// F4 selects the bombs: the cross shows on the HUD at the point the bomb then
// lands on, whether released at 1,600 ft or at 5,000 ft, slow or fast.
struct BombCase {
  const char* name;
  float height, speed;
};

class TheBombsCross : public ::testing::TestWithParam<BombCase> {};

TEST_P(TheBombsCross, ShowsWhereTheBombLands) {
  const BombCase c = GetParam();
  expectHeld([c](Vantir2App& app) {
    CVehicle* jet = g_player_vehicle;
    WeaponDef* bomb = qWepFind("wep_05");
    Node* bunker = kwListFindNode(KW_LIST_ALL, "bam_healthy");
    if (!bomb || !bunker || stationOf(jet, kBomb) != 3) return false;
    Vec3 target;
    kwNodeGetWorldCenter(bunker, &target);
    // North of the bunker's longitude, far enough south that the bomb falls
    // in open ground before it.
    const Vec3 start = {target.x, target.y + c.height, target.z + 2500};
    flyLevel(jet, start, c.speed);
    frames(app, 1);
    CHudGbMarker* gb = view()->GetGbMarker();
    if (!gb->cross.Hidden()) return false;  // no bomb selected, no cross
    press(app, kF4);
    if (jet->selected_station != 3) return false;
    flyLevel(jet, start, c.speed);
    frames(app, 2);
    if (!gb->cross_shown || gb->cross.Hidden()) return false;
    // The cross stands on the ground below and ahead of the jet.
    const Vec3 shown = gb->point;
    if (!(shown.y < jet->position.y - c.height * 0.8f) || !(shown.z < jet->position.z)) return false;
    Vec3 landed;
    if (!bombImpact(app, bomb, &landed)) return false;
    // The jet flew on one frame before the release: the bomb lands within a
    // few units of the cross, well inside its blast.
    const float dx = landed.x - shown.x, dz = landed.z - shown.z;
    return std::sqrt(dx * dx + dz * dz) < 6.0f && GetShotCount(2) == 1;
  });
}

INSTANTIATE_TEST_SUITE_P(PilotCues, TheBombsCross,
                         ::testing::Values(BombCase{"Low", 50, 18}, BombCase{"High", 150, 18},
                                           BombCase{"Fast", 100, 26}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The weapon line ----

// The HUD's weapon line names the station that fires next and counts it.
bool weaponLineIs(const CVehicle* jet) {
  const CHudCurrentWeapons* w = view()->GetCurrentWeapons();
  const int s = jet->selected_station;
  if (s < 0 || s > 4) return false;
  char name[8];
  std::snprintf(name, sizeof name, "wep_%02d", jet->loadout[s + 2]);
  const WeaponDef* def = qWepFind(name);
  if (!def || !def->traits) return false;
  int rounds = jet->pylons[s].rounds + (s < 4 ? jet->pylons[s + 5].rounds : 0);
  return std::string(w->missile_name.Text()) == def->traits->military_name &&
         std::string(w->missile_count.Text()) == std::to_string(rounds);
}

TEST(PilotCues, TheWeaponLineFollowsTheStationByEveryKey) {
  expectHeld([](Vantir2App& app) {
    CVehicle* jet = g_player_vehicle;
    if (!weaponLineIs(jet)) return false;
    // F1 to F5: every loaded station; the empty one keeps the last.
    for (int s = 0; s < 5; ++s) {
      const int before = jet->selected_station;
      press(app, kF1 + s);
      const int expected = jet->loadout[s + 2] >= 0 ? s : before;
      if (jet->selected_station != expected || !weaponLineIs(jet)) return false;
    }
    // Tab to the air weapons and back to the bombs.
    press(app, kF4);
    press(app, kTab);
    if (!(WeaponTraitFlags(StationWeapon(jet)) & WEAPON_AAM) || !weaponLineIs(jet)) return false;
    press(app, kTab);
    if (jet->loadout[jet->selected_station + 2] != kBomb || !weaponLineIs(jet)) return false;
    // X: the next air weapon after the first.
    press(app, kF1);
    press(app, kKeyX);
    return jet->selected_station != 0 && (WeaponTraitFlags(StationWeapon(jet)) & WEAPON_AAM) && weaponLineIs(jet);
  });
}

// ---- The loadout ----

// What the stations hold, as weapon numbers.
std::string stations(const CVehicle* jet) {
  std::string s;
  for (int k = 2; k < VEHICLE_STATIONS; ++k) s += std::to_string(jet->loadout[k]) + " ";
  return s;
}

// A click on the page the deck has open, then frames for its fades.
void clickOnPage(Vantir2App& app, ScriptPoint at) {
  platInputScriptAdd(InputScript().Click(0, at).Text(), "the page", platTimeMicros());
  ProgramFrames(app, 12);
}

constexpr ScriptPoint kAirToAir{410, 334}, kAirToGround{560, 334};

TEST(PilotCues, TheLoadoutOffersWhatTheJetCarriesAndItsPresetsDiffer) {
  expectHeld([](Vantir2App& app) {
    CVehicle* jet = g_player_vehicle;
    PushLoadoutState();
    ProgramFrames(app, 3);
    CLoadoutScreen* page = g_loadout_state.Page();
    if (!page || !page->active) return false;
    // Every shown plate is a weapon the jet carries; every station shows
    // what the jet has on it.
    for (int p = 0; p < LOADOUT_POSITIONS; ++p) {
      const CLoadoutRadioGroup& g = page->positions[p];
      for (int i = 1; i < g.count; ++i) {
        LoadoutChoice c{};
        if (!LoadoutPositionChoice(p, i, &c)) return false;
        const bool carried = c.weapon >= 0 && c.weapon < VEHICLE_WEAPON_SLOTS && jet->weapon_slots[c.weapon].weapon;
        const bool hidden = (g.items[i]->display_flags & QTWOD_HIDDEN) != 0;
        if (hidden == carried || (g.items[i]->enabled != 0) != carried) return false;
      }
      LoadoutChoice chosen{};
      LoadoutPositionChoice(p, g.selected_index, &chosen);
      const int weapon = chosen.weapon == LOADOUT_EMPTY_WEAPON ? -1 : chosen.weapon;
      if (weapon != jet->loadout[p + 2]) return false;
    }
    clickOnPage(app, kAirToAir);
    clickOnPage(app, kTakeoff);
    const std::string air = stations(jet);
    if (air != std::to_string(kHeatSeeker) + " -1 -1 " + std::to_string(kHeatSeeker) + " " +
                   std::to_string(kRadarMissile) + " ")
      return false;
    PushLoadoutState();
    ProgramFrames(app, 3);
    clickOnPage(app, kAirToGround);
    clickOnPage(app, kTakeoff);
    const std::string ground = stations(jet);
    return ground == std::to_string(kHeatSeeker) + " -1 -1 " + std::to_string(kBomb) + " -1 " &&
           jet->pylons[3].rounds + jet->pylons[8].rounds == 10 && !g_loadout_state.Page()->active;
  });
}

// ---- The radar ----

TEST(PilotCues, FromTheDeckTheRadarShowsThePatrol) {
  expectHeld([](Vantir2App& app) {
    frames(app, 2);
    CHudRadar* radar = view()->GetRadar();
    int fighters = 0;
    for (int i = 0; i < radar->table->contact_count; ++i)
      fighters += radar->table->contacts[i].domain == DOMAIN_AIR && radar->table->contacts[i].team == TEAM_ENEMY;
    return fighters >= 2 && std::string(radar->range_text.Text()) == "20";
  });
}

// ---- A hit on the jet ----

// One of the sound's voices plays.
bool soundPlays(QSndSound* s) {
  if (qSndIsPlaying(&s->voice) == 1) return true;
  for (int i = 0; i < s->dup_count; ++i)
    if (qSndIsPlaying(s->dups[i]) == 1) return true;
  return false;
}

// How much redder than green the picture on the screen is, along a row
// across the view.
int redness() {
  QImgImage* shot = qVidCaptureBuffer(QVID_BUFFER_PRIMARY);
  if (!shot) return 0;
  int sum = 0;
  for (int x = 40; x < 600; x += 8) {
    const uint16_t p = static_cast<const uint16_t*>(shot->pixels)[200 * shot->row_length + x];
    sum += ((p >> 11) & 31) * 2 - ((p >> 5) & 63);
  }
  qImgRelease(shot);
  return sum;
}

TEST(PilotCues, AHitOnTheJetFlashesTheViewRedAndSounds) {
  expectHeld([](Vantir2App& app) {
    CVehicle* jet = g_player_vehicle;
    QSndSound* strike = qSndFind("snd_ricochet1");
    WeaponDef* shell = qWepFind("wep_11");
    Animation* cue = qEffAnimFind("weapon_impact");
    if (!strike || !shell || !cue || !jet->healthy_node) return false;
    CVehicle* enemy = nullptr;
    for (CVehicle* v = g_vehicle_list.first; v && !enemy; v = v->next)
      if (v->team == TEAM_ENEMY && v->domain == DOMAIN_AIR) enemy = v;
    if (!enemy) return false;
    frames(app, 2);
    const int before = redness();
    KWHit hit{};
    hit.node = jet->healthy_node;
    hit.point = jet->position;
    qWepDispatchHit(shell, enemy->node, enemy->position, &hit, shell->damage);
    frames(app, 2);
    const bool sounding = soundPlays(strike);
    const int during = redness();
    frames(app, 20);
    const int after = redness();
    return sounding && jet->health < jet->health_max && during > before + 800 && after < during;
  });
}

// ---- Decoys ----

struct DecoyCase {
  const char* name;
  int key;
  int station;  // the stores page's: 7 chaff, 8 flares
  const char* line;
};

class ADecoy : public ::testing::TestWithParam<DecoyCase> {};

TEST_P(ADecoy, LowersItsCountByOneAndIsLogged) {
  const DecoyCase c = GetParam();
  expectHeld([c](Vantir2App& app) {
    CVehicle* jet = g_player_vehicle;
    int& count = c.station == 7 ? jet->chaff : jet->flares;
    const int before = count;
    if (before < 2) return false;
    press(app, c.key);
    const std::string left = std::to_string(before - 1);
    if (count != before - 1 || g_hud_stores.counts[c.station] != before - 1) return false;
    const std::string label = c.station == 7 ? "C " + left : "F " + left;
    CHudStoresPage* page = view()->GetStoresPage();
    if (std::string((c.station == 7 ? page->chaff : page->flares).text) != label) return false;
    press(app, c.key);
    const std::string log = outputLog();
    return count == before - 2 && log.find(std::string(c.line) + left + " left") != std::string::npos &&
           log.find(std::string(c.line) + std::to_string(before - 2) + " left") != std::string::npos;
  });
}

INSTANTIATE_TEST_SUITE_P(PilotCues, ADecoy,
                         ::testing::Values(DecoyCase{"Chaff", kKeyC, 7, "chaff: the player releases one, "},
                                           DecoyCase{"Flare", kKeyV, 8, "flare: the player releases one, "}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The debrief's hits ----

TEST(PilotCues, AMissileFiredAtNothingIsAShotAndNoHit) {
  expectHeld([](Vantir2App& app) {
    CVehicle* jet = g_player_vehicle;
    WeaponDef* missile = qWepFind("wep_04");
    if (!missile) return false;
    // High over the sea, nose up, nothing ahead to lock.
    flyLevel(jet, {3000, 400, 3000}, 20);
    press(app, kF1);
    Projectile* before = missile->active;
    platDIScriptKey(kLeftCtrl, true);
    for (int i = 0; i < 4 && missile->active == before; ++i) frames(app, 1);
    platDIScriptKey(kLeftCtrl, false);
    Projectile* p = missile->active != before ? missile->active : nullptr;
    if (!p || jet->lock_target_position) return false;
    for (int i = 0; i < 30 * 60 && p->in_flight; ++i) {
      flyLevel(jet, {3000, 400, 3000}, 20);
      frames(app, 1);
    }
    return !p->in_flight && GetShotCount(1) == 1 && GetHitCount(1) == 0;
  });
}

// The jet flown into the bunker: the bunker takes the crash's blow, which is
// no hit of the player's weapons.
TEST(PilotCues, TheCrashsBlowIsNoHit) {
  expectHeld([](Vantir2App& app) {
    Node* bunker = kwListFindNode(KW_LIST_ALL, "bam_healthy");
    if (!bunker) return false;
    const TargetRef ref{TARGET_GROUND, bunker};
    Vec3 roof;
    kwNodeGetWorldPosition(bunker, &roof);
    CVehicle* jet = g_player_vehicle;
    flyLevel(jet, {roof.x, roof.y + 10, roof.z}, 0);
    jet->velocity = {0, -60, 0};
    for (int i = 0; i < 10 && jet->state != VEHICLE_DEAD; ++i) frames(app, 1);
    return jet->state == VEHICLE_DEAD && ref.HealthRatio() < 1.0f && GetHitCount(0) + GetHitCount(1) + GetHitCount(2) == 0;
  });
}

// ---- The tape ----

// The tape's last line.
std::string lastTapeLine(const std::string& path) {
  std::ifstream in(path);
  std::string line, last;
  while (std::getline(in, line)) last = line;
  return last;
}

TEST(PilotCues, TheTapeCountsEveryShotAndFollowsTheTarget) {
  expectHeld([](Vantir2App& app) {
    const std::string path = std::filesystem::absolute("tape.txt").string();
    if (!FlightTapeOpen(path.c_str())) return false;
    FlightTapeBegin();
    CVehicle* jet = g_player_vehicle;
    frames(app, 35);
    const std::string first = lastTapeLine(path);
    if (first.find(" wep_04=8 ") == std::string::npos || first.find(" wep_05=4 ") == std::string::npos ||
        first.find(" target none ") == std::string::npos)
      return false;
    // An enemy ahead: N locks it, and the tape names it.
    CVehicle* enemy = nullptr;
    for (CVehicle* v = g_vehicle_list.first; v && !enemy; v = v->next)
      if (v->team == TEAM_ENEMY && v->domain == DOMAIN_AIR && v->state != VEHICLE_DEAD) enemy = v;
    if (!enemy) return false;
    flyLevel(jet, {3000, 400, 3000}, 20);
    auto holdEnemyAhead = [&] {
      const Vec3 ahead = {jet->position.x, jet->position.y, jet->position.z - 600};
      enemy->position = enemy->target_point = ahead;
      enemy->matrix.t = ahead;
    };
    holdEnemyAhead();
    press(app, kF1);
    platDIScriptKey(kKeyN, true);
    for (int i = 0; i < 3; ++i) {
      holdEnemyAhead();
      frames(app, 1);
    }
    platDIScriptKey(kKeyN, false);
    for (int i = 0; i < 35; ++i) {
      flyLevel(jet, {3000, 400, 3000}, 20);
      holdEnemyAhead();
      frames(app, 1);
    }
    const std::string locked = lastTapeLine(path);
    if (locked.find(" target \"" + enemy->title + "\"") == std::string::npos) return false;
    // A missile and a bomb fired: each count one less.
    press(app, kLeftCtrl);
    press(app, kF4);
    flyLevel(jet, {3000, 400, 3000}, 20);
    press(app, kLeftCtrl);
    for (int i = 0; i < 35; ++i) {
      flyLevel(jet, {3000, 400, 3000}, 20);
      frames(app, 1);
    }
    const std::string after = lastTapeLine(path);
    FlightTapeClose();
    return after.find(" wep_04=7 ") != std::string::npos && after.find(" wep_05=3 ") != std::string::npos;
  });
}

// ---- The mission menu ----

TEST(PilotCues, EscapeOpensTheMissionMenuAndEscapeClosesIt) {
  expectHeld([](Vantir2App& app) {
    press(app, kEscape);
    ProgramFrames(app, 4);
    if (ProgramStateName(app) != std::string("main menu")) return false;
    // Held on, the press that opened it does not close it.
    ProgramFrames(app, 10);
    if (ProgramStateName(app) != std::string("main menu")) return false;
    platDIScriptKey(kEscape, true);
    ProgramFrames(app, 3);
    platDIScriptKey(kEscape, false);
    ProgramFrames(app, 4);
    if (ProgramStateName(app) != std::string("flight")) return false;
    // And the flight goes on without the menu coming back.
    frames(app, 20);
    return ProgramStateName(app) == std::string("flight");
  });
}

}  // namespace pilot_cues_test
