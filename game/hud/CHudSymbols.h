// The HUD's small vector symbol: one of twelve shapes at a screen point,
// the last six turned by an angle, with a label and a blink. The radar's
// contacts and missiles are drawn with it.
#pragma once
#include <cstdint>

#include "qTwoD/CTwoDPrimitives.h"
#include "qTwoD/CTwoDText.h"

enum : int32_t {
  HUD_SYMBOL_OCTAGON = 0,
  HUD_SYMBOL_PLUS = 1,
  HUD_SYMBOL_OCTAGON_OUTLINE = 2,
  HUD_SYMBOL_SQUARE_OUTLINE = 3,
  HUD_SYMBOL_PLUS_OUTLINE = 4,
  HUD_SYMBOL_SQUARE = 5,
  HUD_SYMBOL_TRIANGLE = 6,
  HUD_SYMBOL_KITE = 7,
  HUD_SYMBOL_DIAMOND_OUTLINE = 8,
  HUD_SYMBOL_CHEVRON = 9,
  HUD_SYMBOL_ARROW = 10,
  HUD_SYMBOL_CROSS = 11,
  HUD_SYMBOL_TYPES = 12
};

class CHudSymbol : public CTwoDPolygon {
 public:
  enum { kMaxPoints = 13 };

  CHudSymbol();

  void SetType(int type);
  // The points of the current type in this size; a type outside 0..11
  // keeps the points it has.
  void SetSize(int size);
  void SetPosition(int x, int y) override;
  void SetAngle(float angle);
  void Render() override;
  void Update(float dt) override;
  void StartBlink(float time, int phase);
  void StopBlink();

  // The filled shape's and the outline's colour (screen pixel).
  void SetColour(uint32_t pixel) {
    colour = pixel;
    outline.colour = pixel;
  }
  bool Hidden() const { return (display_flags & QTWOD_HIDDEN) != 0; }

  CTwoDText label;
  CTwoDPolyline outline;
  int32_t type = HUD_SYMBOL_TRIANGLE;
  int32_t size = 3;
  int32_t pos_x = 0, pos_y = 0;
  // The points of the last valid type, relative to the position.
  int32_t points_xy[kMaxPoints][2] = {};
  int32_t points_turn = 1;
  int32_t polygon_count = 0;
  int32_t outline_count = 0;
  float angle = 0;
  int32_t dirty = 0;
  int32_t blinking = 0;
  int32_t blink_mode = 0;
  float blink_time = 0;
  float blink_half_period = 0;  // nothing sets it
  int32_t blink_phase = 1;
};
