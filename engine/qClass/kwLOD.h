// LOD nodes (draw their children only within a range of scaled distances
// from the camera, shrinking and fading them near the ends) and switch
// nodes (draw a chosen subset of their children). The LOD record is written
// field by field into world files, in this order; switch records are not.
#pragma once
#include <cstdint>

#include "qClass/kwNode.h"
#include "qMath/qMath.h"

struct Camera;

// The "on" fields of the ramps switch them on above this value.
constexpr float KW_LOD_RAMP_ON = 0.01f;

struct LOD {
  int32_t lod_mode;  // 0: the enclosing LOD's distance; else its own (1)
  float near_sq;     // scaled distances, squared: children drawn in [near_sq, far_sq)
  float far_range;   // (1000)
  float far_sq;      // (1000000)
  Vec3 scale_fade_len;  // per axis, the length before far_range over which the scale moves
  Vec3 scale_fade_on;
  Vec3 end_scale;       // per axis, the scale reached at far_range
  float near_fade_len;  // beyond the near limit, opacity rises from 0 to 1
  float near_fade_on;
  float far_fade_len;  // before far_range, opacity falls from 1 to 0
  float far_fade_on;
  int32_t uniform_scale;  // y and z take the x scale (1)
  int32_t model_fade_on;
  float model_fade_start_sq;  // the model fade starts at far_sq minus this
};

// An entry of the render's LOD stack: the scaled squared distance measured
// by the nearest enclosing LOD in its own mode, and the centre measured to.
struct KWLODEntry {
  float value;
  Vec3 centre;
};

// What a visible LOD does to its subtree in one view.
struct KWLODView {
  float value;       // scaled squared distance
  int scaled;        // a scale ramp applies: the children are drawn scaled by `scale`
  Vec3 scale;
  int faded;         // an opacity ramp applies
  float opacity;
  float model_fade;  // 0..1 for the models below while model_fade_on
};

// LOD operations answer 0, 3 for another class, 5 for a null node or record.
Node* kwLODNew();  // on the list of all nodes only; null when the pool is full
int kwLODAddChild(Node* node, Node* child);
// 0 whatever the unlink gave.
int kwLODDeleteChild(Node* node, Node* child);
int kwLODSetMode(Node* node, int mode);
// With on, the fade starts `start` before the far limit (stored squared).
int kwLODSetModelFade(Node* node, int on, float start);
// Children drawn from `near` up to (not at) `far`, in distances scaled by the
// camera's LOD multiplier; 1 (reported, nothing changed) unless 0 <= near < far.
int kwLODSetRanges(Node* node, float near_range, float far_range);
// Per axis, over `length` before the far limit the scale moves from 1 to
// `end` (a length of at most 0.01 switches that axis off); uniform: y and z
// follow x.
int kwLODSetScaleFade(Node* node, const Vec3* length, const Vec3* end, int uniform);
// Opacity rises from 0 over near_length beyond the near limit and falls to
// 0 over far_length before the far limit; at most 0.01 switches a ramp off.
int kwLODSetOpacityFade(Node* node, float near_length, float far_length);

// The distance rule of a LOD seen by a camera, from its bounding sphere
// (bsphere_centre, computed by the render). Mode 0 takes top's value; any
// other mode measures the squared distance from the camera times its LOD
// factor and stores it with the centre in top (when given). 1 with the
// ramps in *out when the children are drawn, 0 when not.
int kwLODEvaluate(Node* node, const Camera* camera, KWLODEntry* top, KWLODView* out);

// Switch record: the index of the mask in use, the number of masks, then
// the masks; bit (i mod 32) of the mask in use shows child i. Nothing in
// the system makes switch nodes.
struct Switch {
  int32_t selector;
  int32_t mask_count;
};
uint32_t* kwSwitchMasks(Switch* sw);
// Plain link and unlink; 5 without a record.
int kwSwitchAddChild(Node* node, Node* child);
int kwSwitchDeleteChild(Node* node, Node* child);
// 1 when the switch shows its child number `index`; 0 when not, also for a
// selector outside the masks.
int kwSwitchShowsChild(Node* node, int index);
