// The flat cockpit view, built in display mode 3 only: up to ten dashboard
// bitmaps under the instruments, the 3D view in a rectangle of the screen
// and the main window clearing only the layout's polygon while it is active.
#pragma once
#include <cstdint>

#include "game/hud/CHudView.h"
#include "qMath/qMath.h"
#include "qTwoD/CTwoDControl.h"

// The 3D view in a screen rectangle: display and render origin and size
// (halved with Replicate), and the main camera's vertical angle following
// the new aspect.
void ApplyViewRect(int x0, int y0, int x1, int y1);

class CHudFirstPersonView : public CHudView {
 public:
  enum { kDashboard = 10 };
  explicit CHudFirstPersonView(CHud* hud);

  int Activate(int on) override;
  void Show() override;
  void Hide() override;
  void Read(QRdrNode* root) override;
  void Teardown() override;
  void Attach();

  CTwoDControl dashboard[kDashboard];
  int32_t view_rect_set = 0;
  int32_t view_rect[4] = {};
  int32_t clear_poly_set = 0;
  Vec3 clear_poly[4] = {};
  Vec3 saved_clear_poly[4] = {};
};
