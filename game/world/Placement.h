// A vehicle's placement in a mission, as the routes room reads it and the
// vehicles' set-up turns it into a vehicle.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qMath/qMath.h"

struct CCEVeh {
  std::string name;  // empty: no name
  std::vector<int32_t> nets;
  Vec3 position = {0, 0, 0};
  float yaw = 0;  // degrees
  float health = -1;  // the type's
  int32_t team = 0;
  int32_t group = 0;
  bool active = true;
  std::string target_name;  // empty: none
};
