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

std::atomic<bool> g_to_stderr{true};

std::mutex& stderr_mutex() {
    static std::mutex m;
    return m;
}

/// One formatted line: on the stack when it fits (the usual case, no allocation), else on the heap.
class Line {
public:
    Line(const char* fmt, va_list args) {
        va_list again;
        va_copy(again, args);
        const int n = std::vsnprintf(stack_, sizeof stack_, fmt, args);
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

}  // namespace

void log(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const Line line(fmt, args);
    va_end(args);
    if (g_to_stderr) {
        std::lock_guard<std::mutex> lock(stderr_mutex());
        std::fprintf(stderr, "%.*s\n", line.length(), line.text().data());
    }
    Trace::event("log").field("text", line.text()).end();
}

void platform_log(LogPriority prio, const char* tag, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const Line line(fmt, args);
    va_end(args);
    const std::string_view tag_text = tag ? tag : "";
    if (g_to_stderr) {
        std::lock_guard<std::mutex> lock(stderr_mutex());
        std::fprintf(stderr, "%c/%.*s: %.*s\n", priority_letter(prio), static_cast<int>(tag_text.size()),
                     tag_text.data(), line.length(), line.text().data());
    }
    Trace::event("platform-log").field("tag", tag_text).field("text", line.text()).end();
}

void set_log_to_stderr(bool on) { g_to_stderr = on; }

}  // namespace eng
