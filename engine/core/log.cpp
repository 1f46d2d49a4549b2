// The engine log and the platform log: one line per call to standard error and one trace event.
#include "engine/core/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/core/trace.h"

namespace eng {

namespace {

// Each message is formatted into a Line, passed to echo() for standard error and the log file,
// then sent to the trace. log() and log_error() share engine_line(); platform_log() does the same
// steps itself because it adds a priority letter and a tag. The echo mode and file are atomics, so
// the setters take no lock, while one mutex keeps lines from different threads whole on output.
std::atomic<LogEcho> g_echo{LogEcho::everything};
std::atomic<std::FILE*> g_file{nullptr};

std::mutex& stderr_mutex() {
    static std::mutex m;
    return m;
}

/// One formatted line: on the stack when it fits (the usual case, no allocation), else on the heap.
class Line {
public:
    Line(const char* fmt, va_list args) {
        va_list again;
        // The first vsnprintf uses up args, so a second pass needs its own copy.
        va_copy(again, args);
        const int n = std::vsnprintf(stack_, sizeof stack_, fmt, args);
        // n leaves out the terminator: 1023 characters fit here, 1024 go to the heap. A negative
        // n, a formatting error, leaves the text empty.
        if (n >= 0 && static_cast<size_t>(n) < sizeof stack_) {
            text_ = {stack_, static_cast<size_t>(n)};
        } else if (n >= 0) {
            heap_.resize(static_cast<size_t>(n) + 1);
            std::vsnprintf(heap_.data(), heap_.size(), fmt, again);
            heap_.resize(static_cast<size_t>(n));
            text_ = heap_;
        }
        va_end(again);
    }
    std::string_view text() const { return text_; }
    int length() const { return static_cast<int>(text_.size()); }

private:
    char stack_[1024];
    std::string heap_;
    // Points into this object's own storage, so it is valid only while the Line lives.
    std::string_view text_ = "";
};

char priority_letter(LogPriority p) {
    switch (p) {
        case LogPriority::verbose:
            return 'V';
        case LogPriority::debug:
            return 'D';
        case LogPriority::info:
            return 'I';
        case LogPriority::warn:
            return 'W';
        case LogPriority::error:
            return 'E';
    }
    return '?';
}

/// Writes one line ("<prefix><text>") to standard error when the echo lets it through, and to the
/// log file when there is one.
void echo(const Line& line, bool error, const char* prefix = "", std::string_view tag = {}) {
    // Read once, so one call keeps to one choice if a setter runs meanwhile.
    const LogEcho mode = g_echo;
    const bool to_stderr = mode == LogEcho::everything || (error && mode == LogEcho::errors);
    std::FILE* file = g_file;
    if (!to_stderr && !file) return;
    std::lock_guard<std::mutex> lock(stderr_mutex());
    for (std::FILE* out : {to_stderr ? stderr : nullptr, file}) {
        if (!out) continue;
        // Prefix "E/" and tag "net" give "E/net: text"; engine lines have neither and get no
        // colon.
        std::fprintf(out, "%s%.*s%s%.*s\n", prefix, static_cast<int>(tag.size()), tag.data(),
                     tag.empty() && !*prefix ? "" : ": ", line.length(), line.text().data());
        // Flushed per line so the file is current even if the process dies.
        if (out == file) std::fflush(out);
    }
}

void engine_line(bool error, const char* fmt, va_list args) {
    const Line line(fmt, args);
    echo(line, error);
    Trace::event("log").field("text", line.text()).end();
}

}  // namespace

void log(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    engine_line(false, fmt, args);
    va_end(args);
}

void log_error(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    engine_line(true, fmt, args);
    va_end(args);
}

void platform_log(LogPriority prio, const char* tag, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const Line line(fmt, args);
    va_end(args);
    const std::string_view tag_text = tag ? tag : "";
    const char prefix[] = {priority_letter(prio), '/', '\0'};
    // Only error priority counts as an error; a warn line stays off standard error in errors mode.
    echo(line, prio == LogPriority::error, prefix, tag_text);
    Trace::event("platform-log").field("tag", tag_text).field("text", line.text()).end();
}

void set_log_echo(LogEcho echo) { g_echo = echo; }

void set_log_to_stderr(bool on) { g_echo = on ? LogEcho::everything : LogEcho::nothing; }

void set_log_file(std::FILE* file) { g_file = file; }

}  // namespace eng
