// The inset's keys, geometry, title and text, its cockpit copy, and the
// calls the window camera and the objective view make on the current view's
// inset.
#include "game/hud/CHudInset.h"

#include "game/hud/CHud.h"
#include "game/hud/Hud.h"
#include "game/settings/Settings.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwWindow.h"
#include "qImage/qImage.h"
#include "qReader/qRdr.h"
#include "qUtil/qLoc.h"
#include "qVideo/qVideo.h"

#include <cstring>

// Runs the picture-in-picture window. Read takes the layout, Attach turns it into positions and
// fills the group, and CycleSize places the window node and the main window's clear polygon for
// one of three sizes. The camera mode goes out through these callbacks, which are called without a
// null test and so must be set before an inset is attached, shown or hidden. In the cockpit
// CaptureTexture copies the frame buffer into the image that the picture control shows.
WindowCameraCalls g_window_camera_calls;
int32_t g_hud_inset_mode = HUD_INSET_MODE_NONE;
int32_t g_hud_chosen_inset_mode = HUD_INSET_MARKER;

namespace {
constexpr size_t kFaceLength = 31;
// The defaults of TEXT_POSITION and TITLE_POSITION inside the window.
constexpr int kTextInset = 5;
constexpr int kTitleFromBottomCockpit = 20, kTitleFromBottomScreen = 14;
constexpr int kTitleMessageTarget = 4111, kTitleMessageMarker = 16390;
constexpr uint8_t kInsetImageFlags = 5;

// Gives null until the HUD is initialised, so the calls on the current view's inset do nothing
// before then.
CHudView* currentView() {
  CHud& hud = HudInstance();
  return hud.initialised ? hud.current_view : nullptr;
}
CHudInset* currentInset() {
  CHudView* v = currentView();
  return v ? v->GetInset() : nullptr;
}

void setCameraMode(int mode) {
  g_window_camera_calls.set_window_camera_mode(mode);
}
int cameraMode() { return g_window_camera_calls.get_window_camera_mode(); }

// The low byte goes to the packer first: 0x030201 is passed as 1, 2, 3.
uint32_t pixelOf(uint32_t rgb) { return qVidPackColor(rgb & 0xff, rgb >> 8 & 0xff, rgb >> 16 & 0xff); }

// A missing key or a value that is not an integer leaves *out alone, so the value already held
// stays.
bool readPlainInt(QRdrNode* block, const char* key, int32_t* out) {
  const QRdrNode* v = qRdrFindKey(block, key);
  if (!v || v->type != QRDR_INT) return false;
  *out = v->value.i;
  return true;
}

Window* windowRecord(Node* node) {
  int result = 0;
  return node ? static_cast<Window*>(kwNodeClassRecord(node, KW_CLASS_WINDOW, &result, __FILE__, __LINE__)) : nullptr;
}
}  // namespace

// A stored 0 is returned as 0, not replaced by 7; Show relies on telling the two apart.
int HudInsetMode() { return g_hud_inset_mode == HUD_INSET_MODE_NONE ? HUD_INSET_MARKER : g_hud_inset_mode; }

CHudInset::CHudInset() = default;

CHudInset::~CHudInset() {
  // The controls are members of this class and are destroyed before the inherited group, so the
  // group lets go of them first.
  group.Clear();
  Detach();
}

void CHudInset::Read(QRdrNode* block) {
  HudReadWithModes(block, GetVMode(), [this](QRdrNode* b) {
    // Fills size 1, the one Attach starts with; Read leaves sizes 0 and 2 as they are.
    HudReadPair(b, "MED_DIM", &sizes[1][0], &sizes[1][1]);
    HudReadPair(b, "POSITION", &position[0], &position[1]);
    HudReadRgb(b, "OBJECTIVE_TEXT_COLOR", &text_color);
    HudReadFont(b, "OBJECTIVE_TEXT_FONT", kFaceLength, &text_font);
    readPlainInt(b, "BORDER_ON", &border_on);
    uint32_t rgb = 0;
    // Packed only when the key was found, so a block without it keeps the colour already held.
    if (HudReadRgb(b, "BORDER_COLOR", &rgb)) border_color = pixelOf(rgb);
    HudReadRgb(b, "TITLE_TEXT_COLOR", &title_color);
    HudReadFont(b, "TITLE_TEXT_FONT", kFaceLength, &title_font);
    // The flag stops Attach from putting its default over the layout's position.
    if (HudReadPair(b, "TEXT_POSITION", &text_x, &text_y)) text_set = 1;
    if (HudReadPair(b, "TITLE_POSITION", &title_x, &title_y)) title_set = 1;
  });
}

