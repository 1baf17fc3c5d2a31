// The TARGET element: a box with an armour bar and a name over every target
// candidate of the frame in view, an arrow at the edge of the target area
// for an enemy out of it, the blinking lock symbol on the locked target, the
// shoot cue, and the table of the boxes' screen points for the
// nearest-target command.
#pragma once
#include <cstdint>
#include <string>

#include "game/hud/CHudClip.h"
#include "game/hud/CHudElement.h"
#include "game/hud/HudLayout.h"
#include "game/world/Vehicle.h"

struct RadarContactTable;

enum { HUD_TARGET_BOXES = 60 };

// The boxes of the last frame, in the order they were added.
struct HudScreenTarget {
  TargetRef target;
  int32_t x = 0, y = 0;
};
struct HudScreenTargets {
  int32_t count = 0;
  HudScreenTarget entries[HUD_TARGET_BOXES];
};
extern HudScreenTargets g_hud_screen_targets;

class CHudTargetBox : public CTwoDElement {
 public:
  // Images and name clipped to clip; the name in that colour and font.
  void Prepare(const QVidRect* clip, uint32_t rgb, const HudFont& font);
  void HideAll();

  int32_t edge_code = 0;
  int32_t screen_x = 0, screen_y = 0;
  float projected[2] = {};
  CHudClipImage box_image;
  CHudClipImage lock_image;
  CHudClipImage frame;
  CHudClipImage bar;
  QVidRect bar_source = {};
  CHudClipText name;
  // This frame's target, a copy: nothing of it outlives the frame.
  TargetRef target;
};

class CHudTargets : public CHudElement {
 public:
  CHudTargets() = default;
  ~CHudTargets() override;
  CHudTargets(const CHudTargets&) = delete;
  CHudTargets& operator=(const CHudTargets&) = delete;

  void Read(QRdrNode* block) override;
  void Attach() override;
  void Detach() override;
  void Update(float dt) override;
  // 0 the light set's box and arrows, 1 the dark set's; the names take rgb.
  void SetColors(int dark, uint32_t rgb);
  void AddTarget(const TargetRef* target);
  void SetLocked(const TargetRef* target);
  // The locked box's projected point, doubled with Replicate on, when it lies
  // in the view.
  void ScaleLocked();

  // The images the layout names.
  enum {
    FOV_THREAT, FOV_THREAT2, L_THREAT, R_THREAT, U_THREAT, D_THREAT, L_THREAT2, R_THREAT2, U_THREAT2, D_THREAT2,
    FOV_FRIEND, ARMOR_FRAME, GOODBAR, WARNBAR, DANGERBAR, LOCKON_BITMAP, L_LOCKON, R_LOCKON, U_LOCKON, D_LOCKON,
    kImages
  };
  static const char* const kImageKeys[kImages];

  RadarContactTable* table = nullptr;
  // A world point to the screen with its edge code (0 in view, 1 left,
  // 2 right, 4 above, 8 below).
  int (*project)(const Vec3* world, Vec3* screen) = nullptr;
  int32_t built = 0;
  CHudClipImage* lock_widget = nullptr;
  CHudTargetBox look_box;
  TargetRef look_target;
  bool look_seen = false;
  int32_t look_x = 0, look_y = 0, look_code = 0;
  int32_t forward = 1;  // 0 while the pilot looks around in the virtual cockpit
  CTwoDText shoot_text;
  CHudTargetBox boxes[HUD_TARGET_BOXES];
  std::string image_names[kImages];
  QImgImage* images[kImages] = {};  // owned
  // The current set: box symbol, then the left, right, up and down arrows.
  QImgImage* current_set[5] = {};
  int32_t thresholds[2] = {};
  CHudTargetBox* locked_box = nullptr;
  int32_t box_count = 0;
  HudFont desc_font;
  uint32_t shoot_color = 0;
  HudFont shoot_font;
  int32_t shoot_pos[2] = {};
  int32_t clip_rect[4] = {};  // x1 y1 x2 y2, inclusive
  QVidRect draw_clip = {};    // the same, right and bottom exclusive
  float flash_rate = 0;
  const void* last_locked = nullptr;  // compared, never followed
  // The target the shoot cue last showed for: the cue is short, once as the
  // lock falls on a target, not every frame the lock lasts.
  const void* shoot_for = nullptr;  // compared, never followed
  int32_t color_mode = 0;  // 0 light, 1 dark
  uint32_t name_rgb = 0;

 private:
  CHudTargetBox* TakeBox();
  // Box image, bar and name of an in-view box at its screen point.
  void ShowInView(CHudTargetBox* box, QImgImage* symbol, const TargetRef& target);
  // The image placed at the edge of the area for that edge code.
  void PlaceAtEdge(CHudClipImage* image, QImgImage* picture, int code, int sx, int sy) const;
  void Publish(const CHudClipImage* blinking);
  void PublishNone();
  void FreeImages();
};

// The armour bar's pixels for a health ratio, a box this wide.
int HudTargetBarWidth(float health_ratio, int box_width);
