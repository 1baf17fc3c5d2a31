// Monotonic clock shared by every module; manual mode for tests.
#include "platform/plat_time.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

// Guards all the variables below; realMicros expects its caller to hold it.
std::mutex g_clock_lock;
bool g_manual = false;
uint64_t g_manual_now = 0;   // value while manual
uint64_t g_offset = 0;       // added to the real clock so switches never jump back
bool g_started = false;
std::chrono::steady_clock::time_point g_start;

uint64_t realMicros() {
  // The first call sets the zero point, so real time counts from first use.
  if (!g_started) {
    g_start = std::chrono::steady_clock::now();
    g_started = true;
  }
  auto d = std::chrono::steady_clock::now() - g_start;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(d).count());
}

}  // namespace

uint64_t platTimeMicros() {
  std::lock_guard<std::mutex> lock(g_clock_lock);
  if (g_manual) return g_manual_now;
  return realMicros() + g_offset;
}

// Wraps to 0 after 2^32 milliseconds, about 49.7 days; unsigned subtraction still gives the right
// interval across one wrap.
uint32_t platTickCount() { return static_cast<uint32_t>(platTimeMicros() / 1000); }

uint64_t platPerfCounter() { return platTimeMicros(); }

uint64_t platPerfFrequency() { return 1000000; }

void platSleep(uint32_t ms) {
  {
    std::lock_guard<std::mutex> lock(g_clock_lock);
    if (g_manual) {
      g_manual_now += static_cast<uint64_t>(ms) * 1000;
      return;
    }
  }
  // Reached with the lock released, so other threads can read the clock during the sleep.
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void platClockSetManual(bool manual) {
  std::lock_guard<std::mutex> lock(g_clock_lock);
  if (manual == g_manual) return;
  uint64_t real = realMicros();
  if (manual) {
    g_manual_now = real + g_offset;
  } else {
    // Real time 5 s and manual time 8 s give an offset of 3 s, so time goes on from 8 s. A manual
    // clock behind the real one gives 0, and time jumps forward to the real value.
    g_offset = g_manual_now > real ? g_manual_now - real : 0;
  }
  g_manual = manual;
}

bool platClockIsManual() {
  std::lock_guard<std::mutex> lock(g_clock_lock);
  return g_manual;
}

void platClockAdvance(uint64_t micros) {
  std::lock_guard<std::mutex> lock(g_clock_lock);
  if (g_manual) g_manual_now += micros;
}

void platClockStartManual(uint64_t now_us) {
  std::lock_guard<std::mutex> lock(g_clock_lock);
  // Unlike platClockSetManual, this sets the time even when the clock is already manual, so it can
  // move time backwards.
  g_manual = true;
  g_manual_now = now_us;
}
