// The briefing screen: its script read from "briefing.qrd", the commands
// that run one step a frame, the message text and box, and the gauge.
#include "game/frontend/Briefing.h"

#include <cstdio>
#include <cstring>

#include "qImage/qImage.h"
#include "qInput/qInput.h"
#include "qReader/qRdr.h"
#include "qSound/qSound.h"
#include "qTwoD/CTwoDScreenFile.h"
#include "qUtil/qLoc.h"

namespace {

constexpr const char* kBriefingFile = "briefing.qrd";
constexpr const char* kBriefingSet = "BRIEFING";
constexpr const char* kBeepSound = "snd_brief_beep";
constexpr int kGaugeLabelMessage = 36994;
constexpr int kTabStop = 8;

// A program-wide step through the gauge's animation frames.
int g_gauge_frame = 0;

// Arguments count from 1, with the keyword first. v starts at 0 so that an argument that cannot be
// read yields 0.
int intAt(QRdrNode* item, int i) {
  int v = 0;
  qTwoDInt(qTwoDListAt(item, i), &v);
  return v;
}

float floatAt(QRdrNode* item, int i) {
  float v = 0.0f;
  qTwoDFloat(qTwoDListAt(item, i), &v);
  return v;
}

// A missing name gives an empty string, and a long one is cut to the limit in bytes.
std::string textAt(QRdrNode* item, int i, size_t limit) {
  const char* s = qTwoDName(qTwoDListAt(item, i));
  std::string out = s ? s : "";
  if (out.size() > limit) out.resize(limit);
  return out;
}

// ---- The commands ----

class CBriefingFrameOn : public CBriefingCommand {
 public:
  CBriefingFrameOn(QImgImage* image, CTwoDControl* frame) : image_(image), frame_(frame) {}
  // Run returns 1 once the command is finished and 0 to be called again next frame. Even a command
  // that finishes at once uses up one frame, because the screen runs one per update. The image is
  // set again here so that each FRAMEON shows its own.
  int Run(float) override {
    frame_->SetImage(image_);
    frame_->Show(1);
    frame_->MarkDirty();
    return 1;
  }

 private:
  QImgImage* image_;
  CTwoDControl* frame_;
};

// The background is drawn while the control still holds its previous image; only then is the new
// image set, and the background rectangle is taken from it. That last step must therefore follow
// SetImage.
class CBriefingBlitImage : public CBriefingCommand {
 public:
  CBriefingBlitImage(QImgImage* image, CTwoDControl* blit) : image_(image), blit_(blit) {}
  int Run(float) override {
    blit_->DrawBackground();
    blit_->SetImage(image_);
    blit_->SetBackgroundRectFromImage();
    blit_->Show(1);
    blit_->MarkDirty();
    return 1;
  }

 private:
  QImgImage* image_;
  CTwoDControl* blit_;
};

class CBriefingWait : public CBriefingCommand {
 public:
  explicit CBriefingWait(float seconds) : left_(seconds) {}
  int Run(float dt) override {
    left_ -= dt;
    // The time must fall below zero, not just reach it: 0.5 seconds at 0.25 a frame ends on the
    // third call.
    return left_ < 0.0f ? 1 : 0;
  }

 private:
  float left_;
};

class CBriefingClearText : public CBriefingCommand {
 public:
  explicit CBriefingClearText(CBriefingText* text) : text_(text) {}
  int Run(float) override {
    text_->SetText("");
    return 1;
  }

 private:
  CBriefingText* text_;
};

// Types text onto the end of whatever the message already shows, at most one character a frame.
// Consecutive tickers therefore continue each other unless a CLEARTEXT comes between.
class CBriefingTicker : public CBriefingCommand {
 public:
  CBriefingTicker(CBriefingScreen* screen, std::string text, float delay)
      : screen_(screen), text_(std::move(text)), delay_(delay) {}
  int Run(float dt) override {
    CBriefingText& m = screen_->message;
    std::string shown = m.Text();
    since_ += dt;
    // The surplus time is dropped, not carried over: a delay of 0.05 at 0.03 a frame types every
    // second frame.
    if (since_ >= delay_) {
      const char c = next_ < text_.size() ? text_[next_] : '\0';
      // The index also steps once past the end, where c is the terminator and nothing is added.
      // "AB" thus takes three steps, each with a beep, and an empty text takes one.
      ++next_;
      // In the script "~" stands for a new line and "^" for a tab. Once the message is full,
      // further characters are skipped but still take their time.
      if (c != '\0' && shown.size() < BRIEFING_TEXT_MAX) shown += c == '~' ? '\n' : c == '^' ? '\t' : c;
      since_ = 0.0f;
      screen_->Beep();
    }
    // Drawn as written: a typed "%" is a character.
    m.SetText(shown.c_str());
    m.ComputeExtent();
    m.Show(1);
    m.MarkDirty();
    return next_ > text_.size() ? 1 : 0;
  }

