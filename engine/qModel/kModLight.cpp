// Lights and fog of the model drawing: the frame's active lights, their
// selection per model, and the per-vertex fog and lighting of the working
// polygon.
#include <algorithm>
#include <cmath>

#include "qClass/kwLight.h"
#include "qError/qError.h"
#include "qMath/qMath.h"
#include "qModel/kModel.h"
#include "qRender/qRender.h"
#include "qVideo/qVideo.h"

namespace {

struct ActiveLight {
  Light* light;
  Node* node;
  int32_t full;    // reaches the whole model at full strength
  int32_t in_use;  // reaches the model
  float intensity;  // at the model, 0..1
  float reach;      // the distance from the light to the sphere's nearest point
};

// Where a light stands to each vertex of the working polygon.
struct VertexReach {
  Vec3 to_light[KMOD_MAX_POLY_VERTICES];  // unit vector from the vertex toward the light
  float distance[KMOD_MAX_POLY_VERTICES];
  bool in_range[KMOD_MAX_POLY_VERTICES];
};

struct KModLights {
  ActiveLight active[KMOD_MAX_LIGHTS];
  int32_t count;
  int32_t sun;  // index of the last directed source, -1 none
  QImgShadeSet fog_set, light_set;
  VertexReach reach[KMOD_MAX_LIGHTS];
};

KModLights L = {{}, 0, -1, {}, {}, {}};

// A directed source never faces a polygon less than this, so a face turned
// from the sun still takes its shade.
constexpr float kDirectedMinCosine = 0.004021569f;
// A light of no ambient level takes part only where it faces the polygon.
constexpr float kAmbientPresent = 0.00001f;

float clamp01(float v) { return !(v >= 0.0f) ? 0.0f : v > 1.0f ? 1.0f : v; }

float horizontalDistance(const Vec3& p) { return qMthFastSqrt(p.x * p.x + p.z * p.z); }

// The fog of one camera-space point at altitude h; -1 when it lies nearer
// than the fog's start (strictly nearer, or at it too with `at_near_out`).
float pointFog(const Vec3& p, float h, bool at_near_out) {
  const KModFog& f = *kModGetFog();
  float d = horizontalDistance(p);
  if (d < f.near_distance || (at_near_out && d == f.near_distance)) return -1.0f;
  float distance = d >= f.far_distance ? 1.0f : (d - f.near_distance) * f.range_recip;
  float height = h >= f.top ? 0.0f : h > f.bottom ? (f.top - h) * f.band_recip : 1.0f;
  return clamp01(distance * height);
}

// Fog amounts 0..1 of the working polygon's vertices into out (0 where at
// or below the threshold); 1 when any shows, vary when they differ.
int vertexFog(int n, bool at_near_out, float* out, int* vary) {
  float altitude[KMOD_MAX_POLY_VERTICES];
  qMthViewDepths(kModPolyCamera, altitude, n);
  bool reached = false, shows = false;
  float first = 0.0f;
  *vary = 0;
  for (int i = 0; i < n; ++i) {
    float a = pointFog(kModPolyCamera[i], altitude[i], at_near_out);
    if (a >= 0.0f) reached = true;
    else a = 0.0f;
    if (a > KMOD_VISIBLE) shows = true;
    if (i == 0) first = a;
    else if (std::fabs(a - first) > KMOD_VISIBLE) *vary = 1;
    out[i] = a > KMOD_VISIBLE ? a : 0.0f;
  }
  if (!reached || !shows) {
    *vary = 0;
    return 0;
  }
  return 1;
}

bool nodeActive(const Node* node) { return node && (node->flags & KW_ACTIVE); }

// What the selected lights give the working polygon's first n vertices.
struct Lighting {
  float ordinary[KMOD_MAX_POLY_VERTICES];  // ordinary lights and the ambient light
  float directed[KMOD_MAX_POLY_VERTICES];  // directed sources: their dimming
  int contributions;          // lights whose total shows, the ambient light counted
  int ordinary_contributions;
  Vec3 colour;                // of the one contributing light (or the ambient light)
  Vec3 ordinary_colour;       // of the one contributing ordinary light
  bool directed_shows;
};

// The per-vertex terms; false when no light reaches any vertex and the
// ambient light is too weak to show.
bool lightVertices(const Vec3* normal, int n, Lighting* out) {
  Vec3 ambient_colour;
  float ambient;
  kModGetAmbient(&ambient_colour, &ambient);
  std::fill(out->ordinary, out->ordinary + n, 0.0f);
  std::fill(out->directed, out->directed + n, 0.0f);
  out->contributions = out->ordinary_contributions = 0;
  out->directed_shows = false;

  bool reached = false;
  for (int e = 0; e < L.count; ++e) {
    const ActiveLight& a = L.active[e];
    if (!a.in_use) continue;
    const Light* light = a.light;
    VertexReach& r = L.reach[e];
    // A directed source has no place: it reaches every vertex, its range
    // already weighed for the whole model.
    bool place = !light->directed_source;
    bool ranged = !a.full && place;
    for (int i = 0; i < n; ++i) {
      r.in_range[i] = true;
      if (!place) continue;
      Vec3 v{light->view_position.x - kModPolyCamera[i].x, light->view_position.y - kModPolyCamera[i].y,
             light->view_position.z - kModPolyCamera[i].z};
      float d2 = qMthVecDot(v, v);
      if (ranged && !(d2 < light->far_range_sq)) {
        r.in_range[i] = false;
        continue;
      }
      float d = qMthFastSqrt(d2);
      r.distance[i] = d;
      r.to_light[i] = d > 0.0f ? Vec3{v.x / d, v.y / d, v.z / d} : Vec3{0.0f, 0.0f, 0.0f};
    }
    for (int i = 0; i < n && !reached; ++i) reached = r.in_range[i];
  }
  if (ambient <= KMOD_VISIBLE && !reached) return false;

  Vec3 N = *normal;
  qMthNormalize(&N);
  for (int e = 0; e < L.count; ++e) {
    const ActiveLight& a = L.active[e];
    if (!a.in_use) continue;
    const Light* light = a.light;
    const VertexReach& r = L.reach[e];
    bool directed = light->directed_source != 0;
    bool beam = light->directional && !directed;
    auto cosine = [&](const Vec3& normal) {
      float c = directed || light->directional ? qMthVecDot(normal, light->view_direction) : 1.0f;
      return directed && c < kDirectedMinCosine ? kDirectedMinCosine : c;
    };
    // Shaded by vertex normals (hardware path), each vertex faces the light
    // by its own normal.
    const Vec3* vertex_normals = kModPolyNormalsInUse;
    const float face_c = cosine(N);
    if (!vertex_normals && !(face_c > KMOD_VISIBLE) && !(light->ambient > kAmbientPresent)) continue;
    float* sum = directed ? out->directed : out->ordinary;
    float total = 0.0f;
    for (int i = 0; i < n; ++i) {
      if (!r.in_range[i]) continue;
      const float c = vertex_normals ? cosine(vertex_normals[i]) : face_c;
      const bool faces = c > KMOD_VISIBLE;
      if (!faces && !(light->ambient > kAmbientPresent)) continue;
      // A directional light's strength at a vertex is how near it lies to
      // the beam's axis; the face's own cosine only decides that it counts.
      float cp = c;
      if (!faces) cp = 0.0f;
      else if (beam) {
        cp = qMthVecDot(r.to_light[i], light->view_direction);
        if (cp <= KMOD_VISIBLE) cp = 0.0f;
      }
      float level = std::max(std::min(light->ambient + cp * light->diffuse, 1.0f), light->ambient);
      float value = directed ? 1.0f - level : level;
      if (!a.full) {
        if (directed) value = std::min(value + (1.0f - a.intensity), 1.0f - light->ambient);
        else value *= kModRangeAttenuation(light, r.distance[i]);
      }
      sum[i] += value;
      total += value;
    }
    if (total > KMOD_VISIBLE) {
      ++out->contributions;
      out->colour = light->colour;
      if (directed) out->directed_shows = true;
      else {
        ++out->ordinary_contributions;
        out->ordinary_colour = light->colour;
      }
    }
  }
  if (ambient > KMOD_VISIBLE) {
    for (int i = 0; i < n; ++i) out->ordinary[i] += ambient;
    ++out->contributions;
    ++out->ordinary_contributions;
    out->colour = out->ordinary_colour = ambient_colour;
  }
  return out->contributions > 0;
}

// The blend colour of the lit fills: the one contributing light's colour,
// else the polygon-light colour that the model's light mix set.
void useBlendColour(int contributions, const Vec3& colour) {
  if (contributions == 1) {
    Vec3 c = colour;
    qRndrSetLightColor(&c);
    qRndrUseLightColor();
  } else {
    qRndrUsePolygonLightColor();
  }
}

// Whether values on a 0..scale range differ by more than the threshold.
bool varies(const float* v, int n, float scale = 1.0f) {
  for (int i = 1; i < n; ++i)
    if (std::fabs(v[i] - v[0]) > KMOD_VISIBLE * scale) return true;
  return false;
}

}  // namespace

