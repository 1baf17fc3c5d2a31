// Error entry: silent by default; with KELVO_ERRORS=1 each report goes to
// standard error (the log) and to the terminal.
#include "qError/qError.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/plat_stream.h"

char qErrBuffer[QERR_BUFFER_SIZE];

namespace {
std::atomic<int> g_reports{0};
PlatWindow* g_window = nullptr;
std::mutex g_fault_lock;
std::string g_first_fault;
std::set<std::string> g_faults;  // each said once until the clear
std::vector<std::string> g_unlogged;  // said while no log was open, oldest first
bool g_log_open = false;
int g_flag = 0;

// Read at each report: reports are rare, and a test may switch it.
bool verbose() {
  const char* v = std::getenv("KELVO_ERRORS");
  return v && std::strcmp(v, "1") == 0;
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
  char report[640];
  std::snprintf(report, sizeof report, "qErr 0x%03x %s:%d: %s\n", class_word, source_file ? source_file : "?", line,
                text);
  // The log has it, and so does the terminal the switch was set on.
  platEchoToTerminal(report);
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

void qErrFileFault(const char* path, const char* why) {
  const std::string fault = std::string(path && *path ? path : "(no file name)") + ": " + (why ? why : "");
  const std::string line = "kelvo: " + fault + "\n";
  std::lock_guard<std::mutex> lock(g_fault_lock);
  if (!g_faults.insert(fault).second) return;
  if (g_first_fault.empty()) g_first_fault = fault;
  if (!g_log_open) g_unlogged.push_back(line);
  platEchoToTerminal(line.c_str());
}

std::string qErrFirstFileFault() {
  std::lock_guard<std::mutex> lock(g_fault_lock);
  return g_first_fault;
}

void qErrClearFileFaults() {
  std::lock_guard<std::mutex> lock(g_fault_lock);
  g_first_fault.clear();
  g_faults.clear();
  g_unlogged.clear();
}

void qErrSetLogOpen(int open) {
  std::lock_guard<std::mutex> lock(g_fault_lock);
  g_log_open = open != 0;
  if (!g_log_open) return;
  // The terminal had them when they were said: the log alone gets them now.
  for (const std::string& line : g_unlogged) std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  g_unlogged.clear();
}

int qErrHasUnloggedFaults() {
  std::lock_guard<std::mutex> lock(g_fault_lock);
  return g_unlogged.empty() ? 0 : 1;
}