 private:
  CBriefingScreen* screen_;
  std::string text_;
  float delay_;
  float since_ = 0.0f;
  size_t next_ = 0;
};

class CBriefingPlaySound : public CBriefingCommand {
 public:
  CBriefingPlaySound(CBriefingScreen* screen, QSndSound* sound, float volume)
      : screen_(screen), sound_(sound), volume_(volume) {}
  int Run(float) override {
    screen_->PlayScriptSound(sound_, volume_);
    return 1;
  }

 private:
  CBriefingScreen* screen_;
  QSndSound* sound_;
  float volume_;
};

// Shows the prompt and waits for a key or for the time to run out. A negative time means that only
// a key ends it.
class CBriefingWaitForKey : public CBriefingCommand {
 public:
  CBriefingWaitForKey(CBriefingScreen* screen, std::string text, float seconds)
      : screen_(screen), text_(std::move(text)), left_(seconds), key_only_(seconds < 0.0f) {}
  int Run(float dt) override {
    CTwoDText& p = screen_->prompt;
    // The hidden flag marks the first call, which fills in and shows the prompt.
    const bool appearing = (p.display_flags & QTWOD_HIDDEN) != 0;
    if (appearing) {
      p.SetText(text_.c_str());
      p.ComputeExtent();
      p.Show(1);
    }
    p.MarkDirty();
    // Read on the first call too, so a key already waiting is used up here.
    const int key = screen_->NextKey();
    // A key pressed before the prompt showed only ends the wait.
    if (key && !appearing) screen_->prompt_answered = 1;
    if (key_only_) return key ? 1 : 0;
    left_ -= dt;
    // Whichever comes first ends the wait; prompt_answered tells the two apart afterwards.
    return left_ < 0.0f || key ? 1 : 0;
  }

 private:
  CBriefingScreen* screen_;
  std::string text_;
  float left_;
  int key_only_;
};

}  // namespace

// Theatre 2, mission 5 gives "C2M5", the section looked up in the briefing file.
std::string BriefingSectionName(int theatre, int mission) {
  char name[32];
  std::snprintf(name, sizeof name, "C%1dM%1d", theatre, mission);
  return name;
}

// ---- CBriefingText ----

void CBriefingText::RenderText() {
  // Text without a tab needs no copy and goes straight to the base class.
  if (!std::strchr(current_text, '\t')) {
    CTwoDText::RenderText();
    return;
  }
  // Tabs become spaces to the next stop of their line, for this drawing only.
  char saved[QTWOD_TEXT_SIZE];
  std::memcpy(saved, current_text, sizeof saved);
  std::string expanded;
  int column = 0;
  for (const char* p = saved; *p; ++p) {
    if (*p == '\t') {
      // At least one space is added before the column is tested, so a tab on a stop moves to the
      // next one. After "AB" it adds six spaces, and the following character lands in column 8.
      do expanded += ' ';
      while (++column % kTabStop);
    } else {
      expanded += *p;
      column = *p == '\n' ? 0 : column + 1;
    }
  }
  qTwoDCopyText(current_text, expanded.c_str());
  CTwoDText::RenderText();
  // The original has to come back because the ticker reads the text again and appends to it;
  // expanded tabs would otherwise become part of the message.
  std::memcpy(current_text, saved, sizeof saved);
}

// ---- CBriefingMessages ----

void CBriefingMessages::NewLine() {
  const int n = GetLineCount();
  if (n == 0) return;
  // The current line advances to the second to last and stays there; from then on the texts move
  // up one line and the last is emptied. With five lines it stops at index 3.
  if (current_line + 1 >= n - 1) {
    for (int i = 0; i + 1 < n; ++i) lines[static_cast<size_t>(i)]->SetText(lines[static_cast<size_t>(i) + 1]->Text());
    lines[static_cast<size_t>(n) - 1]->SetText("");
  } else {
    ++current_line;
  }
  MarkDirty();
}

// ---- CBriefingGauge ----

