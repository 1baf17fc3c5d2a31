// The 2D interface library: the element tree, texts and the text box, the
// screens with their buttons, cursor and videos, the line editor, the list
// box, edit field and slider, the image controls, the vector primitives, the
// offscreen group, the particles, the message lines, the effect layer drawn
// over the 3D view, the timed draw list and the clip box.
#pragma once

#include "qTwoD/CTwoDButton.h"
#include "qTwoD/CTwoDControl.h"
#include "qTwoD/CTwoDCursor.h"
#include "qTwoD/CTwoDEditField.h"
#include "qTwoD/CTwoDEffectLayer.h"
#include "qTwoD/CTwoDElement.h"
#include "qTwoD/CTwoDFlashImage.h"
#include "qTwoD/CTwoDLineEditor.h"
#include "qTwoD/CTwoDListBox.h"
#include "qTwoD/CTwoDMessageLines.h"
#include "qTwoD/CTwoDOffscreenGroup.h"
#include "qTwoD/CTwoDPrimitives.h"
#include "qTwoD/CTwoDScreen.h"
#include "qTwoD/CTwoDSlider.h"
#include "qTwoD/CTwoDSnowFX.h"
#include "qTwoD/CTwoDText.h"
#include "qTwoD/CTwoDVideo.h"
#include "qTwoD/TwoDDrawItem.h"
#include "qTwoD/qTwoDClip.h"
