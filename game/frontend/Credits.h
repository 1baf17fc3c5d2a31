// The credits page, whose texts scroll up through a window and which closes
// itself when they have passed, and the high-score page.
#pragma once
#include <memory>
#include <vector>

#include "game/frontend/FrontendScreens.h"

class CCreditsScreen;

// The scrolling column: "RECT" (the window, relative to the button),
// "SCROLL_RATE" and "SCROLLING_TEXT" (groups of {text, x, y, font}).
class CCreditsScroller : public CTwoDButton {
 public:
  struct Line {
    std::unique_ptr<CTwoDText> text;
    int x, y;  // y within the whole column
  };

  int Load(QRdrNode* entry, CTwoDScreen* screen) override;
  // The credits start again from the bottom.
  void OnClick() override;
  // The button's look, else the window.
  const QVidRect* GetHitRect() override;
  // The window's background, then every text shown in it.
  void Update(float dt) override;
  // The column for the position p (0 start, 1 end); a text shows only while
  // it lies wholly inside the window.
  void Place(float p);

  CCreditsScreen* page = nullptr;
  QVidRect window = {};
  std::vector<Line> lines;
  int total_height = 0;
};

class CCreditsScreen : public CTwoDScreen {
 public:
  static constexpr float kDefaultRate = 0.05f;
  // From "dialog.qrd", or from a tree already read (taken over).
  explicit CCreditsScreen(int vmode, QRdrNode* tree = nullptr);
  // Places, steps, draws; at the end pops the page once.
  void Update(float dt) override;

  CTwoDActionButton back{BackButtonClick};
  CCreditsScroller scroller;
  float rate = kDefaultRate;  // of the whole scroll per second
  float position = 0.0f;
  int finished = 0;
};

class CCreditsState : public CQGameState {
 public:
  ~CCreditsState() override;
  int Enter() override;
  int Tick() override;
  void Exit() override;
  void OnActivate(int active) override;
  CCreditsScreen* screen = nullptr;
};
CCreditsState& CreditsState();

class CHighScoreScreen : public CTwoDScreen {
 public:
  explicit CHighScoreScreen(int vmode);
  CTwoDActionButton main_button{BackButtonClick};
};

class CHighScoreState : public CScreenState {
 public:
  CHighScoreState();
  int Tick() override;
  void Exit() override { ScreenStateExitDelete(); }

 protected:
  CTwoDScreen* Build() override;
};
CHighScoreState& HighScoreState();
