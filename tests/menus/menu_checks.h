// Small readers over a headless run shared by the menu scenarios: nodes of the last dump, event
// times, and the order of scene changes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/headless.h"

namespace menu_checks {

using headless::Json;
using headless::Run;

/// Run options: where the program starts, its data directory, more arguments and the frame.
inline headless::RunOptions opts(std::string start, std::string data_dir = {},
                                 std::vector<std::string> args = {}, std::string frame = {}) {
    headless::RunOptions o;
    o.start = std::move(start);
    o.data_dir = std::move(data_dir);
    o.args = std::move(args);
    o.frame = std::move(frame);
    return o;
}

/// The node named `name` in the run's last dump (nullptr when there is no dump or no such node).
inline const Json* last_node(const Run& run, std::string_view name) {
    const Json* tree = run.last("tree");
    return tree ? headless::find_node(*tree, name) : nullptr;
}

/// The node named `name` in the run's `index`-th dump.
inline const Json* dumped_node(const Run& run, size_t index, std::string_view name) {
    const std::vector<const Json*> trees = run.of_type("tree");
    return index < trees.size() ? headless::find_node(*trees[index], name) : nullptr;
}

/// Game seconds of an event; -1 when there is none.
inline double t_of(const Json* event) { return event ? (*event)["t"].num() : -1; }
inline double frame_of(const Json* event) { return event ? (*event)["frame"].num() : -1; }

/// Classes of the "scene" events, in order.
inline std::vector<std::string> scenes(const Run& run) {
    std::vector<std::string> out;
    for (const Json* e : run.of_type("scene")) out.push_back((*e)["class"].str());
    return out;
}

/// How many nodes of the last dump carry `name`.
inline int named_count(const Run& run, std::string_view name) {
    const Json* tree = run.last("tree");
    if (!tree) return 0;
    int n = 0;
    for (const Json* node : headless::all_nodes(*tree))
        if ((*node)["name"].str() == name) ++n;
    return n;
}

/// Expects node `name` of the last dump at (x, y) in its parent's space.
inline void expect_at(const Run& run, std::string_view name, double x, double y, double tolerance = 1e-3) {
    const Json* node = last_node(run, name);
    ASSERT_TRUE(node) << "no node " << name;
    EXPECT_NEAR((*node)["x"].num(), x, tolerance) << name;
    EXPECT_NEAR((*node)["y"].num(), y, tolerance) << name;
}

}  // namespace menu_checks
