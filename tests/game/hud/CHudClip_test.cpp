// The clipped image and text: what lies outside the clip rectangle is never
// drawn, its right and bottom edges are exclusive, and the text's alignment
// moves only the draw.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/qRender/render_fixture.h"
#include "game/hud/CHudClip.h"
#include "qImage/qImage.h"
#include "qUtil/qUtlMemory.h"

namespace {

// clipInkBounds counts exact matches of this value, so the tests also rely on the pixels being
// copied unchanged.
constexpr uint16_t kClipInk = 0x1234;

// A 10 x 10 image of one colour, not transparent.
QImgImage* clipSolidImage(int w = 10, int h = 10) {
  QImgImage* image = qImgNew();
  qImgSetSize(image, w, h);
  image->row_length = w;
  image->pixels = qUtlCalloc(w * h, 2);
  // The pixels come from qUtlCalloc above and belong to the image, so callers release both through
  // qImgFree alone.
  image->flags = QIMG_FLAG_16BIT | QIMG_FLAG_OWN_PIXELS;
  auto* p = static_cast<uint16_t*>(image->pixels);
  for (int i = 0; i < w * h; ++i) p[i] = kClipInk;
  return image;
}

// The inked pixels' bounding box, right and bottom exclusive; all zero when
// nothing was drawn.
QVidRect clipInkBounds(TestTarget& t) {
  // The box starts inside out, left and top at the far edges and right and bottom at 0, so that
  // the first inked pixel sets all four sides through min and max.
  QVidRect r{t.width(), t.height(), 0, 0};
  for (int y = 0; y < t.height(); ++y)
    for (int x = 0; x < t.width(); ++x)
      if (t.at(x, y) == kClipInk) {
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, x + 1);
        r.bottom = std::max(r.bottom, y + 1);
      }
  // One inked pixel already makes right at least 1, so 0 means that none was found. The inside-out
  // box is then replaced by zeros, which is what a case's empty braces compare equal to.
  return r.right ? r : QVidRect{0, 0, 0, 0};
}

class ClipTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    target_.select();
  }
  TestTarget target_{64, 64};
};

struct ClipImageCase {
  const char* name;
  int x, y;
  QVidRect source;  // all zero: the whole image
  QVidRect clip;
  QVidRect drawn;   // all zero: nothing
};

class ClipImageTest : public ClipTest, public ::testing::WithParamInterface<ClipImageCase> {};

TEST_P(ClipImageTest, DrawsOnlyThePartInsideTheClip) {
  const ClipImageCase& c = GetParam();
  CHudClipImage control;
  control.SetImage(clipSolidImage());
  control.SetPosition(c.x, c.y);
  // An all-zero source leaves source_rect unset, and the whole image is drawn. Otherwise the
  // control holds the address of the case's own rectangle, which outlives it.
  if (c.source.right) control.source_rect = &c.source;
  control.SetClipRect(&c.clip);
  control.Render();
  const QVidRect got = clipInkBounds(target_);
  EXPECT_EQ(got.left, c.drawn.left);
  EXPECT_EQ(got.top, c.drawn.top);
  EXPECT_EQ(got.right, c.drawn.right);
  EXPECT_EQ(got.bottom, c.drawn.bottom);
  EXPECT_TRUE(target_.guardsIntact());
  // The control is detached before the image is freed, so that it holds no pointer to freed memory
  // when it is destroyed.
  QImgImage* image = control.image;
  control.SetImage(nullptr);
  qImgFree(image);
}

