// The software model draw routine: the model-to-camera matrix by kind, the
// vertex transform with morphing, point lights, and each polygon through the
// back-face test, fog and lighting, the near clip, projection, the
// small-polygon reject and the screen clip into the renderer's submission.
#include <algorithm>
#include <cmath>

#include "qClass/kwCamera.h"
#include "qClass/kwNode.h"
#include "qImage/qImgTexture.h"
#include "qMath/qMath.h"
#include "qModel/kModInternal.h"
#include "qModel/kModel.h"
#include "qRender/qRender.h"
#include "qUtil/qUtlTimer.h"
#include "qVideo/qVideo.h"

std::vector<Vec3> kModCameraVertices;

namespace {

// The virtual cockpit's view while the pilot looks straight ahead: a fixed
// model-to-camera matrix, so the cockpit does not swim with rounding.
constexpr Matrix34 kCockpitView = {
    {{1.0f, 0.0f, 0.0f}, {0.0f, -0.996637f, -0.081938f}, {0.0f, 0.081938f, -0.996637f}},
    {0.0f, 0.18602f, -0.695349f}};

// A point through the top of the matrix stack; itself when that is the identity.
Vec3 throughTop(const Vec3& p) {
  Vec3 out = p;
  qMthTransformPoints(&out, 1);
  return out;
}

// Twice the signed screen area of the projected polygon.
float twiceArea(int n) {
  float s = 0.0f;
  for (int i = 0; i < n; ++i) {
    const Vec3& a = kModPolyScreen[i];
    const Vec3& b = kModPolyScreen[i == 0 ? n - 1 : i - 1];
    s += a.y * b.x - b.y * a.x;
  }
  return s;
}

// From the near clip on: projection, the small-polygon reject, the gradient
// triangle and the screen clip. False when the polygon is not drawn.
bool projectAndClip(int* n, bool front, int (*near_clip)(const KModClipBox*, int*),
                    int (*screen_clip)(const KModClipBox*, int*), QRndrScreenVertex gradient[3],
                    QRndrScreenVertex* screen) {
  const KModClipBox& box = kModView.clip;
  if ((box.flags & KMOD_PLANES_DEPTH) && !near_clip(&box, n)) return false;
  qRndrFrontFacing = front ? 1 : 0;
  qMthProjectPoints(kModPolyCamera, kModPolyScreen, *n);
  if (std::fabs(twiceArea(*n)) < kModView.reject_area2) return false;
  for (int i = 0; i < 3; ++i) gradient[i] = {kModPolyScreen[i].x, kModPolyScreen[i].y, kModPolyScreen[i].z};
  if ((box.flags & KMOD_PLANES_SCREEN) && !screen_clip(&box, n)) return false;
  for (int i = 0; i < *n; ++i) screen[i] = {kModPolyScreen[i].x, kModPolyScreen[i].y, kModPolyScreen[i].z};
  return true;
}

// The default texture, ready for the rasterisers even before any texture
// load has prepared its image.
QImgTextureEntry* defaultTexture() {
  QImgTextureEntry* entry = qImgDefaultTextureEntry();
  if (entry->image->u_mask == 0 && entry->image->width > 1) qRndrPrepareTexture(entry->image);
  return entry;
}

// The inset view: the polygon as submitted, cut to the inset's box and
// moved into the inset, submitted again in front. Nothing switches the
// inset on in this build.
template <class Submit>
void insetPass(int n, const QRndrScreenVertex gradient[3], Submit submit) {
  if (!kModInsetEnabled) return;
  const KModInset& in = kModInset;
  if (!kModScreenRejectTest(&in.clip, n)) return;
  if ((in.clip.flags & KMOD_PLANES_SCREEN) && !kModClipScreen(&in.clip, &n)) return;
  auto map = [&](float x, float y, float w) {
    return QRndrScreenVertex{x * in.scale_x + in.offset_x, y * in.scale_y + in.offset_y, w};
  };
  QRndrScreenVertex g[3], screen[KMOD_MAX_POLY_VERTICES];
  for (int i = 0; i < 3; ++i) g[i] = map(gradient[i].x, gradient[i].y, gradient[i].w);
  for (int i = 0; i < n; ++i) screen[i] = map(kModPolyScreen[i].x, kModPolyScreen[i].y, kModPolyScreen[i].z);
  qRndrDepthOffset = kModView.clip.min.z;
  submit(screen, g, n);
}

struct ModelLighting {
  int fog, lights, mixed;
};

void drawTextured(const Model3DPolygon& p, Material* m, int n, bool front, const Vec3& normal,
                  const ModelLighting& ml) {
  if (m->flags & KMOD_MATL_CYCLE) kModMatlAdvanceCycle(m);
  // A material whose texture is missing or not loaded draws with the
  // default texture rather than with nothing.
  QImgTextureEntry* entry = m->texture && m->texture->image ? m->texture : defaultTexture();
  const QImgImage* img = entry->image;
  const bool transparent = img->flags & QIMG_FLAG_TRANSPARENT;
  const bool shaded = !transparent || kModPaletteShading;
  int allowed = transparent ? 0 : 1;
  int state = 0, vary = 0;
  if (shaded) {
    std::fill(kModShadeA, kModShadeA + n, 0.0f);
    std::fill(kModShadeB, kModShadeB + n, 0.0f);
    // Where fog shows, it takes the polygon's shading and light does not.
    if (ml.fog && kModVertexFog(n, &vary)) {
      vary = vary && allowed;
      if (kModPaletteShading && !vary && img->palette) {
        qRndrSetShade(kModFogShadeSet(), kModShadeA[0]);  // one shade for the polygon
      } else {
        qRndrSetShadeSet(kModFogShadeSet());
        state = 1;
      }
    } else if (ml.lights) {
      int allow = allowed;
      if (kModVertexLighting(&normal, n, &state, &allow, img->palette)) {
        state = 2;
        vary = vary || allow;
      }
    }
    if (state == 1) qRndrUseFogColor();
  }
  const size_t uvs = std::min(p.uvs.size(), static_cast<size_t>(n));
  std::copy(p.uvs.begin(), p.uvs.begin() + static_cast<long>(uvs), kModPolyUV);
  std::fill(kModPolyUV + uvs, kModPolyUV + n, QVidUV{0.0f, 0.0f});
  QRndrScreenVertex gradient[3], screen[KMOD_MAX_POLY_VERTICES];
  if (state) {
    if (!projectAndClip(&n, front, kModClipNearFarUVShade, kModClipScreenShade, gradient, screen)) return;
    qRndrDepthOffset = 0.0f;
    qRndrDepthScale = 1.0f + static_cast<float>(p.priority) * kModLayerBias;
    auto submit = [&](const QRndrScreenVertex* v, const QRndrScreenVertex* g, int count) {
      qRndrSubmitTexturedLit(v, kModPolyCamera, g, kModPolyUV, kModShadeA, 0, count, entry, vary, kModOverwrite);
    };
    submit(screen, gradient, n);
    insetPass(n, gradient, submit);
  } else {
    if (!projectAndClip(&n, front, kModClipNearFarUV, kModClipScreen, gradient, screen)) return;
    qRndrDepthOffset = 0.0f;
    qRndrDepthScale = 1.0f + static_cast<float>(p.priority) * kModLayerBias;
    auto submit = [&](const QRndrScreenVertex* v, const QRndrScreenVertex* g, int count) {
      qRndrSubmitTextured(v, kModPolyCamera, g, kModPolyUV, count, entry, kModAlpha, kModOverwrite);
    };
    submit(screen, gradient, n);
    insetPass(n, gradient, submit);
  }
}

void drawFlat(const Model3DPolygon& p, const Material* m, int n, bool front, const Vec3& normal,
              const ModelLighting& ml) {
  uint16_t colour = m->color16;
  // Lit, then fogged toward the fog colour as the hardware path draws it: a
  // far polygon takes the sky's colour, never the light's.
  if (ml.lights) kModVertexLightingSW(&normal, 3, &colour);
  float fog_amount = 0.0f;
  if (ml.fog && kModPolygonFog(&fog_amount)) {
    float full;
    qRndrSetFullIntensity(&full);
    qRndrUseFogColor();
    qRndrBlendPixel(&colour, static_cast<int>((full - 1.0f) * fog_amount));
  }
  QRndrScreenVertex gradient[3], screen[KMOD_MAX_POLY_VERTICES];
  if (!projectAndClip(&n, front, kModClipNearFar, kModClipScreen, gradient, screen)) return;
  qRndrDepthOffset = 0.0f;
  qRndrDepthScale = 1.0f + static_cast<float>(p.priority) * kModLayerBias;
  const int alpha = static_cast<int>(static_cast<float>(m->flags & 0xFF) * kModAlpha);
  auto submit = [&](const QRndrScreenVertex* v, const QRndrScreenVertex* g, int count) {
    qRndrSubmitFlat(v, g, colour, alpha, count, kModOverwrite);
  };
  submit(screen, gradient, n);
  insetPass(n, gradient, submit);
}

void drawPolygon(const Model3D& model, const Model3DPolygon& p, const ModelLighting& ml) {
  qRndrSetShade(nullptr, 0.0f);
  qRndrSetShadeSet(nullptr);
  Vec3 normal;
  bool front;
  const int n = kModGatherPolygon(model, p, &normal, &front);
  if (!n) return;
  if (p.material->flags & KMOD_MATL_TEXTURED) drawTextured(p, p.material, n, front, normal, ml);
  else drawFlat(p, p.material, n, front, normal, ml);
}

}  // namespace

