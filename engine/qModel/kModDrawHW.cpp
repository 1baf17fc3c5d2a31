// The hardware model draw routine: the road of the software routine up to
// the polygon loop, then per polygon vertex normals, the device's depth
// (near / z), texture coordinates kept perspective-correct through the
// screen clip, and one of the driver table's polygon routines.
#include <algorithm>

#include "qClass/kwNode.h"
#include "qImage/qImgTexture.h"
#include "qModel/kModInternal.h"
#include "qModel/kModel.h"
#include "qVideo/qVideo.h"

std::vector<Vec3> kModCameraNormals;
Vec3 kModPolyNormals[KMOD_MAX_POLY_VERTICES];
const Vec3* kModPolyNormalsInUse = nullptr;

namespace {

struct ModelLighting {
  int fog, lights, mixed;
  bool normals;  // the model's normals are in kModCameraNormals
};

// The rotation of the top applied to the model's normals: the normals and
// the origin go through the whole transform and the origin is taken off.
void transformNormals(const Model3D& m) {
  const size_t n = m.normals.size();
  if (kModCameraNormals.size() < n) kModCameraNormals.resize(n);
  Vec3* out = kModCameraNormals.data();
  std::copy(m.normals.begin(), m.normals.end(), out);
  qMthTransformPoints(out, static_cast<int>(n));
  Vec3 origin{0.0f, 0.0f, 0.0f};
  qMthTransformPoints(&origin, 1);
  for (size_t i = 0; i < n; ++i) {
    out[i] = {out[i].x - origin.x, out[i].y - origin.y, out[i].z - origin.z};
    qMthNormalize(&out[i]);
  }
}

void gatherNormals(const Model3D& m, const Model3DPolygon& p, int n, const ModelLighting& ml) {
  kModPolyNormalsInUse = nullptr;
  if (!ml.normals || !(p.flags & KMOD_POLY_NORMALS) || p.normal_indices.size() < static_cast<size_t>(n)) return;
  for (int i = 0; i < n; ++i) {
    const int32_t index = p.normal_indices[i];
    if (index < 0 || static_cast<size_t>(index) >= m.normals.size()) return;
    kModPolyNormals[i] = kModCameraNormals[index];
  }
  kModPolyNormalsInUse = kModPolyNormals;
}

// Fog, then light, into the shade arrays; the state bits (KMOD_STATE_*)
// and whether the shades vary across the polygon.
int shadePolygon(const Vec3& normal, int n, const ModelLighting& ml, int* vary) {
  int state = 0;
  if (ml.fog && kModVertexFogHW(n, vary)) state = KMOD_STATE_FOG;
  if (ml.lights) {
    // Light may vary across the polygon whether or not the fog does, so
    // that the clip interpolates it at the vertices it adds.
    int v = 1;
    if (kModVertexLighting(&normal, n, &state, &v, nullptr)) {
      state |= KMOD_STATE_LIT;
      *vary |= v;
    }
  }
  return state;
}

// After a clip of uniform shades, the vertices it added take vertex 0's.
void fillAddedShades(int from, int to) {
  for (int i = from; i < to; ++i) {
    kModShadeA[i] = kModShadeA[0];
    kModShadeB[i] = kModShadeB[0];
    kModShadeC[i] = kModShadeC[0];
  }
}

// The depth key of the polygon layers: nearer by the layer bias a step.
// The vertices as the driver takes them: w scaled by the polygon's layer,
// and for the inset moved into it and 1 / near nearer.
void driverVertices(int n, int priority, bool inset, Vec3* out) {
  const float scale = priority ? 1.0f + static_cast<float>(priority) * kModLayerBias : 1.0f;
  const KModInset& in = kModInset;
  const float near = kModView.clip.min.z;
  for (int i = 0; i < n; ++i) {
    Vec3 v = kModPolyScreen[i];
    if (inset) {
      v.x = v.x * in.scale_x + in.offset_x;
      v.y = v.y * in.scale_y + in.offset_y;
      if (near != 0.0f) v.z += 1.0f / near;
    }
    v.z *= scale;
    out[i] = v;
  }
}

// The inset view on this path: the polygon as drawn, cut to the inset's box
// and drawn again inside it, in front. Nothing switches the inset on.
template <class Clip, class Emit>
void insetPass(int count, Clip clip, Emit emit) {
  if (!kModInsetEnabled) return;
  const KModClipBox& box = kModInset.clip;
  if (!kModScreenRejectTest(&box, count)) return;
  if ((box.flags & KMOD_PLANES_SCREEN) && !clip(&box, &count)) return;
  emit(count, true);
}

const float* shadeA(int state) { return (state & KMOD_STATE_LIGHT) ? kModShadeA : nullptr; }
const float* shadeC(int state) { return (state & KMOD_STATE_FOG) ? kModShadeC : nullptr; }

void drawTextured(const Model3DPolygon& p, Material* m, int n, const Vec3& normal, const ModelLighting& ml) {
  if (m->flags & KMOD_MATL_CYCLE) kModMatlAdvanceCycle(m);
  int vary = 0;
  const int state = shadePolygon(normal, n, ml, &vary);
  if (!(state & ~(KMOD_STATE_LIGHT | KMOD_STATE_DIM))) {
    std::fill(kModShadeA, kModShadeA + n, 1.0f);
    std::fill(kModShadeB, kModShadeB + n, 1.0f);
  }
  const size_t uvs = std::min(p.uvs.size(), static_cast<size_t>(n));
  std::copy(p.uvs.begin(), p.uvs.begin() + static_cast<long>(uvs), kModPolyUV);
  std::fill(kModPolyUV + uvs, kModPolyUV + n, QVidUV{0.0f, 0.0f});

  const KModClipBox& box = kModView.clip;
  const bool shaded = state != 0;
  const bool carry = shaded && vary;
  int count = n;
  if (box.flags & KMOD_PLANES_DEPTH) {
    if (!(carry ? kModClipNearFarUVShade3(&box, &count) : kModClipNearFarUV(&box, &count))) return;
    if (shaded && !vary) fillAddedShades(n, count);
  }
  qMthProjectPointsDepth(kModPolyCamera, kModPolyScreen, count);
  // Screen-space clipping interpolates linearly on the screen, where u w and
  // v w are linear and u and v are not.
  for (int i = 0; i < count; ++i) {
    kModPolyUV[i].u *= kModPolyScreen[i].z;
    kModPolyUV[i].v *= kModPolyScreen[i].z;
  }
  if (box.flags & KMOD_PLANES_SCREEN) {
    const int before = count;
    if (!(carry ? kModClipScreenWUVShade3(&box, &count) : kModClipScreenWUV(&box, &count))) return;
    if (shaded && !vary) fillAddedShades(before, count);
  }
  QVidTexture* texture = m->texture ? m->texture->texture : nullptr;
  auto emit = [&](int c, bool inset) {
    QVidUV uv[KMOD_MAX_POLY_VERTICES];
    for (int i = 0; i < c; ++i) {
      const float w = kModPolyScreen[i].z;
      uv[i] = w != 0.0f ? QVidUV{kModPolyUV[i].u / w, kModPolyUV[i].v / w} : QVidUV{0.0f, 0.0f};
    }
    Vec3 v[KMOD_MAX_POLY_VERTICES];
    driverVertices(c, p.priority, inset, v);
    if (!shaded) {
      QVidDriverTable.draw_poly_textured(v, uv, c, texture, p.priority, kModAlpha, kModOverwrite);
    } else if (kModPolyNormalsInUse) {
      QVidDriverTable.draw_poly_textured_color_lit(v, uv, kModShadeB, shadeA(state), shadeC(state), c, texture,
                                                   p.priority, kModAlpha, kModOverwrite);
    } else {
      QVidDriverTable.draw_poly_textured_lit(v, uv, kModShadeB, shadeA(state), shadeC(state), c, texture, p.priority,
                                             kModAlpha, kModOverwrite);
    }
  };
  emit(count, false);
  insetPass(count, carry ? kModClipScreenWUVShade3 : kModClipScreenWUV, emit);
}

void drawFlat(const Model3DPolygon& p, const Material* m, int n, const Vec3& normal, const ModelLighting& ml) {
  int vary = 0;
  const int state = shadePolygon(normal, n, ml, &vary);
  const KModClipBox& box = kModView.clip;
  int count = n;
  if (box.flags & KMOD_PLANES_DEPTH) {
    if (!(state ? kModClipNearFarShade3(&box, &count) : kModClipNearFar(&box, &count))) return;
  }
  qMthProjectPointsDepth(kModPolyCamera, kModPolyScreen, count);
  if (box.flags & KMOD_PLANES_SCREEN) {
    if (!(state ? kModClipScreenWShade3(&box, &count) : kModClipScreenW(&box, &count))) return;
  }
  const int opacity = static_cast<int>(static_cast<float>(m->flags & 0xFF) * kModAlpha);
  auto emit = [&](int c, bool inset) {
    Vec3 v[KMOD_MAX_POLY_VERTICES];
    driverVertices(c, p.priority, inset, v);
    if (state) {
      QVidDriverTable.draw_poly_lit(v, m->color16, m->r, m->g, m->b, kModShadeB, shadeA(state), shadeC(state),
                                    opacity, c, p.priority, kModOverwrite);
    } else {
      QVidDriverTable.draw_poly_flat(v, m->color16, opacity, c, p.priority, kModOverwrite);
    }
  };
  emit(count, false);
  insetPass(count, state ? kModClipScreenWShade3 : kModClipScreenW, emit);
}

void drawPolygon(const Model3D& model, const Model3DPolygon& p, const ModelLighting& ml) {
  Vec3 normal;
  bool front;
  const int n = kModGatherPolygon(model, p, &normal, &front);
  if (!n) return;
  gatherNormals(model, p, n, ml);
  std::fill(kModShadeA, kModShadeA + n, 0.0f);
  std::fill(kModShadeB, kModShadeB + n, 0.0f);
  if (p.material->flags & KMOD_MATL_TEXTURED) drawTextured(p, p.material, n, normal, ml);
  else drawFlat(p, p.material, n, normal, ml);
}

}  // namespace

int kModDrawModelHW(Node* node, int clip_flags) {
  Model3D* m = node ? node->graphics_data : nullptr;
  if (!m) return 0;
  Matrix34 level;
  qMthPush(&level);
  kModLoadModelView(node, *m, false);
  if (m->kind == KMOD_KIND_POINTS) {
    kModDrawPointsModel(*m);
    qMthPop();
    return 0;
  }
  ModelLighting ml{0, 0, 0, false};
  if (!m->polygons.empty()) {
    kModPolygonLightSetup(m, &ml.fog, &ml.lights, &ml.mixed);
    kModTransformVertices(*m);
    if (kModVertexShading && !m->normals.empty()) {
      transformNormals(*m);
      ml.normals = true;
    }
  }
  for (Model3DPointLight& l : m->point_lights) kModStepPointLight(l);
  kModView.clip.flags = static_cast<uint32_t>(clip_flags);
  for (const Model3DPolygon& p : m->polygons) drawPolygon(*m, p, ml);
  kModPolyNormalsInUse = nullptr;
  qMthPop();
  return 0;
}
