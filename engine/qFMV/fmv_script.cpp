// The movie sequences: "fmv.qrd" read into a list of actions, and the list
// played on the clock, one action after another.
#include "qFMV/CQFmvPlayer.h"

#include <algorithm>
#include <cstring>

#include "platform/plat_file.h"
#include "platform/plat_time.h"
#include "platform/plat_window.h"
#include "qError/qError.h"
#include "qFMV/qFMV.h"
#include "qImage/qImage.h"
#include "qImage/qImgTexture.h"
#include "qInput/qInput.h"
#include "qReader/qRdr.h"
#include "qRender/qRender.h"
#include "qSound/qSound.h"
#include "qUtil/qUtlDrive.h"
#include "qUtil/qUtlRunning.h"
#include "qVideo/qVideo.h"

namespace {

// In characters; CQFmvSound cuts longer names to this length.
constexpr size_t kSoundNameMax = 50;
constexpr int kCdRomDrive = 5;
constexpr uint32_t kStepMs = 10;  // between steps: the movies' frames are longer

double nowSeconds() { return static_cast<double>(platTimeMicros()) / 1e6; }

// Start adds to it only when the player has actions.
std::vector<QFmvStarted> g_started;

void present() { qVidPresent(nullptr, nullptr, 1, 1); }

QVidRect wholeBack() { return {0, 0, qVidGetBackWidth(), qVidGetBackHeight()}; }

// The list's element i (from 1), or null past its end.
QRdrNode* item(QRdrNode* list, int i) {
  // Element 0 holds the element count with itself included: a list of three items stores 4 there,
  // so i may be 1 to 3. A null or non-list node gives null, which lets calls be chained on
  // optional items.
  if (!list || list->type != QRDR_LIST) return nullptr;
  return i < list->value.list[0].value.i ? &list->value.list[i] : nullptr;
}
int count(QRdrNode* list) { return list && list->type == QRDR_LIST ? list->value.list[0].value.i - 1 : 0; }
const char* text(QRdrNode* n) { return n && n->type == QRDR_STRING ? n->value.text : nullptr; }
// Takes both number types; a missing or other node gives the fallback, which is how an action's
// optional values get their defaults.
double number(QRdrNode* n, double fallback = 0.0) {
  if (n && n->type == QRDR_FLOAT) return n->value.f;
  if (n && n->type == QRDR_INT) return n->value.i;
  return fallback;
}

// ---- Images ----

class CQFmvImage : public CQFmvAction {
 public:
  // mode 0 SHOWIMAGE, 1 LOADIMAGE, 2 BLITIMAGE.
  CQFmvImage(const char* name, int mode, int x, int y) : name_(name), mode_(mode), x_(x), y_(y) {}
  ~CQFmvImage() override { qImgRelease(image_); }
  // All the work is done here, and Update's 0 ends the action at the next step. The image is
  // looked up once and held until the destructor, so a replay uses it again.
  void Begin(double elapsed) override {
    CQFmvAction::Begin(elapsed);
    if (!image_) image_ = qImgFind(name_.c_str());
    if (!image_) {
      qErrReport(QERR_DATA, __FILE__, __LINE__, "fmv image %s not found", name_.c_str());
      return;
    }
    // Under Direct3D both buffers of the flip chain get the picture.
    int passes = (mode_ != 1 && qVidHardwareMode == QVID_DRIVER_DIRECT3D) ? 2 : 1;
    // Draws and presents in each pass, so after the first flip the second pass fills the other
    // buffer.
    for (int i = 0; i < passes; ++i) {
      if (mode_ == 2) {
        qRndrBlit(image_, x_, y_, 0, nullptr);
      } else if (qVidHardwareMode == QVID_DRIVER_EXCLUSIVE) {
        qRndrBlit(image_, 0, 0, 0, nullptr);
      } else {
        QVidRect r = wholeBack();
        QVidDriverTable.blit_image(image_, 0, nullptr, &r);
      }
      // LOADIMAGE leaves its picture on the back buffer unseen, where a following fade can capture
      // it or the end of a WAIT can present it.
      if (mode_ != 1) present();
    }
  }
  int Update(double) override { return 0; }

 private:
  std::string name_;
  int mode_, x_, y_;
  QImgImage* image_ = nullptr;
};

// ---- Time ----

class CQFmvWait : public CQFmvAction {
 public:
  explicit CQFmvWait(double seconds) : seconds_(seconds) {}
  // With start 2.0 and 1.5 seconds it runs until 3.5; zero seconds ends at the first Update.
  int Update(double elapsed) override { return elapsed < start + seconds_; }
  void End() override { present(); }

