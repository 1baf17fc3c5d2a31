// Falling particles drawn over the 3D view: snow flakes and rain streaks in
// the camera's view pyramid, moved by the camera's own motion, the fall and
// the wind.
#pragma once
#include <cstdint>
#include <vector>

#include "qClass/kwNode.h"
#include "qMath/qMath.h"
#include "qRender/qRender.h"
#include "qTwoD/CTwoDEffectLayer.h"

struct QVidTexture;

// Particles live in view space: x and y within -z..z (the pyramid), z in
// 0.5..1.0; the screen point of p is ((1.5 - z) x + 0.5, (1.5 - z) y + 0.5)
// times the area's size.
class CTwoDSnowFX : public CTwoDEffectElement {
 public:
  explicit CTwoDSnowFX(int count);
  ~CTwoDSnowFX() override;
  CTwoDSnowFX(const CTwoDSnowFX&) = delete;
  CTwoDSnowFX& operator=(const CTwoDSnowFX&) = delete;

  // The line records of the active particles.
  void Draw() override;
  // Particle i placed anew at random in the pyramid, in both buffers.
  void RespawnParticle(int i);

  Vec3& Current(int i) { return positions[current][i]; }

  const QVidRect* clip_rect = nullptr;  // null: the whole back buffer
  std::vector<QRndrLineRecord> lines;
  std::vector<float> depths;  // the old position's z of each record, for the hardware quads
  int32_t count = 0;
  int32_t active_count = 0;
  uint32_t colour = 0x7FFF;
  float near_width = 1.0f;
  float far_width = 0.05f;
  Node* camera = nullptr;  // set by the owner; nothing moves without it
  int32_t intensity = 0;
  std::vector<Vec3> positions[2];
  int32_t current = 0;  // the buffer holding this frame's positions
  float wind_angle = 0.0f;  // radians
  float wind_speed = 1.0f;
  float fall_speed = 1.0f;
  Vec3 fall_direction = {0, 1, 0};
  QImgImage* texture_image = nullptr;  // owned; hardware drivers only
  QVidTexture* texture = nullptr;

 protected:
  enum class Kind { Snow, Rain };
  // The shared update; previous: the kind's program-wide camera position.
  void Move(float dt, Kind kind, Vec3& previous);
};

class CTwoDSnow : public CTwoDSnowFX {
 public:
  using CTwoDSnowFX::CTwoDSnowFX;
  // Flakes that leave the pyramid are placed anew.
  void Update(float dt) override;
};

class CTwoDRain : public CTwoDSnowFX {
 public:
  using CTwoDSnowFX::CTwoDSnowFX;
  // Every drop is placed anew after its streak is recorded.
  void Update(float dt) override;
};
