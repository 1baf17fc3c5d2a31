// The flat cockpit's section, attach, activation, show and hide, and the
// 3D view's screen rectangle.
#include "game/hud/CHudFirstPersonView.h"

#include "game/hud/CHud.h"
#include "game/hud/HudLayout.h"
#include "game/settings/Settings.h"
#include "qClass/kwCamera.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwWindow.h"
#include "qError/qError.h"
#include "qReader/qRdr.h"

#include <cmath>
#include <string>

namespace {

// An image name as the image libraries keep it.
constexpr size_t kImageNameLength = 63;

// The first element stores the length with itself included, so a stored 4 means three items.
// Anything but a filled list counts as 0, which lets callers test a node's shape with one
// comparison.
int listSize(const QRdrNode* n) {
  if (!n || n->type != QRDR_LIST || !n->value.list) return 0;
  return n->value.list[0].value.i - 1;
}
// Steps over the length element, so i counts from 0. Nothing is checked here: the caller compares
// i with listSize first.
const QRdrNode* item(const QRdrNode* n, int i) { return &n->value.list[i + 1]; }

// The key as display mode 6 and 7 name it: "_MR", "_HR".
std::string modeKey(const char* key) {
  // Mode 6 turns DASHBOARD into DASHBOARD_MR; modes other than 6 and 7 keep the bare key.
  const int mode = GetVMode();
  return std::string(key) + (mode == 6 ? "_MR" : mode == 7 ? "_HR" : "");
}

Window* mainWindow() {
  // The result is null when the node isn't found, so Activate tests it before touching the clear
  // polygon.
  Node* node = kwListFindNode(KW_LIST_WINDOWS, "window1");
  int result = 0;
  return node ? static_cast<Window*>(kwNodeClassRecord(node, KW_CLASS_WINDOW, &result, __FILE__, __LINE__)) : nullptr;
}

// One DASHBOARD entry: (image name, (x y), static).
bool readDashboardEntry(const QRdrNode* e, std::string* name, int* x, int* y, int* still) {
  // The length is tested before an item is asked for, and the outputs are written only once the
  // whole entry has passed.
  if (listSize(e) < 3 || item(e, 0)->type != QRDR_STRING || !item(e, 0)->value.text) return false;
  const QRdrNode* at = item(e, 1);
  if (listSize(at) < 2 || item(at, 0)->type != QRDR_INT || item(at, 1)->type != QRDR_INT) return false;
  if (item(e, 2)->type != QRDR_INT) return false;
  *name = std::string(item(e, 0)->value.text).substr(0, kImageNameLength);
  *x = item(at, 0)->value.i;
  *y = item(at, 1)->value.i;
  *still = item(e, 2)->value.i;
  return true;
}

}  // namespace

void ApplyViewRect(int x0, int y0, int x1, int y1) {
  const int r = GetReplicate() ? 2 : 1;
  // The right and bottom edges are exclusive. With Replicate on, 100, 50 to 500, 350 gives a
  // display size of 400 by 300, and a render size of 200 by 150 at 50, 25.
  const int w = x1 - x0, h = y1 - y0;
  SetDisplayOrigin(x0, y0);
  SetRenderOrigin(x0 / r, y0 / r);
  SetDisplaySize(w, h);
  SetRenderSize(w / r, h / r);
  Node* camera = GetCameraNode();
  // Origins and sizes are set by now; without a camera, or with a width that can't be divided by,
  // only the angle stays as it was.
  if (!camera || w <= 0) return;
  float hfov = 0, vfov = 0;
  if (kwCameraGetFOV(camera, &hfov, &vfov) != 0) return;
  // The vertical angle's sine is the horizontal one's times height over width: a sine of 0.8 in a
  // 400 by 300 rectangle gives 0.6.
  const float s = std::sin(hfov) * static_cast<float>(h) / static_cast<float>(w);
  // Written as a negated range test so that a NaN returns too; asin is defined only from -1 to 1.
  if (!(s >= -1 && s <= 1)) return;
  kwCameraSetFOV(camera, hfov, std::asin(s));
}

