// The image lists of the screen table: each screen's images are decoded before it is built (those it
// shows later, once it runs), so a list that misses what the screen shows makes its build decode on
// the frame, and a misspelt name decodes nothing. Checked against what each screen really shows when
// it starts and soon after.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "app/screens.h"
#include "tests/support/headless.h"

namespace {

using namespace headless;

void shown_images(const Json& node, std::set<std::string>& out) {
    if (const Json* image = node.get("image"); image && !image->str().empty()) out.insert(image->str());
    for (const Json& child : node["children"].items()) shown_images(child, out);
}

TEST(ScreenImages, EveryScreenListsWhatItShowsAndEveryListedFileExists) {
    for (const ScreenEntry& screen : screen_table()) {
        SCOPED_TRACE(screen.start_name);
        const std::vector<std::string> listed = screen_images(screen);
        const std::set<std::string> in_list(listed.begin(), listed.end());
        const std::vector<std::string> first = screen_first_images(screen);
        const std::set<std::string> in_first(first.begin(), first.end());
        for (const std::string& name : listed)
            EXPECT_TRUE(std::filesystem::exists(std::string(VANTARIS_RESOURCES) + "/" + name)) << name;

        // Built, then two seconds later (animations have moved on, timers have added their parts).
        const headless::Run run = run_script("frames 2\ndump\nwait 2\ndump\n", {.start = screen.start_name});
        ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
        const std::vector<const Json*> trees = run.of_type("tree");
        ASSERT_EQ(trees.size(), 2u);
        std::set<std::string> built, shown;
        shown_images((*trees[0])["root"], built);
        for (const Json* tree : trees) shown_images((*tree)["root"], shown);
        EXPECT_FALSE(shown.empty());
        for (const std::string& name : shown)
            EXPECT_TRUE(in_list.count(name)) << name << " is not in the list";
        // Decoded ahead by the screens before it: what the screen shows as it is built.
        for (const std::string& name : built)
            EXPECT_TRUE(in_first.count(name)) << name << " is shown at once but listed for later";
    }
}

}  // namespace
