// Script parsing: each command is one row of kCommands (its words and the shape of its arguments).
#include "host/script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace host {

namespace {

enum class Args {
    none,
    seconds,  // a number >= 0
    count,    // a whole number >= 0
    point,    // X Y
    drag,     // X1 Y1 X2 Y2 S
    scale,    // any number (the game decides what it accepts)
    word,     // the rest of the line, not empty
    yes_no,   // yes | no
    value32,  // a whole number 0 .. 2^32 - 1
};

struct CommandRow {
    const char* words;  // the command's words, space-separated
    Op op;
    Args args;
    const char* usage;
};

constexpr CommandRow kCommands[] = {
    {"wait", Op::wait, Args::seconds, "wait SECONDS"},
    {"frames", Op::frames, Args::count, "frames N"},
    {"down", Op::down, Args::point, "down X Y"},
    {"move", Op::move, Args::point, "move X Y"},
    {"up", Op::up, Args::point, "up X Y"},
    {"tap", Op::tap, Args::point, "tap X Y"},
    {"drag", Op::drag, Args::drag, "drag X1 Y1 X2 Y2 SECONDS"},
    {"tap-node", Op::tap_node, Args::word, "tap-node NAME"},
    {"key back", Op::key_back, Args::none, "key back"},
    {"host scale", Op::host_scale, Args::scale, "host scale S"},
    {"host lacks", Op::host_lacks, Args::word, "host lacks METHOD"},
    {"host exit", Op::host_exit, Args::yes_no, "host exit yes|no"},
    {"background", Op::background, Args::none, "background"},
    {"foreground", Op::foreground, Args::none, "foreground"},
    {"random", Op::random, Args::value32, "random N"},
    {"dump", Op::dump, Args::none, "dump"},
    {"screenshot", Op::screenshot, Args::word, "screenshot FILE"},
};

// A script longer than this many frames of waiting is a typo, not a test (about 46 hours).
constexpr uint64_t kMaxFrames = 10'000'000;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> split(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && is_space(s[i])) ++i;
        size_t j = i;
        while (j < s.size() && !is_space(s[j])) ++j;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

/// The number of words of `row.words` when the line starts with them, else 0.
size_t match_words(const CommandRow& row, const std::vector<std::string_view>& tokens) {
    std::string_view words = row.words;  // single spaces between words, none at the ends
    size_t n = 0;
    while (!words.empty()) {
        const size_t space = std::min(words.find(' '), words.size());
        if (n >= tokens.size() || tokens[n] != words.substr(0, space)) return 0;
        ++n;
        words.remove_prefix(std::min(space + 1, words.size()));
    }
    return n;
}

bool to_float(std::string_view t, float& out) {
    const std::string s(t);
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    if (s.empty() || end != s.c_str() + s.size()) return false;
    out = v;
    return true;
}

bool to_finite(std::string_view t, float& out) { return to_float(t, out) && std::isfinite(out); }

bool to_count(std::string_view t, uint64_t max, uint64_t& out) {
    auto r = std::from_chars(t.data(), t.data() + t.size(), out);
    return !t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size() && out <= max;
}

/// Fills `c` from the argument tokens; false when they do not fit the row's shape.
bool parse_args(Args shape, const std::vector<std::string_view>& a, std::string_view rest, Command& c) {
    switch (shape) {
        case Args::none:
            return a.empty();
        case Args::seconds:
            return a.size() == 1 && to_finite(a[0], c.num[0]) && c.num[0] >= 0 &&
                   std::round(c.num[0] * 60.0) <= static_cast<double>(kMaxFrames);
        case Args::count:
            return a.size() == 1 && to_count(a[0], kMaxFrames, c.count);
        case Args::point:
            return a.size() == 2 && to_finite(a[0], c.num[0]) && to_finite(a[1], c.num[1]);
        case Args::drag:
            if (a.size() != 5) return false;
            for (int i = 0; i < 5; ++i)
                if (!to_finite(a[i], c.num[i])) return false;
            return c.num[4] >= 0 && std::round(c.num[4] * 60.0) <= static_cast<double>(kMaxFrames);
        case Args::scale:
            return a.size() == 1 && to_float(a[0], c.num[0]);
        case Args::word:
            c.text = std::string(rest);
            return !c.text.empty();
        case Args::yes_no:
            if (a.size() != 1 || (a[0] != "yes" && a[0] != "no")) return false;
            c.yes = a[0] == "yes";
            return true;
        case Args::value32:
            return a.size() == 1 && to_count(a[0], std::numeric_limits<uint32_t>::max(), c.count);
    }
    return false;
}

/// The text after the first `n` words of `line`.
std::string_view after_words(std::string_view line, size_t n) {
    size_t i = 0;
    for (size_t w = 0; w < n; ++w) {
        while (i < line.size() && is_space(line[i])) ++i;
        while (i < line.size() && !is_space(line[i])) ++i;
    }
    return trim(line.substr(i));
}

}  // namespace

Script parse_script(std::string_view text, std::string_view file) {
    Script script;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte-order mark from an editor
    int line_no = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = trim(text.substr(start, end - start));
        start = end + 1;
        ++line_no;
        if (line.empty() || line.front() == '#') continue;

        const std::vector<std::string_view> tokens = split(line);
        const CommandRow* row = nullptr;
        size_t words = 0;
        for (const CommandRow& r : kCommands) {
            const size_t n = match_words(r, tokens);
            if (n > words) row = &r, words = n;
        }
        const auto fail = [&](const std::string& what) {
            script.error = std::string(file) + ":" + std::to_string(line_no) + ": " + what;
            script.commands.clear();
            return script;
        };
        if (!row) return fail("unknown command \"" + std::string(tokens.front()) + "\"");

        Command c;
        c.op = row->op;
        c.line = line_no;
        const std::vector<std::string_view> args(tokens.begin() + static_cast<long>(words), tokens.end());
        if (!parse_args(row->args, args, after_words(line, words), c))
            return fail("malformed \"" + std::string(line) + "\" (expected: " + row->usage + ")");
        script.commands.push_back(std::move(c));
    }
    return script;
}

}  // namespace host