void kModLightSetup(Node** nodes, Light** records, int count) {
  L.count = 0;
  L.sun = -1;
  for (int i = 0; i < count && nodes && records; ++i) {
    if (!nodeActive(nodes[i]) || !records[i]) continue;
    if (L.count == KMOD_MAX_LIGHTS) {
      qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Not enough MAX_LIGHTS: %d; requesting more.", KMOD_MAX_LIGHTS);
      break;
    }
    ActiveLight& a = L.active[L.count];
    a = ActiveLight{records[i], nodes[i], 0, 0, 0.0f, 0.0f};
    if (records[i]->directed_source) L.sun = L.count;
    ++L.count;
  }
  if (qVidHardwareMode) return;
  const KModFog& fog = *kModGetFog();
  if (L.sun >= 0) {
    const Light* sun = L.active[L.sun].light;
    L.fog_set = {sun->colour.x, sun->colour.y, sun->colour.z, fog.colour.x, fog.colour.y, fog.colour.z,
                 1.0f - sun->ambient, 1.0f};
    L.light_set = {sun->colour.x, sun->colour.y, sun->colour.z, sun->colour.x, sun->colour.y, sun->colour.z,
                   0.0f, 1.0f};
  } else {
    L.fog_set = {fog.colour.x, fog.colour.y, fog.colour.z, fog.colour.x, fog.colour.y, fog.colour.z, 0.0f, 1.0f};
    // Toward black: a weight of 1 on a black second colour.
    L.light_set = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  }
}

