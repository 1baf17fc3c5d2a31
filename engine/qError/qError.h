// The one error-report entry. Every caller carries on with its own fallback;
// the report never changes the program's flow.
#pragma once
#include <string>

// Class words.
enum : int {
  QERR_DEFAULTED = 0x100,  // overcome with defaults
  QERR_DATA = 0x200,       // a file or definition cannot be read or found, bad data
  QERR_INTERNAL = 0x400,   // null pointers, full buffers and arrays, unknown classes
  QERR_MISSING = 0x800     // missing nodes and objectives, device and mode failures
};

void qErrReport(int class_word, const char* source_file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// The shared 256-character buffer that callers fill before qErrReportBuffer.
enum { QERR_BUFFER_SIZE = 256 };
extern char qErrBuffer[QERR_BUFFER_SIZE];
void qErrReportBuffer(int class_word);

struct PlatWindow;
int qErrInit(PlatWindow* window, int flag, const char* error_file);

// Diagnostics are silent unless KELVO_ERRORS=1, when each report is written
// as "qErr 0x%03x file:line: text" to standard error and, while that is the
// error log, to the terminal too. Tests may count them.
int qErrReportCount();

// A file the program needs that is missing or damaged: said whatever
// KELVO_ERRORS is, as "kelvo: <path>: <why>" on standard error (the error
// log) and on the terminal, for the user to see which file to put back; the
// same fault is said once until the clear. The first since the clear stays
// for the message of what could not be done without it. Any thread may
// report.
void qErrFileFault(const char* path, const char* why);
// "<path>: <why>" of the first fault since the clear; "" when none.
std::string qErrFirstFileFault();
void qErrClearFileFaults();
// The error log opened (1) or closed (0), by the log calls. Faults said while
// no log took them (the settings read before the frame opens its logs) are
// written into the log as it opens, so that it holds every fault of the run;
// the clear above forgets them too.
void qErrSetLogOpen(int open);
// 1 while faults wait for a log.
int qErrHasUnloggedFaults();
