// The objective art's mode of artgen.
#pragma once
#include <string>

// mfd_objlist.png, obj_target.png and obj_carrier.png into dir (ending in
// "/"); false when one cannot be written.
bool writeObjectivesArt(const std::string& dir);
