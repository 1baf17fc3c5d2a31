// Light records as their constructor leaves them, with active nodes of
// their own, handed to the model library's light set-up as a world's
// lights would be.
#pragma once
#include <deque>
#include <vector>

#include "qClass/kwLight.h"
#include "qClass/kwNode.h"
#include "qModel/kModel.h"

class TestLights {
 protected:
  // A point light at a camera-space place.
  Light& light(Vec3 view_position, float diffuse = 1.0f, float ambient = 0.0f) {
    Light& l = lights_.emplace_back();
    l.range_limited = 1;
    l.view_position = view_position;
    l.world_direction = {0, 1, 0};
    l.diffuse = diffuse;
    l.ambient = ambient;
    l.colour = {1, 1, 1};
    l.point_source = 1;
    l.saturated = 1;
    l.applies = 1;
    setRanges(l, 32, 64);
    Node& n = nodes_.emplace_back();
    n.flags = KW_ACTIVE;
    return l;
  }
  static void setRanges(Light& l, float near_range, float far_range) {
    l.near_range = near_range;
    l.far_range = far_range;
    l.far_range_sq = far_range * far_range;
    l.inv_range_span = 1.0f / (far_range - near_range);
  }
  Node& nodeOf(const Light& l) {
    for (size_t i = 0; i < lights_.size(); ++i)
      if (&lights_[i] == &l) return nodes_[i];
    return nodes_.front();
  }
  // Every light made so far, as the active lights of the frame.
  void setUpLights() {
    node_ptrs_.clear();
    light_ptrs_.clear();
    for (size_t i = 0; i < lights_.size(); ++i) {
      node_ptrs_.push_back(&nodes_[i]);
      light_ptrs_.push_back(&lights_[i]);
    }
    kModLightSetup(node_ptrs_.data(), light_ptrs_.data(), static_cast<int>(lights_.size()));
  }

  std::deque<Light> lights_;
  std::deque<Node> nodes_;

 private:
  std::vector<Node*> node_ptrs_;
  std::vector<Light*> light_ptrs_;
};
