/*
 * Drives the CD side of the sound module against a simulated MCI drive, checking both the state in
 * qsnd and the commands that were sent. A test puts in a disc with a number of tracks or leaves
 * the drive empty, initialises sound, and opens the CD directly or through the configuration. The
 * call log then shows the order, flags and track times of the commands. The last test adds an
 * application and its window, because a replay depends on a notice travelling through the message
 * queue.
 */
#include <string>

#include "app/shell/CQGameApp.h"
#include "app/shell/CQGameFrame.h"
#include "sound_fixture.h"

namespace {

using Cd = SoundTest;

std::vector<uint32_t> commands() {
  std::vector<uint32_t> out;
  for (const PlatMciCall& c : platMciCallLog()) out.push_back(c.command);
  return out;
}

// Later matches overwrite earlier ones, so the newest call wins. A command that was never sent
// gives a zeroed record.
PlatMciCall lastOf(uint32_t command) {
  PlatMciCall found{};
  for (const PlatMciCall& c : platMciCallLog())
    if (c.command == command) found = c;
  return found;
}

TEST_F(Cd, WithoutADiscTheConfigurationReadsOnWithTheDeviceClosedAndNoErrorLine) {
  testing::internal::CaptureStderr();
  start("M { }");
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "");
  EXPECT_EQ(qsnd.cd_open, 0);
  EXPECT_EQ(qsnd.cd_device, 0);
  // The status query ends the attempt: with no disc the device is closed at once, and no time
  // format is set.
  EXPECT_EQ(commands(), std::vector<uint32_t>({PLAT_MCI_OPEN, PLAT_MCI_STATUS, PLAT_MCI_CLOSE}));
  EXPECT_EQ(qSndCdStop(), 0);
  EXPECT_EQ(qSndCdPlayTrack(1, 2), 0);
}

TEST_F(Cd, ADiscOpensInTrackTimeAndKeepsTheTrackNamesInFileOrder) {
  platMciSetDisc(5);
  ASSERT_EQ(qSndInit(nullptr), 1);
  config("{ SYNTAX 2 CD_TRACKS { { title 2 } { flying 3 } { debrief 5 } } }");
  ASSERT_EQ(qSndLoadConfig(nullptr, "sounds.qrd"), 1);
  EXPECT_EQ(qsnd.cd_open, 1);
  EXPECT_NE(qsnd.cd_device, 0);
  EXPECT_EQ(qsnd.cd_tracks, 5);
  // Seek and play pass positions as track times, which the drive reads correctly only in this
  // format.
  EXPECT_EQ(lastOf(PLAT_MCI_SET).params.time_format, PLAT_MCI_FORMAT_TMSF);
  ASSERT_EQ(qsnd.cd_names.size(), 3u);
  const char* names[] = {"title", "flying", "debrief"};
  const int numbers[] = {2, 3, 5};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(qsnd.cd_names[i].name, names[i]);
    EXPECT_EQ(qsnd.cd_names[i].track, numbers[i]);
  }
  EXPECT_EQ(qSndCdOpen(nullptr), 1);  // already open: nothing sent
  EXPECT_EQ(commands().back(), PLAT_MCI_STATUS);
  // Closing the device stops and closes the CD and forgets the names.
  qSndCloseDevice();
  EXPECT_EQ(qsnd.cd_open, 0);
  EXPECT_EQ(qsnd.cd_device, 0);
  EXPECT_TRUE(qsnd.cd_names.empty());
  std::vector<uint32_t> sent = commands();
  std::vector<uint32_t> tail(sent.end() - 2, sent.end());
  EXPECT_EQ(tail, std::vector<uint32_t>({PLAT_MCI_STOP, PLAT_MCI_CLOSE}));
}