CHudFirstPersonView::CHudFirstPersonView(CHud* owner) : CHudView(owner, HUD_VIEW_COCKPIT_2D) {}

void CHudFirstPersonView::Read(QRdrNode* root) {
  // Runs on the root even when it has no FIRST_PERSON section; everything after it needs the
  // section.
  ReadCommon(root);
  QRdrNode* section = HudFindBlock(root, "FIRST_PERSON");
  if (!section) return;
  int used = 0;
  if (const QRdrNode* list = HudFindBlock(section, modeKey("DASHBOARD").c_str())) {
    const int n = listSize(list);
    if (n > kDashboard)
      qErrReport(QERR_DEFAULTED, __FILE__, __LINE__, "FIRST_PERSON DASHBOARD has %d entries; the first %d are used", n,
                 kDashboard);
    // k counts entries and used counts controls, so a malformed entry is reported and leaves no
    // gap. With 12 entries and the first one malformed, entries 1 to 10 fill the ten controls.
    for (int k = 0; k < n && used < kDashboard; ++k) {
      std::string name;
      int x = 0, y = 0, still = 0;
      if (!readDashboardEntry(item(list, k), &name, &x, &y, &still)) {
        qErrReport(QERR_DATA, __FILE__, __LINE__, "FIRST_PERSON DASHBOARD entry %d is not (name (x y) static)", k);
        continue;
      }
      CTwoDControl& c = dashboard[used++];
      c.LoadImage(name.c_str());
      c.SetPosition(x, y);
      // Replaces the control's flags but keeps its hidden bit, so that a static bitmap doesn't
      // become visible or hidden by this line.
      if (still) c.display_flags = QTWOD_REDRAW_ON_DIRTY | (c.display_flags & QTWOD_HIDDEN);
      c.Show(1);
      Add(&c);
    }
  }
  // Hides the controls the list didn't fill, which is all ten when the section has no list for
  // this mode.
  for (int k = used; k < kDashboard; ++k) dashboard[k].Show(0);
  if (const QRdrNode* poly = HudFindBlock(section, modeKey("CLEAR_POLY").c_str())) {
    // Collected here first, so that a bad point halfway through leaves clear_poly and its flag
    // untouched.
    Vec3 points[4];
    bool ok = listSize(poly) >= 4;
    for (int i = 0; ok && i < 4; ++i) {
      float v[3];
      ok = HudListFloats(item(poly, i), 3, v);
      points[i] = {v[0], v[1], v[2]};
    }
    if (ok) {
      clear_poly_set = 1;
      for (int i = 0; i < 4; ++i) clear_poly[i] = points[i];
    } else {
      qErrReport(QERR_DATA, __FILE__, __LINE__, "FIRST_PERSON CLEAR_POLY is not four points of three numbers");
    }
  }
  if (HudReadInts(section, modeKey("VIEW_RECT").c_str(), 4, view_rect)) view_rect_set = 1;
  const struct {
    const char* key;
    CHudElement* element;
  } blocks[] = {{"RADAR", &radar},       {"ALTITUDE", &altitude},
                {"INSET", &inset},       {"MFD", &mfd},
                {"AIMPOINT", &aimpoint}, {"SPEED", &speed},
                {"OBJECTIVES", &objectives}, {"HEADING_TAPE", &tape},
                {"TARGET", &targets},    {"CURRENT_WEAPONS", &current_weapons},
                {"TIMER", &timer},       {"ARMOR_FUEL", &armor_fuel},
                {"IDIOTS", &idiots},     {"GBMARKER", &gb_marker}};
  // An element without a block is not read and keeps its defaults; the gb_marker, for one, then
  // attaches with an empty group.
  for (const auto& b : blocks)
    if (QRdrNode* block = HudFindBlock(section, b.key)) b.element->Read(block);
  ReadMessages(section);
}

