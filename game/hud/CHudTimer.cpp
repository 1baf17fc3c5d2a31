// The countdown readout's keys, text and spoken warnings, and the mission's
// command on the current view's timer.
#include "game/hud/CHudTimer.h"

#include "game/hud/CHud.h"
#include "game/hud/Hud.h"
#include "game/hud/HudFacts.h"
#include "game/settings/Settings.h"
#include "qMath/qMthBound.h"
#include "qUtil/qLoc.h"

#include <cstdio>

int32_t g_hud_timer_shown = 0;

namespace {
constexpr size_t kFaceLength = 31;
// The warning colour the text alternates with, red in the low byte.
constexpr uint32_t kWarningRgb = 255 | 100 << 8 | 100 << 16;
// Seconds the two minute warnings stay up; the counts stay their second.
constexpr float kLongWarning = 3.0f;
constexpr float kCountWarning = 0.01f;
// Times past a day are shown as a day: the text keeps its width.
constexpr int kMaxSeconds = 99 * 3600 + 59 * 60 + 59;

CHudTimer* currentTimer() {
  CHud& hud = HudInstance();
  return hud.initialised && hud.current_view ? hud.current_view->GetTimer() : nullptr;
}
}  // namespace

HudTimerReading HudReadTimer(float remaining) {
  HudTimerReading r;
  // Not "T > 0" written the other way round: a time that is not a number
  // is no time left.
  if (!(remaining > 0)) {
    std::snprintf(r.text, sizeof r.text, "%02d:%02d:%02d", 0, 0, 0);
    r.warning = true;
    return r;
  }
  int s = qMthBoundedInt(remaining + 0.5f, kMaxSeconds);
  int h = 0, m = 0;
  if (s >= 3600) {
    h = s / 3600;
    s %= 3600;
  }
  if (s >= 60) {
    m = s / 60;
    s %= 60;
  }
  std::snprintf(r.text, sizeof r.text, "%02d:%02d:%02d", h, m, s);
  if (h > 0 || m > 1) return r;
  r.warning = true;
  if (m == 1 && s == 59) {
    r.message = 16392;
    r.message_seconds = kLongWarning;
  } else if (m == 0 && s == 59) {
    r.message = 16393;
    r.message_seconds = kLongWarning;
  } else if (m == 0 && s >= 1 && s <= 10) {
    r.message = 16394 + (10 - s);
    r.message_seconds = kCountWarning;
  }
  return r;
}

void CHudTimer::Read(QRdrNode* block) {
  HudReadWithModes(block, GetVMode(), [this](QRdrNode* b) {
    HudReadPair(b, "POSITION", &x, &y);
    HudReadRgb(b, "TEXT_COLOR", &text_color);
    HudReadFont(b, "TEXT_FONT", kFaceLength, &font);
  });
}

void CHudTimer::Attach() {
  if (attached) return;
  text.CreateFont(font.face.c_str(), font.height, font.weight, 0, 0, 0, 0);
  text.SetColors(text_color, text_color);
  text.SetAlignment(QTWOD_ALIGN_CENTRE);
  text.SetPosition(x, y);
  group.Add(&text);
  text.Show(1);
  CHudElement::Attach();
}

void CHudTimer::Show() {
  CHudElement::Show();
  g_hud_timer_shown = 1;
}

void CHudTimer::Hide() {
  CHudElement::Hide();
  g_hud_timer_shown = 0;
}

void CHudTimer::Update(float dt) {
  if (!g_hud_timer_shown) return;
  Render();
  CHudElement::Update(dt);
}

void CHudTimer::Render() {
  const HudFrameFacts& f = HudFacts();
  if (!f.countdown_running) {
    HudTimerCommand(0);
    return;
  }
  const HudTimerReading r = HudReadTimer(f.countdown_remaining);
  text.Printf("%s", r.text);
  if (!r.warning) {
    text.StopFlash();
    return;
  }
  text.StartColorFlash(kWarningRgb, 0);
  if (r.message) HudAddMessage(QLocMessage(r.message), r.message_seconds);
}

void HudTimerCommand(int op) {
  CHudTimer* t = currentTimer();
  if (!t) return;
  if (op == 0) t->Hide();
  else if (op == 1) t->Show();
  else if (op == 2) t->Render();
}
