// The particle effects: placement, the snow and rain moves, and the draw as
// thick fading lines (software) or textured quads (hardware).
#include "qTwoD/CTwoDSnowFX.h"

#include <cmath>
#include <cstring>

#include "qClass/kwCamera.h"
#include "qImage/qImage.h"
#include "qMath/qMath.h"
#include "qUtil/qUtlMemory.h"
#include "qUtil/qUtlRandom.h"
#include "qVideo/qVideo.h"

namespace {

constexpr int kTextureWidth = 16, kTextureHeight = 8;

// The view-space point on the area, before truncation.
float screenX(Vec3 p, int width) { return ((1.5f - p.z) * p.x + 0.5f) * static_cast<float>(width); }
// At the depths 0.5 and 1.0 the pyramid's sides fall on the area's edges: y = -1 at z = 1.0 gives
// (0.5 * -1 + 0.5) * height = 0, and y = 1 gives the full height.
float screenY(Vec3 p, int height) { return ((1.5f - p.z) * p.y + 0.5f) * static_cast<float>(height); }

// One value in [-1, 0.5] (x, y) or [0.5, 1.0] (z) from the generator.
float spread(float base, float range) { return base + range * static_cast<float>(qUtlRand()) / 65535.0f; }

bool insidePyramid(Vec3 n) {
  return std::fabs(n.y) <= std::fabs(n.z) && std::fabs(n.x) <= std::fabs(n.z) && n.z >= 0.5f && n.z <= 1.0f;
}

}  // namespace

CTwoDSnowFX::CTwoDSnowFX(int count_in) {
  // A negative count becomes zero, which leaves the arrays empty.
  count = active_count = count_in > 0 ? count_in : 0;
  QRndrLineRecord cleared = {};
  cleared.x = cleared.y = cleared.dx = cleared.dy = -1;
  lines.assign(count, cleared);
  depths.assign(count, 0.0f);
  positions[0].assign(count, Vec3{});
  positions[1].assign(count, Vec3{});
  for (int i = 0; i < count; ++i) RespawnParticle(i);
  if (qVidHardwareMode) {
    texture_image = qImgNew();
    qImgSetSize(texture_image, kTextureWidth, kTextureHeight);
    // Both arrays start zeroed; Draw fills them when it finds that the colour differs from the
    // first texel, and uploads them again.
    auto* pixels = static_cast<uint16_t*>(qUtlCalloc(kTextureWidth * kTextureHeight, 2));
    auto* mask = static_cast<uint8_t*>(qUtlCalloc(kTextureWidth * kTextureHeight, 1));
    qImgSetPixels(texture_image, pixels, mask);
    qImgSetFlags(texture_image, QIMG_FLAG_16BIT | QIMG_FLAG_TRANSPARENT | QIMG_FLAG_OWN_PIXELS | QIMG_FLAG_OWN_MASK);
    texture = qVidUploadTexture("SnowFX", texture_image, 1, 1, 1);
  }
}

CTwoDSnowFX::~CTwoDSnowFX() {
  if (texture) qVidTextureFree(texture);
  if (texture_image) qImgFree(texture_image);
}

// Writing both buffers matters to Move, which has already stored the moved position in the next
// one: the new place replaces it and is what the following frame reads.
void CTwoDSnowFX::RespawnParticle(int i) {
  if (i < 0 || i >= count) return;
  Vec3 p;
  p.z = spread(0.5f, 1.0f);
  p.x = spread(-1.0f, 3.0f);
  p.y = spread(-1.0f, 3.0f);
  // Folded into the pyramid: a point beyond its left (top) side goes to
  // the mirrored depth on the right (bottom).
  if (p.x < -p.z) {
    // For example, x = -0.9 at depth 0.6 becomes x = 0.6 at depth 0.9, and the y test below then
    // uses the new depth.
    p.x += 1.5f;
    p.z = 1.5f - p.z;
  }
  if (p.y < -p.z) {
    p.y += 1.5f;
    p.z = 1.5f - p.z;
  }
  positions[0][i] = positions[1][i] = p;
}