// The image is 10 x 10. At x = 20 against a clip ending at 20 its first column is already outside,
// and at x = 0 it ends at 10, where the clip begins. In SourcePartCut the 6 x 4 part placed at
// (30, 30) covers columns 30 to 36 and rows 30 to 34, of which the clip leaves 33 to 36 and 30 to
// 32.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClipImageTest,
    ::testing::Values(ClipImageCase{"Inside", 5, 5, {}, {0, 0, 64, 64}, {5, 5, 15, 15}},
                      ClipImageCase{"CutOnEverySide", 5, 5, {}, {8, 7, 12, 13}, {8, 7, 12, 13}},
                      ClipImageCase{"StartingOnTheRightEdge", 20, 5, {}, {0, 0, 20, 64}, {}},
                      ClipImageCase{"EndingOnTheLeftEdge", 0, 0, {}, {10, 0, 64, 64}, {}},
                      ClipImageCase{"WhollyOutside", 40, 40, {}, {0, 0, 20, 20}, {}},
                      ClipImageCase{"SourcePartCut", 30, 30, {2, 2, 8, 6}, {33, 0, 64, 32}, {33, 30, 36, 32}},
                      ClipImageCase{"EmptyClip", 5, 5, {}, {10, 10, 10, 10}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClipTest, AnImageWithoutClipDrawsWhole) {
  CHudClipImage control;
  QImgImage* image = clipSolidImage();
  control.SetImage(image);
  control.SetPosition(60, 60);  // cut only by the target
  control.Render();
  const QVidRect got = clipInkBounds(target_);
  // The image would reach column 70, but the target ends at 64; the guards then show that nothing
  // was written past it.
  EXPECT_EQ(got.left, 60);
  EXPECT_EQ(got.right, 64);
  EXPECT_TRUE(target_.guardsIntact());
  control.SetImage(nullptr);
  qImgFree(image);
}

// A text whose rendering is given: "88" as a w x 8 block of ink.
void clipFakeRendering(CHudClipText& text, int w) {
  std::strcpy(text.current_text, "88");
  text.image = clipSolidImage(w, 8);
  text.text_rect = {0, 0, w, 8};
  text.rendered_width = w;
  text.rendered_height = 8;
  // With this flag down Render takes the block as it stands instead of rendering "88" anew, so the
  // ink's width does not depend on a font.
  text.rerender = 0;
}

struct ClipTextCase {
  const char* name;
  int alignment;
  int x;
  QVidRect clip;
  int left, right;  // the ink's columns; equal: nothing
};

class ClipTextTest : public ClipTest, public ::testing::WithParamInterface<ClipTextCase> {};

TEST_P(ClipTextTest, AlignmentMovesTheDrawAndTheClipCutsIt) {
  const ClipTextCase& c = GetParam();
  CHudClipText text;
  text.SetAlignment(c.alignment);
  clipFakeRendering(text, 12);
  text.SetPosition(c.x, 20);
  text.SetClipRect(&c.clip);
  text.Render();
  const QVidRect got = clipInkBounds(target_);
  EXPECT_EQ(got.left, c.left);
  EXPECT_EQ(got.right, c.right);
  EXPECT_EQ(text.x, c.x) << "the anchor stays where it was set";
}

// The ink is 12 wide. Right alignment at 30 covers columns 18 to 30, and centring covers 24 to 36.
// A clip starting at 27 cuts the centred text to 27 to 36; one starting at 30 leaves nothing of
// the right-aligned text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClipTextTest,
    ::testing::Values(ClipTextCase{"LeftInside", QTWOD_ALIGN_LEFT, 10, {0, 0, 64, 64}, 10, 22},
                      ClipTextCase{"RightEndsAtTheAnchor", QTWOD_ALIGN_RIGHT, 30, {0, 0, 64, 64}, 18, 30},
                      ClipTextCase{"CentredAroundTheAnchor", QTWOD_ALIGN_CENTRE, 30, {0, 0, 64, 64}, 24, 36},
                      ClipTextCase{"CentredCutOnTheLeft", QTWOD_ALIGN_CENTRE, 30, {27, 0, 64, 64}, 27, 36},
                      ClipTextCase{"RightWhollyLeftOfTheClip", QTWOD_ALIGN_RIGHT, 30, {30, 0, 64, 64}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClipTest, AnEmptyTextDrawsNothingUnderAClip) {
  CHudClipText text;
  const QVidRect clip{0, 0, 64, 64};
  text.SetClipRect(&clip);
  text.SetPosition(10, 10);
  text.Render();
  EXPECT_EQ(clipInkBounds(target_).right, 0);
}

}  // namespace
