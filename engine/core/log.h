// The engine log (printf-style, one line per call, to standard error and the trace) and the platform log.
// Every line goes to the trace; what also reaches standard error is the program's choice (LogEcho),
// and a log file, when set, gets every line as standard error would show it.
#pragma once

#include <cstdio>

namespace eng {

void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
/// An engine log line that reports a failure (a file that cannot be read, a device that cannot be
/// opened): written as log() writes it, and shown on standard error even when the log is quiet.
void log_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

enum class LogPriority { verbose = 2, debug = 3, info = 4, warn = 5, error = 6 };
void platform_log(LogPriority prio, const char* tag, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

/// Which log lines standard error shows: every one, only log_error() lines, or none.
enum class LogEcho { everything, errors, nothing };
void set_log_echo(LogEcho echo);
/// Silences standard-error echo of the engine log (the trace still gets every line):
/// set_log_echo(on ? everything : nothing).
void set_log_to_stderr(bool on);
/// Every log line also goes to `file` (one line at a time; nullptr: none). The caller keeps it open.
void set_log_file(std::FILE* file);

}  // namespace eng
