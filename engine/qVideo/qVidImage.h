// The image record lives with the image module.
#pragma once
#include "qImage/qImgImage.h"
