// The model library: the Model3D pool and the drawing state the model
// drawing reads.
#pragma once

#include "qModel/kModView.h"  // the view set-up, the frustum and the working polygon's clipper

// Among the engine module initialisers: sets every drawing default and
// chooses the software draw routine; 0.
int kModInit();
// In the engine shutdown; 0.
int kModShutdown();
