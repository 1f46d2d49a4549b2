// Headless scripts: one command per line, parsed completely before anything runs, so a malformed
// line stops the run before it starts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class Op {
    wait,
    frames,
    down,
    move,
    up,
    tap,
    drag,
    tap_node,
    key_back,
    host_scale,
    host_lacks,
    host_exit,
    background,
    foreground,
    random,
    dump,
    screenshot,
};

struct Command {
    Op op = Op::wait;
    int line = 0;        ///< 1-based line in the script file
    float num[5] = {};   ///< points (x, y[, x2, y2, seconds]), seconds, view scale
    uint64_t count = 0;  ///< frames, random value
    bool yes = false;    ///< host exit
    std::string text;    ///< node name, method name, screenshot file
};

struct Script {
    std::vector<Command> commands;
    std::string error;  ///< "<file>:<line>: what is wrong"; empty when the script is good
};

/// Parses `text`; `file` names the script in error messages.
Script parse_script(std::string_view text, std::string_view file);

}  // namespace host
