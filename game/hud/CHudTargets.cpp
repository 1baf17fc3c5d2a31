// The target boxes and the lock-on cues.
#include "game/hud/CHudTargets.h"

#include <algorithm>
#include <cmath>

#include "game/hud/CHudRadar.h"
#include "game/hud/Hud.h"
#include "game/hud/HudFacts.h"
#include "game/settings/Settings.h"
#include "game/world/PlayerTuning.h"
#include "game/world/WeaponShared.h"
#include "qError/qError.h"
#include "qImage/qImage.h"
#include "qModel/kModView.h"
#include "qReader/qRdr.h"
#include "qTwoD/CTwoDPrimitives.h"
#include "qUtil/qLoc.h"

// Marks targets on the HUD with a box, an armour bar and a name, or with an arrow at the clip
// rectangle's edge, and puts a blinking cue on the locked one. Each frame needs AddTarget for the
// targets first, then SetLocked, which looks for its target among the boxes just filled, then
// Update, which draws and empties the list. last_locked and locked_box outlive the frame and carry
// the lock over. The screen positions go to g_hud_screen_targets and the blink to the shared
// table, for use elsewhere.
HudScreenTargets g_hud_screen_targets;

namespace {

constexpr size_t kFaceLength = 31;
constexpr size_t kNameLength = 63;
constexpr int kShootMessage = 16391;
constexpr float kShootSeconds = 0.5f;

bool allied(const TargetRef& t) { return t.Team() == TEAM_ALLIED; }

// The other coordinate of an edge arrow: the point, held within lo..hi.
int follow(int p, int size, int lo, int hi) {
  // The result is the arrow's near corner, centred on the point where there is room. For a size of
  // 20 within 100..500, 300 gives 290, 105 gives 100 and 495 gives 480.
  if (p < lo + size / 2) return lo;
  if (p > hi - size / 2) return hi - size;
  return p - size / 2;
}

// The player's aircraft is airborne and its selected gun has rounds.
bool mayShoot() {
  const CVehicle* p = g_player_vehicle;
  if (!p || p->surface_class != SURFACE_NONE) return false;
  // Any value of current_gun but 1 counts as gun 0.
  const int gun = p->current_gun == 1 ? 1 : 0;
  const int slot = p->loadout[gun];
  // The slot is checked against the array's bounds before it is used as an index.
  return slot >= 0 && slot < VEHICLE_WEAPON_SLOTS && p->weapon_slots[slot].rounds > 0;
}

}  // namespace

// The order is tied to the image indices, and each set of arrows must stay together as left,
// right, up, down: SetColors reaches them by adding 0 to 3 to the left one.
const char* const CHudTargets::kImageKeys[kImages] = {
    "FOV_THREAT", "FOV_THREAT2", "L_THREAT", "R_THREAT", "U_THREAT", "D_THREAT", "L_THREAT2",
    "R_THREAT2", "U_THREAT2", "D_THREAT2", "FOV_FRIEND", "ARMOR_FRAME", "GOODBAR", "WARNBAR",
    "DANGERBAR", "LOCKON_BITMAP", "L_LOCKON", "R_LOCKON", "U_LOCKON", "D_LOCKON"};

namespace {
// Armour in whole percent, 0..100.
int armourPercent(float ratio) {
  if (!std::isfinite(ratio)) return 0;
  // The ratio is clamped before the conversion, since a float too large for an int has no defined
  // result. 0.756 gives 75, and a ratio above 1 gives 100.
  return std::clamp(static_cast<int>(std::trunc(std::clamp(ratio, -1.0f, 2.0f) * 100)), 0, 100);
}
}  // namespace

int HudTargetBarWidth(float health_ratio, int box_width) {
  const int p = armourPercent(health_ratio);
  // For a box 41 wide, 100 percent gives 39 pixels and 50 percent gives 19. The lower limit
  // matters for a box of width 0, where the sum is negative.
  return std::max(0, static_cast<int>(std::trunc(p * 0.01 * (box_width - 1) - 0.5)));
}

void CHudTargetBox::Prepare(const QVidRect* clip, uint32_t rgb, const HudFont& font) {
  for (CHudClipImage* i : {&box_image, &lock_image, &frame, &bar}) {
    i->SetClipRect(clip);
    i->Show(0);
  }
  name.SetClipRect(clip);
  name.SetColors(rgb, rgb);
  name.CreateFont(font.face.c_str(), font.height, font.weight, 0, 0, 0, 0);
  name.Show(0);
}

