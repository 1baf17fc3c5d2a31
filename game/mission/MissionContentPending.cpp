// The mission's debrief until the debrief page is built: once the end delay
// has run, the outcome is a line in the output log and the mission starts
// again, the jet on the deck for the catapult.
#include <cstdio>

#include "game/hud/Hud.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionContent.h"

void CMission::PlayDebrief() {
  if (end_delay > 0) return;
  std::printf("%s\n", won ? "mission won" : "mission lost");
  std::fflush(stdout);
  HudShutdown();
  Restart();
}
