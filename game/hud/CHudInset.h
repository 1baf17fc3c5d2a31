// The picture-in-picture inset: the second 3D window ("window2", driven by
// the window camera) in a frame with a title naming what the camera looks at
// and a line of text. On screen the window sits at the right with a border
// and the main window does not clear under it; in the virtual cockpit the
// window's pixels are copied into the middle display.
#pragma once
#include <cstdint>
#include <vector>

#include "game/hud/CHudElement.h"
#include "game/hud/HudLayout.h"
#include "qMath/qMath.h"
#include "qTwoD/CTwoDControl.h"
#include "qTwoD/CTwoDPrimitives.h"
#include "qTwoD/CTwoDText.h"

struct QImgImage;

// The window camera above the HUD, which the inset drives: the inset sets
// the camera's mode and reads back at once what the camera made of it (a
// mode is refused while a launch is tracked, and the objective mode falls
// to off without an objective to show), and a resize shows the current
// objective again, so these calls climb rather than wait for the frame.
struct WindowCameraCalls {
  void (*set_window_camera_mode)(int mode);
  int (*get_window_camera_mode)();
  void (*view_current_objective)();
};
extern WindowCameraCalls g_window_camera_calls;

// The window camera's mode the player last chose, told by the camera's
// start of the HUD (OpenHud) just before HudInit: a new HUD's inset starts
// in it. 7, the camera's own first mode, until told.
void HudSetChosenInsetMode(int mode);

enum : int32_t { HUD_INSET_MODE_NONE = -1, HUD_INSET_TARGET = 4, HUD_INSET_OBJECTIVE = 5, HUD_INSET_MARKER = 7 };
// The window-camera mode last given to HudSetInsetMode, or none; the mode
// HudSetChosenInsetMode gave.
extern int32_t g_hud_inset_mode;
extern int32_t g_hud_chosen_inset_mode;
// The stored mode, or 7 (the camera's mode at start) when none is stored.
int HudInsetMode();

class CHudInset : public CHudElement {
 public:
  CHudInset();
  ~CHudInset() override;
  CHudInset(const CHudInset&) = delete;
  CHudInset& operator=(const CHudInset&) = delete;

  void Read(QRdrNode* block) override;
  void Attach() override;
  // Frees the captured image and forgets the texture.
  void Detach() override;
  void Show() override;
  void Hide() override;
  // Ticks the group while shown.
  void Update(float dt) override;
  // Places the window at size n (above 2: the next size); the window nodes
  // take it when they exist.
  void CycleSize(int n);
  // The window's rectangle; 0 when not shown.
  int GetRect(QVidRect* rect) const;
  void SetMode(int mode);
  void SetTitle(int mode);
  // seconds -1: the visibility stays; above 0: shown that long; 0: shown
  // until the next text or the frame's hiding. 0 when the inset is not shown.
  int SetText(const char* text, float seconds);
  // The cockpit copy of the frame buffer; 0 on screen.
  int CaptureTexture();

  int32_t shown = 0;
  int32_t cockpit_display = 0;  // drawn into the middle cockpit display
  CTwoDControl picture;
  QImgImage* inset_image = nullptr;  // owned; its pixels are capture_pixels
  std::vector<uint16_t> capture_pixels;
  QVidRect picture_src = {};
  CTwoDText title;
  uint32_t title_color = 0;
  HudFont title_font;
  int32_t title_x = 0, title_y = 0;
  CTwoDFlashText text;
  uint32_t text_color = 0;
  HudFont text_font;
  int32_t text_x = 0, text_y = 0;
  char text_buffer[QTWOD_TEXT_SIZE] = {};
  QVidRect text_rect = {};
  int32_t sizes[3][2] = {};
  int32_t size_index = 1;
  // The anchor: on screen the window's top-right corner, in the cockpit its
  // top-left; and the layout's POSITION it is made from.
  int32_t x = 0, y = 0;
  int32_t position[2] = {};
  int32_t title_set = 0, text_set = 0;
  CTwoDPolyline border;
  int32_t border_on = 0;
  uint32_t border_color = 0;  // pixel
  // Where the last CycleSize put window2 and the main window's clear polygon.
  int32_t window_x = 0, window_y = 0, window_w = 0, window_h = 0;
  Vec3 clear_poly[4] = {};
};

// HudSetInsetMode on that view's inset: the views' activation and the
// HUD's start, before the HUD counts as up.
class CHudView;
void HudSetViewInsetMode(CHudView* view, int mode);
// At a view's activation: the inset at its size again, and the stored mode
// (7 when none is stored) for the window camera and the inset.
void HudReapplyInset(CHudView* view);

// The calls on the current view's inset; nothing without a current view.
void HudShowInset();
// The inset's shown flag before it was hidden.
int HudHideInset();
void HudHideInsetFrame();
void HudSetInsetText(const char* text, float seconds);
int HudGetInsetRect(QVidRect* rect);
int HudCaptureInsetTexture();