// Adds a tenth of the camera's movement since the last call to the fall and the wind, all turned
// into the camera's view, and shifts each active particle by the sum. The steps are per call: dt
// goes only to the base update.
void CTwoDSnowFX::Move(float dt, Kind kind, Vec3& previous) {
  if ((display_flags & QTWOD_HIDDEN) || !camera) return;
  int width = 0, height = 0;
  if (clip_rect) {
    width = clip_rect->right - clip_rect->left;
    height = clip_rect->bottom - clip_rect->top;
  } else {
    const QVidSize back = qVidGetBackSize();
    width = back.width;
    height = back.height;
  }
  Vec3 at{};
  kwCameraGetTranslate(camera, &at.x, &at.y, &at.z);
  Vec3 m = qMthVecScale(qMthVecSub(at, previous), 0.1f);
  previous = at;
  float pitch = 0, heading = 0, roll = 0;
  kwCameraGetRotate(camera, &pitch, &heading, &roll);

  Matrix34 work;
  qMthPush(&work);
  qMthLoadIdentity();
  qMthRotateX(-pitch);
  qMthRotateY(-heading);
  qMthRotatePoints(&m, 1);
  Vec3 drift[2] = {qMthVecScale(fall_direction, fall_speed * 0.1f),
                   {std::sin(wind_angle) * wind_speed * 0.1f, 0.0f, std::cos(wind_angle) * wind_speed * 0.1f}};
  qMthLoadIdentity();
  qMthRotateZ(roll);
  qMthRotateY(heading);
  qMthRotateX(pitch);
  qMthRotatePoints(drift, 2);
  qMthPop();

  Vec3 v = qMthVecAdd(m, qMthVecAdd(drift[0], drift[1]));
  // Caps one step at length 1. The camera may have moved far while the element was hidden, as
  // previous is not updated then.
  if (qMthVecDot(v, v) > 1.0f) v = qMthVecScale(v, 1.0f / qMthVecLength(v));
  Vec3 s = v;
  // The streak follows the same direction but is at most 0.1 long: a step of 0.5 moves the
  // particle by 0.5 and draws 0.1.
  if (qMthVecDot(v, v) > 0.01f) s = qMthVecScale(v, 0.1f / qMthVecLength(v));

  std::vector<Vec3>& now = positions[current];
  std::vector<Vec3>& next = positions[1 - current];
  const int n_active = active_count < count ? active_count : count;
  for (int i = 0; i < n_active; ++i) {
    const Vec3 o = now[i];
    const Vec3 n = qMthVecAdd(o, v);
    next[i] = n;
    const Vec3 e = qMthVecAdd(o, s);
    QRndrLineRecord& l = lines[i];
    // The record starts at the streak's leading end e and runs back to the old position o, so
    // alpha_end belongs to x, y and alpha_start to the far end.
    l.x = static_cast<int32_t>(screenX(e, width));
    l.y = static_cast<int32_t>(screenY(e, height));
    l.dx = static_cast<int32_t>(screenX(o, width)) - l.x;
    l.dy = static_cast<int32_t>(screenY(o, height)) - l.y;
    l.colour = colour;
    l.alpha_end = (1.5f - e.z) * near_width;
    l.alpha_start = (1.5f - o.z) * far_width;
    // A smaller z means a thicker flake: at intensity 0 it is 3 wide at z 0.5 (3.5 cut) and 1 wide
    // at z 1.0 (1.75 cut).
    l.width = kind == Kind::Snow ? static_cast<int32_t>(static_cast<float>(intensity + 1) * 3.5f * (1.5f - o.z)) : 1;
    depths[i] = o.z;
    if (kind == Kind::Rain || !insidePyramid(n)) RespawnParticle(i);
  }
  CTwoDElement::Update(dt);
  current = 1 - current;
}

// A position separate from the rain's: sharing one would leave the second to update with no camera
// movement.
void CTwoDSnow::Update(float dt) {
  static Vec3 previous = {};
  Move(dt, Kind::Snow, previous);
}

void CTwoDRain::Update(float dt) {
  static Vec3 previous = {};
  Move(dt, Kind::Rain, previous);
}

void CTwoDSnowFX::Draw() {
  const int n_active = active_count < count ? active_count : count;
  if (!qVidHardwareMode) {
    // Without a rectangle of its own the streaks stay inside the layer's
    // view: over a page, the preview's window, not the whole back buffer.
    qRndrDrawLines(lines.data(), n_active, clip_rect ? clip_rect : effect_rect);
    return;
  }
  if (!texture || !texture_image) return;
  const int relock = qVidIsRenderLocked();
  if (relock) qVidUnlockRender();
  auto* texels = static_cast<uint16_t*>(texture_image->pixels);
  // The first texel tells which colour the texture was filled with, so it is uploaded again only
  // after a change.
  if (texels[0] != static_cast<uint16_t>(colour)) {
    for (int y = 0; y < kTextureHeight; ++y)
      for (int x = 0; x < kTextureWidth; ++x) {
        texels[y * kTextureWidth + x] = static_cast<uint16_t>(colour);
        // Opacity rises with x from 0 to 239 over the 16 columns, so a vertex's u picks its
        // fading.
        texture_image->mask[y * kTextureWidth + x] = static_cast<uint8_t>(x * 255 / kTextureWidth);
      }
    qVidTextureReload(texture, texture_image);
  }
  // Inside the camera's own scene (the effect layer updates within it) the
  // scene is left open for the flares and the tint drawn after.
  const bool own_scene = !qVidInScene();
  if (own_scene) qVidBeginScene();
  for (int i = 0; i < n_active; ++i) {
    const QRndrLineRecord& l = lines[i];
    const float sx = static_cast<float>(l.x), sy = static_cast<float>(l.y);
    const float ox = sx + static_cast<float>(l.dx), oy = sy + static_cast<float>(l.dy);
    // A streak falling straight down has dx 0 and a negative dy, and is widened along x.
    const bool along_x = l.dy < l.dx;
    const float ddx = along_x ? static_cast<float>(l.width) : 0.0f, ddy = along_x ? 0.0f : static_cast<float>(l.width);
    const float z = depths[i];
    const Vec3 v[4] = {{sx, sy, z}, {sx + ddx, sy + ddy, z}, {ox + ddx, oy + ddy, z}, {ox, oy, z}};
    if (clip_rect) {
      // A quad with a corner outside the rectangle is left out whole, not cut.
      bool inside = true;
      for (const Vec3& c : v)
        inside = inside && c.x >= static_cast<float>(clip_rect->left) && c.x <= static_cast<float>(clip_rect->right) &&
                 c.y >= static_cast<float>(clip_rect->top) && c.y <= static_cast<float>(clip_rect->bottom);
      if (!inside) continue;
    }
    const QVidUV uv[4] = {{l.alpha_end, 0}, {l.alpha_end, 0}, {l.alpha_start, 0}, {l.alpha_start, 0}};
    qVidDrawPolyTextured(v, uv, 4, texture, 0, 1.0f, 0);
  }
  qVidFlushTransparent();
  if (own_scene) qVidEndScene();
  // Puts the lock back as the caller had it.
  if (relock) qVidLockRender();
}
