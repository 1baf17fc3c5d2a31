// The HUD views: what each reads, attaches, shows, hides and ticks, in the
// orders the instruments need.
#include "game/hud/CHudView.h"

#include "game/hud/CHud.h"
#include "game/hud/HudLayout.h"
#include "game/settings/Settings.h"
#include "qClass/kwList.h"
#include "qClass/kwWindow.h"
#include "qImage/qImgTexture.h"
#include "qReader/qRdr.h"

namespace {

// Hands each present block of section to its element's reader.
struct BlockReader {
  // The layout section whose named blocks are looked up. An absent block means no call to Read, so
  // the element keeps what an earlier section gave it; that is how COMMON supplies values and a
  // view's own section overrides them.
  QRdrNode* section;
  void operator()(const char* key, CHudElement* element) const {
    if (QRdrNode* b = HudFindBlock(section, key)) element->Read(b);
  }
};

constexpr size_t kFaceLength = 63;

// Looks the window up by name at each call and does nothing when the list has no such node.
void switchOffWindowClear() {
  if (Node* window = kwListFindNode(KW_LIST_WINDOWS, "window1")) kwWindowSetClearPolygon(window, 0);
}

}  // namespace

// The elements get pointers into the owner, so owner must not be null and has to outlive the view.
// Radar and targets work from the same contact table, and the stores page points at this view's
// own current_weapons.
CHudView::CHudView(CHud* owner, int id) : hud(owner), view_id(id) {
  radar.table = &owner->radar_table;
  mfd.map_page = &owner->map_page;
  idiots.saved_states = owner->lamp_states;
  mfd.stores_page.current_weapons = &current_weapons;
  aimpoint.hud = owner;
  gb_marker.hud = owner;
  altitude.hud = owner;
  armor_fuel.hud = owner;
  current_weapons.hud = owner;
  targets.table = &owner->radar_table;
}

void CHudView::Tick(float dt) { Update(dt); }

// The lamp states live in the CHud and not in the view, so the view switched to takes over the
// lamps as they stand there. They are restored after Show.
int CHudView::Activate(int on) {
  if (on) {
    Show();
    idiots.RestoreStates(hud->lamp_states);
  } else {
    // When views change, the old one has to be hidden before the new one is shown. CHudTimer::Hide
    // clears g_hud_timer_shown, which all views share, so a Hide coming after the new view's Show
    // would leave the new timer without updates.
    Hide();
  }
  return 1;
}

void CHudView::Show() { SetActive(1); }
void CHudView::Hide() { SetActive(0); }
void CHudView::Read(QRdrNode* root) { ReadCommon(root); }

// Detaches only some of the elements. The derived Teardowns call this and then detach inset again,
// so its Detach has to bear a second call.
void CHudView::Teardown() {
  for (CHudElement* e : {static_cast<CHudElement*>(&tape), static_cast<CHudElement*>(&aimpoint),
                         static_cast<CHudElement*>(&targets), static_cast<CHudElement*>(&gb_marker),
                         static_cast<CHudElement*>(&idiots), static_cast<CHudElement*>(&altitude),
                         static_cast<CHudElement*>(&armor_fuel), static_cast<CHudElement*>(&inset)})
    e->Detach();
}

// Has to run before the view's own section is read, or the common values would replace the special
// ones. Armour and fuel, timer and lamps have no common block here and come from the view sections
// alone.
void CHudView::ReadCommon(QRdrNode* root) {
  QRdrNode* common = HudFindBlock(root, "COMMON");
  if (!common) return;
  const BlockReader read{common};
  read("RADAR", &radar);
  read("ALTITUDE", &altitude);
  read("INSET", &inset);
  read("MFD", &mfd);
  read("AIMPOINT", &aimpoint);
  read("SPEED", &speed);
  read("HEADING_TAPE", &tape);
  read("OBJECTIVES", &objectives);
  read("TARGET", &targets);
  read("CURRENT_WEAPONS", &current_weapons);
  read("GBMARKER", &gb_marker);
}

void CHudView::ReadMessages(QRdrNode* section) {
  QRdrNode* block = HudFindBlock(section, "MESSAGES");
  if (!block) return;
  // The position for every video mode; a block for the current mode may replace it below. Font and
  // colour have no such variant.
  HudReadPair(block, "LOC", &msg_x, &msg_y);
  HudFont font;
  // Read into a local first, so a font that cannot be read leaves all four msg_font fields as they
  // were.
  if (HudReadFont(block, "FONT", kFaceLength, &font)) {
    msg_font_face = font.face;
    msg_font_height = font.height;
    msg_font_weight = font.weight;
    msg_font_width = font.width;
  }
  HudReadRgb(block, "COLOR", &msg_color);
  if (const char* mode_key = HudModeBlockKey(GetVMode()))
    if (QRdrNode* mode = HudFindBlock(block, mode_key)) HudReadPair(mode, "LOC", &msg_x, &msg_y);
}

