// ALERT and WEAPON_CHOICE: a blinking text in the middle of the HUD that
// shows a short message for a given time.
#pragma once
#include <cstdint>
#include <string>

#include "game/hud/CHudElement.h"
#include "qTwoD/CTwoDText.h"

struct QSndSound;

class CHudAlert : public CHudElement {
 public:
  // POSITION, TEXT_COLOR, TEXT_FONT, SOUND_NAME, then the mode blocks.
  void Read(QRdrNode* block) override;
  // root: the HUD root the alert joins.
  void Attach(CTwoDGroup* root);
  void Detach() override;
  // The text is shown as it is, never read as a format; seconds < 0 keeps
  // it until the next call. Each sound given plays once at full volume.
  void ShowText(const char* text, QSndSound* sound1, QSndSound* sound2, float seconds);

  CTwoDFlashText text;
  int32_t x = 0, y = 0;
  uint32_t text_color = 0;
  std::string font_face;
  int32_t font_height = 0, font_weight = 0;
  std::string sound_name;
  QSndSound* sound = nullptr;

 private:
  using CHudElement::Attach;
};
