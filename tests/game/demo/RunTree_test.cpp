// The built run tree (the program's data as ./play runs it) stays small.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iostream>

#include "test_run_mirror.h"

namespace {

// The bytes of the regular files of the run tree, through links, without
// what a run left in its "game" folder.
uintmax_t runTreeBytes(const std::filesystem::path& run, const std::filesystem::path& game) {
  uintmax_t bytes = 0;
  using It = std::filesystem::recursive_directory_iterator;
  for (It it(run, std::filesystem::directory_options::follow_directory_symlink); it != It(); ++it) {
    if (it->path().parent_path() == game && LeftByARun(it->path().filename().string())) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) bytes += it->file_size();
  }
  return bytes;
}

// The limit leaves room for the demo's content as it grows; the figure is
// printed for the record.
TEST(RunTree, TheBuiltRunTreeStaysUnderTwentyMebibytes) {
  const std::filesystem::path game = KELVO_RUN_DIR, run = game.parent_path();
  const uintmax_t bytes = runTreeBytes(run, game);
  std::cout << "run tree " << run.string() << ": " << bytes << " bytes (" << bytes / 1024 << " KiB)\n";
  RecordProperty("run_tree_bytes", std::to_string(bytes));
  EXPECT_GT(bytes, 0u);
  EXPECT_LE(bytes, uintmax_t{20} << 20);
}

}  // namespace
