// Loading a page from its section of a screen file, binding its members and
// switching it on and off with its background sounds.
#include "qTwoD/CTwoDScreen.h"

#include <algorithm>
#include <cstring>

#include "qError/qError.h"
#include "qImage/qImage.h"
#include "qImage/qImgTexture.h"
#include "qReader/qRdr.h"
#include "qRender/qRender.h"
#include "qSound/qSound.h"
#include "qTwoD/CTwoDButton.h"
#include "qTwoD/CTwoDScreenFile.h"
#include "qUtil/qLoc.h"

// The origin is added to positions written in the screen file. An element written at y 100 lands
// at 60 in mode 2, at 160 in mode 6 and at 244 in mode 7; x is never shifted.
void qTwoDScreenOrigin(int vmode, int* x, int* y) {
  *x = 0;
  switch (vmode) {
    case 2:
    case 4: *y = -40; break;  // the 400-line modes
    case 6: *y = 60; break;
    case 7: *y = 144; break;
    default: *y = 0; break;
  }
}

CTwoDScreen::CTwoDScreen(int vmode) : CTwoDInputGroup(1) { qTwoDScreenOrigin(vmode, &origin_x, &origin_y); }

CTwoDScreen::~CTwoDScreen() {
  StopSounds();
  EndLoad();
  qVidFreeImage(backdrop);
  qVidFreeImage(page);
  // The cursor may be screen_cursor, a member of this object, so it is let go before the members
  // are destroyed.
  SetCursor(nullptr);
}

// A file that cannot be opened leaves the current tree and section in place. An opened tree passes
// to the screen, which frees it in EndLoad.
QRdrNode* CTwoDScreen::Load(const char* file_name, const char* section_name, int skip_captures) {
  QRdrNode* opened = qRdrOpen(file_name, 0);
  if (!opened) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "No screen file %s", file_name ? file_name : "");
    return nullptr;
  }
  return LoadSection(opened, section_name, skip_captures);
}

QRdrNode* CTwoDScreen::LoadSection(QRdrNode* tree_in, const char* section_name, int skip_captures) {
  // Loading another section from the tree already held must not free it, or tree_in would dangle.
  // A different tree, or null, releases the old one.
  if (tree != tree_in) EndLoad();
  tree = tree_in;
  section = nullptr;
  if (!tree) return nullptr;
  captures_skipped = skip_captures != 0;
  // Each path from here has to reach qVidUnlockBack at the end, so no return may be added in
  // between; the null check above leaves before the lock.
  qVidLockBack();
  qVidFreeImage(backdrop);
  qVidFreeImage(page);
  backdrop = page = nullptr;
  // Taken before the page draws anything, so it holds the picture that lies beneath the page.
  if (!captures_skipped) backdrop = qVidCaptureBuffer(1);
  if (const char* shared = qRdrGetString(tree, "SHARED_IMAGE_PATH")) qImgAddPath(shared);
  QRdrNode* found = section_name ? qRdrFindKey(tree, section_name) : nullptr;
  if (found && found->type == QRDR_LIST) {
    section = found;
    if (const char* dir = qTwoDName(qTwoDOwnKey(section, "IMAGE_PATH"))) qImgAddPath(dir);
    // Fonts come first because ReadTexts applies them by number while it builds each text.
    ReadFonts(qTwoDOwnKey(section, "FONTS"));
    ReadImages(qTwoDOwnKey(section, "BACKGROUND_IMAGES"));
    ReadVideos(qTwoDOwnKey(section, "BACKGROUND_VIDEOS"));
    ReadTexts(qTwoDOwnKey(section, "BACKGROUND_TEXT"));
    if (!captures_skipped) {
      // The background is drawn once and kept as every element's patch.
      SetActive(1);
      // A time step of zero draws the background without advancing anything that runs on time.
      Update(0.0f);
      page = qVidCaptureBuffer(1);
      SetActive(0);
      // The page was drawn only to be captured; this puts the earlier picture back.
      DrawBackdrop();
    }
    // Cursor and sounds are read after the capture, so on a first load the brief activation above
    // starts no sounds and has no cursor from this section.
    ReadCursor(qTwoDOwnKey(section, "CURSOR"));
    ReadSounds(qTwoDOwnKey(section, "BACKGROUND_SOUNDS"));
  } else {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "No screen %s", section_name ? section_name : "");
  }
  qVidUnlockBack();
  return tree;
}

// Font faces are names taken from the tree, so they are dropped with it. Members must be bound
// before this call: afterwards FindEntry finds no section and ApplyFont would pass a null face.
void CTwoDScreen::EndLoad() {
  tree = qRdrFree(tree);
  section = nullptr;
  for (CTwoDScreenFont& f : fonts) f.face = nullptr;
}

