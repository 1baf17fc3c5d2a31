// The polygon submission of the software model drawing: opaque polygons are
// rasterised at once, translucent ones wait in the transparent list (drawn
// far to near after the scene), and those of overwrite objects in the
// overwrite list (drawn last, in front of everything).
#include <algorithm>
#include <cstring>

#include "qError/qError.h"
#include "qImage/qImage.h"
#include "qImage/qImgTexture.h"
#include "qRender/qRndrInternal.h"
#include "qUtil/qUtlSort.h"

namespace {

QRndrState& S = qRndrState;
QRndrLists& L = qRndrState.lists;

bool hasTransparentTexels(const QImgTextureEntry* texture) {
  return texture && texture->image && (texture->image->flags & QIMG_FLAG_TRANSPARENT);
}

bool fits(const QRndrScreenVertex* vertices, const QRndrScreenVertex* gradient, int count) {
  return vertices && gradient && count >= 3 && count <= QRNDR_MAX_POLY_VERTICES;
}

// The next entry of a list, filled with what every entry carries; null and
// a report when the list is full.
QRndrPolyEntry* append(bool overwrite, const QRndrScreenVertex* vertices, const QRndrScreenVertex* gradient,
                       int count) {
  int32_t& n = overwrite ? L.overwrite_count : L.transparent_count;
  const int32_t size = overwrite ? QRNDR_MAX_OVERWRITE_POLYS : QRNDR_MAX_TRANSPARENT_POLYS;
  if (n >= size) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__,
               overwrite ? " Not enough MAX_OVERWRITE_POLYS: need %d\n" : " Not enough MAX_TRANSPARENT_POLYS: need %d\n",
               n);
    return nullptr;
  }
  QRndrPolyEntry* e = &(overwrite ? L.overwrite : L.transparent)[n++];
  e->kind = QRNDR_ENTRY_FLAT;
  e->texture = nullptr;
  e->count = count;
  std::memcpy(e->vertices, vertices, sizeof(QRndrScreenVertex) * count);
  std::memcpy(e->gradient, gradient, sizeof e->gradient);
  e->has_camera = 0;
  e->alpha = 0.0f;
  e->colour = 0;
  e->front_facing = qRndrFrontFacing;
  e->depth_offset = qRndrDepthOffset;
  e->depth_scale = qRndrDepthScale;
  e->shade_index = S.fx.shade_index;
  return e;
}

void setTexture(QRndrPolyEntry* e, QImgTextureEntry* texture, const Vec3* camera, const QVidUV* uv) {
  e->texture = texture;
  if (uv) std::memcpy(e->uv, uv, sizeof e->uv);
  else std::memset(e->uv, 0, sizeof e->uv);
  e->has_camera = camera != nullptr;
  if (camera) std::memcpy(e->camera, camera, sizeof e->camera);
}

void restore(const QRndrPolyEntry& e) {
  qRndrDepthOffset = e.depth_offset;
  qRndrDepthScale = e.depth_scale;
  qRndrFrontFacing = e.front_facing;
}

// Lit textures without transparent texels: a fan of triangles from vertex 0,
// each with its own three intensities, over the one plane triangle.
void drawLitFan(const QRndrScreenVertex* v, const Vec3* camera, const QRndrScreenVertex* gradient, const QVidUV* uv,
                const float* shades, int count, QImgTextureEntry* texture, int shade_index) {
  for (int i = 0; i + 2 < count; ++i) {
    const QRndrScreenVertex tri[3] = {v[0], v[i + 1], v[i + 2]};
    const float intensity[3] = {shades[0], shades[i + 1], shades[i + 2]};
    qRndrRasterTexturedLit(texture, tri, camera, gradient, uv, intensity, 3, i > 0, shade_index);
  }
}

// A translucent entry: flat blended, keyed (translucent below alpha 1), or
// textured blended with its integer alpha.
void drawTranslucent(QRndrPolyEntry& e) {
  if (!e.texture) {
    qRndrRasterFlatBlend(e.vertices, e.gradient, e.count, static_cast<int>(e.alpha), e.colour);
  } else if (hasTransparentTexels(e.texture)) {
    if (e.alpha >= 1.0f) qRndrRasterTexturedKey(e.texture, e.vertices, e.gradient, e.uv, e.count, e.shade_index);
    else qRndrRasterTexturedKeyBlend(e.texture, e.vertices, e.gradient, e.uv, e.count, e.alpha, e.shade_index);
  } else {
    qRndrRasterTexturedBlend(e.texture, e.vertices, e.has_camera ? e.camera : nullptr, e.gradient, e.uv, e.count,
                             static_cast<int>(e.alpha), e.shade_index);
  }
}

}  // namespace

void qRndrSubmitFlat(const QRndrScreenVertex* vertices, const QRndrScreenVertex* gradient, uint32_t colour, int alpha,
                     int count, int overwrite) {
  if (!fits(vertices, gradient, count)) return;
  if (!overwrite && alpha > 254) {
    qRndrRasterFlat(vertices, gradient, count, colour);
    return;
  }
  QRndrPolyEntry* e = append(overwrite != 0, vertices, gradient, count);
  if (!e) return;
  e->alpha = static_cast<float>(alpha);
  e->colour = colour;
}

