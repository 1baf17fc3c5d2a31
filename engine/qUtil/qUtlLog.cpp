// Log files over the platform's stream redirection. Paths are built as
// strings, so no name or temporary directory is too long.
#include "qUtil/qUtlLog.h"

#include <cstdio>
#include <string>

#include "platform/plat_file.h"
#include "platform/plat_stream.h"
#include "qError/qError.h"
#include "qUtil/qUtlRunning.h"

namespace {

bool g_err_open = false;
bool g_out_open = false;
bool g_err_opened = false;  // once in the run: a later open would truncate its log

// The fallback in the temporary directory is "kelvo-UID.err" or ".out": the
// directory is shared, and another user's log there cannot be opened.
// A log that another run of the program is writing at the same time is
// left to it: this run writes "NAME-PID.out" beside it.
bool openLog(FILE* stream, const char* name, const char* suffix) {
  std::string path = std::string(name) + suffix;
  int r = platRedirectStream(stream, path.c_str());
  if (r == -2) r = platRedirectStream(stream, (std::string(name) + "-" + std::to_string(platProcessId()) + suffix).c_str());
  if (r != 0) {
    std::string temp = platTempDir();
    std::string fallback = "kelvo-" + std::to_string(platUserId()) + suffix;
    if (temp.empty() || platRedirectStream(stream, (temp + fallback).c_str()) != 0) return false;
  }
  std::fputs("File started\n---\n", stream);
  std::fflush(stream);
  return true;
}

}  // namespace

void qUtlOpenLogs(const char* name) {
  qutl_main_window = nullptr;
  if (!name) return;
  g_err_open = openLog(stderr, name, ".err") || g_err_open;
  if (g_err_open) {
    g_err_opened = true;
    qErrSetLogOpen(1);
  }
  g_out_open = openLog(stdout, name, ".out") || g_out_open;
}

void qUtlCloseLogs() {
  if (g_out_open) platRestoreStream(stdout);
  if (g_err_open) {
    qErrSetLogOpen(0);
    platRestoreStream(stderr);
  }
  g_out_open = g_err_open = false;
}

void qUtlLogUnloggedFaults(const char* name) {
  if (!name || g_err_opened || !qErrHasUnloggedFaults()) return;
  if (!openLog(stderr, name, ".err")) return;
  qErrSetLogOpen(1);
  qErrSetLogOpen(0);
  platRestoreStream(stderr);
}
