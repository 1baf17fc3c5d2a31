// The symbol's point tables, its turn and its blink.
#include "game/hud/CHudSymbols.h"

#include <cmath>

namespace {

// Scales small integer point tables into screen vertices and draws them as a filled polygon or as
// a line. SetType and SetSize fill points_xy and pick the drawer by leaving the other one's count
// at 0. Render then places those points by position and, for some types, angle. Update is the
// per-frame entry: it runs the display timer and the blink, and decides whether Render is called
// at all.
struct Shape {
  bool filled;
  int count;
  int8_t p[CHudSymbol::kMaxPoints][2];  // in units of the size
};

// y downwards; outlines repeat their first point where they close.
constexpr Shape kShapes[HUD_SYMBOL_TYPES] = {
    {true, 8, {{-2, -1}, {-1, -2}, {1, -2}, {2, -1}, {2, 1}, {1, 2}, {-1, 2}, {-2, 1}}},
    {true, 12, {{1, 4}, {1, 1}, {4, 1}, {4, -1}, {1, -1}, {1, -4}, {-1, -4}, {-1, -1}, {-4, -1}, {-4, 1}, {-1, 1}, {-1, 4}}},
    {false, 9, {{-2, -1}, {-1, -2}, {1, -2}, {2, -1}, {2, 1}, {1, 2}, {-1, 2}, {-2, 1}, {-2, -1}}},
    {false, 5, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}}},
    {false, 13,
     {{1, 4}, {1, 1}, {4, 1}, {4, -1}, {1, -1}, {1, -4}, {-1, -4}, {-1, -1}, {-4, -1}, {-4, 1}, {-1, 1}, {-1, 4}, {1, 4}}},
    {true, 4, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}},
    {true, 3, {{0, -3}, {1, 1}, {-1, 1}}},
    {true, 4, {{-1, 0}, {0, -4}, {1, 0}, {0, 1}}},
    {false, 5, {{-1, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}}},
    {false, 3, {{-1, 1}, {0, -2}, {1, 1}}},
    {false, 7, {{0, -2}, {1, -1}, {0, 0}, {0, 2}, {0, 0}, {-1, -1}, {0, -2}}},
    {false, 7, {{-1, 0}, {0, 0}, {0, -1}, {0, 0}, {1, 0}, {0, 0}, {0, 1}}},
};

}  // namespace

CHudSymbol::CHudSymbol() { SetSize(size); }

void CHudSymbol::SetType(int t) {
  type = t;
  SetSize(size);
}

void CHudSymbol::SetSize(int s) {
  size = s;
  if (type < 0 || type >= HUD_SYMBOL_TYPES) return;
  const Shape& shape = kShapes[type];
  for (int i = 0; i < shape.count; ++i) {
    points_xy[i][0] = shape.p[i][0] * s;
    points_xy[i][1] = shape.p[i][1] * s;
  }
  // Relies on the order of the types: those from HUD_SYMBOL_TRIANGLE on turn, the earlier ones
  // stay upright whatever the angle.
  points_turn = type >= HUD_SYMBOL_TRIANGLE;
  polygon_count = shape.filled ? shape.count : 0;
  outline_count = shape.filled ? 0 : shape.count;
  dirty = 1;
}

void CHudSymbol::SetPosition(int px, int py) {
  if (px == pos_x && py == pos_y) return;
  pos_x = px;
  pos_y = py;
  dirty = 1;
}

void CHudSymbol::SetAngle(float a) {
  if (a == angle) return;
  angle = a;
  dirty = 1;
}

void CHudSymbol::Render() {
  // Once moved, a symbol is rebuilt at every render: dirty stays set.
  if (dirty) {
    const int n = polygon_count ? polygon_count : outline_count;
    const float s = std::sin(angle), c = std::cos(angle);
    for (int i = 0; i < n; ++i) {
      const int px = points_xy[i][0], py = points_xy[i][1];
      int sx = pos_x + px, sy = pos_y + py;
      if (points_turn) {
        // With y downwards a positive angle turns the shape anticlockwise. A size 3 triangle at
        // (100, 100) has its tip at (0, -9); at a quarter turn the tip lands on (91, 100).
        sx = static_cast<int>(std::trunc(pos_x + px * c + py * s + 0.5f));
        sy = static_cast<int>(std::trunc(pos_y + py * c - px * s + 0.5f));
      }
      if (polygon_count) CTwoDPolygon::SetPoint(i, static_cast<float>(sx), static_cast<float>(sy));
      else outline.SetPoint(i, sx, sy);
    }
    count = polygon_count;
    outline.count = outline_count;
  }
  if (outline_count) {
    outline.Show(1);
    outline.Render();
  }
  CTwoDPolygon::Render();
  if (!(label.display_flags & QTWOD_HIDDEN)) label.Render();
}

void CHudSymbol::Update(float dt) {
  // A hidden symbol's timer and blink stand still.
  if (Hidden()) return;
  if (display_flags & QTWOD_TIMED) {
    display_timer -= dt;
    if (display_timer <= 0) {
      Show(0);
      return;
    }
  }
  if (!blinking) {
    Render();
    return;
  }
  blink_time -= dt;
  if (blink_mode == 0) {
    Render();
  } else if (blink_mode != 1) {
    Render();
    return;
  }
  if (blink_time < 0) {
    // Adding keeps the overshoot: 0.1 left, a dt of 0.2 and a half period of 0.5 leave 0.4. If the
    // time is still negative after that, the phase has flipped just once and a full half period
    // starts.
    blink_time += blink_half_period;
    blink_phase = -blink_phase;
    if (blink_time < 0) blink_time = blink_half_period;
  }
  if (blink_phase == 1) Render();
}

void CHudSymbol::StartBlink(float time, int phase) {
  blinking = 1;
  blink_mode = 1;
  blink_phase = phase;
  blink_time = time;
}

void CHudSymbol::StopBlink() {
  if (blink_mode == 0) return;
  blink_mode = 0;
  blinking = 0;
}
