// What the 2D element tests share: the renderer started in 5-6-5 drawing
// into a target of the test's own.
#pragma once

#include "engine/qRender/render_fixture.h"

inline void twodStartRenderer(TestTarget& target) {
  qVidHardwareMode = QVID_DRIVER_SOFTWARE;
  renderSetFormat(false);
  qRndrInit();
  target.select();
  qRndrSelectSpans();  // the 2D entries come with a 16-bit target
}
