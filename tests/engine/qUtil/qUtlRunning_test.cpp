// The running flag reads the video layer's driver type through the table the
// layer installs: under driver type 2 the engine never counts as running.
#include <gtest/gtest.h>

#include "qUtil/qUtlRunning.h"

namespace {

int g_driver_type = 0;

TEST(Running, TheFlagHoldsUnlessTheInstalledVideoLayerRunsDriverTypeTwo) {
  qUtlSetRunning(1);
  EXPECT_EQ(qUtlIsRunning(), 1);  // no video layer installed: type 0
  const QUtlVideoOps video = {[] { return g_driver_type; }, nullptr};
  qUtlSetVideoOps(&video);
  for (int type : {0, 1, 2}) {
    g_driver_type = type;
    EXPECT_EQ(qUtlIsRunning(), type == 2 ? 0 : 1) << type;
  }
  EXPECT_EQ(qUtlGetVideoOps()->driver_count, nullptr);
  qUtlSetVideoOps(nullptr);
  EXPECT_EQ(qUtlIsRunning(), 1);
  qUtlSetRunning(0);
  EXPECT_EQ(qUtlIsRunning(), 0);
}

}  // namespace