// May run again while attached: positions, colours and the group are rebuilt, but the fonts are
// created only when not yet attached.
void CHudInset::Attach() {
  shown = 0;
  size_index = 1;
  const int w = sizes[1][0], h = sizes[1][1];
  // On screen POSITION's x is measured from the window's right edge.
  x = cockpit_display ? position[0] : GetWindowWidth() - position[0];
  y = position[1];
  if (!text_set) {
    // On screen x is the right edge: with x 630 and w 200 the window spans 430 to 630 and the text
    // starts at 435. In the cockpit x is the left edge.
    text_x = cockpit_display ? x + kTextInset : x - w + kTextInset;
    text_y = y + kTextInset;
  }
  if (!title_set) {
    title_x = cockpit_display ? x + kTextInset : x - w + kTextInset;
    // Counted up from the bottom edge: y 10 and h 150 put the title at 146 on screen and at 140 in
    // the cockpit.
    title_y = y + h - (cockpit_display ? kTitleFromBottomCockpit : kTitleFromBottomScreen);
  }
  if (!attached) {
    title.CreateFont(title_font.face.c_str(), title_font.height, title_font.weight, 0, 0, 0, 0);
    text.CreateFont(text_font.face.c_str(), text_font.height, text_font.weight, 0, 0, 0, 0);
  }
  title.SetColors(title_color, title_color);
  title.SetPosition(title_x, title_y);
  title.Show(1);
  text.SetColors(text_color, text_color);
  text.SetPosition(text_x, text_y);
  text.Show(1);
  text_rect = {0, 0, w - kTextInset, h - kTextInset};
  text.SetWrapRect(&text_rect);
  group.Clear();
  if (cockpit_display) {
    if (!inset_image) inset_image = qImgNew();
    inset_image->flags = kInsetImageFlags;
    // With replicate on, CycleSize puts the cockpit's window at 0, 0, so the picture is cut from
    // there instead of from x, y.
    picture_src = GetReplicate() ? QVidRect{0, 0, w, h} : QVidRect{x, y, x + w, y + h};
    picture.SetImage(inset_image);
    // The control holds a pointer to this member, which Detach has to clear again.
    picture.source_rect = &picture_src;
    picture.SetPosition(x, y);
    picture.Show(1);
    group.Add(&picture);
  } else if (border_on) {
    border.colour = border_color;
    const int points[5][2] = {{x - w + 1, y - 1}, {x - 1, y - 1}, {x - 1, y + h + 1}, {x - w + 1, y + h + 1}, {x - w + 1, y - 1}};
    for (int i = 0; i < 5; ++i) border.SetPoint(i, points[i][0], points[i][1]);
    border.Show(1);
    group.Add(&border);
  }
  group.Add(&title);
  group.Add(&text);
  attached = 1;
  // Attaching ends hidden, with the camera at mode 0; a later Show or SetMode makes the group
  // active.
  Hide();
}

void CHudInset::Detach() {
  // The control gives up the image before it is freed below.
  picture.SetImage(nullptr);
  picture.source_rect = nullptr;
  if (inset_image) {
    // The pixels are the inset's own, never the image module's to free.
    inset_image->pixels = nullptr;
    qImgFree(inset_image);
    inset_image = nullptr;
  }
  capture_pixels.clear();
  // Clearing alone would keep the capacity, which is that of a whole frame buffer.
  capture_pixels.shrink_to_fit();
  CHudElement::Detach();
}

void CHudInset::Show() {
  if (HudInsetMode() != 0) {
    shown = 1;
    group.SetActive(1);
    setCameraMode(HudInsetMode());
  }
  CycleSize(size_index);
}

// The stored mode is left alone, so the next Show returns the camera to it.
void CHudInset::Hide() {
  shown = 0;
  setCameraMode(0);
  group.SetActive(0);
}

void CHudInset::Update(float dt) {
  if (shown) CHudElement::Update(dt);
}

