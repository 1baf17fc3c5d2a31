// Light points (the coloured dots of lamps and navigation lights), their
// visibility in the span buffer, and the lens flares of the first 64 of
// them, drawn as four textured sprites on the software or the Direct3D path.
#include <cmath>

#include "qImage/qImgTexture.h"
#include "qMath/qMath.h"
#include "qRender/qRndrInternal.h"

namespace {

QRndrState& S = qRndrState;
QRndrLists& L = qRndrState.lists;

// The depth must be nonzero because qRndrDrawFlare divides by it to get the distance.
bool flares(const QRndrLightPoint& p) { return p.light && p.light->flare && p.depth != 0.0f; }

// Sources are pointers into L.points, not copies, so flares must be drawn before new points
// overwrite those slots. Once the list is full, further sources are dropped.
void addFlareSource(QRndrLightPoint* p) {
  if (L.flare_count < QRNDR_MAX_FLARE_SOURCES) L.flare_sources[L.flare_count++] = p;
}

// Toward zero, for coordinates no screen holds as well.
int32_t truncated(float v) {
  constexpr float kLimit = 1073741824.0f;  // 2^30
  // Converting a float beyond the int32_t range is undefined, so large values are clamped first;
  // not-a-number fails both comparisons and takes the negative limit. Half the integer range
  // leaves room for qRndrDrawFlareChain to add or subtract two results without overflow.
  if (!(v > -kLimit && v < kLimit)) return v > 0.0f ? INT32_MAX / 2 : INT32_MIN / 2;
  return static_cast<int32_t>(v);
}

}  // namespace

void qRndrAddLightPoint(const Vec3* point, int colour, const QRndrFlareRecord* light) {
  if (!point || L.point_count >= QRNDR_MAX_LIGHT_POINTS) return;
  // The depth scale and offset are applied here, so later changes to them don't affect a stored
  // point. The light record is kept by pointer and must outlive the drawing of its flare.
  L.points[L.point_count++] = {point->x, point->y, point->z * qRndrDepthScale + qRndrDepthOffset, colour, light};
}

int qRndrGetLightPointCount() { return L.point_count; }

void qRndrClearLightPoints() { L.point_count = 0; }

void qRndrDrawLightPoints(int y_offset, float scale) {
  for (int32_t i = 0; i < L.point_count; ++i) qRndrDrawLightPoint(&L.points[i], y_offset, scale);
  // Only the count is reset; the entries stay in place, so flare sources already collected can
  // still be read. Culling has to come before this call.
  L.point_count = 0;
  S.fx.tint_pending = 0;
}

bool qRndrLightPointVisible(const QRndrLightPoint* point) {
  if (!point) return false;
  QRndrSpan* span = qRndrHsePending();
  // A span one pixel wide at constant depth stands for the point and is tested against its row.
  span->x0 = span->x1 = truncated(point->x);
  span->z0 = span->z1 = point->depth;
  span->dz = 0.0f;
  int visible = 0;
  qRndrHseTest(truncated(point->y), &visible);
  return visible != 0;
}

// Removal changes the order of the points. With three points and the first hidden, the third moves
// to index 0 and the count becomes 2. Later removals write only at or after the current index, so
// source pointers taken earlier stay valid. Sources are appended without clearing the list first.
void qRndrCullLightPoints(int first) {
  for (int32_t i = first < 0 ? 0 : first; i < L.point_count;) {
    if (!qRndrLightPointVisible(&L.points[i])) {
      // The last point takes its place and is tested next.
      L.points[i] = L.points[--L.point_count];
      continue;
    }
    if (i < QRNDR_MAX_FLARE_SOURCES && flares(L.points[i])) addFlareSource(&L.points[i]);
    ++i;
  }
}

// Rebuilds the source list from scratch without testing visibility.
int qRndrCollectFlares(int first) {
  L.flare_count = 0;
  const int32_t end = L.point_count < QRNDR_MAX_FLARE_SOURCES ? L.point_count : QRNDR_MAX_FLARE_SOURCES;
  for (int32_t i = first < 0 ? 0 : first; i < end; ++i)
    if (flares(L.points[i])) addFlareSource(&L.points[i]);
  return L.flare_count;
}

void qRndrGetFlareSource(int i, Vec3* world) {
  if (!world || i < 0 || i >= L.flare_count) return;
  const QRndrLightPoint* p = L.flare_sources[i];
  const Vec3 screen{p->x, p->y, p->depth};
  qMthUnprojectPoints(&screen, world, 1);
}

void qRndrSetFlareTexture(int index, QImgTextureEntry* texture) {
  if (index < 0 || index >= QRNDR_FLARE_TEXTURES) return;
  L.flare_textures[index] = texture;
  L.flares_enabled = 1;
  // One empty slot turns all flares off, since a chain uses every texture.
  for (QImgTextureEntry* t : L.flare_textures)
    if (!t) L.flares_enabled = 0;
}

void qRndrDrawFlares() {
  if (L.flares_enabled)
    for (int32_t i = 0; i < L.flare_count; ++i) qRndrDrawFlare(i);
  // Cleared even when flares are disabled, so old sources don't carry over.
  L.flare_count = 0;
}