namespace {

// Entries past a list's limit are left out.
int entries(const QRdrNode* list, int limit) { return std::min(qTwoDListCount(list), limit); }

bool fontNumberValid(int n) {
  if (n >= 0 && n < CTwoDScreen::kFonts) return true;
  qErrReport(QERR_DATA, __FILE__, __LINE__, "Font number %d is not 0..%d", n, CTwoDScreen::kFonts - 1);
  return false;
}

}  // namespace

// The first item of an entry, not its place in the list, picks the font slot, so entries may come
// in any order and a later one with the same number writes over the earlier.
void CTwoDScreen::ReadFonts(QRdrNode* list) {
  const int n = entries(list, kFontLimit);
  for (int i = 1; i <= n; ++i) {
    QRdrNode* e = qTwoDListAt(list, i);
    int index = -1;
    if (!qTwoDInt(qTwoDListAt(e, 1), &index) || !fontNumberValid(index)) continue;
    CTwoDScreenFont& f = fonts[index];
    f.used = 1;
    f.face = qTwoDName(qTwoDListAt(e, 2));
    qTwoDInt(qTwoDListAt(e, 3), &f.size);
    QRdrNode* colour = qTwoDListAt(e, 4);
    // The colour comes in two forms. If its first item is itself a list, it is a pair, text colour
    // then background colour, and the text gets an opaque background; otherwise it is one text
    // colour on a transparent background.
    if (qTwoDListCount(qTwoDListAt(colour, 1)) >= 0) {
      qTwoDColor(qTwoDListAt(colour, 1), &f.text_color);
      qTwoDColor(qTwoDListAt(colour, 2), &f.background_color);
      f.background_mode = QTWOD_BACK_OPAQUE;
    } else {
      qTwoDColor(colour, &f.text_color);
      f.background_mode = QTWOD_BACK_TRANSPARENT;
    }
    qTwoDInt(qTwoDListAt(e, 5), &f.shadow);
    qTwoDInt(qTwoDListAt(e, 6), &f.weight);
    QRdrNode* align = qTwoDListAt(e, 7);
    // A missing alignment means left, while a word other than these three keeps the slot's earlier
    // alignment.
    if (!align) {
      f.alignment = QTWOD_ALIGN_LEFT;
    } else if (const char* word = qTwoDName(align)) {
      if (std::strcmp(word, "LEFT") == 0) f.alignment = QTWOD_ALIGN_LEFT;
      else if (std::strcmp(word, "CENTER") == 0) f.alignment = QTWOD_ALIGN_CENTRE;
      else if (std::strcmp(word, "RIGHT") == 0) f.alignment = QTWOD_ALIGN_RIGHT;
    }
  }
}

void CTwoDScreen::ReadImages(QRdrNode* list) {
  const int n = entries(list, kImageLimit);
  for (int i = 0; i < n; ++i) {
    QRdrNode* e = qTwoDListAt(list, i + 1);
    CTwoDControl& c = images[i];
    c.LoadImage(qTwoDName(e));
    int px = 0, py = 0;
    if (qTwoDPair(e, 2, &px, &py)) c.SetPosition(origin_x + px, origin_y + py);
    // Keeps only the hidden bit of the old flags, so that dirty bits and other settings start
    // afresh.
    c.display_flags = (c.display_flags & QTWOD_HIDDEN) | QTWOD_REDRAW_ON_DIRTY;
    c.Show(1);
    c.MarkDirty();
    Add(&c);
  }
}

void CTwoDScreen::ReadVideos(QRdrNode* list) {
  const int n = entries(list, kVideoLimit);
  for (int i = 0; i < n; ++i) {
    QRdrNode* e = qTwoDListAt(list, i + 1);
    CTwoDVideo& v = videos[i];
    v.Open(qTwoDName(e));
    int px = 0, py = 0;
    if (qTwoDPair(e, 2, &px, &py)) v.SetPosition(origin_x + px, origin_y + py);
    uint32_t key = 0;
    // The key colour has red in its low byte: 0xFF8040 is taken apart as red 0x40, green 0x80 and
    // blue 0xFF before it is packed for the video mode.
    if (qTwoDColor(qTwoDListAt(e, 4), &key))
      v.SetColorKey(qVidPackColor(key & 0xFF, key >> 8 & 0xFF, key >> 16 & 0xFF));
    v.Show(1);
    v.MarkDirty();
    // Videos erase from the backdrop, since the page image is captured only after they have been
    // drawn. The backdrop is null when captures are skipped.
    v.SetBackground(backdrop, nullptr);
    v.FitBackground();
    Add(&v);
  }
}

