/*
 * Prints mission events stamped with the vehicle clock, and keeps the first end cause given until
 * a reset clears it.
 */
#include "game/world/MissionLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "game/world/World.h"

namespace {
std::string g_end_cause;
}

void LogMissionEvent(const char* format, ...) {
  // Longer text is cut to 255 characters, since vsnprintf ends the string within the buffer.
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::printf("mission %.1f s: %s\n", static_cast<double>(g_vehicle_clock), text);
  // A run that stops short still shows how far it came.
  std::fflush(stdout);
}

void SetMissionEndCause(const char* cause) {
  if (g_end_cause.empty() && cause) g_end_cause = cause;
}
const char* MissionEndCause() { return g_end_cause.c_str(); }
void ResetMissionEndCause() { g_end_cause.clear(); }
