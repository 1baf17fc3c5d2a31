// The game's dialogs, drawn by the game in its own window over the last
// frame: the modal base (`CDlgCmn`) with its nested loop, the message box,
// the plain controls a template makes, and the skinned dialog
// (`CBackgroundDialog`) with its bitmaps, colours and bitmap controls, read
// from a dialog definition file.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/CQGameFrame.h"
#include "game/frontend/DialogTemplate.h"

struct PlatWindow;
struct PlatTextDC;
struct PlatFont;
struct PlatMessage;
struct QRdrNode;

// The answers of a modal run, and -1 when the dialog could not run.
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };
// Message-box types: the buttons, the icon, the default button.
enum : unsigned {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_YESNO = 0x4,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
  MB_DEFBUTTON2 = 0x100,
};
// Notices a control sends its dialog.
enum : int { DLG_EN_CHANGE = 0x300, DLG_EN_KILLFOCUS = 0x200, DLG_LBN_SELCHANGE = 1, DLG_CBN_SELENDOK = 9 };

struct DlgPoint {
  int x, y;
};

struct DlgRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// A window region: a polygon filled by the winding rule. Fewer than three
// points make no region.
class CDlgRegion {
 public:
  // False (and no region) for fewer than three points.
  bool Set(const std::vector<DlgPoint>& points);
  void Clear() { points.clear(); }
  bool Empty() const { return points.empty(); }
  // Whether the pixel's centre lies inside (non-zero winding).
  bool Contains(int x, int y) const;
  std::vector<DlgPoint> points;
};

// A Windows colour (0x00BBGGRR) as a 5-6-5 pixel.
uint16_t DlgPixel(uint32_t colorref);

// A drawing surface: a 5-6-5 bitmap with text, and an origin that every
// call adds (a dialog's client area inside its frame).
class CDlgDC {
 public:
  CDlgDC(int width, int height);
  ~CDlgDC();
  CDlgDC(const CDlgDC&) = delete;
  CDlgDC& operator=(const CDlgDC&) = delete;

  bool Ok() const { return bits != nullptr; }
  uint16_t* Pixel(int x, int y);  // null outside; x, y without the origin
  void Fill(const DlgRect& r, uint32_t colorref);
  void FillPixel(const DlgRect& r, uint16_t pixel);
  void Frame(const DlgRect& r, uint32_t colorref);
  // Drawn in the colour on a transparent background; PLAT_DT_ formats.
  void Text(const std::string& text, const DlgRect& r, unsigned format, uint32_t colorref, PlatFont* font);
  // The rectangle the text takes laid out within r (CALCRECT).
  DlgRect MeasureText(const std::string& text, const DlgRect& r, unsigned format, PlatFont* font);

  PlatTextDC* dc = nullptr;
  uint16_t* bits = nullptr;
  int pitch = 0;  // pixels
  int width = 0, height = 0;
  int origin_x = 0, origin_y = 0;
};

// ---- Skin bitmaps ----

class CSkinBitmap {
 public:
  virtual ~CSkinBitmap() = default;
  // Masked when it has a mask; else copied at its own size.
  virtual void Draw(CDlgDC& dc, int x, int y);
  // Image XOR, mask AND, image XOR over the destination: white mask pixels
  // keep the background, black ones show the image.
  virtual void DrawMasked(CDlgDC& dc, int x, int y);
  virtual bool HasMask() const { return !mask.empty(); }
  virtual void Unused(int) {}

  bool Loaded() const { return !image.empty(); }
  int Width() const { return image.width; }
  int Height() const { return image.height; }
  void Release();

  QAppBitmap image;
  QAppBitmap mask;  // empty for a plain bitmap
};

class CMaskedBitmap : public CSkinBitmap {
 public:
  // name + ".bmp", and name + "M.bmp" as its mask when there is one of the
  // image's size; true when the image loaded.
  bool Load(const std::string& name);
};

class CBackgroundDialog;
class CDlgCmn;

// The skin colours every skinned control carries.
class CSkinColors {
 public:
  virtual ~CSkinColors() = default;
  virtual void LoadSkin(int id, CBackgroundDialog* dialog, const char* name);
  virtual uint32_t GetTextColor() { return text_color; }
  virtual uint32_t GetBkColor() { return bk_color; }
  // "textcolor" and "bgcolor" of the control's entry of the open definition.
  void Load(CBackgroundDialog* dialog, const char* name);

