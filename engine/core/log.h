// The engine log (printf-style, one line per call, to standard error and the trace) and the platform log.
#pragma once

namespace eng {

void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

enum class LogPriority { verbose = 2, debug = 3, info = 4, warn = 5, error = 6 };
void platform_log(LogPriority prio, const char* tag, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

/// Silences standard-error echo of the engine log (the trace still gets every line).
void set_log_to_stderr(bool on);

}  // namespace eng
