// The JSON trace writer. Everything is written straight into the stdio stream with numbers formatted on
// the stack, so writing a trace line allocates nothing.
#include "engine/core/trace.h"

#include <charconv>
#include <cmath>
#include <mutex>

#include "engine/core/director.h"

namespace eng {

namespace {

std::FILE* g_trace = nullptr;
JsonWriter g_writer(nullptr);

// Engine services may report from a worker thread (a failed picture save); one line at a time.
std::recursive_mutex& trace_mutex() {
    static std::recursive_mutex m;
    return m;
}

// The open event of the trace, and the side stream for events begun while it is open.
bool g_open = false, g_side_open = false;
std::FILE* g_side = nullptr;
JsonWriter g_side_json(nullptr);

JsonWriter* side_writer() {
    if (!g_side) {
        g_side = std::tmpfile();
        g_side_json = JsonWriter(g_side);
    }
    return g_side ? &g_side_json : nullptr;
}

/// Copies what was held aside to the trace and empties the side stream.
void emit_side_lines() {
    if (!g_side || std::ftell(g_side) <= 0) return;
    std::rewind(g_side);
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, g_side)) > 0;) std::fwrite(buf, 1, n, g_trace);
    std::fclose(g_side);
    g_side = nullptr;
}

template <class T>
void write_number(std::FILE* out, T v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::fwrite(buf, 1, static_cast<size_t>(r.ptr - buf), out);
}

}  // namespace

void JsonWriter::raw(std::string_view s) {
    if (out_ && !s.empty()) std::fwrite(s.data(), 1, s.size(), out_);
}

void JsonWriter::separator() {
    if (need_comma_) raw(",");
    need_comma_ = false;
}

void JsonWriter::begin_object() {
    separator();
    raw("{");
}

void JsonWriter::end_object() {
    raw("}");
    need_comma_ = true;
}

void JsonWriter::begin_array() {
    separator();
    raw("[");
}

void JsonWriter::end_array() {
    raw("]");
    need_comma_ = true;
}

void JsonWriter::key(std::string_view k) {
    value(k);
    raw(":");
    need_comma_ = false;
}

void JsonWriter::value(std::string_view s) {
    separator();
    raw("\"");
    // Copy runs of plain characters in one go; escape quotes, backslashes and control characters.
    size_t run = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        raw(s.substr(run, i - run));
        run = i + 1;
        switch (c) {
            case '"':
                raw("\\\"");
                break;
            case '\\':
                raw("\\\\");
                break;
            case '\n':
                raw("\\n");
                break;
            case '\r':
                raw("\\r");
                break;
            case '\t':
                raw("\\t");
                break;
            case '\b':
                raw("\\b");
                break;
            case '\f':
                raw("\\f");
                break;
            default: {
                static constexpr char kHex[] = "0123456789abcdef";
                const char esc[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
                raw(std::string_view(esc, 6));
            }
        }
    }
    raw(s.substr(run));
    raw("\"");
    need_comma_ = true;
}

void JsonWriter::value(double d) {
    if (!std::isfinite(d)) return null();
    separator();
    if (out_) write_number(out_, d);
    need_comma_ = true;
}

void JsonWriter::value(float f) {
    if (!std::isfinite(f)) return null();
    separator();
    if (out_) write_number(out_, f);
    need_comma_ = true;
}

void JsonWriter::value(int64_t i) {
    separator();
    if (out_) write_number(out_, i);
    need_comma_ = true;
}

void JsonWriter::value(bool b) {
    separator();
    raw(b ? "true" : "false");
    need_comma_ = true;
}

void JsonWriter::null() {
    separator();
    raw("null");
    need_comma_ = true;
}

void JsonWriter::newline() {
    raw("\n");
    need_comma_ = false;
}

void TraceEvent::end() {
    if (!w_) return;
    w_->end_object();
    w_->newline();
    if (w_ == &g_writer) {
        g_open = false;
        emit_side_lines();
        // One flush per event: a run that is cut short still leaves every complete line behind.
        std::fflush(g_trace);
    } else {
        g_side_open = false;
    }
    w_ = nullptr;
    trace_mutex().unlock();
}

void Trace::set_output(std::FILE* f) {
    std::lock_guard<std::recursive_mutex> lock(trace_mutex());
    g_trace = f;
    g_writer = JsonWriter(f);
    g_open = g_side_open = false;
}

bool Trace::on() { return g_trace != nullptr; }

TraceEvent Trace::event(const char* type) {
    if (!g_trace) return TraceEvent(nullptr);
    trace_mutex().lock();  // released by TraceEvent::end()
    // An event started while another one is being written (a log line from inside a tree dump) is
    // held aside and written right after the open one, so lines never interleave.
    JsonWriter* w = &g_writer;
    if (g_open) {
        if (g_side_open || !side_writer()) {
            trace_mutex().unlock();
            return TraceEvent(nullptr);
        }
        w = side_writer();
        g_side_open = true;
    } else {
        g_open = true;
    }
    const Director& director = Director::instance();
    w->begin_object();
    w->field("frame", director.frame_number());
    w->field("t", director.frame_time());
    w->field("type", type);
    return TraceEvent(w);
}

}  // namespace eng