void CHudInset::CycleSize(int n) {
  shown = 1;
  Node* window2 = kwListFindNode(KW_LIST_WINDOWS, "window2");
  Node* window1 = kwListFindNode(KW_LIST_WINDOWS, "window1");
  // Above 2 means one step on from the current size, wrapping to 0: from size 1 an n of 3 gives 2,
  // and the same call again gives 0.
  if (n > 2) n = size_index + 1 > 2 ? 0 : size_index + 1;
  if (n < 0) n = 0;
  const int w0 = sizes[size_index][0], h0 = sizes[size_index][1];
  int w = sizes[n][0], h = sizes[n][1];
  int ax = x, ay = y;
  if (!cockpit_display) {
    const int points[5][2] = {{x - w0, y}, {x, y}, {x, y + h0}, {x - w0, y + h0}, {x - w0, y}};
    for (int i = 0; i < 5; ++i) border.SetPoint(i, points[i][0], points[i][1]);
  }
  // On screen replicate halves the size and the anchor: x 630 and w 200 become 315 and 100, so the
  // window starts at 215. In the cockpit the size stays and the window moves to the origin.
  if (GetReplicate()) {
    if (cockpit_display) {
      ax = ay = 0;
    } else {
      w /= 2;
      h /= 2;
      ax /= 2;
      ay /= 2;
    }
  }
  window_w = w;
  window_h = h;
  if (cockpit_display) {
    window_x = ax;
    window_y = ay;
    for (Vec3& p : clear_poly) p = {0, 0, 0};
  } else {
    window_x = ax - w;
    window_y = ay;
    const float l = static_cast<float>(ax - w), r = static_cast<float>(ax);
    const float t = static_cast<float>(ay), b = static_cast<float>(ay + h);
    clear_poly[0] = {l, t, 100};
    clear_poly[1] = {l, b, 100};
    clear_poly[2] = {r, b, 100};
    clear_poly[3] = {r, t, 100};
  }
  // Either window may be missing; the rectangle and the polygon are kept in the members all the
  // same.
  if (window2) {
    kwWindowSetResolution(window2, window_w, window_h);
    kwWindowSetOrigin(window2, window_x, window_y);
  }
  if (Window* main = windowRecord(window1))
    for (int i = 0; i < 4; ++i) main->clear_polygons[0].vertices[i] = clear_poly[i];
  const bool changed = size_index != n;
  size_index = n;
  if (changed) {
    // Passing the buffer itself with -1 renders the stored text again without touching its
    // visibility or timer.
    SetText(text_buffer, -1);
    SetTitle(cameraMode());
  }
  if (cameraMode() == HUD_INSET_OBJECTIVE) g_window_camera_calls.view_current_objective();
}

// On screen the rectangle is in full-size coordinates, even when CycleSize has halved window_x to
// window_h for replicate.
int CHudInset::GetRect(QVidRect* rect) const {
  if (!shown || !rect) return 0;
  const int w = sizes[size_index][0], h = sizes[size_index][1];
  if (cockpit_display) *rect = GetReplicate() ? QVidRect{0, 0, w, h} : QVidRect{x, y, x + w, y + h};
  else *rect = {x - w, y, x, y + h};
  return 1;
}

// Changes the inset alone; HudSetViewInsetMode is what also tells the camera and stores the mode.
// Mode 0 blanks the title and hides the border, but the inset still counts as shown.
void CHudInset::SetMode(int mode) {
  shown = 1;
  group.SetActive(1);
  SetTitle(mode);
  if (border_on) border.Show(mode != 0);
}

// A mode other than 0, 4 or 7, such as the objective mode 5, leaves the present title standing.
void CHudInset::SetTitle(int mode) {
  if (mode == 0) title.Printf("%s", "");
  else if (mode == HUD_INSET_TARGET) title.Printf("%s", QLocMessage(kTitleMessageTarget));
  else if (mode == HUD_INSET_MARKER) title.Printf("%s", QLocMessage(kTitleMessageMarker));
  title.SetPosition(title_x, title_y);
}

int CHudInset::SetText(const char* new_text, float seconds) {
  if (!shown) return 0;
  group.SetActive(1);
  text.SetWrapRect(&text_rect);
  // Pointers are compared, not contents, so that the buffer is never copied onto itself. Null also
  // keeps the stored text.
  if (new_text && new_text != text_buffer) qTwoDCopyText(text_buffer, new_text);
  // Set to another text first, so that the same text is rendered again.
  text.Printf("%s", " ");
  text.Printf("%s", text_buffer);
  if (seconds != -1) {
    text.Show(1);
    // The objective and marker views give 0: a text to keep, not one that a
    // flash text's timer would hide before its first draw.
    if (seconds > 0) text.SetTimer(seconds);
    else if (seconds == 0) text.display_flags &= ~QTWOD_TIMED;
  }
  text.SetPosition(text_x, text_y);
  return 1;
}

