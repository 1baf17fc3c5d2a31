// The HEADING_TAPE: a horizontal compass tape with ticks and cardinal
// labels under a fixed caret, and the selected navigation marker's bearing
// mark with its range and name.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/hud/CHudElement.h"
#include "game/hud/HudLayout.h"
#include "qTwoD/CTwoDPrimitives.h"
#include "qTwoD/CTwoDText.h"

// The selected navigation marker as the tape shows it.
struct HudTapeMarker {
  float bearing = 0;   // degrees, as the tape's heading
  float range = 0;     // nautical miles
  std::string name;
};

// A filled four-point polygon whose points are relative to its position.
class CHudWaymarker : public CTwoDElement {
 public:
  void Render() override;
  int32_t points[4][2] = {};
  uint32_t colour = 0;
};

class CHudTape : public CHudElement {
 public:
  CHudTape();
  void Read(QRdrNode* block) override;
  void Attach() override;
  void Detach() override;
  void Update(float dt) override;
  void RefreshColors(const HudColors& colors) override;

  // Lays the tape out for heading h (degrees), and places the marker.
  void LayOut(double heading);
  void PlaceMarker(const HudTapeMarker& marker);
  // x of a degree value on the current layout.
  int XOf(double degrees) const;
  // The tape's settings can be laid out: reported once when not.
  bool Valid();

  int32_t built = 0;
  std::vector<std::unique_ptr<CTwoDLine>> lines;
  std::vector<std::unique_ptr<CTwoDText>> labels;
  double tape_heading = 0;
  int32_t dirty = 1;
  CTwoDPolyline polylines[6];  // the first is the caret
  CHudWaymarker waymarker;
  int32_t waymarker_h = 0, waymarker_w = 0;
  CTwoDText range_text;
  CTwoDText name_text;
  int32_t position[2] = {};
  int32_t width = 0;
  float pix_per_deg = 0;
  int32_t major_tick = 0, minor_tick = 0, major_height = 0, minor_height = 0;
  HudFont label_font;
  int32_t label_y_offset = 0;
  int32_t caret[3][2] = {};
  int32_t invalid_reported = 0;
  int32_t laid_out = 0;  // a HEADING_TAPE block was read
};
