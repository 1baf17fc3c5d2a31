// Buttons a page binds by name: the normal, rollover, pressed and disabled
// looks read from the screen file and the mouse reactions that switch
// them; the toggle, cycle, fill and radio variants.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "qTwoD/CTwoDControl.h"
#include "qTwoD/CTwoDText.h"

struct QRdrNode;
struct QSndSound;
struct QSndVoice;
class CTwoDScreen;

using CTwoDLabelList = std::vector<std::unique_ptr<CTwoDFlashText>>;

class CTwoDButton : public CTwoDControl {
 public:
  CTwoDButton();
  CTwoDButton(const CTwoDButton&) = delete;
  CTwoDButton& operator=(const CTwoDButton&) = delete;
  ~CTwoDButton() override;

  // The page sets `enabled` and calls this to show the look that goes with it.
  virtual void RefreshEnabled();
  // Reads the entry's looks and joins the screen; 1.
  virtual int Load(QRdrNode* entry, CTwoDScreen* screen);
  // Right after Load; for the page's own subclasses.
  virtual void OnLoaded();

  // Without an image the button still erases what it showed before.
  void Render() override;
  // The button and its normal labels.
  void MarkDirty() override;
  // Null while disabled; the image at the anchor, else the normal labels'
  // union; null without either.
  const QVidRect* GetHitRect() override;
  // The pressed look and sound: every page's click override calls it.
  void OnClick() override;
  void OnEnter() override;
  void OnLeave() override;

  // The image rectangle at the anchor, else the normal labels' union.
  bool ComputeRect(QVidRect* out);

  int32_t base_x = 0, base_y = 0;
  int32_t enabled = 1;
  CTwoDScreen* owner = nullptr;
  QVidRect hit_rect = {};
  QImgImage* normal_image = nullptr;  // the image to return to
  QImgImage* disabled_image = nullptr;
  QImgImage* rollover_image = nullptr;
  QImgImage* activate_image = nullptr;
  QSndSound* rollover_sound = nullptr;
  QSndVoice* rollover_voice = nullptr;
  float rollover_volume = 1.0f;
  QSndSound* activate_sound = nullptr;
  QSndVoice* activate_voice = nullptr;
  float activate_volume = 1.0f;
  QSndSound* disable_sound = nullptr;  // kept; nothing plays it
  float disable_volume = 1.0f;
  CTwoDLabelList normal_labels, rollover_labels, activate_labels, disabled_labels;

 protected:
  // Every image found for the button, released once with it.
  QImgImage* Keep(QImgImage* image);
  QImgImage* FindImage(const char* name);
  // "LABEL" value: one label or a list of labels, each placed at the base,
  // given its font, shown or hidden and added to the screen.
  void ReadLabels(QRdrNode* value, CTwoDLabelList* into, int shown);
  // One {text, x, y, unused, font index} at the base; null for a bad entry.
  std::unique_ptr<CTwoDFlashText> MakeText(QRdrNode* entry, int shown);
  void ReadFlash(QRdrNode* flash, CTwoDLabelList* labels);
  void ReadLook(QRdrNode* look, QImgImage** image, QSndSound** sound, float* volume, CTwoDLabelList* labels);
  static void ShowAll(CTwoDLabelList& labels, int flag);

 private:
  std::vector<QImgImage*> kept_;
};

class CTwoDToggleButton : public CTwoDButton {
 public:
  // Old state. Non-zero: the loaded image, no state text; 0: the CHECKED
  // image (when there is one) and the state text.
  int SetState(int state);

  const QVidRect* GetHitRect() override;  // computed once, also while disabled
  void OnClick() override;
  void OnEnter() override;
  void OnLeave() override;
  void RefreshEnabled() override;
  int Load(QRdrNode* entry, CTwoDScreen* screen) override;

  int32_t state = 0;
  QImgImage* disable_sel_image = nullptr;
  QImgImage* disable_unsel_image = nullptr;
  QImgImage* loaded_image = nullptr;
  QImgImage* checked_image = nullptr;
  CTwoDFlashText* state_text = nullptr;  // the last of the state texts read
  int32_t has_rect = 0;

 private:
  CTwoDLabelList state_texts_;
};

class CTwoDCycleButton : public CTwoDButton {
 public:
  enum { kItems = 20 };

  // Old index; clamped to the first allowed index, the item count and the limit.
  int SetIndex(int i);
  // Item numbers are 0..19; others are reported and ignored. A number past
  // the count raises it.
  void SetItemText(int i, const char* text, int x, int y);
  void SetItemFont(int i, int font_index);
  void SetItemBitmap(int i, const char* name, int x, int y);

  void Update(float dt) override;
  void OnClick() override;
  int Load(QRdrNode* entry, CTwoDScreen* screen) override;

  int32_t index = 0;
  int32_t count = 0;
  int32_t first_allowed = 0;
  int32_t limit = kItems;
  int32_t font_index = 0;
  int32_t text_offset_x = 0, text_offset_y = 0;
  std::unique_ptr<CTwoDFlashText> item_texts[kItems];
  std::unique_ptr<CTwoDControl> item_images[kItems];

 private:
  bool ItemNumber(int i);
};

class CTwoDFillButton : public CTwoDButton {
 public:
  // A level 0..1: the fill image's left part, then the rest of the own image.
  void UpdateFill(float fraction);
  virtual void SetFraction(float fraction);
  // The fraction from the mouse's place across the button, then the click.
  void ClickToFraction();

  void Render() override;
  int Load(QRdrNode* entry, CTwoDScreen* screen) override;

  float fraction = 0.0f;
  QImgImage* fill_image = nullptr;
  QVidRect filled_rect = {};
  int32_t filled_dx = 0, filled_dy = 0;
  QImgImage* own_image = nullptr;
  QVidRect remaining_rect = {};
  int32_t remaining_dx = 0, remaining_dy = 0;
};

class CTwoDRadioGroup;

class CTwoDRadioItem : public CTwoDButton {
 public:
  void SetSelected(int flag);

  // The mouse rectangle when the entry gave one; none while disabled.
  const QVidRect* GetHitRect() override;
  void OnClick() override;
  void OnEnter() override;
  void OnLeave() override;
  int Load(QRdrNode* entry, CTwoDScreen* screen) override;

  int32_t selected = 0;
  CTwoDRadioGroup* group = nullptr;
  int32_t item_index = 0;
  int32_t has_mouse_rect = 0;
  QVidRect mouse_rect = {};
  QImgImage* selected_image = nullptr;
  QImgImage* unselected_image = nullptr;
  QImgImage* selected_rollover = nullptr;
  QImgImage* unselected_rollover = nullptr;
};

// Never added to a screen itself: its items are. The page's subclass
// overrides OnClick to learn of a new selection.
class CTwoDRadioGroup : public CTwoDButton {
 public:
  enum { kItems = 10 };

  void Select(int n);
  // Sets item n's enabled flag and refreshes its look.
  void EnableItem(int n, int flag);
  // "RADIO": at most 10 item entries; the group's own keys are not read.
  int Load(QRdrNode* entry, CTwoDScreen* screen) override;

  int32_t count = 0;
  std::unique_ptr<CTwoDRadioItem> items[kItems];
  int32_t selected_index = 0;
};
