// The movie player: a named sequence of "fmv.qrd" (images, waits, fades,
// blurs, AVI and MCI movies, sounds) played action after action, timed from
// the sequence's start, until it ends or a key is pressed.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct PlatWindow;

// One action of a sequence. Times are seconds since the sequence started.
class CQFmvAction {
 public:
  virtual ~CQFmvAction() = default;
  // Non-zero while the action runs.
  virtual int Update(double elapsed) = 0;
  virtual void Begin(double elapsed) { start = elapsed; }
  virtual void End() {}
  // Begin, Update on the clock until done, End; for callers outside a sequence.
  void RunBlocking();

 protected:
  double start = 0.0;
};

// A sequence as it began to play: its name and the clock then.
struct QFmvStarted {
  std::string sequence;
  uint64_t at_us;
};
// Every sequence that has begun to play (one with actions), oldest first.
const std::vector<QFmvStarted>& qFmvStartedSequences();

class CQFmvPlayer {
 public:
  // With both names, loads the sequence. Without a window, the main window.
  // The program's event pump, when given, runs before each step; its
  // non-zero (the window closing, a key) ends the sequence as a key does.
  explicit CQFmvPlayer(const char* file = nullptr, const char* sequence = nullptr, PlatWindow* window = nullptr,
                       int (*pump_events)() = nullptr);
  ~CQFmvPlayer();
  CQFmvPlayer(const CQFmvPlayer&) = delete;
  CQFmvPlayer& operator=(const CQFmvPlayer&) = delete;

  // The number of items of the sequence; 0 when it is missing or an item is
  // not a list (the actions read before it stay); -1 when the file is missing.
  int Load(const char* file, const char* sequence);
  // Load, then Run; 1.
  int Play(const char* file, const char* sequence);
  // Plays the actions to their end or a key; 1. The list is kept.
  int Run();
  // With the flag, destroys every action; without it only rewinds.
  void FreeActions(int destroy);
  int GetActionCount() const { return static_cast<int>(actions.size()); }

 private:
  void Start();
  int Step(double now);
  std::string movie_path;  // FMV_PATH
  std::string sequence_name;
  PlatWindow* window = nullptr;
  int (*pump_events)() = nullptr;
  std::vector<std::unique_ptr<CQFmvAction>> actions;
  size_t current = 0;  // actions.size(): none
  double start_time = 0.0;
};