  uint32_t text_color = 0x000000;
  uint32_t bk_color = 0xFFFFFF;
};

// The entry BUTTONS/name of a definition tree; null without one.
QRdrNode* SkinEntry(QRdrNode* definition, const char* name);
// A colour {r g b} or a point {x y}: taken only with exactly that many
// numbers; false leaves *out alone.
bool SkinColor(QRdrNode* entry, const char* key, uint32_t* out);
bool SkinPoint(QRdrNode* entry, const char* key, DlgPoint* out);
// A list of points {x y}; entries of another shape are passed over.
std::vector<DlgPoint> SkinPoints(QRdrNode* list);

// ---- Controls ----

// How a dialog has a control drawn (its WM_CTLCOLOR answer).
struct DlgCtlColor {
  bool opaque = false;
  uint32_t text = 0x000000;
  uint32_t back = 0xFFFFFF;
};

class CDlgControl {
 public:
  virtual ~CDlgControl() = default;
  virtual void Draw(CDlgDC& dc);
  virtual bool WantsFocus() const;
  virtual void OnMouseDown(int x, int y);
  virtual void OnMouseUp(int x, int y);
  // True when the control took the key (a USB HID usage).
  virtual bool OnKey(int usage);
  virtual void OnChar(int c);
  virtual void OnKillFocus() {}
  virtual void OnDestroy() {}
  // Inside the rectangle and, with one, the window region (control pixels).
  virtual bool HitTest(int x, int y) const;
  virtual CSkinColors* Skin() { return nullptr; }

  // Takes over the dialog's control of that id: its kind, style, text,
  // rectangle and font; the dialog then sends this object its input.
  bool SubclassDlgItem(int id, CDlgCmn* dialog);
  void MoveTo(int x, int y);
  void Resize(int width, int height);
  PlatFont* Font() const;

  int id = 0;
  DlgKind kind = DlgKind::LText;
  uint32_t style = 0;
  std::string text;
  DlgRect rect;
  bool visible = true;
  bool enabled = true;
  bool checked = false;  // check boxes and radio buttons
  bool pressed = false;  // the left button went down on it and is held
  bool hover = false;    // pressed and the pointer is still over it
  CDlgRegion region;     // in control pixels; empty: the rectangle
  PlatFont* font = nullptr;  // not owned; null: the dialog's
  CDlgCmn* dialog = nullptr;
};

// Text with its '&' marks taken out ("&&" stays one '&').
std::string DlgWithoutMnemonic(const std::string& text);

class CDlgIcon : public CDlgControl {
 public:
  void Draw(CDlgDC& dc) override;
  CMaskedBitmap bitmap;
};

class CDlgEdit : public CDlgControl {
 public:
  enum { kMaxLength = 31 };
  void Draw(CDlgDC& dc) override;
  bool OnKey(int usage) override;
  void OnChar(int c) override;
  void OnKillFocus() override;
  int limit = kMaxLength;
};

class CDlgListBox : public CDlgControl {
 public:
  void Draw(CDlgDC& dc) override;
  void OnMouseDown(int x, int y) override;
  void OnMouseUp(int, int) override {}
  bool OnKey(int usage) override;
  int AddString(const std::string& s, uintptr_t data = 0);
  void SetCurSel(int i);
  int GetCurSel() const { return selection; }
  uintptr_t GetItemData(int i) const;
  int RowHeight() const;
  // The rows from `top` inside the area, the selection highlighted.
  void DrawRows(CDlgDC& dc, const DlgRect& area) const;

  std::vector<std::pair<std::string, uintptr_t>> items;
  int selection = -1;
  int top = 0;
};

// A drop-down list: the selection shown in the box, the list opened below it.
class CDlgComboBox : public CDlgListBox {
 public:
  void Draw(CDlgDC& dc) override;
  void OnMouseDown(int x, int y) override;
  bool HitTest(int x, int y) const override;
  void OnKillFocus() override { open = false; }
  DlgRect ListRect() const;
  bool open = false;
};

class CItemDataComboBox : public CDlgComboBox {
 public:
  // Keeps the selected item's data for the dialog to read after the window is gone.
  void OnDestroy() override;
  uintptr_t kept_data = 0;
  bool kept = false;
};

// ---- The modal dialog ----

