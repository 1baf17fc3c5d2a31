// The image control: its centred anchor, the owned and shared images and
// the deferred draws that count themselves out.
#include <gtest/gtest.h>

#include "qImage/qImage.h"
#include "qTwoD/CTwoDControl.h"

namespace {

struct ControlImageFixture : ::testing::Test {
  void SetUp() override {
    image = qImgNew();
    qImgSetSize(image, 9, 6);
  }
  void TearDown() override { qImgFree(image); }
  QImgImage* image = nullptr;
};

TEST_F(ControlImageFixture, ACentredControlAnchorsOnItsImageCentreAndReportsTheCentreBack) {
  CTwoDControl centred(1);
  centred.SetPosition(100, 50);  // no image yet: the anchor is the point itself
  EXPECT_EQ(centred.x, 100);
  centred.SetImage(image);
  centred.SetPosition(100, 50);
  EXPECT_EQ(centred.x, 96);  // 9 / 2 rounds towards zero
  EXPECT_EQ(centred.y, 47);
  EXPECT_EQ(centred.GetX(), 100);
  EXPECT_EQ(centred.GetY(), 50);
  centred.SetBackgroundRectFromImage();
  EXPECT_EQ(centred.background_rect.left, 96);
  EXPECT_EQ(centred.background_rect.right, 105);
  EXPECT_EQ(centred.background_rect.bottom, 53);

  CTwoDControl plain;
  plain.SetImage(image);
  plain.SetPosition(100, 50);
  EXPECT_EQ(plain.GetX(), 100);
  EXPECT_EQ(plain.image_owned, 0);  // shared: the fixture still frees it
  EXPECT_EQ(plain.LoadImage(nullptr), nullptr);
  EXPECT_EQ(plain.image, image);  // a null name changes nothing
}

TEST_F(ControlImageFixture, DeferredDrawsEachCountDownTheirFramesAndLowerThePendingCountOnce) {
  CTwoDControl c;
  c.SetImage(image);
  c.deferred[0] = {2, 1, 1, nullptr};
  c.deferred[2] = {1, 5, 5, nullptr};
  c.pending_draws = 2;
  c.Render();
  EXPECT_EQ(c.pending_draws, 1);
  EXPECT_EQ(c.deferred[0].frames_left, 1);
  EXPECT_EQ(c.deferred[2].frames_left, 0);
  c.Render();
  EXPECT_EQ(c.pending_draws, 0);
  c.Render();  // back to the plain draw: nothing counts below zero
  EXPECT_EQ(c.deferred[0].frames_left, 0);
  EXPECT_EQ(c.pending_draws, 0);
}

}  // namespace
