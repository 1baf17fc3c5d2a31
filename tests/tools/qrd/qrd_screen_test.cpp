// The screen-file check: names the lookups could confuse, font numbers,
// list lengths and the images, videos and sounds named; the demo's screen
// file passes it and the program refuses a faulty one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "qReader/qRdr.h"
#include "test_temp_dir.h"
#include "tools/qrd/qrd_screen.h"
#include "tools/qrd/qrd_text.h"

namespace {

// Feeds screen texts to qrdCheckScreen and looks at the list of faults it returns. screenTree
// compiles a text into a node tree that its caller must release with qRdrFree, and check runs the
// checker on such a tree against a fixed set of names, so a parameterized case states just a text
// and part of its fault. The last two tests do without that set: one gathers the names from the
// image library and the demo's sound file, the other runs the qrd program and reads its exit
// status, output file and error text.
QRdrNode* screenTree(const std::string& text) {
  std::string error;
  QRdrNode* root = qrdCompileTree(text, "screen.qrd", &error);
  EXPECT_NE(root, nullptr) << error;
  return root;
}

// These are the names that exist for the parameterized cases. A case about a missing one uses a
// name outside them, such as btn_off, snd_boom or outro.avi, so adding one of those here would
// break it.
std::vector<std::string> check(const std::string& text) {
  QrdScreenNames names;
  names.images = {"back", "btn", "btn_roll"};
  names.sounds = {"snd_click"};
  names.videos = {"intro.avi"};
  QRdrNode* root = screenTree(text);
  std::vector<std::string> faults = qrdCheckScreen(root, names);
  qRdrFree(root);
  return faults;
}

std::string repeat(const std::string& entry, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += entry + " ";
  return s;
}

struct ScreenCheckCase {
  const char* what;
  std::string text;
  const char* fault;  // a part of the one fault expected; null: none
};

class ScreenCheck : public ::testing::TestWithParam<ScreenCheckCase> {};

TEST_P(ScreenCheck, FindsTheOneFaultOfTheFile) {
  const std::vector<std::string> faults = check(GetParam().text);
  if (!GetParam().fault) {
    // The streamed front() is evaluated just when the expectation fails, which means the list has
    // an entry.
    EXPECT_TRUE(faults.empty()) << faults.front();
    return;
  }
  // Exactly one fault is wanted, so each case's text must be correct in every other respect. This
  // check is fatal because faults[0] is read next.
  ASSERT_EQ(faults.size(), 1u) << (faults.empty() ? "" : faults[0]);
  EXPECT_NE(faults[0].find(GetParam().fault), std::string::npos) << faults[0];
}

// This text must pass although it comes close to several faults: button A stands in both PAGE and
// OTHER, the label uses font 19 where 20 is refused, and the cursor's BTN is accepted for the
// image btn. Its label is also written directly, not inside a list of labels as in the "label font
// 20" case.
const std::string kSound =
    "{ PAGE { FONTS { { 0 Arial 12 { 1 2 3 } } } BACKGROUND_IMAGES { { back 0 0 } }"
    " BACKGROUND_VIDEOS { { \"intro.avi\" 0 0 } } BACKGROUND_SOUNDS { { snd_click 1.0 } } CURSOR { BITMAP BTN }"
    " BUTTONS { A { BITMAP btn LABEL { \"A\" 0 0 0 19 } ROLLOVER { BITMAP btn_roll SOUND { snd_click 0.5 } } }"
    " B { BITMAP btn } } } OTHER { BUTTONS { A { BITMAP btn } } } }";

INSTANTIATE_TEST_SUITE_P(
    Faults, ScreenCheck,
    ::testing::Values(
        ScreenCheckCase{"sound", kSound, nullptr},
        ScreenCheckCase{"duplicate button", "{ PAGE { BUTTONS { A { BITMAP btn } A { BITMAP back } } } }",
                        "two BUTTONS entries"},
        ScreenCheckCase{"duplicate section", "{ PAGE { } PAGE { } }", "more than once"},
        ScreenCheckCase{"section name as a text", "{ PAGE { BACKGROUND_TEXT { { PAGE 0 0 0 } } } }", "more than once"},
        ScreenCheckCase{"font index 20", "{ PAGE { FONTS { { 20 Arial 12 { 1 2 3 } } } } }", "font numbers"},
        ScreenCheckCase{"label font 20", "{ PAGE { BUTTONS { A { LABEL { { \"x\" 0 0 0 20 } } } } } }",
                        "font numbers"},
        ScreenCheckCase{"text font -1", "{ PAGE { BACKGROUND_TEXT { { \"x\" 0 0 -1 } } } }", "font numbers"},
        ScreenCheckCase{"50 texts", "{ PAGE { BACKGROUND_TEXT { " + repeat("{ \"x\" 0 0 0 }", 50) + "} } }",
                        "at most 49"},
        ScreenCheckCase{"10 videos", "{ PAGE { BACKGROUND_VIDEOS { " + repeat("{ \"intro.avi\" 0 0 }", 10) + "} } }",
                        "at most 9"},
        ScreenCheckCase{"missing image", "{ PAGE { BUTTONS { A { DISABLE { BITMAP btn_off } } } } }", "no image btn_off"},
        ScreenCheckCase{"missing sound", "{ PAGE { BUTTONS { A { ACTIVATE { SOUND { snd_boom 1.0 } } } } } }",
                        "no sound snd_boom"},
        ScreenCheckCase{"missing video", "{ PAGE { BACKGROUND_VIDEOS { { \"outro.avi\" 0 0 } } } }", "no video"}),
    [](const ::testing::TestParamInfo<ScreenCheckCase>& info) {
      // GoogleTest accepts letters, digits and underscores in these names and needs them to be
      // unique. "text font -1" becomes "text_font__1", so two cases must not differ in punctuation
      // alone.
      std::string n = info.param.what;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

TEST(ScreenCheckDemo, TheDialogScreensNameOnlyWhatTheBuildMakes) {
  std::ifstream in(KELVO_SOURCE_DIR "/data/qrdr/dialog.qrd");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ifstream lib(KELVO_DATA_DIR "/common/images/dialog/shared/rimage.qbd", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(lib)), std::istreambuf_iterator<char>());
  std::ifstream snd(KELVO_SOURCE_DIR "/data/qrdr/sounds.qrd");
  std::string sounds((std::istreambuf_iterator<char>(snd)), std::istreambuf_iterator<char>());
  // The videos stay empty here, so a video named in dialog.qrd would be reported as missing.
  QrdScreenNames names;
  ASSERT_TRUE(qrdLibraryNames({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, &names.images));
  // Known names are looked up first, so that a failure in gathering them shows here and not just
  // as faults of the screen file.
  EXPECT_TRUE(names.images.count("vantir2d"));
  QRdrNode* sound_tree = screenTree(sounds);
  qrdSoundNames(sound_tree, &names.sounds);
  qRdrFree(sound_tree);
  EXPECT_TRUE(names.sounds.count("snd_dialog_roll"));
  EXPECT_TRUE(names.sounds.count("carrier_launch_sg"));
  QRdrNode* root = screenTree(text);
  const std::vector<std::string> faults = qrdCheckScreen(root, names);
  qRdrFree(root);
  EXPECT_TRUE(faults.empty()) << faults.front();
}

TEST(ScreenCheckProgram, CompilingAFaultyScreenFileFailsAndWritesNothing) {
  TestTempDir dir;
  const std::string src = (dir.path() / "bad.qrd").string(), out = (dir.path() / "bad.bin").string(),
                    err = (dir.path() / "err.txt").string();
  // The file has two faults, font number 20 and a second button A. Both must appear in the report,
  // so the check may not stop at the first.
  std::ofstream(src) << "{ PAGE { FONTS { { 20 Arial 12 { 1 2 3 } } } BUTTONS { A { } A { } } } }\n";
  const std::string qrd = QRD_PROGRAM;
  EXPECT_EQ(std::system((qrd + " compile " + src + " " + out).c_str()), 0);  // no check asked for
  // The unchecked run above wrote this file. Left in place, it would make the later test for a
  // missing output fail.
  std::remove(out.c_str());
  EXPECT_NE(std::system((qrd + " compile --screen " + src + " " + out + " 2> " + err).c_str()), 0);
  EXPECT_FALSE(std::ifstream(out).good());
  std::ifstream in(err);
  std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(report.find("font numbers"), std::string::npos) << report;
  EXPECT_NE(report.find("two BUTTONS entries"), std::string::npos) << report;
}

}  // namespace