// The message lines belong to the CHud and are shared by the views, so each view sets its own font
// again when it takes over.
void CHudView::UseMessageFont() {
  hud->messages.SetFont(msg_font_face.c_str(), msg_font_height, msg_font_weight, msg_font_width);
}

void CHudView::LayOutMessages() {
  CHudMessages& m = hud->messages;
  UseMessageFont();
  m.SetY(msg_y);
  m.SetX(msg_x);
  CTwoDText* first = m.Line(0);
  // Text is put in the line only to measure the height of a row, so the font must be set by now.
  // The line is emptied afterwards, and whatever it held is lost. With msg_y 10 and a height of
  // 12, the rows land at 12, 24, 36 and so on.
  first->Printf("%s", "WWW");
  const int h = first->GetHeight();
  first->Printf("%s", "");
  for (int i = 0; i < CHudMessages::kLines; ++i) {
    CTwoDText* line = m.Line(i);
    line->shadow = 0;
    line->shadow_dx = line->shadow_dy = -1;
    line->SetColors(msg_color, msg_color);
    line->SetPosition(msg_x, msg_y + 2 + i * h);
  }
}

// Add runs at each call, even when the element's own Attach returns early because it is attached
// already.
void CHudView::AttachTo(CHudElement* element, CTwoDGroup* group) {
  element->Attach();
  group->Add(element);
}

// Puts this view's settings into the state the CHud keeps for whichever view is current, so it
// runs at each activation and not just once at Attach.
void CHudView::ActivateShared() {
  UseMessageFont();
  gb_marker.ShowCross(hud->gb_cross);
  hud->marker_clip = objectives.clip_rect;
}

// ---- third person ----

void CHudThirdPersonView::Attach() {
  for (CHudElement* e : {static_cast<CHudElement*>(&radar), static_cast<CHudElement*>(&altitude),
                         static_cast<CHudElement*>(&inset), static_cast<CHudElement*>(&aimpoint),
                         static_cast<CHudElement*>(&speed), static_cast<CHudElement*>(&objectives),
                         static_cast<CHudElement*>(&targets), static_cast<CHudElement*>(&tape),
                         static_cast<CHudElement*>(&mfd), static_cast<CHudElement*>(&current_weapons),
                         static_cast<CHudElement*>(&armor_fuel), static_cast<CHudElement*>(&timer),
                         static_cast<CHudElement*>(&idiots), static_cast<CHudElement*>(&gb_marker)})
    AttachTo(e, this);
}

void CHudThirdPersonView::Show() {
  SetActive(1);
  // The marker gb_marker is not in this list; ActivateShared hands it the cross state instead. The
  // timer is shown even with no countdown running, and its next Render then hides it through
  // HudTimerCommand(0).
  for (CHudElement* e : {static_cast<CHudElement*>(&radar), static_cast<CHudElement*>(&altitude),
                         static_cast<CHudElement*>(&inset), static_cast<CHudElement*>(&aimpoint),
                         static_cast<CHudElement*>(&speed), static_cast<CHudElement*>(&mfd),
                         static_cast<CHudElement*>(&tape), static_cast<CHudElement*>(&objectives),
                         static_cast<CHudElement*>(&targets), static_cast<CHudElement*>(&current_weapons),
                         static_cast<CHudElement*>(&armor_fuel), static_cast<CHudElement*>(&timer),
                         static_cast<CHudElement*>(&idiots)})
    e->Show();
  // Another view may have left its own font, colour and positions on the shared lines.
  LayOutMessages();
}

void CHudThirdPersonView::Hide() {
  SetActive(0);
  for (CHudElement* e : {static_cast<CHudElement*>(&radar), static_cast<CHudElement*>(&altitude),
                         static_cast<CHudElement*>(&inset), static_cast<CHudElement*>(&aimpoint),
                         static_cast<CHudElement*>(&speed), static_cast<CHudElement*>(&tape),
                         static_cast<CHudElement*>(&mfd), static_cast<CHudElement*>(&objectives),
                         static_cast<CHudElement*>(&targets), static_cast<CHudElement*>(&current_weapons),
                         static_cast<CHudElement*>(&armor_fuel), static_cast<CHudElement*>(&timer),
                         static_cast<CHudElement*>(&idiots)})
    e->Hide();
}

