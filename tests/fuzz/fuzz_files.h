// Files for harnesses whose parser takes a path or a directory. The input
// goes to an in-memory file where the system has them (memfd), else to a
// file in the temporary directory; directories go to the temporary
// directory, which .ci/fuzz points at a tmpfs. Whatever a harness made is
// removed when the process exits normally, as libFuzzer and the replay do.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class FuzzFile {
 public:
  // name: the fallback file's name in the temporary directory.
  explicit FuzzFile(const char* name);
  ~FuzzFile();
  FuzzFile(const FuzzFile&) = delete;
  FuzzFile& operator=(const FuzzFile&) = delete;

  // Replaces the file's content; the path stays the same.
  void Write(const uint8_t* data, size_t size);
  const char* path() const { return path_.c_str(); }

 private:
  int fd_ = -1;  // the in-memory file, or -1 for the fallback
  std::string path_;
};

// A private directory in the temporary directory, removed with its content.
class FuzzDir {
 public:
  explicit FuzzDir(const char* name);
  ~FuzzDir();
  FuzzDir(const FuzzDir&) = delete;
  FuzzDir& operator=(const FuzzDir&) = delete;

  // The directory, ending in "/".
  const std::string& path() const { return path_; }
  // Writes a file below the directory (its folders made as needed).
  void Write(const std::string& relative, const uint8_t* data, size_t size) const;
  // Empties the directory, keeping the directory itself.
  void Clear() const;

 private:
  std::string path_;
};

// Makes a directory the working one while it lives, so that scratch files go
// by short relative names: the world reader keeps only a short path for its
// reloads. The working directory before it comes back at the end.
class FuzzHere {
 public:
  explicit FuzzHere(const FuzzDir& dir);
  ~FuzzHere();
  FuzzHere(const FuzzHere&) = delete;
  FuzzHere& operator=(const FuzzHere&) = delete;

 private:
  int previous_ = -1;
};

// Traps when a harness's promise is broken: libFuzzer keeps the input.
inline void fuzzCheck(bool holds) {
  if (!holds) __builtin_trap();
}