// The model's vertices, morphed, into camera space.
void kModTransformVertices(const Model3D& m) {
  const size_t n = m.vertices.size();
  if (kModCameraVertices.size() < n) kModCameraVertices.resize(n);
  Vec3* out = kModCameraVertices.data();
  const size_t morphs = std::min(m.morph_offsets.size(), n);
  if ((m.flags & KMOD_MORPHING) && m.morph_factor != 0.0f && morphs) {
    qMthAddScaledArray(out, m.vertices.data(), m.morph_offsets.data(), static_cast<int>(morphs), m.morph_factor);
    std::copy(m.vertices.begin() + static_cast<long>(morphs), m.vertices.end(), out + morphs);
  } else {
    std::copy(m.vertices.begin(), m.vertices.end(), out);
  }
  qMthTransformPoints(out, static_cast<int>(n));  // nothing for an identity top
}

bool kModInPointBox(const Vec3& s) {
  const KModView& v = kModView;
  return s.x >= v.point_min_x && s.x <= v.point_max_x && s.y >= v.point_min_y && s.y <= v.point_max_y;
}

// Blinking and sequenced lights move on with the frame time, then show.
void kModStepPointLight(Model3DPointLight& l) {
  // The hardware path scales the point's own depth instead (kModDrawPoint).
  if (!qVidHardwareMode) {
    qRndrDepthOffset = 0.0f;
    qRndrDepthScale = 1.0f + static_cast<float>(l.priority) * kModLayerBias;
  }
  const uint32_t positions = static_cast<uint32_t>(l.positions.size());
  if (l.kind == 1) {
    l.timer += qutl_frame_time;
    if (l.timer > l.period) {
      l.position_word += 1;
      if ((l.position_word & 0xFFFF) >= positions) l.position_word &= 0xFFFF0000u;
      l.timer = 0.0f;
    }
    uint32_t index = l.position_word & 0xFFFF;
    if (index >= positions) return;
    kModDrawPoint(&l.positions[index], l.color16, &l);
    if (index) kModDrawPoint(&l.positions[index - 1], static_cast<uint16_t>(l.position_word >> 16), &l);
  } else if (l.kind == 0) {
    if (l.blink == 1) {
      l.timer += qutl_frame_time;
      if (l.timer > l.period) {
        uint16_t second = static_cast<uint16_t>(l.position_word >> 16);
        l.position_word = (l.position_word & 0xFFFF) | static_cast<uint32_t>(l.color16) << 16;
        l.color16 = second;
        l.timer = 0.0f;
      }
    }
    if (positions) kModDrawPoint(&l.positions[0], l.color16, &l);
  }
}

