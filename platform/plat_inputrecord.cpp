// The player's input written out as an input script.
#include "platform/plat_inputrecord.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/plat_time.h"

namespace {

// The one recording of the process, guarded by g_lock. Opening sets the file, starting sets the
// time origin, and write drops events until both have happened. A default Recording is the idle
// state.
struct Recording {
  std::FILE* file = nullptr;
  bool started = false;
  uint64_t opened_us = 0;
};

std::mutex g_lock;
Recording g_rec;

// Whole milliseconds, rounded down: a replayed event is due no later than
// the pass that played it, and the pass before lay a frame earlier.
void write(const std::string& event) {
  std::lock_guard<std::mutex> lock(g_lock);
  if (!g_rec.file || !g_rec.started) return;
  const uint64_t now = platTimeMicros();
  // Opened at 1000000 and now 1016700 gives 16. A time before the opening gives 0, as the unsigned
  // subtraction would wrap.
  const unsigned long long ms = now > g_rec.opened_us ? (now - g_rec.opened_us) / 1000 : 0;
  std::fprintf(g_rec.file, "%llu %s\n", ms, event.c_str());
  // A run that ends by a crash keeps what it recorded.
  std::fflush(g_rec.file);
}

std::string upDown(bool down) { return down ? "down" : "up"; }
std::string num(int v) { return std::to_string(v); }

}  // namespace

bool platInputRecordOpen(const char* path, const std::string& command_line, uint32_t seed) {
  // Called before the lock below is taken, because it locks the same non-recursive mutex. An
  // earlier recording ends even if the new file then fails to open.
  platInputRecordClose();
  std::FILE* f = std::fopen(path, "w");
  if (!f) {
    std::fprintf(stderr, "kelvo: the input recording %s cannot be written; the run is not recorded\n", path);
    return false;
  }
  // Written before g_rec holds the file, so no event can come ahead of the header.
  std::fprintf(f, "# kelvo%s%s\nseed %u\n", command_line.empty() ? "" : " ", command_line.c_str(), seed);
  std::fflush(f);
  std::lock_guard<std::mutex> lock(g_lock);
  g_rec = Recording{};
  g_rec.file = f;
  return true;
}

// Must follow platInputRecordOpen, which resets both fields.
void platInputRecordStart(uint64_t opened_us) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_rec.started = true;
  g_rec.opened_us = opened_us;
}

bool platInputRecording() {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_rec.file && g_rec.started;
}

void platInputRecordKey(int dik, bool down) { write("key " + num(dik) + " " + upDown(down)); }

void platInputRecordAxis(int joystick, const char* axis, int raw) {
  write("axis " + num(joystick) + " " + axis + " " + num(raw));
}

void platInputRecordButton(int joystick, int button, bool down) {
  write("button " + num(joystick) + " " + num(button) + " " + upDown(down));
}

void platInputRecordHat(int joystick, int hat, uint32_t pov) {
  // The script's parser takes 0 to 35999 or "centre", so 9000 stays a number and 0xFFFFFFFF
  // becomes the word.
  write("hat " + num(joystick) + " " + num(hat) + " " + (pov > 35999 ? std::string("centre") : std::to_string(pov)));
}

void platInputRecordMouseMove(int dx, int dy) { write("mouse move " + num(dx) + " " + num(dy)); }
void platInputRecordMousePlace(int x, int y) { write("mouse to " + num(x) + " " + num(y)); }

void platInputRecordMouseButton(int button, bool down) { write("mouse button " + num(button) + " " + upDown(down)); }

void platInputRecordClose() {
  std::lock_guard<std::mutex> lock(g_lock);
  if (g_rec.file) std::fclose(g_rec.file);
  // Drops the closed pointer, so later events and a second close do nothing.
  g_rec = Recording{};
}
