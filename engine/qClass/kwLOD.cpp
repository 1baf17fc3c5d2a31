// LOD nodes: the record, its setters and the distance rule with its scale,
// opacity and model-fade ramps; switch nodes: links and the shown children.
#include "qClass/kwLOD.h"

#include "qClass/kwCamera.h"
#include "qClass/kwHierarchy.h"
#include "qError/qError.h"
#include "qUtil/qUtlMemory.h"

namespace {

// Builds and edits LOD records, decides whether a LOD's children are drawn and how they are scaled
// and faded, and reads the masks of switch nodes. Operations on a node first fetch its class
// record and give up when the fetch fails. The setters store limits squared where the range test
// compares squared distances, and evaluation takes the root for the scale and opacity ramps. A LOD
// in mode 0 measures nothing and uses the value an enclosing LOD left in the stack entry, so the
// outer one has to be evaluated first.
LOD* record(Node* node, int* result) {
  return static_cast<LOD*>(kwNodeClassRecord(node, KW_CLASS_LOD, result, __FILE__, __LINE__));
}

Switch* switchRecord(Node* node, int* result) {
  return static_cast<Switch*>(kwNodeClassRecord(node, KW_CLASS_SWITCH, result, __FILE__, __LINE__));
}

// A ramp read from a world file may be on with no length: it then does nothing
// rather than divide by zero.
bool rampOn(float on, float length) { return on > KW_LOD_RAMP_ON && length > 0; }

// Exactly 0.01 still gives 0. The 1 stored otherwise passes the test in rampOn.
float onValue(float length) { return length > KW_LOD_RAMP_ON ? 1.0f : 0.0f; }

// The scale of one axis at scaled distance g.
float axisScale(const LOD* lod, float g, float len, float on, float end, int* applied) {
  float start = lod->far_range - len;
  if (!rampOn(on, len) || !(g > start)) return 1.0f;
  *applied = 1;
  // With far_range 100, len 20 and end 0.5 the ramp starts at 80: g = 90 gives 1 + 10 * -0.5 / 20
  // = 0.75, and g = 100 gives 0.5.
  return 1 + (g - start) * (end - 1) / len;
}

}  // namespace

Node* kwLODNew() {
  Node* node = kwNodeNew();
  if (!node) return nullptr;
  auto* lod = static_cast<LOD*>(qUtlCalloc(1, static_cast<int>(sizeof(LOD))));
  lod->lod_mode = 1;
  // far_range and far_sq describe one limit and must change together: 1000 * 1000 = 1000000.
  // Fields not set here stay zero, which leaves the ramps off and the near limit at 0.
  lod->far_range = 1000.0f;
  lod->far_sq = 1000000.0f;
  lod->uniform_scale = 1;
  node->class_type = KW_CLASS_LOD;
  node->class_data = lod;
  return node;
}

int kwLODAddChild(Node* node, Node* child) {
  int r;
  if (!record(node, &r)) return r;
  return kwNodeLinkChild(node, child);
}

int kwLODDeleteChild(Node* node, Node* child) {
  int r;
  if (!record(node, &r)) return r;
  kwNodeUnlinkChild(node, child);
  return KW_OK;
}

int kwLODSetMode(Node* node, int mode) {
  int r;
  LOD* lod = record(node, &r);
  if (!lod) return r;
  lod->lod_mode = mode;
  return KW_OK;
}

int kwLODSetModelFade(Node* node, int on, float start) {
  int r;
  LOD* lod = record(node, &r);
  if (!lod) return r;
  lod->model_fade_on = on;
  // Switching the fade off keeps the last start.
  if (on) lod->model_fade_start_sq = start * start;
  return KW_OK;
}

int kwLODSetRanges(Node* node, float near_range, float far_range) {
  int r;
  LOD* lod = record(node, &r);
  if (!lod) return r;
  // Written as a negated condition so that NaN, which fails every comparison, is refused as well.
  if (!(near_range >= 0 && near_range < far_range)) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "ERROR setting LOD ranges %g, %g for node %s.", near_range, far_range,
               node->desc);
    return KW_REFUSED;
  }
  lod->near_sq = near_range * near_range;
  lod->far_range = far_range;
  lod->far_sq = far_range * far_range;
  return KW_OK;
}

int kwLODSetScaleFade(Node* node, const Vec3* length, const Vec3* end, int uniform) {
  int r;
  LOD* lod = record(node, &r);
  if (!lod) return r;
  if (!length || !end) return kwReportNullNode(__FILE__, __LINE__);
  lod->scale_fade_len = *length;
  lod->scale_fade_on = {onValue(length->x), onValue(length->y), onValue(length->z)};
  lod->end_scale = *end;
  lod->uniform_scale = uniform ? 1 : 0;
  return KW_OK;
}

