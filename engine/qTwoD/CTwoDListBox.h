// The scrolling list of a front-end page: rows of text laid out above and
// below a highlighted line that shows the selected item.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "qTwoD/CTwoDButton.h"
#include "qTwoD/CTwoDText.h"

class CTwoDListBox;

class CTwoDListRow : public CTwoDText {
 public:
  // Renders, then erases from its own text box next time.
  void Render() override;
  // Its wrap rectangle.
  const QVidRect* GetHitRect() override;
  // Its list selects the item it shows.
  void OnClick() override;

  int32_t item_index = -1;
  CTwoDListBox* list = nullptr;
};

// One item of the list; the page fills the vector.
struct CTwoDListItem {
  const char* text = nullptr;  // not owned
};

class CTwoDListBox : public CTwoDToggleButton {
 public:
  CTwoDListBox();
  ~CTwoDListBox() override;

  // The toggle's keys, the fonts, "SPACING", "LIST_OFFSET" and, with
  // "LISTSIZE", the rows and the selected-row text joined to the screen; 1.
  int Load(QRdrNode* entry, CTwoDScreen* screen) override;
  // Scrolls the list so that the item sits on the selected line.
  virtual void SelectItem(int index);

  // n rows, of which `above` are laid out above the selected line.
  void SetRows(int n, int above);
  // Rows show the items around index; those past either end are hidden.
  void ScrollTo(int index);

  CTwoDListRow selected_row;
  std::vector<std::unique_ptr<CTwoDListRow>> rows;
  int32_t rows_above = 0;
  std::vector<CTwoDListItem> items;
  int32_t shown_item = -1;
  int32_t spacing = 15;
  int32_t selected_index = -1;
  float above_dx = 0, above_dy = 0, below_dx = 0, below_dy = 0;
  int32_t selected_font = 0, list_font = 0;

 private:
  void ShowItem(CTwoDListRow* row, int item);
  void Unjoin();
};