int kModGatherPolygon(const Model3D& model, const Model3DPolygon& p, Vec3* face_normal, bool* facing) {
  const int n = static_cast<int>(p.flags & KMOD_POLY_COUNT_MASK);
  // Construction and the world file keep polygons within these; a record
  // that breaks them is not drawn.
  if (n < 3 || n > KMOD_MAX_POLY_VERTICES || p.vertex_indices.size() < static_cast<size_t>(n) || !p.material)
    return 0;
  const size_t vertices = model.vertices.size();
  for (int i = 0; i < n; ++i) {
    const int32_t index = p.vertex_indices[i];
    if (index < 0 || static_cast<size_t>(index) >= vertices) return 0;
    kModPolyCamera[i] = kModCameraVertices[index];
  }
  const Vec3 &p0 = kModPolyCamera[0], &p1 = kModPolyCamera[1], &p2 = kModPolyCamera[2];
  Vec3& normal = *face_normal;
  normal = qMthVecCross(qMthVecSub(p2, p1), qMthVecSub(p0, p1));
  const float d = qMthVecDot(normal, p0);
  bool& front = *facing;
  if (d < -kModBfeTolerance) {
    front = true;
  } else if ((p.flags & KMOD_POLY_BACK_FACE) && d > kModBfeTolerance) {
    front = false;
    normal = {-normal.x, -normal.y, -normal.z};
  } else {
    return 0;  // facing away, or edge-on within the tolerance
  }
  return n;
}

