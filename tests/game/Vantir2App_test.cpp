// The game's fatal out-of-memory exit.
#include <gtest/gtest.h>

#include "game/Vantir2App.h"
#include "qUtil/qUtlMemory.h"

namespace {

TEST(OutOfMemory, TheGameHandlerShowsMessages128And129AndEndsWithCode1) {
  EXPECT_EXIT(
      {
        qUtlSetOutOfMemoryHandler(Vantir2App::OnOutOfMemory);
        qUtlMalloc(-1);
      },
      ::testing::ExitedWithCode(1), "Memory Error: Fatal out-of-memory error");
}

}  // namespace
