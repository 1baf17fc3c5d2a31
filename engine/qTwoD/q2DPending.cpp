// Stand-ins for the flash and glow elements of the effect layer and for the
// message lines: each call is kept for its caller's tests and draws nothing.
// A glow still counts among the layer's glows of this frame.
#include "qTwoD/q2DPending.h"

#include "qTwoD/CTwoDEffectLayer.h"

QTwoDPendingCalls qTwoDPending;

void qTwoDAddGlow(int x, int y, int inner_radius, int outer_radius, int amplitude, float wavelength, float phase) {
  QTwoDPendingCalls& p = qTwoDPending;
  ++p.glows;
  p.glow_x = x;
  p.glow_y = y;
  p.glow_inner = inner_radius;
  p.glow_outer = outer_radius;
  p.glow_amplitude = amplitude;
  p.glow_wavelength = wavelength;
  p.glow_phase = phase;
  ++qTwoDGetEffectLayer()->glow_count;
}

void qTwoDFlashScreen(uint32_t colour, float seconds) {
  ++qTwoDPending.flashes;
  qTwoDPending.flash_colour = colour;
  qTwoDPending.flash_seconds = seconds;
}

void qTwoDShowMessage(const char* text, float seconds) {
  ++qTwoDPending.messages;
  qTwoDPending.message = text ? text : "";
  qTwoDPending.message_seconds = seconds;
}