void qRndrSubmitTextured(const QRndrScreenVertex* vertices, const Vec3* camera, const QRndrScreenVertex* gradient,
                         const QVidUV* uv, int count, QImgTextureEntry* texture, float alpha, int overwrite) {
  // Without a texture there is nothing to draw (a listed entry without one
  // would be taken for a flat polygon).
  if (!fits(vertices, gradient, count) || !texture) return;
  const bool keyed = hasTransparentTexels(texture);
  if (!overwrite && !keyed && alpha >= 1.0f) {
    qRndrRasterTextured(texture, vertices, camera, gradient, uv, count, S.fx.shade_index);
    return;
  }
  QRndrPolyEntry* e = append(overwrite != 0, vertices, gradient, count);
  if (!e) return;
  e->kind = QRNDR_ENTRY_TEXTURED;
  setTexture(e, texture, camera, uv);
  e->alpha = overwrite || keyed ? alpha : static_cast<float>(static_cast<int>(alpha * 255.0f));
}

void qRndrSubmitTexturedLit(const QRndrScreenVertex* vertices, const Vec3* camera, const QRndrScreenVertex* gradient,
                            const QVidUV* uv, const float* shades, int alpha, int count, QImgTextureEntry* texture,
                            int vary, int overwrite) {
  if (!fits(vertices, gradient, count) || !shades || !texture) return;
  // Palette textures without a shade of their own take one toward the
  // polygon-light colour, at the level of the first vertex.
  int32_t shade = S.fx.shade_index;
  if (shade == -1 && !vary && texture->image && texture->image->palette_size != 0) {
    const float rgb[3] = {S.poly_light.r, S.poly_light.g, S.poly_light.b};
    const int set = qImgFindShadeSet(rgb);
    if (set >= 0) shade = set * QIMG_SHADE_LEVELS + std::clamp(static_cast<int>(shades[0] * 0.125f), 0, 31);
  }
  const bool keyed = hasTransparentTexels(texture);
  if (!overwrite && !keyed) {
    drawLitFan(vertices, camera, gradient, uv, shades, count, texture, shade);
    return;
  }
  QRndrPolyEntry* e = append(overwrite != 0, vertices, gradient, count);
  if (!e) return;
  e->kind = QRNDR_ENTRY_LIT;
  setTexture(e, texture, camera, uv);
  e->shade_index = shade;
  if (overwrite) {
    std::memcpy(e->shades, shades, sizeof(float) * count);
    e->alpha = static_cast<float>(alpha);
  } else {
    e->alpha = 1.0f;  // drawn with the colour key
  }
}

void qRndrFlushTransparent() {
  // Farthest (smallest w of the plane triangle's first vertex) first; ties
  // stay in reverse submission order.
  int32_t order[QRNDR_MAX_TRANSPARENT_POLYS];
  const int32_t n = L.transparent_count;
  qUtlOrderByKey(order, n, [](int32_t i) { return L.transparent[i].gradient[0].w; });
  for (int32_t i = 0; i < n; ++i) {
    QRndrPolyEntry& e = L.transparent[order[i]];
    restore(e);
    drawTranslucent(e);
  }
  L.transparent_count = 0;
}

void qRndrFlushOverwrite() {
  // Each polygon lies in front of everything drawn so far.
  S.hse.insert = qRndrHseInsertFront;
  S.hse.query = qRndrHseQueryAll;
  for (int32_t i = 0; i < L.overwrite_count; ++i) {
    QRndrPolyEntry& e = L.overwrite[i];
    restore(e);
    const bool keyed = hasTransparentTexels(e.texture);
    switch (e.kind) {
      case QRNDR_ENTRY_FLAT:
        if (e.alpha >= 255.0f) qRndrRasterFlat(e.vertices, e.gradient, e.count, e.colour);
        else qRndrRasterFlatBlend(e.vertices, e.gradient, e.count, static_cast<int>(e.alpha), e.colour);
        break;
      case QRNDR_ENTRY_TEXTURED:
        if (!keyed && e.alpha >= 1.0f) {
          qRndrRasterTextured(e.texture, e.vertices, e.has_camera ? e.camera : nullptr, e.gradient, e.uv, e.count,
                              e.shade_index);
          break;
        }
        if (!keyed) e.alpha *= 255.0f;
        drawTranslucent(e);
        break;
      case QRNDR_ENTRY_LIT:
        if (keyed) {
          e.alpha = 255.0f;
          drawTranslucent(e);
        } else {
          drawLitFan(e.vertices, e.has_camera ? e.camera : nullptr, e.gradient, e.uv, e.shades, e.count, e.texture,
                     e.shade_index);
        }
        break;
      default: break;
    }
  }
  L.overwrite_count = 0;
  S.hse.insert = qRndrHseInsert;
  S.hse.query = qRndrHseQuery;
}