void CHudTargetBox::HideAll() {
  for (CTwoDElement* e : {static_cast<CTwoDElement*>(&box_image), static_cast<CTwoDElement*>(&lock_image),
                          static_cast<CTwoDElement*>(&frame), static_cast<CTwoDElement*>(&bar),
                          static_cast<CTwoDElement*>(&name)})
    e->Show(0);
  // Forgetting the target as well keeps an emptied box from holding on to an object that may be
  // gone by the next frame.
  target = {};
}

CHudTargets::~CHudTargets() {
  group.Clear();
  FreeImages();
}

void CHudTargets::FreeImages() {
  auto release = [](CHudTargetBox& box) {
    // The boxes only borrow their pictures, so they let go of them before the pictures are freed.
    for (CHudClipImage* i : {&box.box_image, &box.lock_image, &box.frame, &box.bar}) i->SetImage(nullptr);
  };
  for (CHudTargetBox& box : boxes) release(box);
  release(look_box);
  for (QImgImage*& i : images) {
    qImgFree(i);
    i = nullptr;
  }
  // These are second pointers to pictures freed just above, so they are cleared and not freed
  // again.
  for (QImgImage*& i : current_set) i = nullptr;
}

void CHudTargets::Read(QRdrNode* block) {
  HudReadWithModes(block, GetVMode(), [this](QRdrNode* b) {
    for (int i = 0; i < kImages; ++i) HudReadName(b, kImageKeys[i], kNameLength, &image_names[i]);
    HudReadInts(b, "THRESHOLDS", 2, thresholds);
    HudReadFont(b, "DESC_FONT", kFaceLength, &desc_font);
    HudReadRgb(b, "SHOOT_COLOR", &shoot_color);
    HudReadFont(b, "SHOOT_FONT", kFaceLength, &shoot_font);
    HudReadPair(b, "SHOOT_POS", &shoot_pos[0], &shoot_pos[1]);
    // Two corners, or the four values in one list.
    int corners[4];
    // Four numbers in one list are tried first, then two lists of two. Both go through corners, so
    // a block that fits neither form leaves clip_rect as it was.
    if (HudReadInts(b, "CLIP_RECT", 4, corners)) {
      std::copy(corners, corners + 4, clip_rect);
    } else if (QRdrNode* c = HudFindBlock(b, "CLIP_RECT")) {
      // Entry 0 holds the list's length including itself.
      const int n = c->value.list[0].value.i - 1;
      bool good = n >= 2;
      for (int k = 0; good && k < 2; ++k) {
        const QRdrNode* p = &c->value.list[k + 1];
        good = p->type == QRDR_LIST && p->value.list && p->value.list[0].value.i - 1 >= 2 &&
               p->value.list[1].type == QRDR_INT && p->value.list[2].type == QRDR_INT;
        if (good) corners[2 * k] = p->value.list[1].value.i, corners[2 * k + 1] = p->value.list[2].value.i;
      }
      if (good) std::copy(corners, corners + 4, clip_rect);
    }
    qRdrGetFloat(b, "FLASH_RATE", &flash_rate);
  });
}

CHudTargetBox* CHudTargets::TakeBox() {
  if (box_count >= HUD_TARGET_BOXES) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "HUD Target list overflow.");
    return nullptr;
  }
  return &boxes[box_count++];
}

void CHudTargets::Attach() {
  if (built) return;
  attached = 1;
  FreeImages();
  for (int i = 0; i < kImages; ++i) images[i] = image_names[i].empty() ? nullptr : qTwoDLoadImage(image_names[i].c_str());
  // clip_rect names the last column and row inside, draw_clip the first ones outside: a right edge
  // of 639 becomes 640.
  draw_clip = {clip_rect[0], clip_rect[1], clip_rect[2] + 1, clip_rect[3] + 1};
  box_count = 0;
  for (int i = 0; i < HUD_TARGET_BOXES; ++i) {
    CHudTargetBox* box = TakeBox();
    if (!box) break;
    box->Prepare(&draw_clip, name_rgb, desc_font);
    // lock_image is left out of the group on purpose: Update runs it separately, after the group,
    // so that its blink can be published. look_box is not in the group either.
    group.Add(&box->box_image);
    group.Add(&box->frame);
    group.Add(&box->bar);
    group.Add(&box->name);
  }
  look_box.Prepare(&draw_clip, name_rgb, desc_font);
  shoot_text.Printf("%s", QLocMessage(kShootMessage));
  shoot_text.SetAlignment(QTWOD_ALIGN_CENTRE);
  shoot_text.SetPosition(shoot_pos[0], shoot_pos[1]);
  shoot_text.SetColors(shoot_color, shoot_color);
  shoot_text.CreateFont(shoot_font.face.c_str(), shoot_font.height, shoot_font.weight, 0, 0, 0, 0);
  shoot_text.Show(0);
  group.Add(&shoot_text);
  // Has to follow the loading of the images, because it copies their pointers into current_set.
  SetColors(color_mode, name_rgb);
  // TakeBox counted the boxes up while they were prepared; the frame's list starts empty.
  box_count = 0;
  built = 1;
}

