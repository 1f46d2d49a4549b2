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

// Formats into `stack` when it fits (the usual case, no allocation), else into `heap`.
std::string_view format(char (&stack)[1024], std::string& heap, const char* fmt, va_list args) {
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(stack, sizeof stack, fmt, args);
    if (n < 0) {
        va_end(again);
        return {};
    }
    if (static_cast<size_t>(n) < sizeof stack) {
        va_end(again);
        return {stack, static_cast<size_t>(n)};
    }
    heap.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(heap.data(), heap.size(), fmt, again);
    va_end(again);
    heap.resize(static_cast<size_t>(n));
    return heap;
}

char priority_letter(LogPriority p) {
    switch (p) {
        case LogPriority::verbose: return 'V';
        case LogPriority::debug: return 'D';
        case LogPriority::info: return 'I';
        case LogPriority::warn: return 'W';
        case LogPriority::error: return 'E';
    }
    return '?';
}

}  // namespace

void log(const char* fmt, ...) {
    char stack[1024];
    std::string heap;
    va_list args;
    va_start(args, fmt);
    const std::string_view text = format(stack, heap, fmt, args);
    va_end(args);
    if (g_to_stderr) {
        std::lock_guard<std::mutex> lock(stderr_mutex());
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    }
    Trace::event("log").field("text", text).end();
}

void platform_log(LogPriority prio, const char* tag, const char* fmt, ...) {
    char stack[1024];
    std::string heap;
    va_list args;
    va_start(args, fmt);
    const std::string_view text = format(stack, heap, fmt, args);
    va_end(args);
    const std::string_view tag_text = tag ? tag : "";
    if (g_to_stderr) {
        std::lock_guard<std::mutex> lock(stderr_mutex());
        std::fprintf(stderr, "%c/%.*s: %.*s\n", priority_letter(prio), static_cast<int>(tag_text.size()),
                     tag_text.data(), static_cast<int>(text.size()), text.data());
    }
    Trace::event("platform-log").field("tag", tag_text).field("text", text).end();
}

void set_log_to_stderr(bool on) { g_to_stderr = on; }

}  // namespace eng
