// The HUD's attitude symbols: the aim marker where the gun points, the
// short lines about it that turn with the aircraft, the pitch ladder (the
// horizon and a rung every 5 degrees with its number) and the velocity
// circle with its whiskers where the aircraft is going. Every widget is
// clipped to the block's CLIP_RECT.
#pragma once
#include <cstdint>
#include <string>

#include "game/hud/CHudClip.h"
#include "game/hud/CHudElement.h"
#include "game/hud/HudLayout.h"
#include "qMath/qMath.h"
#include "qTwoD/CTwoDPrimitives.h"

class CHud;

// A line that starts out as a point.
class CHudLine : public CTwoDLine {
 public:
  CHudLine() : CTwoDLine(0, 0, 0, 0, 0) {}
};

// Shared by the views: the marker's last screen place (the nearest-target
// key reads it) and whether the camera shows the aim point (GBMARKER
// follows it).
struct HudAimState {
  int32_t aim_screen_x = 0, aim_screen_y = 0;
  int32_t aimpoint_shown = 0;
};
extern HudAimState g_hud_aim;

class CHudAimpoint : public CHudElement {
 public:
  // The widget arrays' sizes: LINES and PITCH_LINE_COUNT are held to them.
  enum { kLines = 8, kPitchLines = 20, kVelocityLines = 3, kMaxCircleRadius = 640 };

  CHudAimpoint();
  ~CHudAimpoint() override;
  CHudAimpoint(const CHudAimpoint&) = delete;
  CHudAimpoint& operator=(const CHudAimpoint&) = delete;

  void Read(QRdrNode* block) override;
  void Attach() override;
  void Detach() override;
  // Only while shown and with this frame's aim stored.
  void Update(float dt) override;
  // 0 the light set's bitmaps, 1 the dark set's; every widget takes the
  // HUD's current colours.
  void SetColors(int dark);
  // The aim frame of this frame (HudSetAimpoint's command 2).
  void StoreFrame(int mode, const Matrix34& matrix, const Vec3& point, const Vec3& eye);

  // The four rung halves of PITCH_LINE (a, b, c, d): the full pair for the
  // tens, the shortened pair for the fives.
  void BuildTemplates(float a, float b, float c, float d);
  // The multiple of 5 degrees nearest to pitch (degrees).
  static int LadderBase(float pitch_degrees);
  // The label of the rung at angle degrees: never negative, at most 90.
  static int LadderLabel(int angle);

  CHud* hud = nullptr;  // null: the program's HUD
  int32_t laid_out = 0;  // a block was read: without one the view has no widgets
  CHudClipImage marker;
  std::string bitmap_names[2][2];  // BITMAP pair, BITMAP2 pair
  QImgImage* bitmaps[2][2] = {};   // found at attach
  int32_t current_pair = 0;        // 0 BITMAP, 1 BITMAP2
  int32_t dark_colors = 0;
  CHudLine lines[kLines];
  Vec3 line_ends[kLines][2] = {};
  int32_t line_count = 0;
  CHudLine rungs[kPitchLines];
  CHudLine rung_ticks[kPitchLines];
  CHudClipText labels[kPitchLines];
  Vec3 templates[4][2] = {};
  int32_t pitch_line_count = 0;
  float horizon_width = 1.0f;
  float tick_length = 0.2f;
  float label_offset = 0.0f;
  HudFont label_font;
  QVidRect clip_rect = {};
  CTwoDCircle velocity_circle;
  CHudLine velocity_lines[kVelocityLines];
  int32_t velocity_offsets[kVelocityLines][4] = {};
  Matrix34 aim_matrix = {};
  Vec3 aim_point = {}, eye_point = {};
  int32_t aim_mode = 0;
  int32_t frame_stored = 0;
  int32_t circle_x = 0, circle_y = 0;
  uint8_t circle_valid = 0;

 private:
  CHud& Hud() const;
  void PlaceMarker(bool replicate);
  void PlaceLadder(bool replicate);
  void PlaceVelocity(bool replicate);
  void ReleaseBitmaps();
};
