// The mission's events on the output log, one line each with the flight's
// clock: the launch, the kills and their weapons, the hits on the player,
// the respawns and restarts, the objectives, the end and its cause. A whole
// run reads as a story and two runs compare line by line.
#pragma once

void LogMissionEvent(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Why the mission ends: the first cause given since the reset stands (a
// jet shot down that then hits the sea was shot down).
void SetMissionEndCause(const char* cause);
const char* MissionEndCause();  // empty when none was given
void ResetMissionEndCause();
