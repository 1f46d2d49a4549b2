// Command-line parsing. Every option is one row of kOptions; values are checked here so that the
// program never starts on a half-understood command line.
#include "host/options.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace host {

namespace {

// Large enough for any real device, small enough that a surface of that size can be made.
constexpr float kMaxFramePixels = 16384;

// The whole text must be a number: "0.5x" fails because strtof stops at the x. The copy into a
// std::string supplies the terminating zero that strtof needs and a string_view does not promise.
// "inf" and "nan" do pass here, and out is untouched on failure.
bool parse_float(std::string_view text, float& out) {
    if (text.empty()) return false;
    const std::string s(text);
    char* end = nullptr;
    // strtof sets errno but never clears it, so a leftover ERANGE would reject a good number.
    errno = 0;
    const float v = std::strtof(s.c_str(), &end);
    if (end != s.c_str() + s.size() || errno == ERANGE) return false;
    out = v;
    return true;
}

// The finite test is needed beside v <= 0, because that comparison is false for NaN and for
// infinity. Zero is refused, so "fit the screen" (zoom 0) is reached only by leaving the option
// out.
bool parse_positive(std::string_view text, float& out) {
    float v = 0;
    if (!parse_float(text, v) || !std::isfinite(v) || v <= 0) return false;
    out = v;
    return true;
}

// Splits at the first lowercase x: "1080x1920" gives 1080 and 1920, while "10x20x30" leaves
// "20x30" as the height and is refused below.
bool parse_frame(std::string_view text, eng::Size& out) {
    const size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    int w = 0, h = 0;
    const std::string_view ws = text.substr(0, x), hs = text.substr(x + 1);
    auto rw = std::from_chars(ws.data(), ws.data() + ws.size(), w);
    auto rh = std::from_chars(hs.data(), hs.data() + hs.size(), h);
    // from_chars stops at the first character that does not fit and still reports success, so the
    // end pointer must be compared as well; a number too big for int shows up in ec.
    if (rw.ec != std::errc() || rw.ptr != ws.data() + ws.size() || ws.empty()) return false;
    if (rh.ec != std::errc() || rh.ptr != hs.data() + hs.size() || hs.empty()) return false;
    // Within these bounds every int is exactly representable as a float, so the casts below lose
    // nothing.
    if (w <= 0 || h <= 0 || w > kMaxFramePixels || h > kMaxFramePixels) return false;
    out = {static_cast<float>(w), static_cast<float>(h)};
    return true;
}

// Unsigned from_chars takes no sign, so "-1" fails, and a value above 2^64 - 1 is out of range.
// out may be written even when the result is false: "12abc" stores 12 first.
bool parse_seed(std::string_view text, uint64_t& out) {
    auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// An option's value handler: false when the value is not acceptable.
using Apply = bool (*)(Options&, std::string_view value);

// For a row with takes_value false, apply receives an empty view and the handler returns the true
// it has just assigned, so a flag cannot be refused.
struct OptionRow {
    const char* name;
    bool takes_value;
    const char* value_help;  // what a good value looks like, for the error line
    Apply apply;
};

// The handlers capture nothing, which is what lets them convert to plain function pointers in a
// constexpr table. The text in usage() is separate, so a new row needs its own line there.
constexpr OptionRow kOptions[] = {
    {"--headless", false, "", [](Options& o, std::string_view) { return o.headless = true; }},
    {"--script", true, "a file",
     [](Options& o, std::string_view v) {
         // Stored before it is tested; an empty value still ends the parse with an error, and
         // start_program looks at the error before it uses any option.
         o.script = v;
         return !v.empty();
     }},
    {"--frame", true, "WxH in pixels, e.g. 1080x1920",
     [](Options& o, std::string_view v) { return parse_frame(v, o.frame); }},
    {"--zoom", true, "a positive number",
     [](Options& o, std::string_view v) { return parse_positive(v, o.zoom); }},
    {"--view-scale", true, "a number",
     [](Options& o, std::string_view v) { return parse_float(v, o.view_scale); }},
    {"--data-dir", true, "a folder",
     [](Options& o, std::string_view v) {
         o.data_dir = v;
         return !v.empty();
     }},
    {"--resources", true, "a folder",
     [](Options& o, std::string_view v) {
         o.resources = v;
         return !v.empty();
     }},
    {"--start", true, "a screen name",
     [](Options& o, std::string_view v) {
         // Only emptiness is checked here; whether the screen exists is decided later by
         // check_start in host/program.cpp.
         o.start = v;
         o.start_given = true;
         return !v.empty();
     }},
    {"--seed", true, "a whole number >= 0",
     [](Options& o, std::string_view v) {
         // Parsed into a local because parse_seed can write a partial number before it refuses;
         // o.seed becomes set only by a complete one.
         uint64_t s = 0;
         if (!parse_seed(v, s)) return false;
         o.seed = s;
         return true;
     }},
    {"--trace", true, "a file or -",
     [](Options& o, std::string_view v) {
         o.trace = v;
         return !v.empty();
     }},
    {"--log", true, "a file",
     [](Options& o, std::string_view v) {
         o.log_file = v;
         return !v.empty();
     }},
    {"--verbose", false, "", [](Options& o, std::string_view) { return o.verbose = true; }},
    {"--record", true, "a file",
     [](Options& o, std::string_view v) {
         o.record = v;
         return !v.empty();
     }},
    {"--mute", false, "", [](Options& o, std::string_view) { return o.mute = true; }},
    {"--draw-every-frame", false, "", [](Options& o, std::string_view) { return o.draw_every_frame = true; }},
    {"--help", false, "", [](Options& o, std::string_view) { return o.help = true; }},
    {"--version", false, "", [](Options& o, std::string_view) { return o.version = true; }},
};

// Names match exactly, so "--frame=1080x1920" and shortened names are unknown. The returned row
// lives in the static table and stays valid.
const OptionRow* find_option(std::string_view name) {
    for (const OptionRow& row : kOptions)
        if (name == row.name) return &row;
    return nullptr;
}

}  // namespace

// Expects args without the program name. Parsing stops at the first error, leaving the options
// read so far in the result, so callers must test error first. A repeated option overwrites the
// earlier one: "--zoom 1 --zoom 2" gives 2.
ParsedOptions parse_options(const std::vector<std::string>& args) {
    ParsedOptions out;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const OptionRow* row = find_option(arg);
        if (!row) {
            out.error = "unknown option: " + arg + " (see --help)";
            return out;
        }
        // Views a string inside args, which outlives the loop; it stays empty for flags.
        std::string_view value;
        if (row->takes_value) {
            // The next argument is taken as the value whatever it looks like, so "--view-scale -1"
            // and "--trace -" work.
            if (i + 1 >= args.size()) {
                out.error = arg + " needs a value: " + row->value_help;
                return out;
            }
            value = args[++i];
        }
        if (!row->apply(out.options, value)) {
            out.error = "bad value for " + arg + ": \"" + std::string(value) + "\" (expected " +
                        row->value_help + ")";
            return out;
        }
    }
    const Options& o = out.options;
    // Returns before the checks on combinations, so "--headless --help" prints the help without
    // asking for a script.
    if (o.help || o.version) return out;
    // These rules run after the loop so that the order of options does not matter. A later message
    // replaces an earlier one: --headless with --record and no script reports the --record
    // problem.
    if (o.headless && o.script.empty()) out.error = "--headless needs --script FILE";
    if (!o.headless && !o.script.empty()) out.error = "--script runs only with --headless";
    if (o.headless && !o.record.empty())
        out.error = "--record records a session in the window (headless, the script is the record)";
    return out;
}

