// The two log files: standard error and standard output redirected to
// NAME.err and NAME.out, each starting with "File started\n---\n".
#pragma once

// Clears the main-window handle; with a name, redirects standard error, then
// standard output. A file that cannot be opened is tried as "kelvo-UID.err"
// or "kelvo-UID.out" (UID the user's number) in the temporary directory; when
// that fails too the stream keeps its target.
void qUtlOpenLogs(const char* name);
// Closes the output log, then the error log; the streams return to what they
// were before the logs opened.
void qUtlCloseLogs();
// For a run that ends before any log opened: when faults were said that no
// log took (a reader archive missing at the start), the error log NAME.err
// is opened to hold them and closed again.
void qUtlLogUnloggedFaults(const char* name);
