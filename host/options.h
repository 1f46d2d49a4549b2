// The vantaris program's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace host {

struct Options {
    bool headless = false;
    std::string script;          ///< headless: the script file
    eng::Size frame{768, 1024};  ///< the device frame in pixels
    float zoom = 0;              ///< window: desktop pixels per frame pixel; 0 fits the screen
    float view_scale = 1.0f;     ///< the host's answer to "getScaleLevel"
    std::string data_dir;        ///< empty: the user's data folder
    std::string resources;       ///< empty: the built or installed resources
    std::string start = "loading";
    bool start_given = false;      ///< --start was on the command line
    std::optional<uint64_t> seed;  ///< empty: time-based in a window, 1 headless
    std::string trace;             ///< empty: no trace; "-": standard output
    std::string log_file;          ///< empty: no log file
    bool verbose = false;          ///< every log line on standard error, not only the failures
    std::string record;            ///< window: write the session as a headless script to this file
    bool mute = false;
    bool draw_every_frame = false;
    bool help = false, version = false;
};

/// The options, or the one line that says what is wrong (`error` non-empty).
struct ParsedOptions {
    Options options;
    std::string error;
};
ParsedOptions parse_options(const std::vector<std::string>& args);

/// The text of --help.
const char* usage();

}  // namespace host
