// The trace: one JSON object per line, in the order things happen. Engine services and the game's
// host bridge report here; the headless driver installs the sink. Writing never allocates in steady
// state (fixed buffers).
#pragma once

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace eng {

/// Streams JSON into a caller's buffer or FILE. Numbers use the shortest round-trip form.
class JsonWriter {
public:
    explicit JsonWriter(std::FILE* out) : out_(out) {}
    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    void key(std::string_view k);
    void value(std::string_view s);
    void value(const char* s) { value(std::string_view(s)); }
    void value(double d);
    /// Written in the float's own shortest form ("204.8"), which reads back to the same float.
    void value(float f);
    void value(int64_t i);
    void value(int i) { value(static_cast<int64_t>(i)); }
    void value(uint64_t i) { value(static_cast<int64_t>(i)); }
    void value(unsigned i) { value(static_cast<int64_t>(i)); }
    void value(bool b);
    template <class T>
    void field(std::string_view k, const T& v) {
        key(k);
        value(v);
    }
    /// Ends a line of JSON (one trace event) and starts the next one fresh.
    void newline();
    /// Writes a JSON null (non-finite numbers are written this way too).
    void null();

private:
    void separator();
    void raw(std::string_view s);
    std::FILE* out_;
    bool need_comma_ = false;
};

/// Writes the finite `v` in its shortest form that reads back exactly, as std::to_chars(first, last, v)
/// does (fixed or scientific, whichever is shorter, fixed on a tie), for C++ libraries that lack the
/// floating-point overloads; `first` has room for 32 characters. Returns the end of what it wrote.
char* shortest_chars(char* first, double v);
char* shortest_chars(char* first, float v);

/// The shortest form of `v` that reads back exactly: std::to_chars where the C++ library has it for
/// floating point, shortest_chars() where it does not (the browser build's); `first` has room for 32.
template <class T>
char* shortest_form(char* first, T v) {
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, first + 32, v).ptr;
#else
    return shortest_chars(first, v);
#endif
}

/// An event being written: `Trace::event("sound").field("file", f).field("loop", false).end();`
class TraceEvent {
public:
    explicit TraceEvent(JsonWriter* w) : w_(w) {}
    template <class T>
    TraceEvent& field(std::string_view k, const T& v) {
        if (w_) w_->field(k, v);
        return *this;
    }
    JsonWriter* writer() const { return w_; }
    void end();

private:
    JsonWriter* w_;
};

class Trace {
public:
    /// nullptr: no trace.
    static void set_output(std::FILE* f);
    static bool on();
    /// Starts an event line with "frame", "t" and "type"; finish it with end().
    static TraceEvent event(const char* type);
};

}  // namespace eng
