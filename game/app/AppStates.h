// The application states other than the in-game state. Until the front end
// and the introduction movies exist they do what the application needs of
// them: the dialog state shows the cursor, the quit state ends the program.
#pragma once
#include "app/shell/CQGameState.h"

class CStartupState : public CQGameState {};

class CDemoIntroState : public CQGameState {
 public:
  void Exit() override;  // hides the cursor
};

class CFastStartState : public CQGameState {};

class CDialogState : public CQGameState {
 public:
  int Enter() override;  // shows the cursor
  void Exit() override;  // hides it
};

class CQuitState : public CQGameState {
 public:
  int Tick() override { return 1; }
};

class CAfterActionState : public CQGameState {};