int CHudInset::CaptureTexture() {
  if (!cockpit_display || !inset_image) return 0;
  const bool hardware = qVidHardwareMode != 0;
  const bool render = hardware || GetReplicate();
  if (hardware) qVidLockRender();
  const uint16_t* source = render ? qVidGetRenderPixels() : qVidGetBackPixels();
  const int width = render ? qVidGetRenderWidth() : qVidGetBackWidth();
  const int height = render ? qVidGetRenderHeight() : qVidGetBackHeight();
  const int pitch = render ? qVidGetRenderPitch() : qVidGetBackPitch();
  // Copied while the buffer is locked: no pointer to it outlives the lock.
  const bool usable = source && width > 0 && height > 0 && width <= 0x7fff && height <= 0x7fff && pitch >= width * 2;
  // The pitch is in bytes and a pixel takes two, so 640 pixels need a pitch of at least 1280.
  // Sizes above 0x7fff would not fit the image's 16-bit width and height.
  if (usable) {
    capture_pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int row = 0; row < height; ++row)
      std::memcpy(&capture_pixels[static_cast<size_t>(row) * static_cast<size_t>(width)],
                  reinterpret_cast<const uint8_t*>(source) + static_cast<size_t>(row) * static_cast<size_t>(pitch),
                  static_cast<size_t>(width) * 2);
  }
  // Unlocked before the failure return, so both outcomes release the buffer.
  if (hardware) qVidUnlockRender();
  if (!usable) return 0;
  // Set after each copy, because the resize may have moved the vector's storage.
  inset_image->pixels = capture_pixels.data();
  inset_image->mask = nullptr;
  inset_image->width = static_cast<int16_t>(width);
  inset_image->height = static_cast<int16_t>(height);
  inset_image->pixel_count = width * height;
  // The rows were copied without the pitch's padding, so a row is exactly width pixels.
  inset_image->row_length = width;
  // The middle display's group draws the picture into its texture at its
  // next tick; drawn here it would land on the screen.
  group.SetActive(1);
  picture.MarkDirty();
  return 1;
}

// ---- the calls on the current view's inset ----

void HudShowInset() {
  if (CHudInset* i = currentInset()) i->Show();
}

int HudHideInset() {
  CHudInset* i = currentInset();
  if (!i) return 0;
  const int was = i->shown;
  i->Hide();
  return was;
}

void HudSetViewInsetMode(CHudView* v, int mode) {
  if (!v) return;
  // The 2D cockpit turns mode 0 into the target mode before anything is told, so the camera, the
  // stored mode and the title agree.
  if (v->view_id == HUD_VIEW_COCKPIT_2D && mode == 0) mode = HUD_INSET_TARGET;
  setCameraMode(mode);
  g_hud_inset_mode = mode;
  v->GetInset()->SetMode(mode);
}

void HudReapplyInset(CHudView* v) {
  if (!v) return;
  CHudInset* inset = v->GetInset();
  inset->CycleSize(inset->size_index);
  // With none stored this gives 7, which the last call below then stores.
  const int mode = HudInsetMode();
  setCameraMode(mode);
  HudSetViewInsetMode(v, mode);
}

void HudSetInsetMode(int mode) { HudSetViewInsetMode(currentView(), mode); }
void HudSetChosenInsetMode(int mode) { g_hud_chosen_inset_mode = mode; }

// The inset still counts as shown and the camera keeps its mode, so the next SetText makes the
// frame visible again.
void HudHideInsetFrame() {
  if (CHudInset* i = currentInset()) i->group.SetActive(0);
}

void HudSetInsetText(const char* text, float seconds) {
  if (CHudInset* i = currentInset()) i->SetText(text, seconds);
}

int HudGetInsetRect(QVidRect* rect) {
  CHudInset* i = currentInset();
  return i ? i->GetRect(rect) : 0;
}

int HudCaptureInsetTexture() {
  CHudInset* i = currentInset();
  return i ? i->CaptureTexture() : 0;
}