// What tests hold on a modal run: called once a pass of the loop, before its
// messages are read (they post the player's input there).
struct DialogHost {
  void (*before_pump)(CDlgCmn* dialog, int pass) = nullptr;
};
extern DialogHost g_dialog_host;

class CDlgCmn {
 public:
  // 0: no template (the dialog builds its own controls).
  explicit CDlgCmn(int template_id = 0, PlatWindow* parent = nullptr);
  virtual ~CDlgCmn();
  CDlgCmn(const CDlgCmn&) = delete;
  CDlgCmn& operator=(const CDlgCmn&) = delete;

  // The nested modal loop: input flushed before and after, the pointer shown
  // for its lifetime, events pumped and the dialog presented each pass.
  // IDOK, IDCANCEL, IDYES, IDNO; a window close ends it with IDCANCEL and the
  // close is posted again for the main loop. -1 when it cannot run: no main
  // window, no template, another dialog running (a message box may open
  // over a dialog that is not itself a box), or the briefing on screen.
  virtual int DoModal();
  void EndDialog(int result);

  // Builds the window from the template; false when it has none.
  bool Create();
  virtual int OnInitDialog();
  virtual void DoDataExchange(int save) { (void)save; }
  void UpdateData(int save) { DoDataExchange(save); }
  virtual void OnCommand(int id);
  virtual void OnNotify(int id, int code) { (void)id, (void)code; }
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }
  virtual void OnTimer(int id) { (void)id; }
  virtual void OnDestroy();
  // The face, the caption bar and the frame of a plain dialog; 1.
  virtual int OnEraseBkgnd(CDlgDC& dc);
  virtual DlgCtlColor OnCtlColor(CDlgControl* control);
  // Keys the focused control left: Enter, Escape, Tab.
  virtual bool OnKey(int usage);

  CDlgControl* GetDlgItem(int id) const;
  bool IsMessageBox() const { return is_box_; }
  // The radio buttons first..last: only `id` checked.
  void CheckRadioButton(int first, int last, int id);
  // The checked one of first..last; 0 when none is.
  int GetCheckedRadioButton(int first, int last) const;
  // The caption and every control's text through the message table.
  void LocaliseTexts();
  void SetFocus(CDlgControl* control);
  CDlgControl* GetFocus() const { return focus_; }
  void SetTimer(int id, unsigned ms);
  void KillTimer(int id);
  bool HasTimer(int id) const { return timers_.count(id) != 0; }
  // A control the dialog owns, listed last; returns it.
  CDlgControl* AddControl(std::unique_ptr<CDlgControl> control);
  void ReplaceControl(CDlgControl* old_control, CDlgControl* new_control);

  // The window in the parent's pixels; the client area is inside the frame.
  void SetWindowRect(const DlgRect& r) { window = r; }
  void CentreOnParent();
  int ClientLeft() const { return window.left + frame; }
  int ClientTop() const { return window.top + frame + caption_height; }
  // The parent's (the screen's) size.
  int ParentWidth() const;
  int ParentHeight() const;
  // Whether a parent point is in the window (and its region).
  bool HitTest(int x, int y) const;

  // Draws the window into a surface of its own size.
  void Render(CDlgDC& dc);
  // The snapshot with the window over it, put on the screen.
  void Present();
  // One input message of the loop (tests feed them too).
  void HandleMessage(const PlatMessage& m);
  void RunTimers(uint64_t now_ms);

  int template_id;
  PlatWindow* parent;
  DlgTemplate tmpl;
  std::string caption;
  DlgRect window;
  int caption_height = 18;
  int frame = 2;
  CDlgRegion region;  // in window pixels; empty: the rectangle
  PlatFont* dialog_font = nullptr;  // owned
  std::vector<CDlgControl*> controls;  // drawing order
  int result = 0;
  bool ended = false;
  bool created = false;
  int close_seen = 0;  // 1 a window close, 2 a quit, during the run
  int quit_code = 0;
  int mouse_x = -1, mouse_y = -1;

 protected:
  std::vector<std::unique_ptr<CDlgControl>> owned_;
  CDlgControl* focus_ = nullptr;
  CDlgControl* capture_ = nullptr;
  std::map<int, std::pair<unsigned, uint64_t>> timers_;  // id: interval, due (ms)
  // A message box: it may open over another dialog, never over a box.
  bool is_box_ = false;
  std::vector<uint16_t> snapshot_;
  int snap_w_ = 0, snap_h_ = 0;
  std::vector<int> keys_down_;
  unsigned buttons_down_ = 0;

 private:
  void takeSnapshot();
  void mouseDown(int x, int y);
  void mouseUp(int x, int y);
  void endLoop();
};

