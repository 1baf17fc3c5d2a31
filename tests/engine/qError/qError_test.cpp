// The error entry never changes the caller's flow, whatever it is given.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "qError/qError.h"

namespace {

TEST(ErrorEntry, ReportsAreCountedAndTheCallerCarriesOn) {
  int before = qErrReportCount();
  qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "null node %p", static_cast<void*>(nullptr));
  qErrReport(QERR_DATA, nullptr, 0, nullptr);
  EXPECT_EQ(qErrReportCount(), before + 2);
}

TEST(ErrorEntry, AnOverlongTextAndAnUnterminatedBufferStayInBounds) {
  // A fresh process, so the switch is read after it is set.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("KELVO_ERRORS", "1", 1);
        std::string huge(5000, 'x');
        qErrReport(QERR_DATA, "file.cpp", 7, "%s", huge.c_str());
        std::memset(qErrBuffer, 'y', sizeof qErrBuffer);
        qErrReportBuffer(QERR_MISSING);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "qErr 0x200 file.cpp:7: xxxx");
}

// A file fault is said without the switch, once until the clear; the first
// since the clear is kept, from whichever thread it came.
TEST(ErrorEntry, AFileFaultIsSaidOnceAndTheFirstSinceTheClearIsKept) {
  qErrClearFileFaults();
  EXPECT_EQ(qErrFirstFileFault(), "");
  testing::internal::CaptureStderr();
  std::thread([] { qErrFileFault("qbd\\demo.qbd", "the world file is missing"); }).join();
  qErrFileFault("qbd\\demo.qbd", "the world file is missing");
  qErrFileFault("maps\\m1.qmap", "the map file is missing");
  qErrFileFault(nullptr, "unnamed");
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said,
            "kelvo: qbd\\demo.qbd: the world file is missing\n"
            "kelvo: maps\\m1.qmap: the map file is missing\n"
            "kelvo: (no file name): unnamed\n");
  EXPECT_EQ(qErrFirstFileFault(), "qbd\\demo.qbd: the world file is missing");
  qErrClearFileFaults();
  EXPECT_EQ(qErrFirstFileFault(), "");
  testing::internal::CaptureStderr();
  qErrFileFault("maps\\m1.qmap", "the map file is missing");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "kelvo: maps\\m1.qmap: the map file is missing\n");
  EXPECT_EQ(qErrFirstFileFault(), "maps\\m1.qmap: the map file is missing");
  qErrClearFileFaults();
}

}  // namespace
