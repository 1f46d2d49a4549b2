// The desktop host's activity class: one row per static method the phone's activity offers.
#include "host/desktop_host.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "engine/core/files.h"

namespace host {

enum class Answer { request, share, view_scale, exit_dialog, score };

// What the game's camera writes; a share request names it so the player can find the picture.
constexpr const char* kSharedPicture = "Image_Save.png";

struct DesktopHost::Method {
    const char* name;
    const char* signature;
    Answer answer;
    const char* what;  // the request, as the standard-error line names it
};

// The names are the activity's own, odd spellings included; "showLeaderBoard" and "showLeaderboard"
// are two methods.
static constexpr DesktopHost::Method kMethods[] = {
    {"hideAd", "()V", Answer::request, "hide the banner advertisement"},
    {"showAd", "()V", Answer::request, "show the banner advertisement"},
    {"facebook_page", "()V", Answer::request, "open the game's page"},
    {"getScaleLevel", "()F", Answer::view_scale, "vertical view scale"},
    {"showFullAd", "()V", Answer::request, "full-screen advertisement"},
    {"Prealod_fullad", "()V", Answer::request, "preload a full-screen advertisement"},
    {"shareApp", "()V", Answer::request, "share the game"},
    {"rateUs", "()V", Answer::request, "rate the game"},
    {"moreGames", "()V", Answer::request, "more games"},
    {"game_desc", "()V", Answer::request, "game description page"},
    {"playphone_showLederBoard", "()V", Answer::request, "leaderboard"},
    {"playphone_submitscore", "()V", Answer::request, "submit the score"},
    {"extiDialog", "()V", Answer::exit_dialog, "exit dialog"},
    {"showChartboost_FULLAD", "()V", Answer::request, "full-screen advertisement"},
    {"showChartboost_MOREAPP", "()V", Answer::request, "more apps"},
    {"showChartboost_VIDEOADD", "()V", Answer::request, "rewarded video advertisement"},
    {"Adcolony_V4V_Video", "()V", Answer::request, "rewarded video advertisement"},
    {"APPNEXT_VIDEO_AD", "()V", Answer::request, "video advertisement"},
    {"AppLovin_FullAd", "()V", Answer::request, "full-screen advertisement"},
    {"viewBoard", "()V", Answer::request, "leaderboard"},
    {"displayVideoAds", "()V", Answer::request, "rewarded video advertisement"},
    {"showLeaderBoard", "()V", Answer::request, "leaderboards"},
    {"shareTwitter", "()V", Answer::share, "share on Twitter"},
    {"shareFb", "()V", Answer::share, "share on Facebook"},
    {"isSignedIn", "()V", Answer::request, "game-services sign-in state"},
    {"gameServicesSignIn", "()V", Answer::request, "game-services sign-in"},
    {"gameServicesSignOut", "()V", Answer::request, "game-services sign-out"},
    {"Submit_Score", "(J)V", Answer::score, "submit the score"},
    {"unlockAchievement", "()V", Answer::request, "unlock an achievement"},
    {"incrementAchievement", "()V", Answer::request, "increment an achievement"},
    {"showAchievements", "()V", Answer::request, "achievements"},
    {"showLeaderboard", "()V", Answer::request, "leaderboard"},
};

const DesktopHost::Method* DesktopHost::find(const char* class_path, const char* name,
                                             const char* signature) const {
    const bool on_activity = class_path && class_path_ == class_path;
    if (on_activity && name && signature && !lacking_.contains(std::string_view(name))) {
        for (const Method& m : kMethods)
            if (std::strcmp(m.name, name) == 0 && std::strcmp(m.signature, signature) == 0) return &m;
    }
    bridge::report_missing(class_path ? class_path : "(no class)", name ? name : "(no name)",
                           signature ? signature : "(no signature)");
    return nullptr;
}

void DesktopHost::perform(const Method& m, const std::string& detail) {
    if (m.answer == Answer::exit_dialog) {
        const bool leave = ask_exit_ && ask_exit_();
        std::fprintf(stderr, "host: %s: Exit the game? %s\n", m.name, leave ? "yes" : "no");
        if (leave) exit_requested_ = true;
        return;
    }
    std::fprintf(stderr, "host: %s: %s requested%s\n", m.name, m.what, detail.c_str());
}

bool DesktopHost::call_void(const char* class_path, const char* name, const char* signature) {
    const Method* m = find(class_path, name, signature);
    if (!m) return false;
    perform(*m, m->answer == Answer::share
                    ? " (the picture: " + eng::Files::instance().writable_path(kSharedPicture) + ")"
                    : std::string());
    return true;
}

bool DesktopHost::call_void_long(const char* class_path, const char* name, const char* signature,
                                 int64_t arg) {
    const Method* m = find(class_path, name, signature);
    if (!m) return false;
    perform(*m, " (" + std::to_string(arg) + ")");
    return true;
}

// Asked every frame until the host answers something other than 1.0: no output here.
bool DesktopHost::call_float(const char* class_path, const char* name, const char* signature, float& result) {
    const Method* m = find(class_path, name, signature);
    if (!m) return false;
    result = view_scale_;
    return true;
}

const std::vector<std::string>& DesktopHost::method_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Method& m : kMethods) out.emplace_back(m.name);
        return out;
    }();
    return names;
}

}  // namespace host
