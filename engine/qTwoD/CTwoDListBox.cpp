// The list box and its rows.
#include "qTwoD/CTwoDListBox.h"

#include "qTwoD/CTwoDScreen.h"
#include "qTwoD/CTwoDScreenFile.h"

// ---- CTwoDListRow ----

void CTwoDListRow::Render() {
  CTwoDText::Render();
  const QVidRect r = {x, y, x + rendered_width, y + rendered_height};
  SetBackgroundRect(&r);
}

const QVidRect* CTwoDListRow::GetHitRect() { return &wrap_rect; }

void CTwoDListRow::OnClick() {
  if (list) list->SelectItem(item_index);
}

// ---- CTwoDListBox ----

CTwoDListBox::CTwoDListBox() { selected_row.list = this; }

CTwoDListBox::~CTwoDListBox() { Unjoin(); }

// The screen holds plain pointers to rows that this list owns, so they leave their parent before
// the destructor or SetRows frees them. Elements that were never joined are skipped.
void CTwoDListBox::Unjoin() {
  for (auto& row : rows)
    if (row->parent) row->parent->Remove(row.get());
  if (selected_row.parent) selected_row.parent->Remove(&selected_row);
}

int CTwoDListBox::Load(QRdrNode* entry, CTwoDScreen* screen) {
  CTwoDToggleButton::Load(entry, screen);
  if (screen && qTwoDInt(qTwoDOwnKey(entry, "SELECTED_FONT"), &selected_font)) screen->ApplyFont(&selected_row, selected_font);
  qTwoDInt(qTwoDOwnKey(entry, "LIST_FONT"), &list_font);
  qTwoDInt(qTwoDOwnKey(entry, "SPACING"), &spacing);
  if (QRdrNode* offsets = qTwoDOwnKey(entry, "LIST_OFFSET")) {
    float* into[2][2] = {{&above_dx, &above_dy}, {&below_dx, &below_dy}};
    for (int i = 0; i < 2; ++i) {
      QRdrNode* pair = qTwoDListAt(offsets, i + 1);
      qTwoDFloat(qTwoDListAt(pair, 1), into[i][0]);
      qTwoDFloat(qTwoDListAt(pair, 2), into[i][1]);
    }
  }
  QRdrNode* size = qTwoDOwnKey(entry, "LISTSIZE");
  int n = 0, above = 0;
  if (!qTwoDInt(qTwoDListAt(size, 1), &n)) return 1;
  qTwoDInt(qTwoDListAt(size, 2), &above);
  // Spacing and offsets must be read by now, because SetRows turns them into fixed positions. It
  // also unjoins the old rows and the selected line, which are added again below.
  SetRows(n, above);
  QImgImage* page = screen ? screen->page : nullptr;
  for (auto& row : rows) {
    if (screen) screen->Add(row.get());
    row->Show(1);
    row->SetBackground(page, nullptr);
    if (screen) screen->ApplyFont(row.get(), list_font);
  }
  if (screen) screen->Add(&selected_row);
  selected_row.Show(1);
  selected_row.SetBackground(page, nullptr);
  return 1;
}

// The rows leave a gap at the base position for the selected line. With n 5, above 2, spacing 15,
// base y 100 and zero offsets, rows 0 and 1 land at y 70 and 85, rows 2 to 4 at 115, 130 and 145,
// and the selected line at 100.
void CTwoDListBox::SetRows(int n, int above) {
  Unjoin();
  rows.clear();
  if (n < 0) n = 0;
  rows_above = above;
  const float bx = static_cast<float>(base_x), by = static_cast<float>(base_y);
  const float pitch = static_cast<float>(spacing);
  for (int j = 0; j < n; ++j) {
    auto row = std::make_unique<CTwoDListRow>();
    row->list = this;
    row->display_flags = QTWOD_REDRAW_ON_DIRTY;
    float px = 0, py = 0;
    if (j < above) {
      px = bx + above_dx;
      py = by + above_dy + static_cast<float>(j - above) * pitch;
    } else {
      px = bx + below_dx;
      py = by + below_dy + static_cast<float>(j - above + 1) * pitch;
    }
    row->SetPosition(static_cast<int>(px), static_cast<int>(py));
    rows.push_back(std::move(row));
  }
  selected_row.display_flags = QTWOD_REDRAW_ON_DIRTY;
  selected_row.SetPosition(base_x, base_y);
}

void CTwoDListBox::ShowItem(CTwoDListRow* row, int item) {
  row->Printf("%s", items[static_cast<size_t>(item)].text ? items[static_cast<size_t>(item)].text : "");
  row->item_index = item;
}

// The item at index is passed over by the rows, since the selected line shows it. With rows_above
// 2 and index 5, rows 0 and 1 show items 3 and 4, and rows 2 and 3 show items 6 and 7.
void CTwoDListBox::ScrollTo(int index) {
  const int count = static_cast<int>(items.size());
  for (int j = 0; j < static_cast<int>(rows.size()); ++j) {
    CTwoDListRow* row = rows[static_cast<size_t>(j)].get();
    const int item = j < rows_above ? index + j - rows_above : index + (j - rows_above) + 1;
    if (item < 0 || item >= count) {
      row->Show(0);
      // Puts the background back over the row's old text at once, rather than leaving it to a
      // later render.
      row->DrawBackground();
    } else {
      row->Show(1);
      ShowItem(row, item);
    }
    row->MarkDirty();
  }
  // An index outside the list leaves the selected line's text and shown_item as they were, while
  // selected_index still takes the new value, so the two can differ.
  if (index >= 0 && index < count) {
    ShowItem(&selected_row, index);
    shown_item = index;
  }
  selected_index = index;
}

// Row clicks come through this virtual call, so an override sees them; ScrollTo moves the list
// without it.
void CTwoDListBox::SelectItem(int index) { ScrollTo(index); }