void qRndrDrawFlare(int i) {
  if (!L.flares_enabled || i < 0 || i >= L.flare_count) return;
  const QRndrLightPoint* p = L.flare_sources[i];
  if (!p->light) return;
  const float d = 1.0f / p->depth, near = p->light->near_distance, far = p->light->far_distance;
  if (!(d < far)) return;
  // Full up to the near distance, then linear to zero at the far one: near 100, far 300 and d 200
  // give 0.5. Reaching the division means near <= d < far, so the divisor is positive.
  const float fade = d >= near ? (far - d) / (far - near) : 1.0f;
  qRndrDrawFlareChain(p, fade);
}

void qRndrDrawFlareChain(const QRndrLightPoint* point, float fade) {
  if (!point) return;
  // The current camera's view: the window the projection was set up for.
  const QMthProjection& pr = qMthProjection;
  const QVidRect view{truncated(pr.ox), truncated(pr.oy), truncated(pr.ox + 2.0f * pr.hw),
                      truncated(pr.oy + 2.0f * pr.hh)};
  const float cx = static_cast<float>(view.left + view.right) * 0.5f;
  const float cy = static_cast<float>(view.top + view.bottom) * 0.5f;
  // Fade shrinks the sprites. A view 640 wide at fade 1 gives s = 20, hence half-sizes of 40, 40,
  // 20 and 60.
  const float s = static_cast<float>(view.right - view.left) * fade / 32.0f;
  const float px = point->x - cx, py = point->y - cy;
  // The position is a multiple of the offset from the view centre to the light: 1 lies on the
  // light, -1 is its mirror image. With the centre at 320 and the light at 420, the sprites sit at
  // x 420, 370, 330 and 220.
  struct Sprite {
    float along, size;
  } const chain[QRNDR_FLARE_TEXTURES] = {{1.0f, 2.0f}, {0.5f, 2.0f}, {0.1f, 1.0f}, {-1.0f, 3.0f}};
  for (int i = 0; i < QRNDR_FLARE_TEXTURES; ++i) {
    const Vec3 centre{cx + chain[i].along * px, cy + chain[i].along * py, 0.0f};
    qRndrDrawFlareSprite(&centre, L.flare_textures[i], chain[i].size * s, &view);
  }
}

void qRndrDrawFlareSprite(const Vec3* centre, QImgTextureEntry* texture, float h, const QVidRect* view) {
  // h is half the side length; the negated test also rejects not-a-number.
  if (!centre || !texture || !view || !(h >= 1.0f)) return;
  const float left = centre->x - h, right = centre->x + h, top = centre->y - h, bottom = centre->y + h;
  if (left > static_cast<float>(view->right - 2) || top > static_cast<float>(view->bottom - 2) ||
      right < static_cast<float>(view->left + 1) || bottom < static_cast<float>(view->top + 1))
    return;
  const float x0 = std::fmax(left, static_cast<float>(view->left));
  const float x1 = std::fmin(right, static_cast<float>(view->right - 1));
  const float y0 = std::fmax(top, static_cast<float>(view->top));
  const float y1 = std::fmin(bottom, static_cast<float>(view->bottom - 1));
  // Half a texture a half-size: u 0..1 left to right, v 1..0 top to bottom.
  const float per_pixel = 0.5f / h;
  // Clipping moves the texture coordinates with the edge: h 20 and left -10 against a view
  // starting at 0 give u0 = 10 * 0.025 = 0.25.
  const float u0 = (x0 - left) * per_pixel, u1 = (x1 - left) * per_pixel;
  const float v0 = 1.0f - (y0 - top) * per_pixel, v1 = 1.0f - (y1 - top) * per_pixel;
  const QVidUV uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  S.fx.shade_index = -1;
  S.fx.shade_set = -1;
  // These globals are not restored, so points added afterwards store their z unchanged until the
  // scale and offset are set again.
  qRndrDepthOffset = 0.0f;
  qRndrDepthScale = 1.0f;
  if (qVidHardwareMode) {
    if (!texture->texture) return;
    const Vec3 corners[4] = {{x0, y0, 0.5f}, {x1, y0, 0.5f}, {x1, y1, 0.5f}, {x0, y1, 0.5f}};
    qVidDrawPolyTextured(corners, uv, 4, texture->texture, 16, 1.0f, 0);
    return;
  }
  // Nearer than anything; the camera points are where the corners lie at
  // depth 0.1, so the perspective mapping agrees with the screen square.
  const QRndrScreenVertex corners[4] = {{x0, y0, 10.0f}, {x1, y0, 10.0f}, {x1, y1, 10.0f}, {x0, y1, 10.0f}};
  const Vec3 screen[3] = {{x0, y0, 10.0f}, {x1, y0, 10.0f}, {x1, y1, 10.0f}};
  Vec3 camera[3];
  qMthUnprojectScreen(screen, camera, 3);
  qRndrSubmitTextured(corners, camera, corners, uv, 4, texture, 1.0f, 0);
}
