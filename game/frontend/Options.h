// The options page: the pilot's game options, written into the settings and
// the game options record, and saved with the pilot's archive as the chunk
// "OPTIONS"; and the cycle that the settings pages share.
#pragma once
#include "game/frontend/FrontendScreens.h"
#include "qTwoD/CTwoDButton.h"

class CGameSetup;
struct QSaveContext;

// A cycle whose hit rectangle is the text of its current item (the button's
// own without one). A click runs `before` on the item shown, moves to the
// next item, then runs `after`.
class CPageCycleButton : public CTwoDCycleButton {
 public:
  using Action = void (*)(CPageCycleButton*);
  explicit CPageCycleButton(Action before = nullptr, Action after = nullptr) : before(before), after(after) {}
  const QVidRect* GetHitRect() override;
  void OnClick() override;

  Action before, after;

 private:
  QVidRect item_rect_ = {};
};

class COptionsScreen : public CTwoDScreen {
 public:
  // Binds "OPTIONS_DIALOG", registers the "OPTIONS" save handler, resets the
  // game options record (unless the page is only built again for another
  // display mode) and shows the settings.
  explicit COptionsScreen(int vmode, bool reset_record = true);
  // Every option cycle from its setting's current value; the page redraws.
  void Refresh();

  CPageCycleButton skill, speed, ordnance, fuel, brs, chaff, gear, view, controls;
  CPageCycleButton spare_cycle;  // no entry binds it
  CTwoDActionButton load, save, back, reset, edit_demo;
  CTwoDActionButton configure;  // no entry binds it
};

// Built once by CreateFrontEndScreens, kept for the program's life.
class COptionsState : public CScreenState {
 public:
  COptionsState() { loads_sounds = 0, build_every_enter = 0; }
  COptionsScreen* Page() const { return static_cast<COptionsScreen*>(screen); }

 protected:
  CTwoDScreen* Build() override;
  CTwoDScreen* Rebuild(CTwoDScreen* old) override;
};
extern COptionsState g_options_state;

// Every option of the page into the settings and into setup. The page must exist.
void ApplyOptionsScreen(CGameSetup* setup);
// The same when the page exists; else nothing.
void ApplyOptionsIfCreated(CGameSetup* setup);
// The record's option fields back into the settings the page shows.
void OptionsFromRecord(const CGameSetup& setup);

// The "OPTIONS" save handler, order 100, over the mission's record. Loading
// takes only a chunk of exactly the record's 60 bytes (any other is reported
// and the record stays); 0 taken, -1 not.
enum { OPTIONS_SAVE_ORDER = 100 };
int SaveOptionsChunk(QSaveContext* context, void* user);
int LoadOptionsChunk(QSaveContext* context, const char* key, const void* data, int size, void* user);

// The pilot's save archive "SavedGames\NAME": 1 written (or read), 0 for no
// usable pilot name (nothing touched) or a failed save or load (reported).
int SavePilotOptions();
int LoadPilotOptions();

void PushOptionsState();

// Theatres 1 to 3; empty for any other number.
const char* GetTheatreName(int theatre);
