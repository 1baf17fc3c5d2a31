// Screens: one full page of the front end, its background of images,
// videos and texts, cursor and sounds read from one section of a screen
// file, and the members its page binds to the section's entries by name.
#pragma once
#include <cstdint>

#include "qTwoD/CTwoDControl.h"
#include "qTwoD/CTwoDCursor.h"
#include "qTwoD/CTwoDElement.h"
#include "qTwoD/CTwoDText.h"
#include "qTwoD/CTwoDVideo.h"

struct QRdrNode;
struct QSndSound;
struct QSndVoice;
class CTwoDButton;

// A font slot of a screen file. The face points into the reader tree and
// is valid until EndLoad.
struct CTwoDScreenFont {
  int32_t used = 0;
  const char* face = nullptr;
  int32_t size = 0;
  uint32_t text_color = 0;        // Windows colour value, red in the low byte
  uint32_t background_color = 0;
  int32_t background_mode = QTWOD_BACK_TRANSPARENT;
  int32_t shadow = 0;
  int32_t weight = 500;
  int32_t alignment = QTWOD_ALIGN_LEFT;
};

// What a primitive entry's line keys ("COLOR", "ENDP_REL", "ENDP_ABS") need
// of a line element; null entries skip their key.
struct CTwoDLineKeys {
  void (*set_color)(CTwoDElement* line, uint32_t pixel) = nullptr;
  void (*set_ends)(CTwoDElement* line, int x0, int y0, int x1, int y1) = nullptr;
};

class CTwoDScreen : public CTwoDInputGroup {
 public:
  // Slot counts; the file's lists fill at most the limits below them.
  enum { kImages = 20, kVideos = 10, kSounds = 10, kFonts = 20, kTexts = 50 };
  enum { kImageLimit = 19, kVideoLimit = 9, kSoundLimit = 9, kFontLimit = 19, kTextLimit = 49 };

  struct BackgroundSound {
    QSndSound* sound = nullptr;  // may be a group
    float volume = 1.0f;
    QSndVoice* voice = nullptr;  // null while not playing
  };

  // vmode: the VMode setting (5 when it is absent); it places the origin.
  explicit CTwoDScreen(int vmode = 5);
  CTwoDScreen(const CTwoDScreen&) = delete;
  CTwoDScreen& operator=(const CTwoDScreen&) = delete;
  ~CTwoDScreen() override;

  // On: restarts every background sound and marks every child dirty. Off:
  // stops the sounds. Then the group's active flag.
  void SetActive(int flag) override;

  // Opens the file (qRdrOpen) and builds the section from it; null when the
  // file is not found, and then nothing is built.
  QRdrNode* Load(const char* file_name, const char* section_name, int skip_captures);
  // Builds the page from a tree the screen takes over (freed by EndLoad).
  QRdrNode* LoadSection(QRdrNode* tree, const char* section_name, int skip_captures);
  // Each returns 0. A missing section, "BUTTONS" / "PRIMITIVES" or entry
  // leaves the member unbound and out of the screen.
  int BindButton(CTwoDButton* button, const char* name);
  int BindPrimitive(CTwoDElement* element, const char* name, const CTwoDLineKeys* line = nullptr);
  // Frees the reader tree: the font faces are gone with it.
  void EndLoad();
  // Restores the page as it was before the screen was loaded.
  void DrawBackdrop();
  void MarkAllDirty();

  // Gives the text the look of font slot n; 0 when the slot is not in use.
  // A number outside 0..19 is reported and ignored.
  int ApplyFont(CTwoDText* text, int n);
  // The section's entry of that name under "BUTTONS" or "PRIMITIVES".
  QRdrNode* FindEntry(const char* list_key, const char* name);

  CTwoDScreenCursor screen_cursor;
  QImgImage* backdrop = nullptr;  // owned; the buffer before loading
  QImgImage* page = nullptr;      // owned; the buffer with the background drawn
  CTwoDControl images[kImages];
  CTwoDVideo videos[kVideos];
  BackgroundSound sounds[kSounds];
  CTwoDScreenFont fonts[kFonts];
  CTwoDFlashText texts[kTexts];
  QRdrNode* tree = nullptr;     // owned until EndLoad
  QRdrNode* section = nullptr;  // inside tree
  int32_t origin_x = 0;
  int32_t origin_y = 0;
  int32_t captures_skipped = 0;

 private:
  void ReadFonts(QRdrNode* list);
  void ReadImages(QRdrNode* list);
  void ReadVideos(QRdrNode* list);
  void ReadTexts(QRdrNode* list);
  void ReadCursor(QRdrNode* entry);
  void ReadSounds(QRdrNode* list);
  void StopSounds();
  bool AnyChildToDraw();
  bool IsBackground(const CTwoDElement* e) const;
  // A page whose captures were skipped redraws its whole background
  // whenever one of its elements will draw, as nothing can erase itself.
  void BeforeDraw() override;
};

// The screen origin of a VMode: (0, -40) for 2 and 4, (0, 60) for 6,
// (0, 144) for 7, else (0, 0).
void qTwoDScreenOrigin(int vmode, int* x, int* y);
