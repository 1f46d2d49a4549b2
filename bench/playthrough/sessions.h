// The sessions the playthrough plays, as scripts of the headless runner: the first run from the
// launch through the menus, the spa, a makeup and a dressing of every category and the photos; the
// second visit to the makeup. --quick plays every screen with less in each.
#pragma once

#include <cstddef>
#include <string>

namespace playthrough {

/// How much of the game a run plays: all of it, or (--quick, for CI) every screen with less in each.
struct Plan {
    int spa_tools;        ///< the spa's tools used, from the first
    bool all_categories;  ///< else every third category of the makeup and the dress-up
    int photos;
    int praises;  ///< extra praise bursts put on in the second run
};
inline constexpr Plan kFull{17, true, 10, 500};
inline constexpr Plan kQuick{3, false, 3, 10};
/// The window in which the makeup's steady frames are compared, after every category.
inline constexpr double kIdleSeconds = 3;

struct Pick {
    const char* category;
    int item;
    bool second_side_page;
    bool next_bottom_page;  // the category's button is on the next bottom page
};

// Makeup: every category, on its three bottom pages.
inline constexpr Pick kMakeupPicks[] = {
    {"lens", 3, false, false},   {"eyelash", 7, true, false},   {"eyeshadow", 5, false, false},
    {"hair", 2, false, true},    {"lips", 4, false, false},     {"blusher", 3, false, false},
    {"earring", 2, false, true}, {"necklace", 5, false, false},
};
// Dress-up: every category.
inline constexpr Pick kDressPicks[] = {
    {"dress", 2, false, false},   {"hair", 8, true, false},  {"necklace", 5, false, false},
    {"earring", 2, false, false}, {"shoes", 6, true, false}, {"bracelet", 4, false, false},
};

/// The whole first run, from the launch to the makeup's idle window after its last category.
std::string playthrough_script(const Plan& plan);
/// The rest of the first run: the dress-up, the photos, back to the level selection.
std::string after_makeup_script(const Plan& plan);
/// The second run: into the makeup again, every category as in the first run, its idle window.
std::string second_visit_script(const Plan& plan);

}  // namespace playthrough
