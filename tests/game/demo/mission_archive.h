// The first mission's reader archive rebuilt in a test's mirror of the run
// tree from the shipped sources, with one file's text given by the test.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qReader/CQarFile.h"
#include "tools/qrd/qrd_text.h"

inline std::string MissionSourceText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The text with `from` replaced by `to`; fails the test when it is absent.
inline std::string MissionTextReplaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The mirror's "qbd" made a directory of links, with the first mission's
// reader archive built anew from the shipped sources, `name` as `text`.
inline void ReplaceMissionArchive(const std::filesystem::path& mirror, const std::string& text,
                                  const std::string& name = "objectives.qrd") {
  namespace fs = std::filesystem;
  const fs::path qbd = mirror / "game" / "qbd";
  const fs::path shipped = fs::read_symlink(qbd);
  fs::remove(qbd);
  fs::create_directories(qbd);
  for (const auto& e : fs::recursive_directory_iterator(shipped)) {
    const fs::path to = qbd / fs::relative(e.path(), shipped);
    if (e.is_directory())
      fs::create_directories(to);
    else
      fs::create_symlink(e.path(), to);
  }
  const fs::path archive = qbd / "c1" / "m01" / "qrdr.qbd";
  fs::remove(archive);
  std::vector<fs::path> sources;
  for (const auto& e : fs::recursive_directory_iterator(KELVO_SOURCE_DIR "/data/c1/m01/qrdr"))
    if (e.path().extension() == ".qrd") sources.push_back(e.path());
  std::sort(sources.begin(), sources.end());
  CQarFile qar;
  ASSERT_EQ(qar.Create(archive.c_str()), 1);
  for (const fs::path& source : sources) {
    const std::string file = source.filename().string();
    const std::string content = file == name ? text : MissionSourceText(source);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(qrdCompile(content, file, &bytes, &error)) << error;
    ASSERT_EQ(qar.AddEntry(file.c_str(), bytes.data(), static_cast<int>(bytes.size())), 1);
  }
  ASSERT_EQ(qar.Close(), 1);
}