void CHudTargets::Detach() {
  if (built) {
    box_count = 0;
    shoot_text.Show(0);
    group.Clear();
    built = 0;
  }
  // Done even when nothing was built. The pointers cleared below lead into the boxes or to world
  // objects, and must not survive into the next Attach.
  for (CHudTargetBox& b : boxes) b.HideAll();
  look_box.HideAll();
  lock_widget = nullptr;
  locked_box = nullptr;
  last_locked = nullptr;
  shoot_for = nullptr;
  look_seen = false;
  FreeImages();
  attached = 0;
}

void CHudTargets::SetColors(int dark, uint32_t rgb) {
  color_mode = dark ? 1 : 0;
  name_rgb = rgb;
  const int base = dark ? FOV_THREAT2 : FOV_THREAT;
  const int arrows = dark ? L_THREAT2 : L_THREAT;
  // Entry 0 is the box for a target in view, 1 to 4 are the arrows left, right, up and down.
  // AddTarget picks by these numbers.
  current_set[0] = images[base];
  for (int i = 0; i < 4; ++i) current_set[i + 1] = images[arrows + i];
  for (CHudTargetBox& b : boxes) b.name.SetColors(rgb, rgb);
  look_box.name.SetColors(rgb, rgb);
}

void CHudTargets::Publish(const CHudClipImage* blinking) {
  if (!table) return;
  table->lock_blink_time = blinking->flash_timer;
  table->lock_blink_phase = blinking->phase;
}

void CHudTargets::PublishNone() {
  if (!table) return;
  // The table's resting values when no lock cue is blinking.
  table->lock_blink_time = 1.0f;
  table->lock_blink_phase = 1;
}

void CHudTargets::PlaceAtEdge(CHudClipImage* image, QImgImage* picture, int code, int sx, int sy) const {
  const int w = HudImageWidth(picture), h = HudImageHeight(picture);
  const int x1 = clip_rect[0], y1 = clip_rect[1], x2 = clip_rect[2], y2 = clip_rect[3];
  int x = 0, y = 0;
  // The codes are 1 left, 2 right, 4 top and 8 bottom. clip_rect's far edges are inside, hence the
  // + 1: with a right edge of 639, a picture 16 wide starts at 624.
  if (code == 1 || code == 2) {
    x = code == 1 ? x1 : x2 - w + 1;
    y = follow(sy, h, y1, y2);
  } else {
    y = code == 4 ? y1 : y2 - h + 1;
    x = follow(sx, w, x1, x2);
  }
  image->SetImage(picture);
  image->SetPosition(x, y);
}

void CHudTargets::ShowInView(CHudTargetBox* box, QImgImage* symbol, const TargetRef& t) {
  const int w = HudImageWidth(symbol), h = HudImageHeight(symbol);
  const int bx = box->screen_x - w / 2, by = box->screen_y - h / 2;
  box->box_image.SetImage(symbol);
  box->box_image.SetPosition(bx, by);
  box->box_image.Show(1);
  box->frame.SetPosition(bx, by);
  const float ratio = t.HealthRatio();
  const int p = armourPercent(ratio);
  // thresholds[0] is the upper limit. With 66 and 33, 50 percent shows WARNBAR and 20 percent
  // DANGERBAR.
  QImgImage* bar = p >= thresholds[0] ? images[GOODBAR] : p >= thresholds[1] ? images[WARNBAR] : images[DANGERBAR];
  // Never more of the bar than its image holds.
  const int bw = std::min(HudTargetBarWidth(ratio, w), HudImageWidth(bar));
  box->bar_source = {0, 0, bw, HudImageHeight(bar)};
  box->bar.SetImage(bar);
  // The image is given the address of a field in its own box, so the rectangle lives as long as
  // the box and boxes must not be moved about.
  box->bar.source_rect = &box->bar_source;
  box->bar.SetPosition(bx + 1, by + h + 2);
  box->bar.Show(1);
  box->name.Printf("%s", t.DisplayName() ? t.DisplayName() : "");
  // The returned height is not used; the call stands between setting the text and reading
  // rendered_width, which centres the name.
  box->name.GetHeight();
  box->name.SetPosition(box->screen_x - box->name.rendered_width / 2, by + h + 6);
  box->name.Show(1);
}