// The base call shows or hides the view and restores the lamps; the steps after it apply only when
// switching on.
int CHudThirdPersonView::Activate(int on) {
  CHudView::Activate(on);
  if (!on) return 1;
  HudReapplyInset(this);
  // The whole display again, after a 2D cockpit that held a part of it.
  const ViewRect* d = GetDisplay();
  // GetDisplay gives an origin and a size, while ApplyViewRect is passed edges: an origin of 10,
  // 20 with size 600 by 400 becomes 10, 20, 610, 420.
  ApplyViewRect(d->left, d->top, d->left + d->width, d->top + d->height);
  ActivateShared();
  return 1;
}

void CHudThirdPersonView::Read(QRdrNode* root) {
  ReadCommon(root);
  QRdrNode* section = HudFindBlock(root, "THIRD_PERSON");
  // Without the section the common values stand, and the message fields keep what they had, since
  // COMMON is not searched for MESSAGES.
  if (!section) return;
  const BlockReader read{section};
  read("MFD", &mfd);
  read("RADAR", &radar);
  read("ALTITUDE", &altitude);
  read("INSET", &inset);
  read("AIMPOINT", &aimpoint);
  read("SPEED", &speed);
  read("OBJECTIVES", &objectives);
  read("HEADING_TAPE", &tape);
  read("TARGET", &targets);
  read("CURRENT_WEAPONS", &current_weapons);
  read("ARMOR_FUEL", &armor_fuel);
  read("TIMER", &timer);
  read("GBMARKER", &gb_marker);
  read("IDIOTS", &idiots);
  ReadMessages(section);
}

void CHudThirdPersonView::Teardown() {
  CHudView::Teardown();
  inset.Detach();
}

// ---- virtual cockpit ----

CHudVirtualCockpitView::CHudVirtualCockpitView(CHud* owner) : CHudView(owner, HUD_VIEW_VIRTUAL_COCKPIT) {}

// Spreads the elements over five places: the three display groups draw into cockpit textures,
// objectives and targets hang on the view itself, and forward_group takes those ticked only while
// forward is set.
void CHudVirtualCockpitView::Attach() {
  AttachTo(&radar, &left_group);
  // Set ahead of AttachTo so that it is already in place when the inset's Attach runs.
  inset.cockpit_display = 1;
  AttachTo(&inset, &middle_group);
  AttachTo(&objectives, this);
  AttachTo(&targets, this);
  AttachTo(&mfd, &right_group);
  AttachTo(&idiots, &middle_group);
  const int x = blackout_x, y = blackout_y, w = blackout_w, h = blackout_h;
  // The corners go round the bar from the top left, with the right edge one past x + w. Position
  // 10, 20 and size 30, 5 give (10,20), (10,25), (41,25), (41,20).
  const int points[4][2] = {{x, y}, {x, y + h}, {x + w + 1, y + h}, {x + w + 1, y}};
  for (int i = 0; i < 4; ++i)
    blackout_bar.SetPoint(i, static_cast<float>(points[i][0]), static_cast<float>(points[i][1]));
  blackout_bar.colour = qVidPackColor(0, 0, 0);
  blackout_bar.Show(1);
  left_group.Add(&blackout_bar);
  AttachTo(&timer, &left_group);
  for (CHudElement* e : {static_cast<CHudElement*>(&altitude), static_cast<CHudElement*>(&aimpoint),
                         static_cast<CHudElement*>(&speed), static_cast<CHudElement*>(&tape),
                         static_cast<CHudElement*>(&current_weapons), static_cast<CHudElement*>(&armor_fuel),
                         static_cast<CHudElement*>(&gb_marker)})
    AttachTo(e, &forward_group);
  for (CHudDisplayGroup* g : {&left_group, &middle_group, &right_group}) {
    // Deferred groups leave their upload to CHudTextures::UploadAll, which reaches only groups in
    // its list. CHudTextures::Attach empties that list, so it has to come before these Adds. They
    // take three of its five places, and Add's refusal when full is not checked here.
    g->SetDeferred(1);
    hud->textures.Add(g);
  }
}

void CHudVirtualCockpitView::Tick(float dt) {
  Update(dt);
  if (forward) forward_group.Update(dt);
  // Held in a local so that the unlock and the lock below stay a pair. On this path the groups'
  // Update locks the display textures themselves in RestoreFace, so the render lock is given up
  // around them and taken back before returning; the caller must hold it on entry.
  const bool hardware = qVidHardwareMode != 0;
  if (hardware) qVidUnlockRender();
  right_group.Update(dt);
  middle_group.Update(dt);
  left_group.Update(dt);
  if (hardware) qVidLockRender();
}

