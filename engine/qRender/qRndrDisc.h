// The filled circle and the ripple under the names the game's 2D elements
// draw them by.
#pragma once
#include <cstdint>

#include "qRender/qRender.h"

// The disc that the outline of qRndrCircle encloses, outline included: each
// row from its leftmost to its rightmost outline pixel. Nothing for a radius
// of 0 or less; the last argument is accepted and not read.
void qRndrFillCircle(int cx, int cy, int radius, uint32_t colour, int extra);

// The ripple (qRndrRipple) as the glow draws it around (cx, cy).
inline void qRndrMirror(int cx, int cy, int inner, int outer, int amplitude, float wavelength, float phase,
                        const QVidRect* rect) {
  qRndrRipple(cx, cy, inner, outer, amplitude, wavelength, phase, rect);
}
