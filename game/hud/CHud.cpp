// The HUD object: its life cycle over a mission, the layout file, the colour
// sets and the view selection.
#include "game/hud/CHud.h"

#include "game/hud/Hud.h"
#include "game/hud/HudLayout.h"
#include "game/settings/Settings.h"
#include "qError/qError.h"
#include "qImage/qImgTexture.h"
#include "qReader/qRdr.h"
#include "qTwoD/CTwoDMessageLines.h"
#include "qTwoD/TwoDDrawItem.h"

// Runs the HUD's life over a mission: Init reads the layout and then attaches the pieces,
// FrameTick updates them, and Shutdown takes them down so that Init can run again. The initialised
// flag makes Init, Shutdown, FrameTick and SetLamp do nothing at the wrong time. SelectView moves
// current_view between the three views owned here. Colours, lamps and ticks are passed on to that
// view only, so a switch applies the colour set again for a view that missed a change.
CHud::CHud() : third_person_view(this), cockpit_2d_view(this), virtual_cockpit_view(this) {}

CHud::~CHud() = default;

int CHud::Init(const ViewRect*, const ViewRect*, Node* world_node) {
  if (initialised) return 0;
  world = world_node;
  // Fixed here, ahead of ReadLayout, because reading, attaching and teardown of the 2D cockpit all
  // go by this flag; asking for the display mode again in Shutdown could give a different answer.
  cockpit_2d_built = GetVMode() == 3;
  CTwoDMessageLines* engine_lines = qTwoDGetMessageLines();
  engine_lines->SetFont("verdana", 14, 580, 10);
  engine_lines->SetColors(HudRgb(14, 196, 8), HudRgb(14, 196, 8));
  locked_given = nullptr;
  // The layout comes before the views' Attach calls, which use what was read; the aimpoint, for
  // one, adds no widgets without its section. The result is not tested, so an unreadable file does
  // not stop the HUD from being built.
  ReadLayout("hud_v2.qrd");
  background.Attach();
  Add(&background);
  alert.Attach(this);
  weapon_choice.Attach(this);
  textures.Attach();
  CTwoDText& fps = debug.fps_text;
  fps.CreateFont("QHUD", 11, 550, 0, 0, 0, 0);
  fps.SetColors(HudRgb(24, 240, 16), HudRgb(24, 240, 16));
  fps.SetAlignment(QTWOD_ALIGN_RIGHT);
  fps.SetPosition(GetWindowWidth() - 14, 14);
  debug.panel.Add(&fps);
  if (GetNetwork()) Add(&scoreboard);
  third_person_view.Attach();
  if (cockpit_2d_built) cockpit_2d_view.Attach();
  virtual_cockpit_view.Attach();
  SelectView(HUD_VIEW_THIRD_PERSON);
  if (current_view) current_view->GetMfd()->FitMap();
  HudSetViewInsetMode(current_view, g_hud_chosen_inset_mode);
  HudSetHealth(1.0f);
  dark_mode = 0;
  gb_cross = 0;
  initialised = 1;
  return 1;
}

int CHud::Shutdown() {
  if (!initialised) return 0;
  qTwoDGetMessageLines()->Clear();
  messages.Clear();
  textures.Clear();
  alert.Detach();
  weapon_choice.Detach();
  third_person_view.Teardown();
  if (cockpit_2d_built) cockpit_2d_view.Teardown();
  virtual_cockpit_view.Teardown();
  for (int32_t& s : lamp_states) s = 0;
  Clear();
  SelectView(HUD_VIEW_COCKPIT_2D);
  initialised = 0;
  return 1;
}

void CHud::Show() {
  SetActive(1);
  background.Show();
  alert.Show();
  weapon_choice.Show();
  textures.Show(1);
  if (!current_view) return;
  current_view->GetObjectives()->Show();
  current_view->Show();
  current_view->Activate(1);
}

void CHud::Hide() {
  SetActive(0);
  background.Hide();
  alert.Hide();
  weapon_choice.Hide();
  if (!current_view) return;
  current_view->GetObjectives()->Hide();
  current_view->Activate(0);
  current_view->Hide();
}

void CHud::SetColorMode(int light) {
  const ColorSet& norm = light ? light_norm : dark_norm;
  const ColorSet& bright = light ? light_bright : dark_bright;
  // Filled in before the view is touched, since elements such as the aimpoint read current
  // themselves, and kept up to date even when there is no view.
  current = {norm.pixel, bright.pixel, norm.rgb, bright.rgb};
  dark_mode = light ? 0 : 1;
  if (!current_view) return;
  current_view->GetAimpoint()->SetColors(dark_mode);
  current_view->GetTargets()->SetColors(dark_mode, current.rgb);
  for (CHudElement* e : {static_cast<CHudElement*>(current_view->GetAltitude()),
                         static_cast<CHudElement*>(current_view->GetSpeed()),
                         static_cast<CHudElement*>(current_view->GetCurrentWeapons()),
                         static_cast<CHudElement*>(current_view->GetTape()),
                         static_cast<CHudElement*>(current_view->GetArmorFuel()),
                         static_cast<CHudElement*>(current_view->GetGbMarker())})
    e->RefreshColors(current);
}