void CHudFirstPersonView::Attach() {
  // The dashboard controls are missing from this list because Read adds them to the view itself.
  for (CHudElement* e : {static_cast<CHudElement*>(&targets), static_cast<CHudElement*>(&radar),
                         static_cast<CHudElement*>(&altitude), static_cast<CHudElement*>(&inset),
                         static_cast<CHudElement*>(&aimpoint), static_cast<CHudElement*>(&speed),
                         static_cast<CHudElement*>(&mfd), static_cast<CHudElement*>(&objectives),
                         static_cast<CHudElement*>(&tape), static_cast<CHudElement*>(&current_weapons),
                         static_cast<CHudElement*>(&timer), static_cast<CHudElement*>(&armor_fuel),
                         static_cast<CHudElement*>(&idiots), static_cast<CHudElement*>(&gb_marker)})
    AttachTo(e, this);
}

// Off undoes what on did: on puts the layout's rectangle and polygon in place, off restores the
// whole window and the saved polygon. Each step depends on its flag from Read, so a layout without
// these keys leaves the window's rectangle and polygon alone.
int CHudFirstPersonView::Activate(int on) {
  CHudView::Activate(on);
  Window* window = mainWindow();
  if (on) {
    HudReapplyInset(this);
    if (view_rect_set) ApplyViewRect(view_rect[0], view_rect[1], view_rect[2], view_rect[3]);
    if (clear_poly_set && window)
      for (int i = 0; i < 4; ++i) {
        // Saved at each switch-on, so on and off have to alternate: a second on in a row would
        // save the layout's own polygon as the one to restore.
        saved_clear_poly[i] = window->clear_polygons[0].vertices[i];
        window->clear_polygons[0].vertices[i] = clear_poly[i];
      }
    // Static bitmaps carry the redraw-on-dirty flag, so they are marked here to be drawn when the
    // view comes back.
    for (CTwoDControl& c : dashboard) c.MarkDirty();
    ActivateShared();
  } else {
    if (view_rect_set) ApplyViewRect(0, 0, GetWindowWidth(), GetWindowHeight());
    if (clear_poly_set && window)
      for (int i = 0; i < 4; ++i) window->clear_polygons[0].vertices[i] = saved_clear_poly[i];
  }
  return 1;
}

void CHudFirstPersonView::Show() {
  SetActive(1);
  // The gb_marker is left out here and in Hide, because its Update sets its group's state from
  // g_hud_aim.aimpoint_shown.
  for (CHudElement* e : {static_cast<CHudElement*>(&radar), static_cast<CHudElement*>(&altitude),
                         static_cast<CHudElement*>(&inset), static_cast<CHudElement*>(&aimpoint),
                         static_cast<CHudElement*>(&speed), static_cast<CHudElement*>(&objectives),
                         static_cast<CHudElement*>(&tape), static_cast<CHudElement*>(&targets),
                         static_cast<CHudElement*>(&current_weapons), static_cast<CHudElement*>(&mfd),
                         static_cast<CHudElement*>(&armor_fuel), static_cast<CHudElement*>(&idiots)})
    e->Show();
  LayOutMessages();
  altitude.picture.Show(1);
  timer.Show();
}

void CHudFirstPersonView::Hide() {
  SetActive(0);
  // The timer is in this list, while Show calls it separately at its end. For current_weapons both
  // calls are empty, so its group stays active and its texts keep their own state.
  for (CHudElement* e : {static_cast<CHudElement*>(&radar), static_cast<CHudElement*>(&altitude),
                         static_cast<CHudElement*>(&inset), static_cast<CHudElement*>(&aimpoint),
                         static_cast<CHudElement*>(&speed), static_cast<CHudElement*>(&mfd),
                         static_cast<CHudElement*>(&objectives), static_cast<CHudElement*>(&tape),
                         static_cast<CHudElement*>(&targets), static_cast<CHudElement*>(&current_weapons),
                         static_cast<CHudElement*>(&timer), static_cast<CHudElement*>(&armor_fuel),
                         static_cast<CHudElement*>(&idiots)})
    e->Hide();
}

void CHudFirstPersonView::Teardown() {
  CHudView::Teardown();
  inset.Detach();
}
