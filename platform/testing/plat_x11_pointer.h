// For tests: the system pointer put somewhere at once, the way a tablet's
// driver or a remote desktop puts it, by another client of the main
// window's X server: no motion between, only the new place.
#pragma once

// Puts the pointer at a pixel of the main window's picture; false without a
// main window on X.
bool platTestingPutSystemPointer(int x, int y);