CBriefingGauge::CBriefingGauge() {
  for (CTwoDElement* e : {static_cast<CTwoDElement*>(&animation), static_cast<CTwoDElement*>(&gauge),
                          static_cast<CTwoDElement*>(&timer_text), static_cast<CTwoDElement*>(&label)})
    group.Add(e);
  // The gauge draws through a pointer to this object's own rectangle, so Update can crop it by
  // writing source. The object must stay at its address, which is why the screen holds it by
  // pointer.
  gauge.source_rect = &source;
}

// The group is emptied while its parts, members of this same object, still exist.
CBriefingGauge::~CBriefingGauge() { group.Clear(); }

void CBriefingGauge::Update(float dt) {
  group.SetActive(1);
  if (frame_count > 0) {
    // The index outlives a single gauge, and the next one may have fewer frames, so it is checked
    // before use. It advances one frame per update, whatever the time step.
    if (g_gauge_frame < 0 || g_gauge_frame >= frame_count) g_gauge_frame = 0;
    animation.SetImage(frames[g_gauge_frame]);
    animation.MarkDirty();
    if (++g_gauge_frame >= frame_count) g_gauge_frame = 0;
  }
  float p = progress < 0.0f ? 0.0f : progress > 1.0f ? 1.0f : progress;
  // Shows the left part of the image in proportion to the progress: a width of 200 at 0.25 shows
  // 50 pixels.
  if (gauge.image) source = {0, 0, static_cast<int>(static_cast<float>(gauge.image->width) * p), gauge.image->height};
  // The page under it is drawn again every frame: so is every part.
  for (CTwoDElement* e = group.first; e; e = e->next) e->MarkDirty();
  group.Update(dt);
}

// ---- CBriefingScreen ----

CBriefingScreen::CBriefingScreen(int theatre, int mission, int vmode) : CTwoDScreen(vmode) {
  Build(qRdrOpen(kBriefingFile, 0), BriefingSectionName(theatre, mission).c_str(), vmode);
}

CBriefingScreen::CBriefingScreen(QRdrNode* tree_in, const char* section_name, int vmode) : CTwoDScreen(vmode) {
  Build(tree_in, section_name, vmode);
}

CBriefingScreen::~CBriefingScreen() {
  // The order matters: the voice stops before its sound set is unloaded, and the elements let go
  // of their images before those are released.
  if (script_voice) qSndStop(script_voice);
  script_voice = nullptr;
  SetActive(0);
  Clear();
  if (gauge) gauge->group.Clear();
  gauge.reset();
  blit.SetImage(nullptr);
  frame.SetImage(nullptr);
  for (QImgImage* image : found_) qImgRelease(image);
  if (set_loaded_) qSndUnloadSet(kBriefingSet);
}

// Records every successful find, repeats included, so that the destructor makes one release for
// each.
QImgImage* CBriefingScreen::Find(const char* name) {
  QImgImage* image = name && *name ? qImgFind(name) : nullptr;
  if (image) found_.push_back(image);
  return image;
}

void CBriefingScreen::Build(QRdrNode* tree_in, const char* section_name, int vmode) {
  next_key = qInNextKey;
  // The origin is added to script positions for the given mode. In mode 6 an OFFSET of 10, 20
  // gives 122, 80.
  switch (vmode) {
    case 2: case 4: origin_x = 0, origin_y = -40; break;
    case 6: origin_x = 112, origin_y = 60; break;
    case 7: origin_x = 192, origin_y = 144; break;
    default: origin_x = origin_y = 0; break;
  }
  offset_x = origin_x, offset_y = origin_y;
  // The script's sounds are the screen's own set: what the loader unloads
  // and loads meanwhile never frees them.
  set_loaded_ = qSndLoadSet(kBriefingSet);
  // The set must be loaded before this and before ReadScript, which looks up its sounds by name.
  beep = qSndFind(kBeepSound);
  // Without a tree or its section there are no commands and no gauge, but the screen is still
  // completed and made active.
  if (tree_in && LoadSection(tree_in, section_name, 0) && section) {
    BindPrimitive(&messages, "MESSAGES");
    BindPrimitive(&prompt, "WAIT");
    ReadScript(qTwoDOwnKey(section, "SCRIPT"));
    ReadTimer(qTwoDOwnKey(section, "TIMER"));
  }
  EndLoad();
  for (CTwoDElement* e : {static_cast<CTwoDElement*>(&frame), static_cast<CTwoDElement*>(&message),
                          static_cast<CTwoDElement*>(&blit)}) {
    Add(e);
    e->SetBackground(page, nullptr);
    // Keeps the hidden bit that ReadScript set through Show(0) and drops the other flags.
    e->display_flags = (e->display_flags & QTWOD_HIDDEN) | QTWOD_REDRAW_ON_DIRTY;
  }
  messages.Show(1);
  prompt.Show(0);
  SetActive(1);
}

