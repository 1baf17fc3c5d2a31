/*
 * Sends open, status, play, seek, stop and close commands to the CD audio interface and checks the
 * result codes, the call log and the notices posted to a window. The fixture resets the platform
 * and the device state around each test and creates the window that plays name as their callback.
 * play() starts a track and notices() drains the message queue, so each check sees what was posted
 * since the last drain. A disc has to be set before tracks can be counted or played.
 */
#include "platform/plat_mci.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/plat_window.h"

namespace {

class Mci : public ::testing::Test {
 protected:
  void SetUp() override {
    // Shutdown and reset come before the window is made, so a test does not start with state from
    // the one before.
    platShutdown();
    platMciReset();
    window = platWindowCreate("cd", 64, 48, platDefWindowProc, nullptr);
    ASSERT_NE(window, nullptr);
    PlatMessage m;
    while (platPeekMessage(&m, true)) {
    }
  }
  void TearDown() override {
    platWindowDestroy(window);
    platMciReset();
    platShutdown();
  }

  uint16_t open() {
    PlatMciParams p;
    p.device_type = "CDAudio";
    EXPECT_EQ(platMciSendCommand(0, PLAT_MCI_OPEN, PLAT_MCI_OPEN_TYPE, &p), 0u);
    return p.device_id;
  }

  uint32_t play(uint16_t id, uint32_t from) {
    PlatMciParams p;
    p.callback = window;
    p.from = platMciTmsf(from);
    return platMciSendCommand(id, PLAT_MCI_PLAY, PLAT_MCI_NOTIFY | PLAT_MCI_FROM, &p);
  }

  // The notices posted so far, as (flags, device id).
  std::vector<std::pair<int64_t, int64_t>> notices() {
    std::vector<std::pair<int64_t, int64_t>> out;
    PlatMessage m;
    // Takes every message off the queue and drops the other kinds, so a second call returns only
    // newer notices.
    while (platPeekMessage(&m, true))
      if (m.message == PLAT_MM_MCINOTIFY) out.push_back({m.wparam, m.lparam});
    return out;
  }

  PlatWindow* window = nullptr;
};

using Notices = std::vector<std::pair<int64_t, int64_t>>;

TEST_F(Mci, TheDriveIsEmptyUntilADiscIsPutIn) {
  PlatMciParams p;
  p.device_type = "waveaudio";
  EXPECT_EQ(platMciSendCommand(0, PLAT_MCI_OPEN, PLAT_MCI_OPEN_TYPE, &p), PLAT_MCIERR_INVALID_DEVICE_NAME);
  uint16_t id = open();
  EXPECT_NE(id, 0);
  p.item = PLAT_MCI_STATUS_MEDIA_PRESENT;
  // A nonzero start value shows that the status command itself wrote the 0.
  p.value = 7;
  EXPECT_EQ(platMciSendCommand(id, PLAT_MCI_STATUS, PLAT_MCI_STATUS_ITEM | PLAT_MCI_WAIT, &p), 0u);
  EXPECT_EQ(p.value, 0u);
  p.item = PLAT_MCI_STATUS_NUMBER_OF_TRACKS;
  EXPECT_EQ(platMciSendCommand(id, PLAT_MCI_STATUS, PLAT_MCI_STATUS_ITEM, &p), PLAT_MCIERR_DEVICE_NOT_READY);
  EXPECT_EQ(play(id, 1), PLAT_MCIERR_DEVICE_NOT_READY);
  platMciSetDisc(7);
  p.item = PLAT_MCI_STATUS_NUMBER_OF_TRACKS;
  EXPECT_EQ(platMciSendCommand(id, PLAT_MCI_STATUS, PLAT_MCI_STATUS_ITEM, &p), 0u);
  EXPECT_EQ(p.value, 7u);
  // The disc has seven tracks, so track 8 is the first one out of range.
  EXPECT_EQ(play(id, 8), PLAT_MCIERR_OUTOFRANGE);
  EXPECT_EQ(platMciSendCommand(id, PLAT_MCI_CLOSE, PLAT_MCI_WAIT, nullptr), 0u);
  EXPECT_EQ(platMciSendCommand(id, PLAT_MCI_STOP, PLAT_MCI_WAIT, nullptr), PLAT_MCIERR_INVALID_DEVICE_ID);
  std::vector<PlatMciCall> log = platMciCallLog();
  // Three opens and plays, three status queries, one close and one stop would be miscounted
  // easily: the sum is 2 opens + 3 statuses + 2 plays + close + stop = 9. Setting the disc adds no
  // entry.
  ASSERT_EQ(log.size(), 9u);  // failed commands are logged too
  EXPECT_EQ(log[0].result, PLAT_MCIERR_INVALID_DEVICE_NAME);
  EXPECT_EQ(log.back().command, PLAT_MCI_STOP);
}

TEST_F(Mci, APlayPostsItsNoticeWhenItEndsOrIsCutShort) {
  platMciSetDisc(3);
  uint16_t id = open();
  ASSERT_EQ(play(id, 1), 0u);
  ASSERT_EQ(play(id, 2), 0u);
  // The notice belongs to the first play. The second one still runs, and its own notice comes only
  // when platMciFinishPlay ends it.
  EXPECT_EQ(notices(), (Notices{{PLAT_MCI_NOTIFY_SUPERSEDED, id}}));
  EXPECT_EQ(platMciFinishPlay(), 1);
  EXPECT_EQ(notices(), (Notices{{PLAT_MCI_NOTIFY_SUCCESSFUL, id}}));
  EXPECT_EQ(platMciFinishPlay(), 0);  // nothing plays now
  // Close stays last because it ends the device id that the other rounds still need.
  const uint32_t cuts[] = {PLAT_MCI_SEEK, PLAT_MCI_STOP, PLAT_MCI_CLOSE};
  for (uint32_t command : cuts) {
    ASSERT_EQ(play(id, 3), 0u);
    PlatMciParams p;
    p.to = platMciTmsf(1);
    EXPECT_EQ(platMciSendCommand(id, command, PLAT_MCI_WAIT | PLAT_MCI_TO, &p), 0u);
    EXPECT_EQ(notices(), (Notices{{PLAT_MCI_NOTIFY_ABORTED, id}})) << command;
  }
}

TEST_F(Mci, InjectedFaultsFailThatManyCommandsAndErrorsHaveTexts) {
  platMciSetDisc(1);
  // The count of 1 is used up by the next open, so the open() after it succeeds.
  platMciInjectFault(PLAT_MCI_OPEN, PLAT_MCIERR_HARDWARE, 1);
  PlatMciParams p;
  p.device_type = "cdaudio";
  EXPECT_EQ(platMciSendCommand(0, PLAT_MCI_OPEN, PLAT_MCI_OPEN_TYPE, &p), PLAT_MCIERR_HARDWARE);
  EXPECT_EQ(p.device_id, 0);
  EXPECT_NE(open(), 0);
  char text[16];
  EXPECT_TRUE(platMciGetErrorString(PLAT_MCIERR_DEVICE_NOT_READY, text, sizeof text));
  // Sixteen bytes hold fifteen characters and the terminator.
  EXPECT_STREQ(text, "The device is n");  // cut to the room given
  EXPECT_FALSE(platMciGetErrorString(12345, text, sizeof text));
  EXPECT_EQ(std::strlen(text), sizeof text - 1);
}

}  // namespace