 private:
  double seconds_;
};

// Captures the back buffer once, then redraws that picture under a new tint at each step. Tinting
// the back buffer again and again instead would make the tints pile up.
class CQFmvFade : public CQFmvAction {
 public:
  CQFmvFade(uint32_t colour, double seconds, double intensity, bool in)
      : colour_(colour), seconds_(seconds), intensity_(intensity), in_(in) {}
  ~CQFmvFade() override { qVidFreeImage(picture_); }
  void Begin(double elapsed) override {
    CQFmvAction::Begin(elapsed);
    qVidFreeImage(picture_);
    picture_ = qVidCaptureBuffer(QVID_BUFFER_BACK);
  }
  int Update(double elapsed) override {
    // With start 1.0 and 2 seconds, elapsed 1.5 gives 0.25: FADEIN tints with a quarter of the
    // intensity, FADEOUT with three quarters. So FADEIN moves towards the colour and FADEOUT away
    // from it. Zero seconds goes straight to the end value, without a division by zero.
    double f = seconds_ > 0.0 ? std::clamp((elapsed - start) / seconds_, 0.0, 1.0) : 1.0;
    if (!in_) f = 1.0 - f;
    if (picture_) qRndrBlit(picture_, 0, 0, 0, nullptr);
    qRndrSetTint(colour_, nullptr, intensity_ * f);
    qRndrApplyTint();
    present();
    // Tested after drawing, so the step that ends the fade has already shown its final value.
    return elapsed < start + seconds_;
  }
  void End() override {
    qRndrSetTint(colour_, nullptr, 0.0);  // nothing of the fade stays pending
    qVidFreeImage(picture_);
    picture_ = nullptr;
  }

 private:
  uint32_t colour_;
  double seconds_, intensity_;
  bool in_;
  QImgImage* picture_ = nullptr;
};

class CQFmvBlur : public CQFmvAction {
 public:
  CQFmvBlur(int passes, int type) : passes_(passes), type_(type) {}
  void Begin(double elapsed) override {
    CQFmvAction::Begin(elapsed);
    QVidRect r = wholeBack();
    for (int i = 0; i < passes_; ++i) qRndrBlur(&r, type_);
    present();
  }
  int Update(double) override { return 0; }

 private:
  int passes_, type_;
};

// ---- Movies and sound ----

// The movie's path in the movie directory, else on the first CD-ROM drive
// that has it.
std::string moviePath(const std::string& dir, const std::string& file) {
  std::string relative = dir.empty() ? file : dir + "\\" + file;
  if (platPathExists(relative.c_str())) return relative;
  if (const char* found = qUtlFindOnDrive(kCdRomDrive, relative.c_str())) return found;
  // Found nowhere, the relative path is still handed to the player.
  return relative;
}

// Follows the clock rather than counting steps: a late step decodes the frames it missed but shows
// only the newest. The stream is open only between Begin and End.
class CQFmvAvi : public CQFmvAction {
 public:
  CQFmvAvi(std::string path, int streamed) : path_(std::move(path)), streamed_(streamed) {}
  void Begin(double elapsed) override {
    CQFmvAction::Begin(elapsed);
    stream_ = std::make_unique<CQAviStream>(path_.c_str(), streamed_);
    shown_ = 0;
  }
  int Update(double elapsed) override {
    if (!stream_ || !stream_->HasVideo()) return 0;
    const double due_frame = stream_->FrameAt(elapsed - start);
    // Compared before the cast, so a time past the end never becomes a frame index.
    if (due_frame >= stream_->GetFrameCount()) return 0;
    const auto due = static_cast<int>(due_frame);
    // Every frame is decoded in turn: run-length frames build on the one before.
    if (due >= shown_) {
      while (shown_ <= due) stream_->ReadFrame(shown_++);
      // With shown_ at 3 and frame 5 due, frames 3, 4 and 5 are decoded, only 5 is shown, and
      // shown_ becomes 6. Later steps with 5 still due draw nothing.
      qFmvShowFrame(stream_->GetPixels(), stream_->GetWidth(), stream_->GetHeight(), stream_->GetPitch(), nullptr);
    }
    return 1;
  }
  void End() override { stream_.reset(); }

