// The game's test programs: every link table filled with the program's own
// links before the first test, as the program fills them at start; a test
// that fakes an entry takes these links, replaces it and installs them.
#include <gtest/gtest.h>

#include "game/app/GameLinks.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  StartGameLinks(ProgramLinks());
  return RUN_ALL_TESTS();
}
