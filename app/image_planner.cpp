// The image planner: which images the screens want decoded now. The running screen's, those it has
// said it shows next, and what the screens it can lead to show when built; the rest can go.
#include "app/image_planner.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/screens.h"
#include "engine/core/texture.h"

namespace {

/// What is wanted now: the running screen (the last one entered that has an entry) with the images it
/// has said it shows next and those it is done with, and the screens it can lead to.
struct Plan {
    const ScreenEntry* running = nullptr;
    std::vector<ScreenRoute> next;
    std::vector<std::string> also, done;
};
Plan g_plan;

/// The running screen's images (less those it is done with), then `also`, then what the next screens
/// show when built, in the order they are wanted.
void expect_planned() {
    if (!g_plan.running) return;
    std::vector<std::string> names;
    for (std::string& name : screen_images(*g_plan.running))
        if (std::find(g_plan.done.begin(), g_plan.done.end(), name) == g_plan.done.end())
            names.push_back(std::move(name));
    names.insert(names.end(), g_plan.also.begin(), g_plan.also.end());
    for (ScreenRoute route : g_plan.next)
        if (const ScreenEntry* e = screen_of_route(route)) {
            std::vector<std::string> more = screen_first_images(*e);
            names.insert(names.end(), more.begin(), more.end());
        }
    eng::TextureCache::instance().expect(names);
}

void entered(const char* class_name) {
    const ScreenEntry* entry = screen_of_class(class_name);
    if (!entry) return;  // a popup or panel inside a screen
    g_plan = {.running = entry, .next = {entry->next.begin(), entry->next.end()}, .also = {}, .done = {}};
    expect_planned();
}

void expect_next(ScreenRoute route) {
    // The way on is decided: the images of the other ways can go.
    g_plan.next = {route};
    expect_planned();
}

void expect_also(const std::vector<std::string>& names) {
    g_plan.also = names;
    expect_planned();
}

void done_with(const std::vector<std::string>& names) {
    bool more = false;
    for (const std::string& name : names)
        if (std::find(g_plan.done.begin(), g_plan.done.end(), name) == g_plan.done.end()) {
            g_plan.done.push_back(name);
            more = true;
        }
    if (more) expect_planned();
}

}  // namespace

void replan_images() { expect_planned(); }

void install_image_planner() {
    screen_image_planner() = {.entered = &entered,
                              .expect_screen = &expect_next,
                              .expect_images = &expect_also,
                              .done_with_images = &done_with};
}
