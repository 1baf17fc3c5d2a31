// The other application states' cursor steps.
#include "game/app/AppStates.h"

#include "game/app/Vantir2Calls.h"

void CDemoIntroState::Exit() { vantir2_calls.ShowCursor(0); }

int CDialogState::Enter() {
  vantir2_calls.ShowCursor(1);
  return 1;
}

void CDialogState::Exit() { vantir2_calls.ShowCursor(0); }