void CHudTargets::AddTarget(const TargetRef* target) {
  // A full list drops further targets without a report, unlike TakeBox.
  if (!built || !target || !target->object || box_count >= HUD_TARGET_BOXES) return;
  CHudTargetBox* box = &boxes[box_count++];
  box->target = *target;
  // last_locked and locked_box still come from an earlier SetLocked here, so locked_box may be a
  // different slot from the one being filled.
  if (target->object == last_locked) {
    if (locked_box) {
      locked_box->lock_image.StartBlink(flash_rate);
      Publish(&locked_box->lock_image);
    } else {
      PublishNone();
    }
  }
  const Vec3 world = target->Position();
  Vec3 screen{0, 0, 0};
  // A code of 0 means the projection found the point in view; otherwise it names the edge to use.
  int code = (project ? project : kModProjectToEdge)(&world, &screen);
  box->projected[0] = screen.x;
  box->projected[1] = screen.y;
  const bool replicate = GetReplicate() != 0;
  box->screen_x = HudScreenInt(screen.x, replicate);
  box->screen_y = HudScreenInt(screen.y, replicate);
  // Entry box_count - 1: the sixtieth box still has its entry.
  g_hud_screen_targets.entries[box_count - 1] = {*target, box->screen_x, box->screen_y};
  if (const CVehicle* p = g_player_vehicle)
    if (p->padlock_target.object && p->padlock_target.object == target->object) {
      look_target = *target;
      look_seen = true;
      look_x = box->screen_x;
      look_y = box->screen_y;
      // Kept before the clip tests below, so it holds the projection's own answer: the view that
      // follows the tracked target is not held to clip_rect.
      look_code = code;
    }
  // The vertical test comes second and wins in a corner: with a clip of 0..639 by 0..479, the
  // point (-5, 500) gets code 1 and then 8. A point inside the clip keeps the projection's code.
  if (box->screen_x < clip_rect[0]) code = 1;
  else if (box->screen_x > clip_rect[2]) code = 2;
  if (box->screen_y < clip_rect[1]) code = 4;
  else if (box->screen_y > clip_rect[3]) code = 8;
  box->edge_code = code;
  if (code == 0) {
    ShowInView(box, allied(*target) ? images[FOV_FRIEND] : current_set[0], *target);
  } else if (code == 1 || code == 2 || code == 4 || code == 8) {
    // An allied target outside the view gets no arrow, though its box and entry stay in the list.
    if (target->Team() > TEAM_ALLIED) {
      const int arrow = code == 1 ? 1 : code == 2 ? 2 : code == 4 ? 3 : 4;
      PlaceAtEdge(&box->box_image, current_set[arrow], code, box->screen_x, box->screen_y);
      box->box_image.Show(1);
    }
  }
}

void CHudTargets::SetLocked(const TargetRef* target) {
  if (!built) return;
  // A null target takes the cue away but leaves last_locked and the table's vehicle alone.
  // Clearing shoot_for lets the shoot message come again at the next lock.
  if (!target || !target->object || target->IsDestroyed()) {
    shoot_text.Show(0);
    shoot_for = nullptr;
    PublishNone();
    lock_widget = nullptr;
    locked_box = nullptr;
    // A kill ends the lock: nothing keeps the dead target.
    if (target && target->object && target->object == last_locked) {
      last_locked = nullptr;
      if (table) table->locked_vehicle = nullptr;
    }
    return;
  }
  locked_box = nullptr;
  // Only boxes filled since the last Update are searched, so a target not added this frame cannot
  // show a cue.
  for (int i = box_count - 1; i >= 0 && !locked_box; --i)
    if (boxes[i].target.object == target->object) locked_box = &boxes[i];
  if (!locked_box) {
    PublishNone();
    lock_widget = nullptr;
    shoot_for = nullptr;
    return;
  }
  lock_widget = &locked_box->lock_image;
  // One message and voice for each new target. shoot_for is set only when the player may shoot, so
  // a lock made with an empty gun is tried again at later calls.
  if (target->object != shoot_for && mayShoot()) {
    shoot_for = target->object;
    CVehicle* p = g_player_vehicle;
    if (g_player_tuning.locked_on_them_sg)
      g_weapon_calls.play_voice(g_player_tuning.locked_on_them_sg, g_player_tuning.locked_on_them_voice_id,
                                kShootSeconds, &p->position, &p->velocity);
    shoot_text.SetTimer(kShootSeconds);
    shoot_text.Show(1);
  }
  // The kind is tested before the cast; a target that is not a vehicle is published as null.
  if (target->object != last_locked && table)
    table->locked_vehicle = target->kind == TARGET_VEHICLE ? static_cast<CVehicle*>(target->object) : nullptr;
  if (CVehicle* p = g_player_vehicle)
    if (!p->padlock_target.object) p->padlock_target = *target;
  last_locked = target->object;
  // The lock picture takes the place of the plain box, while the bar and the name stay.
  locked_box->box_image.Show(0);
  const bool friendly = allied(*target);
  CHudClipImage& lock = locked_box->lock_image;
  const int code = locked_box->edge_code;
  bool shown = false;
  if (code == 0) {
    QImgImage* picture = friendly ? images[FOV_FRIEND] : images[LOCKON_BITMAP];
    lock.SetImage(picture);
    lock.SetPosition(locked_box->screen_x - HudImageWidth(picture) / 2, locked_box->screen_y - HudImageHeight(picture) / 2);
    shown = true;
  } else if ((code == 1 || code == 2 || code == 4 || code == 8) && !friendly) {
    const int which = code == 1 ? L_LOCKON : code == 2 ? R_LOCKON : code == 4 ? U_LOCKON : D_LOCKON;
    PlaceAtEdge(&lock, images[which], code, locked_box->screen_x, locked_box->screen_y);
    shown = true;
  }
  // A friend beyond the edge has no lock picture, so its lock_image stays hidden and Update then
  // drops last_locked.
  if (shown) {
    lock.Show(1);
    lock.StartBlink(flash_rate);
    Publish(&lock);
  }
}