TEST_F(Cd, WithoutTheTrackListTheDeviceStillOpensAndBadPairsAreReported) {
  platMciSetDisc(2);
  ASSERT_EQ(qSndInit(nullptr), 1);
  EXPECT_EQ(qSndCdOpen(nullptr), 1);
  EXPECT_TRUE(qsnd.cd_names.empty());
  qSndCdClose();
  std::vector<uint8_t> bytes;
  std::string error;
  // The first and last pairs are good. The three between them have the name and number swapped, no
  // number, and one item too many, which makes the three reports. Good names stay packed, so
  // "five" lands at index 1.
  ASSERT_TRUE(qrdCompile("{ { one 1 } { 2 two } { three } { four 4 extra } { five 5 } }", "t", &bytes, &error));
  QRdrNode list;
  ASSERT_GT(qRdrRead(bytes, &list), 0);
  int reports = qErrReportCount();
  EXPECT_EQ(qSndCdOpen(&list), 1);
  EXPECT_EQ(qErrReportCount(), reports + 3);
  ASSERT_EQ(qsnd.cd_names.size(), 2u);
  EXPECT_STREQ(qsnd.cd_names[1].name, "five");
  qSndCdClose();
  qRdrFreeNode(&list);
}

TEST_F(Cd, PlaysSeekThenPlayOneTrackOrToTheEndOfTheDisc) {
  platMciSetDisc(4);
  ASSERT_EQ(qSndInit(reinterpret_cast<PlatWindow*>(0x40)), 1);
  ASSERT_EQ(qSndCdOpen(nullptr), 1);
  // Mode 1 plays on to the end of the disc, while modes 2 and 5 stop where the next track starts:
  // track 2 ends at 3. Track 4 of 4 has no next start, so no end is sent even in mode 2, though
  // cd_end still records 5.
  const struct {
    int track, mode;
    bool to;
    uint32_t end;
  } cases[] = {{2, 2, true, 3}, {2, 5, true, 3}, {2, 1, false, 5}, {4, 1, false, 5}, {4, 2, false, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "track " << c.track << " mode " << c.mode);
    EXPECT_EQ(qSndCdPlayTrack(c.track, c.mode), 1);
    std::vector<PlatMciCall> log = platMciCallLog();
    const PlatMciCall& seek = log[log.size() - 2];
    const PlatMciCall& play = log.back();
    EXPECT_EQ(seek.command, PLAT_MCI_SEEK);
    // The seek waits for completion, so the play that follows finds the drive in position. The
    // play itself returns at once and reports its end by a notice.
    EXPECT_EQ(seek.flags, PLAT_MCI_TO | PLAT_MCI_WAIT);
    EXPECT_EQ(seek.params.to, platMciTmsf(c.track));
    EXPECT_EQ(play.command, PLAT_MCI_PLAY);
    EXPECT_EQ(play.flags, PLAT_MCI_NOTIFY | PLAT_MCI_FROM | (c.to ? PLAT_MCI_TO : 0));
    EXPECT_EQ(play.params.from, platMciTmsf(c.track));
    if (c.to) {
      EXPECT_EQ(play.params.to, platMciTmsf(c.end));
    }
    // The notice is addressed to the window that was given to qSndInit.
    EXPECT_EQ(play.params.callback, reinterpret_cast<PlatWindow*>(0x40));
    EXPECT_EQ(qsnd.cd_mode, c.mode);
    EXPECT_EQ(qsnd.cd_end, static_cast<int>(c.end));
  }
  EXPECT_EQ(qSndCdPlayTrack(0, 2), 0);
  EXPECT_EQ(qSndCdPlayTrack(256, 2), 0);  // beyond what a track time holds
  EXPECT_EQ(qSndCdStop(), 1);
  EXPECT_EQ(qsnd.cd_mode, 0);
  EXPECT_EQ(qsnd.cd_current, 1);
}

