// What the glow, flash and message calls were last given, while the flash
// and glow elements and the message lines are not built: those calls only
// keep it here, where their callers' tests read it.
#pragma once
#include <cstdint>
#include <string>

struct QTwoDPendingCalls {
  int glows = 0;
  int glow_x = 0, glow_y = 0, glow_inner = 0, glow_outer = 0, glow_amplitude = 0;
  float glow_wavelength = 0, glow_phase = 0;
  int flashes = 0;
  uint32_t flash_colour = 0;
  float flash_seconds = 0;
  int messages = 0;
  std::string message;
  float message_seconds = 0;
};
extern QTwoDPendingCalls qTwoDPending;