int kModLightsActive() { return L.count > 0; }
const QImgShadeSet* kModFogShadeSet() { return &L.fog_set; }
const QImgShadeSet* kModLightShadeSet() { return &L.light_set; }

float kModRangeAttenuation(const Light* light, float d) {
  if (d >= light->far_range) return 0.0f;
  if (d > light->near_range) return (light->far_range - d) * light->inv_range_span;
  return 1.0f;
}

int kModLightsForBounds(const Vec3* centre, float radius) {
  bool any = false, partial_directed = false;
  for (int e = 0; e < L.count; ++e) {
    ActiveLight& a = L.active[e];
    a.full = a.in_use = 0;
    if (!nodeActive(a.node)) continue;
    const Light* light = a.light;
    if (!light->applies) continue;  // switched off for the cell being drawn
    if ((qVidHardwareMode && light->directed_source) || !light->range_limited) {
      a.full = a.in_use = 1;
      any = true;
      continue;
    }
    float d;
    if (light->directed_source) {
      d = centre->z;
    } else {
      Vec3 v{light->view_position.x - centre->x, light->view_position.y - centre->y,
             light->view_position.z - centre->z};
      d = qMthFastSqrt(qMthVecDot(v, v));
    }
    if (d - radius < light->far_range || light->directed_source) {
      a.in_use = 1;
      a.full = d + radius < light->near_range;
      a.reach = d - radius;
      any = true;
      if (!a.full && light->directed_source) partial_directed = true;
    }
  }
  if (!any) return 0;
  int used = 0;
  for (int e = 0; e < L.count; ++e) {
    ActiveLight& a = L.active[e];
    if (!a.in_use) continue;
    const Light* light = a.light;
    // Palette shading can follow one shading colour: a directed source
    // fading out takes the polygon alone.
    if (partial_directed && kModPaletteShading && !light->directed_source) {
      a.in_use = 0;
      continue;
    }
    float intensity = a.full ? 1.0f : kModRangeAttenuation(light, a.reach);
    intensity = std::min(intensity, light->diffuse + light->ambient);
    a.intensity = clamp01(intensity);
    ++used;
  }
  return used;
}