// Builds the command queue in script order. Images, sounds and translated texts are looked up now,
// so running a command needs no search. Unknown keywords are skipped.
void CBriefingScreen::ReadScript(QRdrNode* list) {
  const int n = qTwoDListCount(list);
  for (int i = 1; i <= n; ++i) {
    QRdrNode* item = qTwoDListAt(list, i);
    const char* keyword = qTwoDName(qTwoDListAt(item, 1));
    if (!keyword || qTwoDListCount(item) < 1) continue;
    const std::string k = keyword;
    // Takes effect while reading and queues nothing: it shifts the positions read after it, until
    // the next OFFSET. It is measured from the origin, so offsets do not add up.
    if (k == "OFFSET") {
      offset_x = origin_x + intAt(item, 2);
      offset_y = origin_y + intAt(item, 3);
    } else if (k == "FRAMEON") {
      QImgImage* image = Find(qTwoDName(qTwoDListAt(item, 2)));
      frame.SetImage(image);
      frame.Show(0);
      frame.SetPosition(offset_x + intAt(item, 3), offset_y + intAt(item, 4));
      if (image) {
        // The text wraps 20 pixels short of the frame's size, so a 320 by 240 image leaves 300 by
        // 220.
        const QVidRect r = {0, 0, image->width - 20, image->height - 20};
        message.SetWrapRect(&r);
      }
      commands.push_back(std::make_unique<CBriefingFrameOn>(image, &frame));
    } else if (k == "BLITIMAGE") {
      blit.SetPosition(offset_x + intAt(item, 3), offset_y + intAt(item, 4));
      QImgImage* image = Find(qTwoDName(qTwoDListAt(item, 2)));
      blit.Show(0);
      commands.push_back(std::make_unique<CBriefingBlitImage>(image, &blit));
    } else if (k == "WAIT") {
      commands.push_back(std::make_unique<CBriefingWait>(floatAt(item, 2)));
    } else if (k == "CLEARTEXT") {
      commands.push_back(std::make_unique<CBriefingClearText>(&message));
    } else if (k == "TICKERTEXT") {
      const std::string english = textAt(item, 2, BRIEFING_TEXT_MAX);
      std::string text = english.empty() ? "" : QLocString(english.c_str());
      // Cut a second time because the translation can be longer than the English text it was
      // looked up by.
      if (text.size() > BRIEFING_TEXT_MAX) text.resize(BRIEFING_TEXT_MAX);
      int font = -1;
      // The font is optional; a missing or out of range number leaves the message's font as it
      // was.
      if (qTwoDInt(qTwoDListAt(item, 6), &font) && font >= 0 && font < kFonts) ApplyFont(&message, font);
      message.SetPosition(offset_x + intAt(item, 4), offset_y + intAt(item, 5));
      message.SetText("");
      message.Show(0);
      commands.push_back(std::make_unique<CBriefingTicker>(this, text, floatAt(item, 3)));
    } else if (k == "PLAYSOUND") {
      const std::string name = textAt(item, 2, BRIEFING_SOUND_NAME_MAX);
      // A script line without a volume plays at full.
      float volume = 1.0f;
      qTwoDFloat(qTwoDListAt(item, 3), &volume);
      commands.push_back(std::make_unique<CBriefingPlaySound>(this, name.empty() ? nullptr : qSndFind(name.c_str()),
                                                              volume));
    } else if (k == "WAITFORKEY") {
      const std::string english = textAt(item, 2, BRIEFING_TEXT_MAX);
      std::string text = english.empty() ? "" : QLocString(english.c_str());
      if (text.size() > BRIEFING_TEXT_MAX) text.resize(BRIEFING_TEXT_MAX);
      prompt.SetPosition(intAt(item, 3), intAt(item, 4));
      prompt.Show(0);
      commands.push_back(std::make_unique<CBriefingWaitForKey>(this, text, floatAt(item, 5)));
    }
  }
}

