// Every static method of the phone's host activity, in one table: its name, its JNI signature and
// what a host does for it. The bridge reaches these and no others (checked where it is compiled), the
// desktop and browser hosts answer from this table, and the tests hold the page's host object, the
// Java test activity and the bridge's cases against it.
#pragma once

#include <cstddef>
#include <string_view>

namespace bridge {

/// What a host does for one of the activity's methods.
enum class HostAnswer {
    request,      ///< an advertising, page, rating or game-services request: noted, nothing comes back
    share,        ///< shares the picture the game's camera saved
    view_scale,   ///< answers the vertical view scale
    exit_dialog,  ///< asks the player "Exit the game?"
    score,        ///< a request with the score as its argument
};

struct HostMethod {
    const char* name;       ///< the activity's own name, case-sensitive, odd spellings included
    const char* signature;  ///< JNI signature
    HostAnswer answer;
    const char* what;  ///< the request in words (the desktop's standard-error line)
};

// "showLeaderBoard" and "showLeaderboard" are two methods.
inline constexpr HostMethod kHostMethods[] = {
    {"hideAd", "()V", HostAnswer::request, "hide the banner advertisement"},
    {"showAd", "()V", HostAnswer::request, "show the banner advertisement"},
    {"facebook_page", "()V", HostAnswer::request, "open the game's page"},
    {"getScaleLevel", "()F", HostAnswer::view_scale, "vertical view scale"},
    {"showFullAd", "()V", HostAnswer::request, "full-screen advertisement"},
    {"Prealod_fullad", "()V", HostAnswer::request, "preload a full-screen advertisement"},
    {"shareApp", "()V", HostAnswer::request, "share the game"},
    {"rateUs", "()V", HostAnswer::request, "rate the game"},
    {"moreGames", "()V", HostAnswer::request, "more games"},
    {"game_desc", "()V", HostAnswer::request, "game description page"},
    {"playphone_showLederBoard", "()V", HostAnswer::request, "leaderboard"},
    {"playphone_submitscore", "()V", HostAnswer::request, "submit the score"},
    {"extiDialog", "()V", HostAnswer::exit_dialog, "exit dialog"},
    {"showChartboost_FULLAD", "()V", HostAnswer::request, "full-screen advertisement"},
    {"showChartboost_MOREAPP", "()V", HostAnswer::request, "more apps"},
    {"showChartboost_VIDEOADD", "()V", HostAnswer::request, "rewarded video advertisement"},
    {"Adcolony_V4V_Video", "()V", HostAnswer::request, "rewarded video advertisement"},
    {"APPNEXT_VIDEO_AD", "()V", HostAnswer::request, "video advertisement"},
    {"AppLovin_FullAd", "()V", HostAnswer::request, "full-screen advertisement"},
    {"viewBoard", "()V", HostAnswer::request, "leaderboard"},
    {"displayVideoAds", "()V", HostAnswer::request, "rewarded video advertisement"},
    {"showLeaderBoard", "()V", HostAnswer::request, "leaderboards"},
    {"shareTwitter", "()V", HostAnswer::share, "share on Twitter"},
    {"shareFb", "()V", HostAnswer::share, "share on Facebook"},
    {"isSignedIn", "()V", HostAnswer::request, "game-services sign-in state"},
    {"gameServicesSignIn", "()V", HostAnswer::request, "game-services sign-in"},
    {"gameServicesSignOut", "()V", HostAnswer::request, "game-services sign-out"},
    {"Submit_Score", "(J)V", HostAnswer::score, "submit the score"},
    {"unlockAchievement", "()V", HostAnswer::request, "unlock an achievement"},
    {"incrementAchievement", "()V", HostAnswer::request, "increment an achievement"},
    {"showAchievements", "()V", HostAnswer::request, "achievements"},
    {"showLeaderboard", "()V", HostAnswer::request, "leaderboard"},
};

/// Whether the activity has the method `name` with `signature` (no pointer compared: it holds in a
/// constant expression under the sanitizers too).
constexpr bool has_host_method(std::string_view name, std::string_view signature) {
    for (const HostMethod& m : kHostMethods)
        if (name == m.name && signature == m.signature) return true;
    return false;
}

/// The activity's method `name` with `signature`; nullptr when it has none.
constexpr const HostMethod* find_host_method(std::string_view name, std::string_view signature) {
    for (const HostMethod& m : kHostMethods)
        if (name == m.name && signature == m.signature) return &m;
    return nullptr;
}

}  // namespace bridge
