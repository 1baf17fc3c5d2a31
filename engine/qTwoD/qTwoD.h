// The 2D interface library: the element tree, texts and the text box, the
// screens with their buttons, cursor and videos, the line editor and the
// effect layer drawn over the 3D view.
#pragma once

#include "qTwoD/CTwoDButton.h"
#include "qTwoD/CTwoDControl.h"
#include "qTwoD/CTwoDCursor.h"
#include "qTwoD/CTwoDEffectLayer.h"
#include "qTwoD/CTwoDElement.h"
#include "qTwoD/CTwoDLineEditor.h"
#include "qTwoD/CTwoDScreen.h"
#include "qTwoD/CTwoDText.h"
#include "qTwoD/CTwoDVideo.h"
