// Error entry: silent by default, optionally echoed to standard error.
#include "qError/qError.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

char qErrBuffer[QERR_BUFFER_SIZE];

namespace {
std::atomic<int> g_reports{0};
PlatWindow* g_window = nullptr;
int g_flag = 0;

bool verbose() {
  static const bool on = [] {
    const char* v = std::getenv("KELVO_ERRORS");
    return v && std::strcmp(v, "1") == 0;
  }();
  return on;
}
}  // namespace

void qErrReport(int class_word, const char* source_file, int line, const char* format, ...) {
  g_reports.fetch_add(1, std::memory_order_relaxed);
  if (!verbose() || !format) return;
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::fprintf(stderr, "qErr 0x%03x %s:%d: %s\n", class_word, source_file ? source_file : "?", line, text);
}

void qErrReportBuffer(int class_word) {
  qErrBuffer[QERR_BUFFER_SIZE - 1] = 0;
  qErrReport(class_word, __FILE__, __LINE__, "%s", qErrBuffer);
}

int qErrInit(PlatWindow* window, int flag, const char*) {
  g_window = window;
  g_flag = flag;
  return 0;
}

int qErrReportCount() { return g_reports.load(std::memory_order_relaxed); }