int CHud::SelectView(int id) {
  const int previous = current_view ? current_view->view_id : HUD_VIEW_NONE;
  if (current_view) current_view->Activate(0);
  switch (id) {
    case HUD_VIEW_NONE:
      // Null before Hide, so that Hide handles the shared pieces and returns; the old view was
      // already deactivated above.
      current_view = nullptr;
      Hide();
      break;
    case HUD_VIEW_THIRD_PERSON: current_view = &third_person_view; break;
    case HUD_VIEW_COCKPIT_2D:
      current_view = GetReplicate() ? static_cast<CHudView*>(&cockpit_2d_view) : &virtual_cockpit_view;
      break;
    case HUD_VIEW_VIRTUAL_COCKPIT: current_view = &virtual_cockpit_view; break;
    // An unknown id leaves current_view alone, and the view just deactivated is activated again
    // below.
    default: break;
  }
  if (current_view) {
    Show();
    current_view->Activate(1);
    current_view->GetMfd()->FitMap();
    // The argument means light and the flag means dark, hence the swap: dark_mode 1 passes 0 and
    // stays dark.
    SetColorMode(dark_mode ? 0 : 1);
  }
  return previous;
}

int CHud::GetViewId() const { return current_view ? current_view->view_id : HUD_VIEW_NONE; }

void CHud::FrameTick(float dt) {
  if (!initialised) return;
  debug.UpdateLines(2);
  DrawTwoDItems();
  if (debug.fps_flags & 1) debug.DrawFpsLine(2, dt);
  if (current_view) current_view->Tick(dt);
  Update(dt);
  debug.panel.Update(dt);
  messages.group.Update(dt);
}

int CHud::ReadLayout(const char* file_name) {
  QRdrNode* root = qRdrOpen(file_name, 0);
  if (!root) {
    // Every mission reads it again: one report says it all.
    if (!layout_reported) qErrReport(0x200, __FILE__, __LINE__, "Failed to read %s", file_name);
    layout_reported = 1;
    return -1;
  }
  // Must be added before the views attach, when the aimpoint looks up its bitmaps by the names in
  // the layout.
  qImgAddPath("..\\data\\common\\images\\hud");
  ReadLayoutTree(root);
  // The tree ends here, so a Read must copy what it keeps, as the aimpoint does with its strings.
  qRdrFree(root);
  return 0;
}

void CHud::ReadLayoutTree(QRdrNode* root) {
  if (QRdrNode* b = HudFindBlock(root, "HUD_COMMON")) ReadColors(b);
  if (QRdrNode* b = HudFindBlock(root, "BACKGROUND_GRAPHICS")) background.Read(b);
  if (QRdrNode* b = HudFindBlock(root, "ALERT")) alert.Read(b);
  if (QRdrNode* b = HudFindBlock(root, "WEAPON_CHOICE")) weapon_choice.Read(b);
  // TEXTURES names the cockpit displays for the tools; nothing is read.
  if (QRdrNode* b = HudFindBlock(root, "NETPLAY")) scoreboard.Read(b);
  third_person_view.Read(root);
  if (cockpit_2d_built) cockpit_2d_view.Read(root);
  virtual_cockpit_view.Read(root);
}

void CHud::ReadColors(QRdrNode* block) {
  const struct {
    const char* key;
    ColorSet* set;
  } packed[] = {{"LIGHT_HUD_NORM", &light_norm},
                {"LIGHT_HUD_BRIGHT", &light_bright},
                {"DARK_HUD_NORM", &dark_norm},
                {"DARK_HUD_BRIGHT", &dark_bright}};
  for (const auto& c : packed) {
    int v[3];
    // A set whose key is missing or unreadable keeps its earlier colours.
    if (!HudReadInts(block, c.key, 3, v)) continue;
    c.set->rgb = HudRgb(v[0], v[1], v[2]);
    c.set->pixel = qVidPackColor(v[0], v[1], v[2]);
  }
  HudReadRgb(block, "COLOR_RED", &red_rgb);
  HudReadRgb(block, "COLOR_BLUE", &blue_rgb);
  current = {light_norm.pixel, light_bright.pixel, light_norm.rgb, light_bright.rgb};
}

void CHud::SetLamp(int lamp, int state) {
  if (!initialised || lamp < 0 || lamp >= HUD_LAMP_COUNT) return;
  // Stored even with no current view; Shutdown sets the states back to 0.
  lamp_states[lamp] = state;
  if (current_view) current_view->GetIdiots()->SetLamp(lamp, state);
}

CHud& HudInstance() {
  // One object serves every mission, so state that must not carry over has to be reset in Init or
  // Shutdown.
  static CHud hud;
  return hud;
}
