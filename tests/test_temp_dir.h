// A fresh directory per test, removed afterwards. The name carries the
// process id: several builds of the suite may run at once on one machine.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

class TestTempDir {
 public:
  TestTempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("kelvo_") + (info ? info->test_suite_name() : "test") + "_" +
                       (info ? info->name() : "") + "_" + std::to_string(::getpid());
    // Parameterised tests are named "Prefix/Suite" and "Name/0": one
    // directory, not a tree whose upper levels would stay behind.
    for (char& c : name)
      if (c == '/') c = '_';
    make(name);
  }
  // A short name, for paths a format stores in a field of limited size; one
  // test at a time in a process uses it.
  explicit TestTempDir(const std::string& stem) { make("kelvo_" + stem + "_" + std::to_string(::getpid())); }
  ~TestTempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TestTempDir(const TestTempDir&) = delete;
  TestTempDir& operator=(const TestTempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  void make(const std::string& name) {
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  std::filesystem::path path_;
};