// The defaults in parentheses repeat the initialisers in Options and the choices in seed_for, so
// they have to change together.
const char* usage() {
    return "usage: vantaris [OPTIONS]                            play in a window\n"
           "       vantaris --headless --script FILE [OPTIONS]   run a script, no window, no sound\n"
           "\n"
           "  --frame WxH          device frame size in pixels (768x1024)\n"
           "  --zoom Z             window: show the frame at Z times its size (fits the screen)\n"
           "  --view-scale S       the host's answer to the vertical view-scale question (1.0)\n"
           "  --data-dir DIR       writable folder for the store and the saved picture\n"
           "  --resources DIR      where the assets are (beside the program, then its install prefix)\n"
           "  --start SCREEN       loading, menu, description, levels, spa, makeup, dressup or photo\n"
           "  --seed N             seed of the game's random source (time-based; 1 headless)\n"
           "  --trace FILE         write the trace to FILE; - is standard output\n"
           "  --log FILE           write every log line of the game and the engine to FILE\n"
           "  --verbose            show every log line on standard error (default: only failures)\n"
           "  --record FILE        window: write the session as a headless script that replays it\n"
           "  --mute               window: no sound device\n"
           "  --draw-every-frame   headless: draw every frame\n"
           "  --help, --version\n"
           "\n"
           "In the window the mouse is the finger, Escape is the back key and F11 switches full screen.\n";
}

}  // namespace host
