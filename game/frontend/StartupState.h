// The start-up state: paints the shared dialog background, builds the
// front-end screens, then goes on to instant action. Nothing makes it the
// initial state (the introduction is); it is kept ready for one.
#pragma once
#include "app/shell/CQGameState.h"

struct QImgImage;

class CStartupState : public CQGameState {
 public:
  int Enter() override;
  // Goes on to instant action; 0.
  int Tick() override;

  QImgImage* background = nullptr;  // while it is painted
  int painting = 1;                 // cleared once the screens are built
};