 private:
  std::string path_;
  int streamed_;
  std::unique_ptr<CQAviStream> stream_;
  int shown_ = 0;
};

// The play command is sent with the wait flag, so Begin holds up the sequence for the whole movie
// and Update has nothing left to do. The sequence clock runs on meanwhile.
class CQFmvMci : public CQFmvAction {
 public:
  CQFmvMci(std::string path, PlatWindow* window) : path_(std::move(path)), window_(window) {}
  void Begin(double elapsed) override {
    CQFmvAction::Begin(elapsed);
    player_ = std::make_unique<CQMciPlayer>(path_.c_str(), window_);
    QVidRect r = wholeBack();
    player_->SetDestRect(&r);
    player_->Play(0, -1, 0);
  }
  int Update(double) override { return 0; }
  void End() override {
    if (!player_) return;
    // The movie's last picture stays on the screen across the device's close.
    QImgImage* last = qVidCaptureBuffer(QVID_BUFFER_PRIMARY);
    showAgain(last);
    // The device holds a pointer to the player, so it is closed before the player is destroyed.
    player_->Stop();
    showAgain(last);
    qVidFreeImage(last);
    player_.reset();
  }

 private:
  static void showAgain(QImgImage* picture) {
    if (picture) qRndrBlit(picture, 0, 0, 0, nullptr);
    present();
  }
  std::string path_;
  PlatWindow* window_;
  std::unique_ptr<CQMciPlayer> player_;
};

// Update ends the action at once, so the sound plays on under the actions that follow. The voice
// is kept only so that a replay can stop the earlier one.
class CQFmvSound : public CQFmvAction {
 public:
  explicit CQFmvSound(const char* name) : name_(std::string(name).substr(0, kSoundNameMax)) {}
  void Begin(double elapsed) override {
    CQFmvAction::Begin(elapsed);
    if (voice_) qSndStop(voice_);
    voice_ = qSndPlay(qSndFind(name_.c_str()), 1.0f);
  }
  int Update(double) override { return 0; }

 private:
  std::string name_;
  QSndVoice* voice_ = nullptr;
};

}  // namespace

// Runs on its own clock from 0 and looks at no keys or window events, so only the action itself
// can end it.
void CQFmvAction::RunBlocking() {
  const double t0 = static_cast<double>(platTickCount()) / 1000.0;
  Begin(0.0);
  while (Update(static_cast<double>(platTickCount()) / 1000.0 - t0)) platSleep(kStepMs);
  End();
}

// A later start can move the vector's storage, so don't keep pointers to its elements.
const std::vector<QFmvStarted>& qFmvStartedSequences() { return g_started; }

CQFmvPlayer::CQFmvPlayer(const char* file, const char* sequence, PlatWindow* owner, int (*pump)())
    : window(owner ? owner : qutl_main_window ? qutl_main_window : platMainWindow()), pump_events(pump) {
  if (file && sequence) Load(file, sequence);
}

CQFmvPlayer::~CQFmvPlayer() = default;