void kModPolygonLightSetup(const Model3D* model, int* fog, int* lights, int* mixed) {
  *fog = *lights = *mixed = 0;
  const Vec3 centre = throughTop(model->centre);
  *fog = kModGetFogEnable() && (model->flags & KMOD_FOGGED) && kModSphereFog(&centre, model->radius) > KMOD_VISIBLE;
  if (!(kModGfxFlags() & 1)) return;
  int n = 0;
  if (kModLightsActive() && (model->flags & KMOD_LIT)) {
    n = kModLightsForBounds(&centre, model->radius);
    *lights = n > 0;
  }
  Vec3 ambient_colour;
  float ambient;
  kModGetAmbient(&ambient_colour, &ambient);
  if (ambient > KMOD_VISIBLE) {
    ++n;
    *lights = 1;
  }
  if (n < 2) return;
  Vec3 sum;
  float weight;
  kModSumSelectedLights(&sum, &weight);
  if (ambient > KMOD_VISIBLE) {
    // Weighed by its intensity like the lights, so the mix stays a colour.
    sum = {sum.x + ambient_colour.x * ambient, sum.y + ambient_colour.y * ambient, sum.z + ambient_colour.z * ambient};
    weight += ambient;
  }
  if (!(weight > 0.0f)) return;
  Vec3 mix = {sum.x / weight, sum.y / weight, sum.z / weight};
  qRndrSetPolygonLightColor(&mix);
  *mixed = 1;
}

void kModDrawPoint(const Vec3* point, uint16_t colour, const Model3DPointLight* light) {
  const Vec3 c = throughTop(*point);
  if (!(c.z > kModView.clip.min.z)) return;
  Vec3 s;
  if (qVidHardwareMode) qMthProjectPointsDepth(&c, &s, 1);
  else qMthProjectPoints(&c, &s, 1);
  if (!kModInPointBox(s)) return;
  const QRndrFlareRecord* flare = light ? &light->flare : nullptr;
  if (qVidHardwareMode) {
    if (light) s.z *= 1.0f + static_cast<float>(light->priority) * kModLayerBias;
    QVidDriverTable.draw_point(&s, colour);
  }
  qRndrAddLightPoint(&s, colour, flare);
}

void kModLoadModelView(const Node* node, const Model3D& m, bool cockpit_view) {
  switch (m.kind) {
    case KMOD_KIND_FACADE:
      if (m.flags & KMOD_OWN_AXIS) qMthFaceCameraAxis();
      else qMthFaceCameraYaw(kModView.camera ? kModView.camera->world_rotate.y : 0.0f);
      break;
    case KMOD_KIND_POLYGONS:
      if (cockpit_view && (node->draw_flags & KMOD_DRAW_COCKPIT_VIEW)) {
        qMthLoadMatrix(&kCockpitView);
        break;
      }
      [[fallthrough]];
    default:
      qMthFaceCamera();
      break;
  }
}

void kModDrawPointsModel(const Model3D& m) {
  kModTransformVertices(m);
  const Material* material = !m.polygons.empty() && m.polygons[0].material ? m.polygons[0].material : kModMatlDefault();
  qRndrDepthOffset = 0.0f;
  qRndrDepthScale = 1.0f;
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    const Vec3& c = kModCameraVertices[i];
    if (!(c.z > kModView.clip.min.z)) continue;
    Vec3 s;
    if (qVidHardwareMode) qMthProjectPointsDepth(&c, &s, 1);
    else qMthProjectPoints(&c, &s, 1);
    if (!kModInPointBox(s)) continue;
    if (qVidHardwareMode) QVidDriverTable.draw_point(&s, material->color16);
    else qRndrAddLightPoint(&s, material->color16, nullptr);
  }
}

int kModDrawModel(Node* node, int clip_flags) {
  Model3D* m = node ? node->graphics_data : nullptr;
  if (!m) return 0;
  Matrix34 level;
  qMthPush(&level);
  kModLoadModelView(node, *m, true);
  if (m->kind == KMOD_KIND_POINTS) {
    kModDrawPointsModel(*m);
    qMthPop();
    return 0;
  }
  ModelLighting ml{0, 0, 0};
  if (!m->polygons.empty()) {
    kModPolygonLightSetup(m, &ml.fog, &ml.lights, &ml.mixed);
    kModTransformVertices(*m);
  }
  for (Model3DPointLight& l : m->point_lights) kModStepPointLight(l);
  kModView.clip.flags = static_cast<uint32_t>(clip_flags);
  for (const Model3DPolygon& p : m->polygons) drawPolygon(*m, p, ml);
  qMthPop();
  return 0;
}
