// The player-name dialog and the looping movie it shows.
#include "game/frontend/InputNameDialog.h"

#include <algorithm>

#include "platform/plat_avi.h"
#include "qReader/qRdr.h"
#include "platform/plat_time.h"

namespace {

// Where the demo keeps the movie (its movies folder beside the game's).
constexpr char kMoviePath[] = "..\\data\\movies\\lightningAVI.avi";
// Draw scales the movie to fill this rectangle whatever its own frame size, shifted by the drawing
// context's origin.
constexpr DlgRect kMovieRect{132, 263, 400, 321};

uint64_t nowMs() { return platTimeMicros() / 1000; }

}  // namespace

// ---- The movie ----

CDialogMovie::~CDialogMovie() {
  // The decoder was begun on the open file, so it ends before the file closes. An Open that failed
  // halfway leaves its handles for this destructor.
  if (decoder_) platAviDecompressEnd(decoder_);
  if (avi_) platAviClose(avi_);
}

bool CDialogMovie::Open(const char* path) {
  int result = 0;
  avi_ = platAviOpen(path, &result);
  if (!avi_) return false;
  PlatAviVideoInfo info;
  if (platAviVideo(avi_, &info) != PLAT_AVI_OK || info.frames == 0 || info.width <= 0 || info.height <= 0) return false;
  // The masks ask for 16-bit pixels with 5 red, 6 green and 5 blue bits, which is why `picture`
  // holds one 16-bit value per pixel and a row is width * 2 bytes.
  decoder_ = platAviDecompressBegin(avi_, 0xF800, 0x07E0, 0x001F, &result);
  if (!decoder_) return false;
  frames = info.frames;
  width = info.width, height = info.height;
  // Rate over scale is frames per second: rate 10 and scale 1 give 100 ms a frame. With either at
  // zero, frame_ms keeps its earlier value.
  if (info.header.rate > 0 && info.header.scale > 0) frame_ms = 1000.0 * info.header.scale / info.header.rate;
  picture.assign(static_cast<size_t>(width) * height, 0);
  return true;
}

void CDialogMovie::Draw(CDlgDC& dc, uint64_t now_ms) {
  if (!decoder_ || !playing || dest.Width() <= 0 || dest.Height() <= 0) return;
  // At 100 ms a frame and 10 frames, 1250 ms after the start gives 12 % 10 = 2. Open refuses a
  // movie of 0 frames, so the remainder is defined.
  const uint32_t due = static_cast<uint32_t>(static_cast<double>(now_ms - start_ms) / frame_ms) % frames;
  // Frames decode in order: a jump back (the loop) starts from the first.
  if (due != shown) {
    // UINT32_MAX means nothing is decoded yet. With frame 8 shown and 2 due, frames 0, 1 and 2 are
    // decoded; with 1 shown and 4 due, 2 to 4 are, since later frames can build on earlier ones.
    const uint32_t from = shown == UINT32_MAX || due < shown ? 0 : shown + 1;
    for (uint32_t f = from; f <= due; ++f) {
      const uint8_t* data = nullptr;
      uint32_t bytes = 0;
      if (platAviFrameView(avi_, f, &data, &bytes) == PLAT_AVI_OK && bytes > 0)
        platAviDecompress(decoder_, data, bytes, picture.data(), width * 2);
    }
    shown = due;
  }
  for (int y = 0; y < dest.Height(); ++y)
    for (int x = 0; x < dest.Width(); ++x)
      if (uint16_t* p = dc.Pixel(dest.left + x + dc.origin_x, dest.top + y + dc.origin_y))
        *p = picture[static_cast<size_t>(y * height / dest.Height()) * width + x * width / dest.Width()];
}

// ---- The dialog ----

CInputNameDialog::~CInputNameDialog() { delete movie; }

void CInputNameDialog::DoDataExchange(int save) {
  CBackgroundDialog::DoDataExchange(save);
  if (CDlgControl* edit = GetDlgItem(kNameEdit)) {
    // A nonzero `save` copies the edit's text into `name`, zero copies it back; without the
    // control `name` stays as it is.
    if (save) name = edit->text;
    else edit->text = name;
  }
}

int CInputNameDialog::OnInitDialog() {
  CBackgroundDialog::OnInitDialog();
  LoadDefinition("dlg_in.qrd");
  AlignToParentBottom();
  start_button.LoadSkin(IDOK, this, "Start");
  back_button.LoadSkin(IDCANCEL, this, "Back");
  hot.LoadSkin(kHot, this, "Hot");
  nuclear.LoadSkin(kNuclear, this, "Nuclear");
  melt.LoadSkin(kMelt, this, "Melt");
  name_edit.LoadSkin(kNameEdit, this, "Name");
  // The controls read their skins while the definition is loaded, so it is freed only after the
  // last of them.
  definition = qRdrFree(definition);
  name_edit.text = kDefaultPilotName;
  hot.SetChecked(true);
  nuclear.SetChecked(false);
  melt.SetChecked(false);
  movie = new CDialogMovie;
  if (movie->Open(kMoviePath)) {
    movie->SetDestRect(kMovieRect);
    movie->Play(nowMs());
  } else {
    // The movie is optional: with a null pointer the dialog works the same and draws only its
    // background.
    delete movie;
    movie = nullptr;
  }
  SetFocus(&name_edit);
  return 1;
}

void CInputNameDialog::OnCommand(int id) {
  if (id == kHot || id == kMelt || id == kNuclear) {
    // The three act as one radio group, so choosing one clears the other two, and the base class
    // is not told of these ids.
    hot.SetChecked(id == kHot);
    melt.SetChecked(id == kMelt);
    nuclear.SetChecked(id == kNuclear);
    return;
  }
  CBackgroundDialog::OnCommand(id);
}

void CInputNameDialog::OnOK() {
  // The typed name is fetched before the base class handles the OK.
  UpdateData(1);
  difficulty = melt.IsChecked() ? 1 : nuclear.IsChecked() ? 2 : 0;
  CBackgroundDialog::OnOK();
}

int CInputNameDialog::OnEraseBkgnd(CDlgDC& dc) {
  CBackgroundDialog::OnEraseBkgnd(dc);
  // Drawn after the background, which would otherwise cover it. The time must come from the clock
  // given to Play, because Draw subtracts the start from it.
  if (movie) movie->Draw(dc, nowMs());
  return 1;
}

void CInputNameDialog::OnDestroy() {
  CBackgroundDialog::OnDestroy();
  if (movie) movie->Stop();
  delete movie;
  // Cleared so that a later erase skips the movie and the destructor does not delete it twice.
  movie = nullptr;
}
