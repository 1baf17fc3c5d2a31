// The mission's objectives, weather, tags, generators, reinforcements and
// voices until they are built: "objectives.qrd" gives only the player's
// lives, nothing ends a mission by itself, no weather, enemy or voice comes.
#include "game/mission/Mission.h"
#include "game/mission/MissionContent.h"
#include "game/mission/MissionTimer.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlTimer.h"

namespace {

// The lives a mission has when its file does not say.
constexpr int kDefaultLives = 1;

}  // namespace

void ReadObjectives(const char* file) {
  g_mission.game_setup.Reset();
  g_mission_timer.Clear();
  g_mission.player_lives = kDefaultLives;
  QRdrNode* root = qRdrOpen(file, 0);
  if (!root) return;
  int lives = 0;
  if (qRdrGetInt(root, "PLAYER_LIVES", &lives)) g_mission.player_lives = lives;
  qRdrFree(root);
}

void FreeObjectives() {}

void CWeather::Load(const char*) {}
void CWeather::Enable(int) {}
void CWeather::Free() {}

void CollectTaggedNodes() {}
void BuildMissionTags() {}
void FreeMissionTags() {}
void FreeTaggedNodes() {}

void LoadEnemyGenerators(const char*) {}
void ResetEnemyGenerators() {}
void EnableEnemyGenerators(int) {}
void FreeEnemyGenerators() {}
void UpdateEnemyGenerators() {}

void CReinforcements::Setup() {}
void CReinforcements::Free() {}
void CReinforcements::Update() {}

void ResetVoices() {}
void FlushVoices() {}
void AdvanceVoiceClock(float) {}

// The countdown and the mission clock follow the frame time.
void CMission::UpdateObjectives() {
  mission_clock += qutl_frame_time;
  g_mission_timer.Tick(qutl_frame_time);
}

void CMission::PlayDebrief() {}
