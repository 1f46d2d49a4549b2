// The desktop host's activity class: one row per static method the phone's activity offers.
#include "host/desktop_host.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "engine/core/files.h"

namespace host {

namespace {

// The names are the activity's own, odd spellings included; "showLeaderBoard" and "showLeaderboard"
// are two methods.
constexpr HostMethod kMethods[] = {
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

}  // namespace

// A linear search in which the first row that matches wins. The pointer refers to the static
// table, so it stays valid for the whole run and the caller must not free it.
const HostMethod* find_host_method(const std::string& activity,
                                   const std::set<std::string, std::less<>>& lacking, const char* class_path,
                                   const char* name, const char* signature) {
    // The null test comes first because comparing a std::string with a null char pointer is
    // undefined behaviour.
    const bool on_activity = class_path && activity == class_path;
    // A lacking method skips the search and falls through to the same report as an unknown one.
    // Lacking goes by name alone, whatever the signature.
    if (on_activity && name && signature && !lacking.contains(std::string_view(name))) {
        // Name and signature must both match exactly, including case: "Submit_Score" with "()V" is
        // a miss, because its row says "(J)V".
        for (const HostMethod& m : kMethods)
            if (std::strcmp(m.name, name) == 0 && std::strcmp(m.signature, signature) == 0) return &m;
    }
    // Every kind of miss ends here: another class, a lacking method, an unknown name, a different
    // signature or a null argument. Nulls are replaced by readable text before they are passed on.
    bridge::report_missing(class_path ? class_path : "(no class)", name ? name : "(no name)",
                           signature ? signature : "(no signature)");
    return nullptr;
}

// Acts on a row that the lookup has already found. The detail text is appended to the request line
// only; the exit dialog ignores it.
void DesktopHost::perform(const HostMethod& m, const std::string& detail) {
    if (m.answer == HostAnswer::exit_dialog) {
        // Calling an empty std::function throws, so with no question set the answer is no.
        const bool leave = ask_exit_ && ask_exit_();
        std::fprintf(stderr, "host: %s: Exit the game? %s\n", m.name, leave ? "yes" : "no");
        // Only a flag is set, so the call returns to the game normally and the frame in progress
        // can finish. A later "no" does not clear it.
        if (leave) exit_requested_ = true;
        return;
    }
    std::fprintf(stderr, "host: %s: %s requested%s\n", m.name, m.what, detail.c_str());
}

// False means that nothing was performed and that the lookup has already reported the miss.
bool DesktopHost::call_void(const char* class_path, const char* name, const char* signature) {
    const HostMethod* m = find_host_method(class_path_, lacking_, class_path, name, signature);
    if (!m) return false;
    // Only share rows carry a detail, the path of the shared picture; the other rows pass an empty
    // string.
    perform(*m, m->answer == HostAnswer::share
                    ? " (the picture: " + eng::Files::instance().writable_path(kSharedPicture) + ")"
                    : std::string());
    return true;
}

bool DesktopHost::call_void_long(const char* class_path, const char* name, const char* signature,
                                 int64_t arg) {
    const HostMethod* m = find_host_method(class_path_, lacking_, class_path, name, signature);
    if (!m) return false;
    // The number goes into the printed line: 1200 for "Submit_Score" gives "host: Submit_Score:
    // submit the score requested (1200)".
    perform(*m, " (" + std::to_string(arg) + ")");
    return true;
}

// Asked every frame until the host answers something other than 1.0: no output here.
bool DesktopHost::call_float(const char* class_path, const char* name, const char* signature, float& result) {
    const HostMethod* m = find_host_method(class_path_, lacking_, class_path, name, signature);
    if (!m) return false;
    // On a miss this is not reached and the caller's value stays as it was. With the signature
    // "()F" the one row that can match is "getScaleLevel", so the row's answer kind needs no
    // check.
    result = view_scale_;
    return true;
}

const std::vector<std::string>& DesktopHost::method_names() {
    // Built once, on the first call, so the returned reference stays valid afterwards. Methods a
    // host was told to lack are still listed.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const HostMethod& m : kMethods) out.emplace_back(m.name);
        return out;
    }();
    return names;
}

}  // namespace host