void CHudVirtualCockpitView::Show() {
  SetActive(1);
  for (CHudElement* e : {static_cast<CHudElement*>(&targets), static_cast<CHudElement*>(&radar),
                         static_cast<CHudElement*>(&objectives), static_cast<CHudElement*>(&idiots),
                         static_cast<CHudElement*>(&mfd), static_cast<CHudElement*>(&timer)})
    e->Show();
  blackout_bar.Show(1);
  for (CHudElement* e : {static_cast<CHudElement*>(&altitude), static_cast<CHudElement*>(&aimpoint),
                         static_cast<CHudElement*>(&speed), static_cast<CHudElement*>(&inset),
                         static_cast<CHudElement*>(&tape), static_cast<CHudElement*>(&current_weapons),
                         static_cast<CHudElement*>(&armor_fuel)})
    e->Show();
  forward_group.SetActive(1);
  LayOutMessages();
  switchOffWindowClear();
  // Looked up again at each Show, as the entries may differ from last time. Bind keeps the stored
  // face when the entry is the same and drops it when it is new; a group with a null entry draws
  // nothing.
  display_left = qImgFindTexture("displayl");
  display_middle = qImgFindTexture("displaym");
  display_right = qImgFindTexture("displayr");
  left_group.Bind(display_left);
  middle_group.Bind(display_middle);
  right_group.Bind(display_right);
  for (CHudDisplayGroup* g : {&left_group, &middle_group, &right_group}) g->SetActive(1);
}

void CHudVirtualCockpitView::Hide() {
  SetActive(0);
  for (CHudElement* e : {static_cast<CHudElement*>(&radar), static_cast<CHudElement*>(&mfd),
                         static_cast<CHudElement*>(&objectives), static_cast<CHudElement*>(&idiots),
                         static_cast<CHudElement*>(&timer)})
    e->Hide();
  blackout_bar.Show(0);
  for (CHudElement* e : {static_cast<CHudElement*>(&altitude), static_cast<CHudElement*>(&aimpoint),
                         static_cast<CHudElement*>(&speed), static_cast<CHudElement*>(&inset),
                         static_cast<CHudElement*>(&tape), static_cast<CHudElement*>(&current_weapons),
                         static_cast<CHudElement*>(&armor_fuel)})
    e->Hide();
  // The groups stay bound while hidden, so their faces are still there at the next Show; only
  // Teardown lets go of them.
  for (CHudDisplayGroup* g : {&left_group, &middle_group, &right_group}) g->SetActive(0);
  forward_group.SetActive(0);
}

int CHudVirtualCockpitView::Activate(int on) {
  CHudView::Activate(on);
  if (on) {
    ActivateShared();
    switchOffWindowClear();
  }
  return 1;
}

void CHudVirtualCockpitView::Read(QRdrNode* root) {
  ReadCommon(root);
  QRdrNode* section = HudFindBlock(root, "VIRTUAL_COCKPIT");
  if (!section) return;
  const BlockReader read{section};
  read("RADAR", &radar);
  read("AIMPOINT", &aimpoint);
  read("MFD", &mfd);
  read("TARGET", &targets);
  read("OBJECTIVES", &objectives);
  read("IDIOTS", &idiots);
  read("TIMER", &timer);
  read("GBMARKER", &gb_marker);
  read("INSET", &inset);
  // The bar's corners are worked out once, in Attach, so these values have to be read before it;
  // reading them later does not move the bar.
  if (QRdrNode* bar = HudFindBlock(section, "BLACKOUT_BAR")) {
    HudReadPair(bar, "POSITION", &blackout_x, &blackout_y);
    HudReadPair(bar, "SIZE", &blackout_w, &blackout_h);
  }
  ReadMessages(section);
  read("ALTITUDE", &altitude);
  // This block and INSET were already handed out above, so those elements' Read has to stand being
  // repeated on the same block.
  read("AIMPOINT", &aimpoint);
  read("SPEED", &speed);
  read("HEADING_TAPE", &tape);
  read("INSET", &inset);
  read("CURRENT_WEAPONS", &current_weapons);
  read("ARMOR_FUEL", &armor_fuel);
}

void CHudVirtualCockpitView::Teardown() {
  CHudView::Teardown();
  inset.Detach();
  display_left = display_middle = display_right = nullptr;
  for (CHudDisplayGroup* g : {&left_group, &middle_group, &right_group}) {
    // Unbinding drops the stored face, so the next texture's own face is taken at its first draw.
    // Clearing changed keeps a drawing still waiting for upload from being sent to a texture bound
    // later.
    g->Bind(nullptr);
    g->changed = 0;
  }
}
