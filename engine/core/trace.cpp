// The JSON trace writer. Everything is written straight into the stdio stream with numbers formatted on
// the stack, so writing a trace line allocates nothing.
#include "engine/core/trace.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <type_traits>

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
    char* end = nullptr;
    if constexpr (std::is_floating_point_v<T>)
        end = shortest_form(buf, v);
    else
        end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    std::fwrite(buf, 1, static_cast<size_t>(end - buf), out);
}

template <class T>
bool reads_back(const char* text, T v) {
    if constexpr (std::is_same_v<T, float>)
        return std::strtof(text, nullptr) == v;
    else
        return std::strtod(text, nullptr) == v;
}

/// Adds `step` (+1 or -1) to the last digit of the mantissa of "d.ddde+XX"; false when it would
/// change the number of digits (the correctly rounded form is then the only one of this length).
bool nudge_last_digit(char* text, int step) {
    char* e = std::strchr(text, 'e');
    for (char* p = e - 1; p >= text; --p) {
        if (*p == '.') continue;
        if (step > 0 && *p < '9') return ++*p, true;
        if (step < 0 && *p > '0') return --*p, p != text || *p != '0';
        if (p == text) return false;
        *p = step > 0 ? '0' : '9';
    }
    return false;
}

/// The fewest significant digits (and the decimal exponent of the first) that read back to `v` (> 0):
/// the correctly rounded form of each length, or a neighbour of it in the last digit, since near a
/// power of two the interval that reads back is not centred on the value.
template <class T>
int shortest_digits(T v, char* digits, int& exponent) {
    constexpr int kMaxDigits = std::numeric_limits<T>::max_digits10;
    char text[48];
    for (int precision = 0;; ++precision) {
        std::snprintf(text, sizeof text, "%.*e", precision, static_cast<double>(v));
        if (reads_back(text, v) || precision + 1 >= kMaxDigits) break;
        const int toward = std::strtod(text, nullptr) < static_cast<double>(v) ? 1 : -1;
        char other[48];
        std::memcpy(other, text, sizeof text);
        if (nudge_last_digit(other, toward) && reads_back(other, v)) {
            std::memcpy(text, other, sizeof text);
            break;
        }
    }
    // "d.ddde+XX": the digits without the point, then the exponent.
    int n = 0;
    const char* p = text;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits[n++] = *p;
    exponent = std::atoi(p + 1);
    while (n > 1 && digits[n - 1] == '0') --n;  // "%.0e" of 100 is "1e+02"; longer forms end in zeros
    return n;
}

template <class T>
char* write_shortest(char* out, T v) {
    if (std::signbit(v)) *out++ = '-';
    v = std::fabs(v);
    if (v == 0) {
        *out++ = '0';
        return out;
    }
    char digits[24] = {};
    int e = 0;
    const int n = shortest_digits(v, digits, e);

    char fixed[400];  // doubles reach 1e308: up to 309 digits before the point
    int f = 0;
    if (e >= n - 1) {
        // A whole number is written with its exact digits, as "%.0f" does (not the shortest padded).
        f = std::snprintf(fixed, sizeof fixed, "%.0f", static_cast<double>(v));
    } else if (e >= 0) {
        for (int i = 0; i < n; ++i) {
            fixed[f++] = digits[i];
            if (i == e) fixed[f++] = '.';
        }
    } else {
        fixed[f++] = '0';
        fixed[f++] = '.';
        for (int i = 0; i < -e - 1; ++i) fixed[f++] = '0';
        for (int i = 0; i < n; ++i) fixed[f++] = digits[i];
    }

    char sci[32];
    int s = 0;
    sci[s++] = digits[0];
    if (n > 1) {
        sci[s++] = '.';
        for (int i = 1; i < n; ++i) sci[s++] = digits[i];
    }
    s += std::snprintf(sci + s, sizeof sci - size_t(s), "e%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e);

    const char* best = f <= s ? fixed : sci;
    const int len = f <= s ? f : s;
    std::memcpy(out, best, size_t(len));
    return out + len;
}

}  // namespace

char* shortest_chars(char* first, double v) { return write_shortest(first, v); }
char* shortest_chars(char* first, float v) { return write_shortest(first, v); }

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