TEST_F(Cd, AFailingCommandPrintsItsMciErrorLineAndFailsTheCall) {
  platMciSetDisc(3);
  ASSERT_EQ(qSndInit(nullptr), 1);
  // Open, status and set belong to qSndCdOpen, so a fault in one of them fails the open. Seek and
  // play are first sent by qSndCdPlayTrack, so there the open succeeds and the play fails.
  const struct {
    uint32_t command;
    bool opens;
  } cases[] = {{PLAT_MCI_OPEN, false}, {PLAT_MCI_STATUS, false}, {PLAT_MCI_SET, false},
               {PLAT_MCI_SEEK, true},  {PLAT_MCI_PLAY, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    platMciInjectFault(c.command, PLAT_MCIERR_HARDWARE, 1);
    testing::internal::CaptureStderr();
    int opened = qSndCdOpen(nullptr);
    int played = opened ? qSndCdPlayTrack(1, 2) : 0;
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(opened, c.opens ? 1 : 0);
    EXPECT_EQ(played, 0);
    // The text between the two matched parts is the source line number, which is left out so that
    // edits to the module do not break the test.
    EXPECT_NE(said.find("qSndCd.cpp("), std::string::npos) << said;
    EXPECT_NE(said.find("): MCIError [There is a problem with your media device.]\n"), std::string::npos) << said;
    if (!c.opens) {
      EXPECT_EQ(qsnd.cd_device, 0);  // a device that cannot play is closed again
    }
    // Each case must begin closed, since an open on an already open device sends nothing and the
    // injected fault would not be met.
    qSndCdClose();
  }
}

// An application and its frame, so that the drive's notice comes the way
// every MCI notice comes: posted to the window and handed on by the frame.
class NoticeApp : public CQGameApp {
 public:
  class Frame : public CQGameFrame {
   public:
    Frame() : CQGameFrame(nullptr) { Create("cd", 64, 48); }
  };
  CQGameFrame* CreateMainFrame() override { return new Frame; }
};

TEST_F(Cd, TheEndOfATrackReplaysItOnlyInMode5ForTheCdsOwnSuccessfulNotice) {
  platShutdown();
  NoticeApp app;
  ASSERT_EQ(app.InitInstance(), 1);
  PlatWindow* window = app.GetFrame()->GetSafeHwnd();
  platMciSetDisc(3);
  ASSERT_EQ(qSndInit(window), 1);
  ASSERT_EQ(qSndCdOpen(nullptr), 1);
  // A posted notice has no effect until the queue is emptied, so each step that may raise one is
  // followed by a pump.
  auto pump = [] {
    PlatMessage m;
    while (platPeekMessage(&m, true)) platDispatchMessage(&m);
  };
  auto plays = [] {
    int n = 0;
    for (const PlatMciCall& c : platMciCallLog()) n += c.command == PLAT_MCI_PLAY;
    return n;
  };
  pump();
  ASSERT_EQ(qSndCdPlayTrack(2, 5), 1);
  pump();  // the seek aborted nothing: no play was running
  int before = plays();
  // Finishing the track only posts the notice; the one extra play appears after the pump, again
  // from track 2.
  ASSERT_EQ(platMciFinishPlay(), 1);
  pump();
  EXPECT_EQ(plays(), before + 1);
  EXPECT_EQ(lastOf(PLAT_MCI_PLAY).params.from, platMciTmsf(2));

  // Each row breaks one condition for a replay: an aborted or superseded play, a notice for
  // another device id, and a mode other than 5.
  const struct {
    int flags;
    int id_offset;
    int mode;
  } ignored[] = {{PLAT_MCI_NOTIFY_ABORTED, 0, 5}, {PLAT_MCI_NOTIFY_SUPERSEDED, 0, 5},
                 {PLAT_MCI_NOTIFY_SUCCESSFUL, 1, 5}, {PLAT_MCI_NOTIFY_SUCCESSFUL, 0, 2}};
  for (const auto& c : ignored) {
    qsnd.cd_mode = c.mode;
    int n = plays();
    qSndCdNotify(c.flags, qsnd.cd_device + c.id_offset);
    EXPECT_EQ(plays(), n) << c.flags << " " << c.id_offset << " " << c.mode;
  }
  // The CD closes while its window still exists, and whatever that posts is drained before the
  // platform goes down.
  qSndCdClose();
  pump();
  _qSndReset();
  platShutdown();
}

}  // namespace
