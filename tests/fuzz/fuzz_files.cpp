// In-memory input files and scratch directories for the harnesses.
#include "fuzz_files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/plat_file.h"

// Backs parsers that open their input by path: the constructor settles on memory or disk once, and
// Write and the destructor follow that choice through fd_. Directories are plain trees on disk,
// which FuzzHere can enter for a scope. Failed writes trap through fuzzCheck, so no harness goes
// on with partial input.
FuzzFile::FuzzFile(const char* name) {
  fd_ = ::memfd_create(name, MFD_CLOEXEC);
  // A descriptor alone is not enough: without a readable /proc the path could not be opened, so
  // the disk file is used instead.
  if (fd_ >= 0 && ::access(("/proc/self/fd/" + std::to_string(fd_)).c_str(), R_OK) == 0) {
    // Opening this path opens the memory file anew, with its own position.
    path_ = "/proc/self/fd/" + std::to_string(fd_);
    return;
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  path_ = platTempDir() + "kelvo_fuzz_" + std::to_string(::getpid()) + "_" + name;
}

FuzzFile::~FuzzFile() {
  if (fd_ >= 0)
    ::close(fd_);
  else
    std::remove(path_.c_str());
}

void FuzzFile::Write(const uint8_t* data, size_t size) {
  if (fd_ < 0) {
    FILE* f = std::fopen(path_.c_str(), "wb");
    fuzzCheck(f != nullptr);
    fuzzCheck(size == 0 || std::fwrite(data, 1, size, f) == size);
    fuzzCheck(std::fclose(f) == 0);
    return;
  }
  // Emptying first matters when inputs shrink: 3 bytes written over 10 would otherwise keep 7 old
  // ones.
  fuzzCheck(::ftruncate(fd_, 0) == 0);
  size_t done = 0;
  while (done < size) {
    // May write less than asked, so the loop resumes at done.
    ssize_t n = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
    fuzzCheck(n > 0);
    done += static_cast<size_t>(n);
  }
}

FuzzDir::FuzzDir(const char* name) {
  path_ = platTempDir() + "kelvo_fuzz_" + std::to_string(::getpid()) + "_" + name;
  // Clears what an earlier process with the same pid may have left.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
  path_ += "/";
}

FuzzDir::~FuzzDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void FuzzDir::Write(const std::string& relative, const uint8_t* data, size_t size) const {
  std::filesystem::path file = path_ + relative;
  std::filesystem::create_directories(file.parent_path());
  FILE* f = std::fopen(file.c_str(), "wb");
  fuzzCheck(f != nullptr);
  fuzzCheck(size == 0 || std::fwrite(data, 1, size, f) == size);
  fuzzCheck(std::fclose(f) == 0);
}

void FuzzDir::Clear() const {
  for (const auto& e : std::filesystem::directory_iterator(path_)) std::filesystem::remove_all(e.path());
}

FuzzHere::FuzzHere(const FuzzDir& dir) : previous_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  fuzzCheck(previous_ >= 0 && ::chdir(dir.path().c_str()) == 0);
}

FuzzHere::~FuzzHere() {
  fuzzCheck(::fchdir(previous_) == 0);
  ::close(previous_);
}