int kwLODSetOpacityFade(Node* node, float near_length, float far_length) {
  int r;
  LOD* lod = record(node, &r);
  if (!lod) return r;
  lod->near_fade_len = near_length;
  lod->near_fade_on = onValue(near_length);
  lod->far_fade_len = far_length;
  lod->far_fade_on = onValue(far_length);
  return KW_OK;
}

int kwLODEvaluate(Node* node, const Camera* camera, KWLODEntry* top, KWLODView* out) {
  int r;
  LOD* lod = record(node, &r);
  if (!lod || !camera || !out) return 0;
  float value;
  // Without an entry the value is 0, which passes the range test when the near limit is 0.
  if (lod->lod_mode == 0) {
    value = top ? top->value : 0.0f;
  } else {
    // The factor multiplies a squared distance, so 4 makes things count as twice as far: distance
    // 10 gives 100 * 4 = 400, a scaled distance of 20.
    value = qMthDistanceSquared(&camera->world_translate, &node->bsphere_centre) * camera->lod_factor;
    // Stored before the range test, so the entry is replaced even when the children are not drawn.
    if (top) *top = {value, node->bsphere_centre};
  }
  // The far end is open: of two LODs that meet at one distance, just one draws there.
  if (!(lod->near_sq <= value && value < lod->far_sq)) return 0;

  *out = KWLODView{value, 0, {1, 1, 1}, 0, 1.0f, 0.0f};
  float g = qMthFastSqrt(value);
  // A root that comes out above far_range would push the scale past its end value and the opacity
  // below 0.
  if (g > lod->far_range) g = lod->far_range;

  out->scale.x = axisScale(lod, g, lod->scale_fade_len.x, lod->scale_fade_on.x, lod->end_scale.x, &out->scaled);
  if (lod->uniform_scale) {
    out->scale.y = out->scale.z = out->scale.x;
  } else {
    out->scale.y = axisScale(lod, g, lod->scale_fade_len.y, lod->scale_fade_on.y, lod->end_scale.y, &out->scaled);
    out->scale.z = axisScale(lod, g, lod->scale_fade_len.z, lod->scale_fade_on.z, lod->end_scale.z, &out->scaled);
  }

  if (rampOn(lod->far_fade_on, lod->far_fade_len) && g > lod->far_range - lod->far_fade_len) {
    // With far_range 100 and a length of 20, g = 95 gives 5 / 20 = 0.25.
    out->opacity = (lod->far_range - g) / lod->far_fade_len;
    out->faded = 1;
  }
  if (rampOn(lod->near_fade_on, lod->near_fade_len)) {
    float n = qMthFastSqrt(lod->near_sq);
    // Keeps the rise from going negative when the root lands just under the near limit.
    if (g < n) g = n;
    if (g < n + lod->near_fade_len) {
      float rise = (g - n) / lod->near_fade_len;
      // Where the near and far ramps overlap, the lower opacity wins.
      if (rise < out->opacity) out->opacity = rise;
      out->faded = 1;
    }
  }

  if (lod->model_fade_on) {
    // This ramp is linear in squared distance. Far 100 and start 60 give d = 10000 - 3600 = 6400,
    // so a value of 8200 yields 1800 / 3600 = 0.5. A start of 0 makes d equal far_sq, and the
    // first branch avoids the division by zero.
    float d = lod->far_sq - lod->model_fade_start_sq;
    out->model_fade = value <= d ? 0.0f : (value - d) / (lod->far_sq - d);
  }
  return 1;
}

// The masks lie directly behind the record, so sw must point into a block that has mask_count
// words after it.
uint32_t* kwSwitchMasks(Switch* sw) { return reinterpret_cast<uint32_t*>(sw + 1); }

int kwSwitchAddChild(Node* node, Node* child) {
  int r;
  if (!switchRecord(node, &r)) return r;
  return kwNodeLinkChild(node, child);
}

int kwSwitchDeleteChild(Node* node, Node* child) {
  int r;
  if (!switchRecord(node, &r)) return r;
  return kwNodeUnlinkChild(node, child);
}

int kwSwitchShowsChild(Node* node, int index) {
  int r;
  Switch* sw = switchRecord(node, &r);
  if (!sw || index < 0 || sw->selector < 0 || sw->selector >= sw->mask_count) return 0;
  // Children 32 apart share a bit: 1 and 33 both follow bit 1.
  return (kwSwitchMasks(sw)[sw->selector] >> (index % 32)) & 1;
}
