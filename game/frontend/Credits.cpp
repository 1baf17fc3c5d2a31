// The credits page and the high-score page.
#include "game/frontend/Credits.h"

#include <algorithm>
#include <cmath>

#include "app/shell/CQGameApp.h"
#include "game/settings/Settings.h"
#include "qError/qError.h"
#include "qInput/qInput.h"
#include "qRender/qRender.h"
#include "qTwoD/CTwoDScreenFile.h"
#include "qUtil/qLoc.h"
#include "qUtil/qUtlTimer.h"
#include "qVideo/qVideo.h"

namespace {

// Shows two pages from the dialog file: credits that scroll by and close themselves, and a plain
// high-score page. The credits state builds its screen at every enter and drives it from its own
// tick; the screen turns frame time into a position from 0 to 1, and the scroller turns that
// position into text places. The high-score state leaves its tick and exit to the shared
// screen-state code.
constexpr char kDialogFile[] = "dialog.qrd";

CCreditsState g_credits_state;
CHighScoreState g_high_score_state;

void push(CQGameState* s) {
  if (g_frontend.app) g_frontend.app->PushState(s, 0);
}

QVidRect windowRect() {
  const ViewRect* w = GetWindow();
  return {w->left, w->top, w->right, w->bottom};
}

}  // namespace

// ---- The scroller ----

int CCreditsScroller::Load(QRdrNode* entry, CTwoDScreen* screen) {
  // The base reads the button's own keys first; the window below is then laid out from base_x and
  // base_y.
  CTwoDButton::Load(entry, screen);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  QRdrNode* rect = qTwoDOwnKey(entry, "RECT");
  // Both corners must be readable, otherwise the window keeps the value it had.
  if (qTwoDPair(qTwoDListAt(rect, 1), 1, &x0, &y0) && qTwoDPair(qTwoDListAt(rect, 2), 1, &x1, &y1))
    window = {base_x + x0, base_y + y0, base_x + x1, base_y + y1};
  float rate = 0.0f;
  if (qTwoDFloat(qTwoDOwnKey(entry, "SCROLL_RATE"), &rate) && page) {
    // A rate of 0 or less would never end the credits.
    if (rate > 0.0f) {
      page->rate = rate;
    } else {
      qErrReport(QERR_DATA, __FILE__, __LINE__, "SCROLL_RATE %g is not above 0: the credits scroll at %g", rate,
                 CCreditsScreen::kDefaultRate);
    }
  }
  lines.clear();
  total_height = 0;
  QRdrNode* groups = qTwoDOwnKey(entry, "SCROLLING_TEXT");
  for (int g = 1; g <= qTwoDListCount(groups); ++g) {
    QRdrNode* group = qTwoDListAt(groups, g);
    // The y of a text counts from the top of its group, and a group is as high as its lowest text
    // edge. With texts 16 high at y 0 and 20 the group is 36 high, so y 0 of the next group lies
    // at 36 in the column.
    int group_height = 0;
    for (int i = 1; i <= qTwoDListCount(group); ++i) {
      QRdrNode* e = qTwoDListAt(group, i);
      const char* english = qTwoDName(qTwoDListAt(e, 1));
      int x = 0, y = 0, font = 0;
      // An entry without a text or a position is left out and adds no height.
      if (!english || !qTwoDPair(e, 2, &x, &y)) continue;
      auto text = std::make_unique<CTwoDText>();
      if (screen && qTwoDInt(qTwoDListAt(e, 4), &font)) screen->ApplyFont(text.get(), font);
      text->SetText(QLocString(english));
      group_height = std::max(group_height, y + text->GetHeight());
      lines.push_back({std::move(text), x, total_height + y});
    }
    total_height += group_height;
  }
  return 1;
}

void CCreditsScroller::OnClick() {
  if (page) page->position = 0.0f;
  CTwoDButton::OnClick();
}

const QVidRect* CCreditsScroller::GetHitRect() {
  // Without a look of its own the window is the place to click.
  const QVidRect* own = CTwoDButton::GetHitRect();
  return own ? own : &window;
}