// Adds to the actions already there; call FreeActions(1) first for an empty list.
int CQFmvPlayer::Load(const char* file, const char* sequence) {
  QRdrNode* tree = qRdrOpen(file, 0);
  if (!tree) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Failed to find FMV definitions (fmv.qrd)");
    return -1;
  }
  sequence_name = sequence ? sequence : "";
  // Must be set before the loop, which builds the movie paths from it. A file without the key
  // keeps the earlier path.
  if (const char* path = qRdrGetString(tree, "FMV_PATH")) movie_path = path;
  if (const char* path = qRdrGetString(tree, "IMAGE_PATH")) qImgAddPath(path);
  QRdrNode* list = sequence ? qRdrFindKey(tree, sequence) : nullptr;
  int items = count(list);
  for (int i = 1; i <= items; ++i) {
    QRdrNode* action = item(list, i);
    if (action->type != QRDR_LIST) {
      qErrReport(QERR_DATA, __FILE__, __LINE__, "Error in parsing fmv actions:  file=%s, tag=%s", file, sequence);
      items = 0;
      break;
    }
    // An item with an unknown key, or without a name it needs, makes no action but still counts in
    // the result: five items with one unknown return 5 and add four actions.
    const char* key = text(item(action, 1));
    const char* name = text(item(action, 2));
    std::unique_ptr<CQFmvAction> a;
    if (!key) {
    } else if (!std::strcmp(key, "SHOWIMAGE") && name) {
      a = std::make_unique<CQFmvImage>(name, 0, 0, 0);
    } else if (!std::strcmp(key, "LOADIMAGE") && name) {
      a = std::make_unique<CQFmvImage>(name, 1, 0, 0);
    } else if (!std::strcmp(key, "BLITIMAGE") && name) {
      a = std::make_unique<CQFmvImage>(name, 2, static_cast<int>(number(item(action, 3))),
                                       static_cast<int>(number(item(action, 4))));
    } else if (!std::strcmp(key, "WAIT")) {
      a = std::make_unique<CQFmvWait>(number(item(action, 2)));
    } else if (!std::strcmp(key, "FADEIN") || !std::strcmp(key, "FADEOUT")) {
      QRdrNode* rgb = item(action, 2);
      // A missing channel counts as 0, so an entry without a colour list fades with black.
      auto channel = [&](int c) { return std::clamp(static_cast<int>(number(item(rgb, c))), 0, 255); };
      a = std::make_unique<CQFmvFade>(qVidPackColor(channel(1), channel(2), channel(3)), number(item(action, 3)),
                                      number(item(action, 4), 1.0), key[4] == 'I');
    } else if (!std::strcmp(key, "PLAYAVI") && name) {
      a = std::make_unique<CQFmvAvi>(moviePath(movie_path, name), static_cast<int>(number(item(action, 3))));
    } else if (!std::strcmp(key, "PLAYMCI") && name) {
      a = std::make_unique<CQFmvMci>(moviePath(movie_path, name), window);
    } else if (!std::strcmp(key, "BLUR") || !std::strcmp(key, "BLURH") || !std::strcmp(key, "BLURV")) {
      // For plain "BLUR" key[4] is the terminating zero, which gives type 3.
      int type = key[4] == 'H' ? 1 : key[4] == 'V' ? 2 : 3;
      a = std::make_unique<CQFmvBlur>(static_cast<int>(number(item(action, 2))), type);
    } else if (!std::strcmp(key, "PLAYSOUND") && name) {
      a = std::make_unique<CQFmvSound>(name);
    }
    if (a) actions.push_back(std::move(a));
  }
  // The actions copied their strings, so none of them points into the tree.
  qRdrFree(tree);
  current = actions.size();
  return items;
}

// Load's result is not looked at: actions read before a bad item, or left from an earlier load,
// are played.
int CQFmvPlayer::Play(const char* file, const char* sequence) {
  Load(file, sequence);
  return Run();
}

void CQFmvPlayer::Start() {
  // With no actions this leaves the player idle, so the first Step returns 0 and nothing is
  // recorded as started.
  current = actions.size();
  if (actions.empty()) return;
  const QVidRect r = wholeBack();
  qRndrSetTarget(qVidGetBackPixels(), &r, 16, qVidGetBackPitch());
  qRndrSetEffectTarget(qVidGetBackPixels(), r.right, r.bottom, qVidGetBackPitch());
  qSndLoadSet("FMV");
  // Drops keys pressed earlier, which would otherwise end the sequence at its first step.
  qInKbdFlush();
  // Taken after the sound set is loaded, so the loading does not use up the first action's time.
  start_time = nowSeconds();
  g_started.push_back({sequence_name, platTimeMicros()});
  current = 0;
  actions[0]->Begin(0.0);
}

int CQFmvPlayer::Step(double now) {
  if (current >= actions.size()) return 0;
  // A key, or the window closing, ends the whole sequence. The window's
  // events go first: they bring the keys that the poll below would take.
  if ((pump_events && pump_events()) || qInNextKey(0)) {
    // Only the running action has begun, so only it gets an End. Sounds outlive their actions and
    // have to be stopped separately.
    actions[current]->End();
    QSndSnapshot* playing = qSndCapturePlaying();
    qSndStopCaptured(playing);
    qSndFreeCaptured(playing);
    current = actions.size();
    return 0;
  }
  qInPoll(1);
  if (actions[current]->Update(now - start_time)) return 1;
  actions[current]->End();
  // The next action begins in the same step with the same time, so no pause falls between two
  // actions. After the last one this still returns 1, and the next call returns 0.
  if (++current < actions.size()) actions[current]->Begin(now - start_time);
  return 1;
}

// Keeps the actions, so a second Run plays the sequence again from its first action.
int CQFmvPlayer::Run() {
  Start();
  while (Step(nowSeconds())) platSleep(kStepMs);
  FreeActions(0);
  return 1;
}

// Setting current to the size marks the player as idle, whether or not the list was emptied.
void CQFmvPlayer::FreeActions(int destroy) {
  if (destroy) actions.clear();
  current = actions.size();
}
