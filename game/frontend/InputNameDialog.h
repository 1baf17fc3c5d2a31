// The player-name dialog: a skinned dialog on template 102 and "dlg_in.qrd",
// the pilot's name, a one-of-three difficulty and a looping movie.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/frontend/Dialogs.h"

struct PlatAvi;
struct PlatAviDecoder;

// A movie drawn in a rectangle of a dialog, frame by frame on the clock,
// from its start to its end and again.
class CDialogMovie {
 public:
  ~CDialogMovie();
  // False when the file is no movie that decodes.
  bool Open(const char* path);
  void SetDestRect(const DlgRect& r) { dest = r; }
  void Play(uint64_t now_ms) { start_ms = now_ms, playing = true; }
  void Stop() { playing = false; }
  // The frame due at now_ms, scaled into the rectangle.
  void Draw(CDlgDC& dc, uint64_t now_ms);

  DlgRect dest;
  bool playing = false;
  uint64_t start_ms = 0;
  uint32_t frames = 0;
  uint32_t shown = UINT32_MAX;
  double frame_ms = 100;
  int width = 0, height = 0;
  std::vector<uint16_t> picture;

 private:
  PlatAvi* avi_ = nullptr;
  PlatAviDecoder* decoder_ = nullptr;
};

class CInputNameDialog : public CBackgroundDialog {
 public:
  // The ids the dialog's code gives its controls.
  enum : int { kNameEdit = 40115, kHot = 40116, kMelt = 40117, kNuclear = 40118 };

  explicit CInputNameDialog(PlatWindow* parent = nullptr) : CBackgroundDialog(102, parent) {}
  ~CInputNameDialog() override;

  void DoDataExchange(int save) override;
  int OnInitDialog() override;
  void OnCommand(int id) override;
  void OnDestroy() override;
  void OnOK() override;
  int OnEraseBkgnd(CDlgDC& dc) override;

  // The name typed and the choice taken (0 Hot, 1 Melt, 2 Nuclear), kept
  // when the dialog closes with OK.
  std::string name;
  int difficulty = 0;

  CBmpButton start_button, back_button;
  CBmpCheckbox hot, melt, nuclear;
  CBmpEdit name_edit;
  CDialogMovie* movie = nullptr;  // owned; null without the movie
};

// The name field's text before the player types.
inline constexpr char kDefaultPilotName[] = "Pilot";