void CTwoDScreen::ReadTexts(QRdrNode* list) {
  const int n = entries(list, kTextLimit);
  for (int i = 0; i < n; ++i) {
    QRdrNode* e = qTwoDListAt(list, i + 1);
    const char* english = qTwoDName(qTwoDListAt(e, 1));
    int px = 0, py = 0, font = 0;
    // A bad entry is left out, but its slot stays reserved, so later texts keep the slot that
    // matches their place in the list. The number reported counts from 0.
    if (!english || !qTwoDPair(e, 2, &px, &py) || !qTwoDInt(qTwoDListAt(e, 4), &font)) {
      qErrReport(QERR_DATA, __FILE__, __LINE__, "Background text %d needs a text, x, y and a font", i);
      continue;
    }
    CTwoDFlashText& t = texts[i];
    // Drawn as written: a "%" in a screen file is no format directive.
    t.SetText(QLocString(english));
    t.SetPosition(origin_x + px, origin_y + py);
    ApplyFont(&t, font);
    t.Show(1);
    Add(&t);
  }
}

void CTwoDScreen::ReadCursor(QRdrNode* entry) {
  if (qTwoDListCount(entry) < 0) return;
  if (const char* bitmap = qTwoDName(qTwoDOwnKey(entry, "BITMAP"))) {
    screen_cursor.LoadBitmap(bitmap);
    SetCursor(&screen_cursor);
  }
  int flag = 0;
  if (qTwoDInt(qTwoDOwnKey(entry, "CENTER"), &flag)) screen_cursor.centred = flag;
  // Capture is on unless the entry says otherwise, whereas a missing CENTER leaves the cursor's
  // centring as it was.
  flag = 1;
  qTwoDInt(qTwoDOwnKey(entry, "CAPTURE"), &flag);
  screen_cursor.SetCapture(flag);
}

// Only fills the table; SetActive starts the voices. An entry without a name gets a null sound,
// which SetActive skips, and a missing volume means full volume, 1.
void CTwoDScreen::ReadSounds(QRdrNode* list) {
  const int n = entries(list, kSoundLimit);
  for (int i = 0; i < n; ++i) {
    QRdrNode* e = qTwoDListAt(list, i + 1);
    BackgroundSound& s = sounds[i];
    const char* name = qTwoDName(e);
    s.sound = name ? qSndFind(name) : nullptr;
    s.volume = 1.0f;
    qTwoDFloat(qTwoDListAt(e, 2), &s.volume);
  }
}

// Returns 0 and leaves the text untouched when the number is out of range, which is also reported,
// or when no font entry filled that slot.
int CTwoDScreen::ApplyFont(CTwoDText* text, int n) {
  if (!text || !fontNumberValid(n)) return 0;
  const CTwoDScreenFont& s = fonts[n];
  if (!s.used) return 0;
  text->SetAlignment(s.alignment);
  text->CreateFont(s.face, s.size, s.weight, 0, 0, 0, 2);
  // Both ends of the text's colour range get the same value, so the text comes out in one plain
  // colour.
  text->SetColors(s.text_color, s.text_color);
  text->shadow = s.shadow;
  text->shadow_dx = text->shadow_dy = 1;
  text->background_mode = s.background_mode;
  text->background_color = s.background_color;
  return 1;
}

QRdrNode* CTwoDScreen::FindEntry(const char* list_key, const char* name) {
  if (!section || !name) return nullptr;
  QRdrNode* entry = qTwoDOwnKey(qTwoDOwnKey(section, list_key), name);
  return qTwoDListCount(entry) >= 0 ? entry : nullptr;
}

// The result is 0 whether or not the entry was found, so it cannot serve as a test. OnLoaded runs
// only after a found entry has been loaded.
int CTwoDScreen::BindButton(CTwoDButton* button, const char* name) {
  QRdrNode* entry = button ? FindEntry("BUTTONS", name) : nullptr;
  if (!entry) return 0;
  button->Load(entry, this);
  button->OnLoaded();
  return 0;
}

