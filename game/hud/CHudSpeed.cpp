// The speed box.
#include "game/hud/CHudSpeed.h"

#include <cmath>

#include "game/settings/Settings.h"

namespace {
// Shows speed, throttle and G load as three texts and a frame. Read stores the layout, Attach
// builds the widgets from it once, and SetSpeed and SetG then fill in the values. The throttle
// text flashes above 100 percent, and each SetSpeed settles that state again.
constexpr size_t kFaceLength = 31;
constexpr double kKnotsPerKmh = 0.539957;
}  // namespace

void CHudSpeed::Read(QRdrNode* block) {
  laid_out = 1;
  HudReadWithModes(block, GetVMode(), [this](QRdrNode* b) {
    HudReadPair(b, "POSITION", &position[0], &position[1]);
    HudReadPair(b, "SPEED_OFFSET", &speed_offset[0], &speed_offset[1]);
    HudReadPair(b, "THROTTLE_OFFSET", &throttle_offset[0], &throttle_offset[1]);
    HudReadPair(b, "G_OFFSET", &g_offset[0], &g_offset[1]);
    HudReadFont(b, "SPEED_FONT", kFaceLength, &speed_font);
    HudReadFont(b, "THROTTLE_FONT", kFaceLength, &throttle_font);
  });
}

void CHudSpeed::Attach() {
  if (attached) return;
  attached = 1;
  // A view without a SPEED block has no box.
  if (!laid_out) return;
  speed_text.SetPosition(position[0] + speed_offset[0], position[1] + speed_offset[1]);
  throttle_text.SetPosition(position[0] + throttle_offset[0], position[1] + throttle_offset[1]);
  g_text.SetPosition(position[0] + g_offset[0], position[1] + g_offset[1]);
  speed_text.SetAlignment(QTWOD_ALIGN_RIGHT);
  throttle_text.SetAlignment(QTWOD_ALIGN_RIGHT);
  speed_text.CreateFont(speed_font.face.c_str(), speed_font.height, speed_font.weight, 0, 0, 0, 0);
  throttle_text.CreateFont(throttle_font.face.c_str(), throttle_font.height, throttle_font.weight, 0, 0, 0, 0);
  // The G text has no font key of its own and uses the speed font two units smaller.
  g_text.CreateFont(speed_font.face.c_str(), speed_font.height - 2, speed_font.weight, 0, 0, 0, 0);
  // The cast gives all three list entries the same pointer type, without which the loop's list has
  // no type to deduce.
  for (CTwoDText* t : {&speed_text, static_cast<CTwoDText*>(&throttle_text), &g_text}) {
    t->SetColors(colors.rgb, colors.rgb);
    group.Add(t);
    t->Show(1);
  }
  // The frame fits four figures in the speed font.
  speed_text.Printf("%s", "0000");
  // Measured while the four figures are in the text and after its font exists; the text is emptied
  // again below.
  const int h = speed_text.GetHeight();
  const int w = speed_text.rendered_width;
  speed_text.Printf("%s", "");
  const int r = position[0] + speed_offset[0], t = position[1] + speed_offset[1];
  // The text is right-aligned, so the frame reaches left from its anchor: with r at 100 and w at
  // 28 it spans 71 to 100. The fifth point repeats the first to close the box.
  const int points[5][2] = {{r - w - 1, t + 1}, {r, t + 1}, {r, t + h - 1}, {r - w - 1, t + h - 1}, {r - w - 1, t + 1}};
  for (int i = 0; i < 5; ++i) frame.SetPoint(i, points[i][0], points[i][1]);
  frame.colour = colors.pixel;
  frame.Show(1);
  group.Add(&frame);
}

void CHudSpeed::RefreshColors(const HudColors& c) {
  CHudElement::RefreshColors(c);
  for (CTwoDText* t : {&speed_text, static_cast<CTwoDText*>(&throttle_text), &g_text}) t->SetColors(c.rgb, c.rgb);
  frame.colour = c.pixel;
  frame.MarkDirty();
  // The next SetSpeed settles whether it flashes.
  throttle_text.StopFlash();
  throttle_text.StartColorFlash(c.bright_rgb, 0);
}

void CHudSpeed::SetSpeed(int speed_kmh, int throttle_percent) {
  if (!group.active) return;
  // The fraction is cut, not rounded: 800 km/h is 431.97 knots and shows as 431.
  speed_text.Printf("%4d", static_cast<int>(std::trunc(speed_kmh * kKnotsPerKmh)));
  // Exactly 100 is still an ordinary setting and shows as THR:100.
  if (throttle_percent > 100) {
    throttle_text.Printf("%s", "THR: AB");
    throttle_text.StartColorFlash(colors.bright_rgb, 0);
  } else {
    throttle_text.StopFlash();
    throttle_text.SetColors(colors.rgb, colors.rgb);
    throttle_text.Printf("THR:%3d", throttle_percent);
  }
}

void CHudSpeed::SetG(float g) {
  g_force = g;
  g_text.Printf("G  %03.1f", static_cast<double>(g));
}