void CHudTargets::ScaleLocked() {
  if (!locked_box) return;
  Vec3 p{locked_box->projected[0], locked_box->projected[1], 0};
  // The point is stored back only when the mapping succeeds and replicate is on, then doubled: a
  // mapped 160 becomes 320. The box's integer position and its images do not move.
  if (kModMapScreenPoint(&p) && GetReplicate()) {
    locked_box->projected[0] = p.x * 2;
    locked_box->projected[1] = p.y * 2;
  }
}

void CHudTargets::Update(float dt) {
  ++ticks;
  // Taken before the list is emptied below; the entries themselves stay readable until the next
  // AddTarget calls overwrite them.
  g_hud_screen_targets.count = box_count;
  if (forward) {
    group.Update(dt);
    if (lock_widget) {
      if (!(lock_widget->display_flags & QTWOD_HIDDEN)) {
        lock_widget->Update(dt);
        Publish(lock_widget);
      } else {
        // Reached when SetLocked has not shown the cue again since the last Update, which hides
        // every box at its end. To hold a lock, SetLocked must therefore be called each frame.
        PublishNone();
        last_locked = nullptr;
      }
    }
  } else if (look_seen && look_code == 0 && HudFacts().camera_follows_tracked) {
    CHudTargetBox& b = look_box;
    b.screen_x = look_x;
    b.screen_y = look_y;
    const bool friendly = allied(look_target);
    if (look_target.object == last_locked) {
      QImgImage* picture = friendly ? images[FOV_FRIEND] : images[LOCKON_BITMAP];
      // Called for the bar, the name and the position; its box picture is then hidden and the lock
      // picture put in the same place.
      ShowInView(&b, picture, look_target);
      b.box_image.Show(0);
      b.lock_image.SetImage(picture);
      b.lock_image.SetPosition(b.box_image.x, b.box_image.y);
      b.lock_image.Show(1);
      b.lock_image.StartBlink(flash_rate);
      Publish(&b.lock_image);
    } else {
      ShowInView(&b, friendly ? images[FOV_FRIEND] : current_set[0], look_target);
      b.lock_image.Show(0);
    }
    // look_box belongs to no group, so its parts are updated, and so drawn, one by one.
    for (CTwoDElement* e : {static_cast<CTwoDElement*>(&b.box_image), static_cast<CTwoDElement*>(&b.lock_image),
                            static_cast<CTwoDElement*>(&b.frame), static_cast<CTwoDElement*>(&b.bar),
                            static_cast<CTwoDElement*>(&b.name)})
      e->Update(dt);
  }
  // The look target counts for one frame only; AddTarget has to find it again.
  look_seen = false;
  look_target = {};
  look_box.HideAll();
  // All boxes are cleared, not just those used, and lock_widget keeps pointing at a lock_image
  // that is now hidden.
  for (int i = 0; i < HUD_TARGET_BOXES; ++i) {
    boxes[i].HideAll();
  }
  box_count = 0;
}