int CTwoDScreen::BindPrimitive(CTwoDElement* e, const char* name, const CTwoDLineKeys* line) {
  QRdrNode* entry = e ? FindEntry("PRIMITIVES", name) : nullptr;
  if (!entry) return 0;
  Add(e);
  // One function serves all element types: image and font keys apply only where the cast succeeds,
  // and colour and end points go through the setters the caller passes in line.
  auto* control = dynamic_cast<CTwoDControl*>(e);
  auto* text = dynamic_cast<CTwoDText*>(e);
  if (const char* bitmap = qTwoDName(qTwoDOwnKey(entry, "BITMAP")); bitmap && control) control->LoadImage(bitmap);
  int a = 0, b = 0;
  if (qTwoDPair(qTwoDOwnKey(entry, "POSITION"), 1, &a, &b)) e->SetPosition(origin_x + a, origin_y + b);
  if (qTwoDPair(qTwoDOwnKey(entry, "WORDWRAP"), 1, &a, &b)) {
    const QVidRect wrap = {0, 0, a, b};
    e->SetWrapRect(&wrap);
  }
  if (qTwoDInt(qTwoDOwnKey(entry, "FONT"), &a) && text) ApplyFont(text, a);
  uint32_t colour = 0;
  if (line && line->set_color && qTwoDColor(qTwoDOwnKey(entry, "COLOR"), &colour))
    line->set_color(e, qVidPackColor(colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF));
  // Has to follow POSITION, because both forms start from the element's x and y. From (100, 50), a
  // relative end of (10, 5) gives (110, 55). If both keys are present the absolute one wins, being
  // applied last.
  if (line && line->set_ends) {
    if (qTwoDPair(qTwoDOwnKey(entry, "ENDP_REL"), 1, &a, &b)) line->set_ends(e, e->x, e->y, e->x + a, e->y + b);
    // The end point as written: the origin moves only the start.
    if (qTwoDPair(qTwoDOwnKey(entry, "ENDP_ABS"), 1, &a, &b)) line->set_ends(e, e->x, e->y, a, b);
  }
  // Nothing of the element has been drawn yet, so its patch starts with no width or height.
  const QVidRect empty = {e->x, e->y, e->x, e->y};
  e->SetBackground(page, &empty);
  e->display_flags = (e->display_flags & QTWOD_HIDDEN) | QTWOD_REDRAW_ON_DIRTY;
  return 0;
}

// Clearing each voice makes a repeated call harmless, as when the destructor follows a
// deactivation.
void CTwoDScreen::StopSounds() {
  for (BackgroundSound& s : sounds) {
    if (s.voice) qSndStop(s.voice);
    s.voice = nullptr;
  }
}

void CTwoDScreen::SetActive(int flag) {
  if (flag) {
    // A voice kept from an earlier activation is stopped, not lost playing.
    for (BackgroundSound& s : sounds) {
      if (!s.sound) continue;
      if (s.voice) qSndStop(s.voice);
      s.voice = qSndPlay(s.sound, s.volume);
    }
    // The screen may have shown something else in the meantime, so each child has to draw again.
    MarkAllDirty();
    // The pixels under the cursor were saved over an earlier picture: the
    // first frame must not put them back.
    if (cursor) cursor->SetBackground(nullptr, nullptr);
  } else {
    StopSounds();
  }
  CTwoDInputGroup::SetActive(flag);
}

void CTwoDScreen::DrawBackdrop() {
  if (backdrop) qRndrBlit(backdrop, 0, 0, 0, nullptr);
}

void CTwoDScreen::MarkAllDirty() {
  for (CTwoDElement* e = first; e; e = e->next) e->MarkDirty();
}

// Compares addresses with the screen's own arrays, so only images and videos read from the section
// count; background texts do not.
bool CTwoDScreen::IsBackground(const CTwoDElement* e) const {
  for (const CTwoDControl& c : images)
    if (e == &c) return true;
  for (const CTwoDVideo& v : videos)
    if (e == &v) return true;
  return false;
}

// Tells whether a foreground element will draw on a buffer page where some background element will
// not. The have bits are ANDed, so one clean background is enough to clear a page's bit.
bool CTwoDScreen::AnyChildToDraw() {
  // Pages a foreground element will draw on that the background will not.
  uint32_t need = 0, have = QTWOD_DIRTY_A | QTWOD_DIRTY_B;
  bool any_background = false;
  for (CTwoDElement* e = first; e; e = e->next) {
    const uint32_t dirty = e->display_flags & (QTWOD_DIRTY_A | QTWOD_DIRTY_B);
    if (IsBackground(e)) {
      have &= dirty;
      any_background = true;
    } else if (!dynamic_cast<CTwoDFlashText*>(e)) {
      need |= dirty;  // flash texts draw every frame whatever their bits
    }
  }
  // If a button is dirty on page A and an image is clean there, need has A, have lacks it, and the
  // result is true. Once all backgrounds are dirty on A it is false, as they will be redrawn
  // anyway. Without any background there is nothing to redraw beneath.
  return any_background && (need & ~have) != 0;
}

// When captures exist this does nothing, since elements then erase from the page image. After
// marking, the backgrounds are dirty too, so asking again before the draw would mark nothing more.
void CTwoDScreen::BeforeDraw() {
  // Nothing erases itself on a page without captures: the background is
  // drawn again beneath whatever changed, and every element over it.
  if (captures_skipped && AnyChildToDraw()) MarkAllDirty();
}