void CCreditsScroller::Place(float p) {
  // Blends from the column's top at the window's bottom edge (p = 0) to the column's end at the
  // window's top edge (p = 1). For a window from 100 to 400 and a column 600 high, the top runs
  // from 400 to -500 and is at -50 halfway.
  const float top = static_cast<float>(window.top - total_height) * p + (1.0f - p) * static_cast<float>(window.bottom);
  for (Line& l : lines) {
    const int y = static_cast<int>(std::lround(top)) + l.y;
    l.text->SetPosition(window.left + l.x, y);
    l.text->Show(y >= window.top && y + l.text->GetHeight() <= window.bottom ? 1 : 0);
  }
}

void CCreditsScroller::Update(float dt) {
  CTwoDButton::Update(dt);
  // The background is copied over the window first, which wipes the texts of the last frame;
  // otherwise they would smear as they move.
  if (owner && owner->page) qRndrBlit(owner->page, window.left, window.top, 0, &window);
  for (Line& l : lines)
    if (!(l.text->display_flags & QTWOD_HIDDEN)) l.text->Render();
}

// ---- The credits page ----

CCreditsScreen::CCreditsScreen(int vmode, QRdrNode* tree) : CTwoDScreen(vmode) {
  // The scroller passes SCROLL_RATE on through this pointer and drops it when there is none, so it
  // is set before the section is read.
  scroller.page = this;
  constexpr char kSection[] = "CREDITSPANEL";
  if (tree ? LoadSection(tree, kSection, 0) : Load(kDialogFile, kSection, 0)) {
    BindButton(&back, "BACK");
    BindButton(&scroller, "CREDITS_SCREEN");
  }
  FinishScreenLoad(this);
}

void CCreditsScreen::Update(float dt) {
  // The position is used before it is stepped, so the first frame shows the start, and it is
  // capped at 1 so that a long frame cannot push the column past its end. At the default rate of
  // 0.05 the scroll takes 20 seconds, however long the column is.
  scroller.Place(std::min(position, 1.0f));
  position += rate * dt;
  CTwoDScreen::Update(dt);
  if (position >= 1.0f && !finished) {
    // The credits close by themselves, once.
    finished = 1;
    if (g_frontend.app) g_frontend.app->PopState(0);
  }
}

CCreditsState& CreditsState() { return g_credits_state; }
void PushCreditsState() { push(&g_credits_state); }

CCreditsState::~CCreditsState() {
  if (screen) screen->SetActive(0);
  delete screen;
}

int CCreditsState::Enter() {
  delete screen;
  screen = new CCreditsScreen(GetVMode());
  screen->SetActive(1);
  return 1;
}

int CCreditsState::Tick() {
  qInPoll(0);
  if (screen) {
    // The timer is stepped just before the update, which takes its frame time from it.
    qUtlTimerUpdate();
    qVidLockBack();
    screen->Update(qutl_frame_time);
    qVidUnlockBack();
  }
  const QVidRect w = windowRect();
  qVidPresent(&w, &w, 1, 1);
  return 0;
}

void CCreditsState::Exit() {
  if (!screen) return;
  qVidLockBack();
  screen->SetActive(0);
  // The backdrop is drawn over the page while the screen still exists, then the screen is deleted
  // and the pointer cleared, so a second exit does nothing.
  screen->DrawBackdrop();
  qVidUnlockBack();
  delete screen;
  screen = nullptr;
}

void CCreditsState::OnActivate(int active) {
  if (!active || !screen) return;
  qVidLockBack();
  screen->DrawBackdrop();
  // After the program becomes active again the elements are marked for drawing, as the fresh
  // backdrop has covered them.
  screen->MarkAllDirty();
  qVidUnlockBack();
}

// ---- The high-score page ----

CHighScoreScreen::CHighScoreScreen(int vmode) : CTwoDScreen(vmode) {
  if (Load(kDialogFile, "HIGHSCORE", 0)) BindButton(&main_button, "MAIN_BTN");
  FinishScreenLoad(this);
}

CHighScoreState::CHighScoreState() {
  loads_sounds = 1;
  build_every_enter = 1;
}

CTwoDScreen* CHighScoreState::Build() { return new CHighScoreScreen(GetVMode()); }

int CHighScoreState::Tick() { return StillTick(); }

CHighScoreState& HighScoreState() { return g_high_score_state; }
void PushHighScoreState() { push(&g_high_score_state); }
