// The debrief page: the flight's numbers with the mission's title, outcome,
// clock and objective counts; the result recorded in the pilot file; and the
// ways on: the next mission, the same again, the main menu or the pilot log.
#pragma once
#include <cstdint>
#include <memory>

#include "game/frontend/FrontendScreens.h"
#include "qTwoD/CTwoDPrimitives.h"
#include "qTwoD/CTwoDText.h"

// The count texts of values 1 to 25, in the order of the value table.
inline constexpr int kDebriefCountTexts = 25;
extern const char* const kDebriefCountKeys[kDebriefCountTexts];
inline constexpr int kDebriefLines = 9;
extern const char* const kDebriefLineKeys[kDebriefLines];

// "TIMER": the prefix and the clock's whole seconds as hh:mm:ss.
void FormatDebriefClock(char* out, int size, const char* prefix, float elapsed_seconds);
// "PRI_OBJ_COMP" and "SEC_OBJ_COMP": one message for exactly 1, else the
// other with the number inserted as text.
void FormatObjectiveCount(char* out, int size, int n, int one_message, int many_message);

class CDebriefScreen : public CTwoDScreen {
 public:
  explicit CDebriefScreen(int vmode);
  ~CDebriefScreen() override;
  // The texts from the debrief values, the mission and its clock.
  void Fill();

  CTwoDActionButton main_menu, next_mission, restart_mission, flight_log;
  CTwoDText miss_camp, timer, mis_stat, pil_stat, pri_obj, sec_obj, spec_info;
  CTwoDText counts[kDebriefCountTexts];
  std::unique_ptr<CTwoDLine> lines[kDebriefLines];
};

class CDebriefState : public CScreenState {
 public:
  CDebriefState();
  int Enter() override;
  void Suspend(int) override;
  // Every return makes the page live again, whatever the page above popped
  // with: the player is never left on a dead page.
  void Resume(int) override;
  CDebriefScreen* Page() const;

 protected:
  CTwoDScreen* Build() override;
};
extern CDebriefState g_debrief_state;

// Every playing sound stopped, then the debrief pushed.
void GoToDebrief();