// Whether a modal loop runs now.
bool DialogIsRunning();

// The message box: OK, OK/Cancel or Yes/No with an icon, a caption and the
// text word-wrapped; Enter chooses the default button, Escape the cancel
// answer (OK of an OK box, No of a Yes/No box). Over a running dialog it
// opens on top (the dialog's own checks); with no window, over another box
// or while the briefing runs, the text goes to standard error and the
// default answer comes back.
int GameMessageBox(PlatWindow* owner, const char* text, const char* caption, unsigned type);
// The answer of the default button of a type.
int MessageBoxDefault(unsigned type);

// ---- The skinned dialog and its controls ----

class CBackgroundDialog : public CDlgCmn {
 public:
  CBackgroundDialog(int template_id, PlatWindow* parent);
  ~CBackgroundDialog() override;

  // 1, or -1 with "Failed to find Dialog definition" when the file cannot
  // be opened (the dialog stays unshaped and unpainted).
  int LoadDefinition(const char* file_name);
  // The same from a tree the dialog takes over (null: -1).
  int LoadDefinitionTree(QRdrNode* tree);
  // Keeps size and x; the bottom edge on the parent's bottom edge.
  void AlignToParentBottom();
  int OnInitDialog() override;
  // Frees the definition when it is still open.
  void DoDataExchange(int save) override;
  int OnEraseBkgnd(CDlgDC& dc) override;
  DlgCtlColor OnCtlColor(CDlgControl* control) override;
  // Timer 0 slides the dialog in, 20 pixels a tick, to the background's height.
  void OnTimer(int id) override;
  void OnDestroy() override;

  QRdrNode* definition = nullptr;  // owned while open
  int bitmap_width = 0, bitmap_height = 0;
  CMaskedBitmap background;
  std::string background_name;
};

// What DrawItem is handed.
struct DlgDrawItem {
  CDlgDC* dc = nullptr;
  DlgRect rect;  // control pixels of the client area
  bool selected = false;
  bool focus = false;
  bool disabled = false;
};

class CBmpButton : public CDlgControl, public CSkinColors {
 public:
  ~CBmpButton() override;
  void Draw(CDlgDC& dc) override;
  CSkinColors* Skin() override { return this; }
  // Image first, then the text, as DrawItem's order says.
  virtual void DrawItem(const DlgDrawItem& item);
  virtual bool AutoLoad(int id, CBackgroundDialog* dialog, const char* base);
  void LoadSkin(int id, CBackgroundDialog* dialog, const char* name) override;
  // The up image is required; true when every image asked for loaded.
  bool LoadBitmaps(const char* up, const char* down, const char* focus_name, const char* disabled_name);
  void SizeToContent();
  // 1 when the control has its own cursor (then it is the pointer over it).
  int OnSetCursor() const { return cursor.empty() ? 0 : 1; }

  PlatFont* own_font = nullptr;  // owned
  int shift_x = 0, shift_y = 0;
  std::string cursor;
  CMaskedBitmap up, down, focused, disabled;
  bool owner_drawn = false;
};

class CBmpCheckbox : public CBmpButton {
 public:
  bool AutoLoad(int id, CBackgroundDialog* dialog, const char* base) override;
  void DrawItem(const DlgDrawItem& item) override;
  void LoadSkin(int id, CBackgroundDialog* dialog, const char* name) override;
  uint32_t GetTextColor() override { return checked ? sel_color : text_color; }
  void SetChecked(bool flag) { checked = flag; }
  bool IsChecked() const { return checked; }
  uint32_t SetSelColor(uint32_t colour) {
    const uint32_t previous = sel_color;
    sel_color = colour;
    return previous;
  }
  uint32_t sel_color = 0xFFFFFF;
};

class CBmpEdit : public CDlgEdit, public CSkinColors {
 public:
  CSkinColors* Skin() override { return this; }
  // Colours, "position" and "size".
  void LoadSkin(int id, CBackgroundDialog* dialog, const char* name) override;
};