bool kModSumSelectedLights(Vec3* colour_sum, float* intensity_sum) {
  *colour_sum = {0.0f, 0.0f, 0.0f};
  *intensity_sum = 0.0f;
  bool any = false;
  for (int e = 0; e < L.count; ++e) {
    const ActiveLight& a = L.active[e];
    if (!a.in_use || (kModPaletteShading && a.light->directed_source)) continue;
    const Vec3& c = a.light->colour;
    colour_sum->x += c.x * a.intensity;
    colour_sum->y += c.y * a.intensity;
    colour_sum->z += c.z * a.intensity;
    *intensity_sum += a.intensity;
    any = true;
  }
  return any;
}

float kModSphereFog(const Vec3* centre, float radius) {
  const KModFog& f = *kModGetFog();
  float d = horizontalDistance(*centre);
  float h;
  qMthViewDepths(centre, &h, 1);
  if (d + radius <= f.near_distance) return 0.0f;
  float distance =
      d - radius >= f.far_distance ? 1.0f : (std::min(d + radius, f.far_distance) - f.near_distance) * f.range_recip;
  float height;
  if (h - radius >= f.top) height = 0.0f;
  else if (h + radius > f.bottom) height = (f.top - std::max(h - radius, f.bottom)) * f.band_recip;
  else height = 1.0f;
  return clamp01(distance * height);
}

int kModVertexFog(int n, int* vary) {
  if (!vertexFog(n, false, kModShadeA, vary)) return 0;
  for (int i = 0; i < n; ++i) kModShadeA[i] *= 255.0f;
  return 1;
}

int kModVertexFogHW(int n, int* flags) {
  int vary = 0;
  int shows = vertexFog(n, true, kModShadeC, &vary);
  if (vary) *flags |= KMOD_FOG_VARIES;
  else *flags &= ~KMOD_FOG_VARIES;
  if (shows) qVidUseFogColor();
  return shows;
}

int kModPolygonFog(float* amount) {
  float h;
  qMthViewDepths(kModPolyCamera, &h, 1);
  float a = pointFog(kModPolyCamera[0], h, true);
  *amount = a > 0.0f ? a : 0.0f;
  return *amount > 0.005f;
}

int kModVertexLighting(const Vec3* normal, int n, int* state, int* allowed, const uint16_t* palette) {
  static Lighting lit;
  if (!lightVertices(normal, n, &lit)) return 0;
  bool may_vary = *allowed != 0;
  if (qVidHardwareMode) {
    for (int i = 0; i < n; ++i) {
      kModShadeA[i] = clamp01(lit.ordinary[i]);
      kModShadeB[i] = clamp01(lit.directed[i]);
    }
    if (lit.ordinary_contributions) *state |= KMOD_STATE_LIGHT;
    if (lit.directed_shows) *state |= KMOD_STATE_DIM;
    *allowed = may_vary && (varies(kModShadeA, n) || varies(kModShadeB, n));
    if (lit.ordinary_contributions == 1) {
      Vec3 c = lit.ordinary_colour;
      qRndrSetLightColor(&c);  // the device's light colour follows
    } else if (lit.ordinary_contributions > 1) {
      qVidUsePolygonLightColor();
    }
    return 1;
  }
  for (int i = 0; i < n; ++i) kModShadeA[i] = clamp01(lit.ordinary[i] + lit.directed[i]) * 255.0f;
  bool vary = may_vary && varies(kModShadeA, n, 255.0f);
  *allowed = vary;
  useBlendColour(lit.contributions, lit.colour);
  if (palette && kModPaletteShading) {
    if (vary) qRndrSetShadeSet(&L.light_set);
    else qRndrSetShade(&L.light_set, kModShadeA[0]);
  }
  return 1;
}

int kModVertexLightingSW(const Vec3* normal, int n, uint16_t* colour) {
  static Lighting lit;
  if (!lightVertices(normal, n, &lit)) return 0;
  float largest = 0.0f;
  for (int i = 0; i < n; ++i) largest = std::max(largest, lit.ordinary[i] + lit.directed[i]);
  useBlendColour(lit.contributions, lit.colour);
  qRndrBlendPixel(colour, static_cast<int>(clamp01(largest) * 254.0f));
  return 1;
}
