// The alert texts.
#include "game/hud/CHudAlert.h"

#include "game/hud/HudLayout.h"
#include "game/settings/Settings.h"
#include "qSound/qSound.h"

namespace {
constexpr size_t kNameLength = 29;
constexpr float kBlinkPeriod = 0.7f;
}  // namespace

void CHudAlert::Read(QRdrNode* block) {
  HudReadWithModes(block, GetVMode(), [this](QRdrNode* b) {
    HudReadPair(b, "POSITION", &x, &y);
    HudReadRgb(b, "TEXT_COLOR", &text_color);
    HudFont font;
    // The font goes into a local first, so face, height and weight change together, and only when
    // HudReadFont reports success.
    if (HudReadFont(b, "TEXT_FONT", kNameLength, &font)) {
      font_face = font.face;
      font_height = font.height;
      font_weight = font.weight;
    }
    HudReadName(b, "SOUND_NAME", kNameLength, &sound_name);
  });
}

// Does the joining itself instead of calling the base Attach: the text enters the group, the group
// enters root if one is given, and the attached flag is set by hand. The text stays hidden until
// ShowText.
void CHudAlert::Attach(CTwoDGroup* root) {
  if (attached) return;
  text.SetColors(text_color, text_color);
  // Width 0, not italic, the default character set, variable pitch.
  text.CreateFont(font_face.c_str(), font_height, font_weight, 0, 0, 0, 0);
  text.SetPosition(x, y);
  text.SetAlignment(QTWOD_ALIGN_CENTRE);
  text.Printf("%s", "");
  text.StartBlink(kBlinkPeriod);
  text.Show(0);
  sound = sound_name.empty() ? nullptr : qSndFind(sound_name.c_str());
  group.Add(&text);
  if (root) root->Add(this);
  CHudElement::Show();
  attached = 1;
}

// Does nothing unless Attach has run, since attached guards both ways.
void CHudAlert::Detach() {
  if (!attached) return;
  text.Printf("%s", "");
  text.StopFlash();
  text.Show(0);
  group.Clear();
  attached = 0;
}

void CHudAlert::ShowText(const char* message, QSndSound* sound1, QSndSound* sound2, float seconds) {
  text.Show(0);
  text.Printf("%s", message ? message : "");
  text.Show(1);
  // A negative time clears the timed flag; otherwise the limit set by an earlier message could
  // still end this one.
  if (seconds >= 0.0f) text.SetTimer(seconds);
  else text.display_flags &= ~QTWOD_TIMED;
  if (sound1) qSndPlay(sound1, 1.0f);
  if (sound2) qSndPlay(sound2, 1.0f);
}