void CBriefingScreen::ReadTimer(QRdrNode* block) {
  // A negative count means there is no timer block, and the gauge stays null; other code tests for
  // that.
  if (qTwoDListCount(block) < 0) return;
  gauge = std::make_unique<CBriefingGauge>();
  CBriefingGauge& g = *gauge;
  int bx = 0, by = 0, dx = 0, dy = 0;
  qTwoDPair(qTwoDOwnKey(block, "BITMAPLOC"), 1, &bx, &by);
  bx += origin_x, by += origin_y;
  g.animation.SetPosition(bx, by);
  if (const char* name = qTwoDName(qTwoDOwnKey(block, "GUAGEBITMAP"))) g.gauge.SetImage(Find(name));
  // Cleared before every pair, so a missing key puts the part at the animation's corner instead of
  // reusing the previous offset.
  dx = dy = 0;
  qTwoDPair(qTwoDOwnKey(block, "GUAGELOC"), 1, &dx, &dy);
  g.gauge.SetPosition(bx + dx, by + dy);
  if (g.gauge.image) g.source = {0, 0, g.gauge.image->width, g.gauge.image->height};
  g.progress = 0.0f;
  dx = dy = 0;
  qTwoDPair(qTwoDOwnKey(block, "LABELLOC"), 1, &dx, &dy);
  g.label.SetPosition(bx + dx, by + dy);
  int font = -1;
  if (qTwoDInt(qTwoDOwnKey(block, "LABELFONT"), &font) && font >= 0 && font < kFonts) ApplyFont(&g.label, font);
  g.label.SetText(QLocMessage(kGaugeLabelMessage));
  dx = dy = 0;
  qTwoDPair(qTwoDOwnKey(block, "TIMERLOC"), 1, &dx, &dy);
  g.timer_text.SetPosition(bx + dx, by + dy);
  // Frames are named by the base and a number from 1, and the first one not found ends the series,
  // so the numbering must have no gaps.
  if (const char* base = qTwoDName(qTwoDOwnKey(block, "BITMAP"))) {
    for (int i = 1; i <= BRIEFING_FRAMES_MAX; ++i) {
      char name[128];
      std::snprintf(name, sizeof name, "%s%d", base, i);
      QImgImage* image = Find(name);
      if (!image) break;
      g.frames[g.frame_count++] = image;
    }
  }
  for (CTwoDElement* e = g.group.first; e; e = e->next) {
    e->SetBackground(page, nullptr);
    e->display_flags = (e->display_flags & QTWOD_HIDDEN) | QTWOD_REDRAW_ON_DIRTY;
  }
}

// With network set nothing starts and 0 is returned; the gauge then stands still too, as Update
// drives it only while the queue runs.
int CBriefingScreen::StartScript(int network) {
  if (network) return 0;
  queue_running = 1;
  script_started = 1;
  current = 0;
  return 1;
}

// Stored atomically, so a loader on another thread may call this while the screen reads the value
// in Update.
void CBriefingScreen::SetProgress(float fraction) { progress_.store(fraction); }

void CBriefingScreen::SetLabel(const char* text) {
  if (!text || !gauge) return;
  // The text is only left here under the lock; Update copies it into the label, so the element is
  // touched by the updating thread alone.
  std::lock_guard<std::mutex> lock(label_lock_);
  pending_label_ = text;
  label_changed_ = true;
}

void CBriefingScreen::Beep() {
  // Counted even when the sound was not found.
  ++beeps;
  if (beep) qSndPlay(beep, 1.0f);
}

void CBriefingScreen::PlayScriptSound(QSndSound* sound, float volume) {
  // Only one script sound plays at a time. A null sound just silences the last one.
  if (script_voice) qSndStop(script_voice);
  script_voice = sound ? qSndPlay(sound, volume) : nullptr;
}

int CBriefingScreen::NextKey() { return next_key ? next_key(0) : 0; }

void CBriefingScreen::Update(float dt) {
  if (queue_running) {
    if (current < commands.size()) {
      if (commands[current]->Run(dt)) ++current;
    }
    // Reached in the same frame as the last command finishes, or on the first frame if the script
    // is empty.
    if (current >= commands.size()) script_busy = 0;
  }
  CTwoDScreen::Update(dt);
  // The gauge comes after the base update because the page is redrawn there and would cover it.
  if (queue_running && gauge) {
    gauge->progress = progress_.load();
    {
      std::lock_guard<std::mutex> lock(label_lock_);
      if (label_changed_) gauge->label.SetText(pending_label_.c_str());
      label_changed_ = false;
    }
    gauge->Update(dt);
  }
}
