// The host bridge: each AdmobHelper method is one row of kCalls (host method, signature, log line),
// and one routine makes every call: look up and call through the host, trace it, log the row's line.
#include "bridge/AdmobHelper.h"

#include <cmath>
#include <cstdint>
#include <iterator>

#include "bridge/host_api.h"
#include "bridge/host_methods.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "state/globals.h"

bool AdmobHelper::isAdShowing = true;

namespace {

enum class Call {
    hideAd,
    showAd,
    facebook_page,
    getScale_View,
    showAdFullScreen,
    Prealod_fullad,
    shareApp,
    rateUs,
    moreGames,
    game_desc,
    playphone_showLederBoard,
    playphone_submitscore,
    exitDialog,
    SHOW_CHARTBOOST_FULLSCREEN,
    SHOW_SHARTBOOST_MOREAPP,
    SHOW_SHARTBOOST_VIDEO_ADD,
    SHOW_SHARTBOOST_REWARDED_VIDEO,
    SHOW_ADCOLONY_REWARDED_VIDEO,
    APPNEXT_VIDEO_AD,
    AppLovin_FullAd,
    LeaderBoard,
    showVideo,
    viewBoard,
    shareTwitter,
    ShareFb,
    isSignedIn,
    signIn,
    signOut,
    submitScore,
    unlockAchievement,
    incrementAchievement,
    showAchievements,
    showLeaderboards,
    showLeaderboard,
    end_,  // not a call: the number of calls
};

struct HostCall {
    Call call;
    const char* method;     // the host's static method, case-sensitive
    const char* signature;  // JNI signature
    const char* log;        // engine-log line after the call, or nullptr
};

// The host's names are its own (bridge/host_methods.h), odd spellings included ("extiDialog",
// "Prealod_fullad"), and "showLeaderBoard" / "showLeaderboard" are two different methods.
constexpr HostCall kCalls[] = {
    {Call::hideAd, "hideAd", "()V", nullptr},
    {Call::showAd, "showAd", "()V", nullptr},
    {Call::facebook_page, "facebook_page", "()V", nullptr},
    {Call::getScale_View, "getScaleLevel", "()F", nullptr},  // logs the value it stored
    {Call::showAdFullScreen, "showFullAd", "()V", "Android full screen called"},
    {Call::Prealod_fullad, "Prealod_fullad", "()V", nullptr},
    {Call::shareApp, "shareApp", "()V", nullptr},
    {Call::rateUs, "rateUs", "()V", nullptr},
    {Call::moreGames, "moreGames", "()V", nullptr},
    {Call::game_desc, "game_desc", "()V", nullptr},
    {Call::playphone_showLederBoard, "playphone_showLederBoard", "()V", nullptr},
    {Call::playphone_submitscore, "playphone_submitscore", "()V", nullptr},
    {Call::exitDialog, "extiDialog", "()V", nullptr},
    {Call::SHOW_CHARTBOOST_FULLSCREEN, "showChartboost_FULLAD", "()V", "CHARTBOOST FULLAD CALLED"},
    {Call::SHOW_SHARTBOOST_MOREAPP, "showChartboost_MOREAPP", "()V", "CHARTBOOST MOREAPP CALLED"},
    {Call::SHOW_SHARTBOOST_VIDEO_ADD, "showChartboost_MOREAPP", "()V", "CHARTBOOST VIDEO_ADD CALLED"},
    {Call::SHOW_SHARTBOOST_REWARDED_VIDEO, "showChartboost_VIDEOADD", "()V",
     "CHARTBOOST REWARDED_VIDEO CALLED"},
    {Call::SHOW_ADCOLONY_REWARDED_VIDEO, "Adcolony_V4V_Video", "()V", "ADCOLONY REWARDED_VIDEO CALLED"},
    {Call::APPNEXT_VIDEO_AD, "APPNEXT_VIDEO_AD", "()V", "APPNEXT_VIDEO_AD CALLED"},
    {Call::AppLovin_FullAd, "AppLovin_FullAd", "()V", "AppLovin_FullAd CALLED"},
    {Call::LeaderBoard, "viewBoard", "()V", "LeaderBoard CALLED"},
    {Call::showVideo, "displayVideoAds", "()V", "showVideo"},
    {Call::viewBoard, "showLeaderBoard", "()V", "showLeaderBoard"},
    {Call::shareTwitter, "shareTwitter", "()V", "shareTwitter"},
    {Call::ShareFb, "shareFb", "()V", "ShareFb"},
    {Call::isSignedIn, "isSignedIn", "()V", "isSignedIn"},
    {Call::signIn, "gameServicesSignIn", "()V", "signIn leaderboard"},
    {Call::signOut, "gameServicesSignOut", "()V", "gameServicesSignOut leaderboard"},
    {Call::submitScore, "Submit_Score", "(J)V", "Submit_Score leaderboard"},
    {Call::unlockAchievement, "unlockAchievement", "()V", "unlockAchievement leaderboard"},
    {Call::incrementAchievement, "incrementAchievement", "()V", "incrementAchievement leaderboard"},
    {Call::showAchievements, "showAchievements", "()V", "showAchievements leaderboard"},
    {Call::showLeaderboards, "showLeaderBoard", "()V", "showLeaderBoard leaderboard"},
    {Call::showLeaderboard, "showLeaderboard", "()V", "showLeaderboard leaderboard"},
};

constexpr bool rows_in_order() {
    for (size_t i = 0; i < std::size(kCalls); ++i)
        if (static_cast<size_t>(kCalls[i].call) != i) return false;
    return std::size(kCalls) == static_cast<size_t>(Call::end_);
}
static_assert(rows_in_order(), "kCalls has one row per Call, in the order of the enum");

// The bridge reaches every method of the host activity's table and no other.
constexpr bool reaches_only_host_methods() {
    for (const HostCall& c : kCalls)
        if (!bridge::has_host_method(c.method, c.signature)) return false;
    return true;
}
static_assert(reaches_only_host_methods(), "every kCalls row names a method of bridge::kHostMethods");
constexpr bool reaches_every_host_method() {
    for (const bridge::HostMethod& m : bridge::kHostMethods) {
        bool reached = false;
        for (const HostCall& c : kCalls)
            reached = reached ||
                      (c.method == std::string_view(m.name) && c.signature == std::string_view(m.signature));
        if (!reached) return false;
    }
    return true;
}
static_assert(reaches_every_host_method(), "every method of bridge::kHostMethods has a kCalls row");

const HostCall& row(Call c) { return kCalls[static_cast<size_t>(c)]; }

void trace_call(const HostCall& c, bool found) {
    eng::Trace::event("host")
        .field("method", c.method)
        .field("signature", c.signature)
        .field("found", found)
        .end();
}

/// Looks the row's method up and calls it through `call` when the host has it; traced either way.
template <class F>
bool reach(const HostCall& r, F call) {
    bridge::HostApi* h = bridge::host();
    bool found = false;
    if (h)
        found = call(*h, r);
    else
        bridge::report_missing(AppActivityClassName, r.method, r.signature);
    trace_call(r, found);
    return found;
}

/// Calls a "()V" row and logs its line, found or not. True when the host had the method.
bool request(Call c) {
    const HostCall& r = row(c);
    const bool found = reach(r, [](bridge::HostApi& h, const HostCall& hc) {
        return h.call_void(AppActivityClassName, hc.method, hc.signature);
    });
    if (r.log) eng::log("%s", r.log);
    return found;
}

}  // namespace

void AdmobHelper::hideAd() {
    if (request(Call::hideAd)) isAdShowing = false;
}
void AdmobHelper::showAd() {
    if (request(Call::showAd)) isAdShowing = true;
}
void AdmobHelper::facebook_page() { request(Call::facebook_page); }

// The only answer that comes back from the host. A scale that is not a positive finite number
// would squash every screen to nothing (or poison its transform), so it is refused: scale_view
// keeps 1.0 and the screens go on asking.
void AdmobHelper::getScale_View() {
    float answer = 1.0f;
    const bool found = reach(row(Call::getScale_View), [&answer](bridge::HostApi& h, const HostCall& hc) {
        return h.call_float(AppActivityClassName, hc.method, hc.signature, answer);
    });
    if (!found) return;
    if (!(std::isfinite(answer) && answer > 0)) {
        eng::log("refused view scale %f from the host; keeping %f", answer, scale_view);
        return;
    }
    scale_view = answer;
    eng::log("Get Scale Height %f", scale_view);
}

void AdmobHelper::showAdFullScreen() { request(Call::showAdFullScreen); }
void AdmobHelper::Prealod_fullad() { request(Call::Prealod_fullad); }
void AdmobHelper::shareApp() { request(Call::shareApp); }
void AdmobHelper::rateUs() { request(Call::rateUs); }
void AdmobHelper::moreGames() { request(Call::moreGames); }
void AdmobHelper::game_desc() { request(Call::game_desc); }
void AdmobHelper::playphone_showLederBoard() { request(Call::playphone_showLederBoard); }
void AdmobHelper::playphone_submitscore() { request(Call::playphone_submitscore); }
void AdmobHelper::exitDialog() { request(Call::exitDialog); }
void AdmobHelper::SHOW_CHARTBOOST_FULLSCREEN() { request(Call::SHOW_CHARTBOOST_FULLSCREEN); }
void AdmobHelper::SHOW_SHARTBOOST_MOREAPP() { request(Call::SHOW_SHARTBOOST_MOREAPP); }
void AdmobHelper::SHOW_SHARTBOOST_VIDEO_ADD() { request(Call::SHOW_SHARTBOOST_VIDEO_ADD); }
void AdmobHelper::SHOW_SHARTBOOST_REWARDED_VIDEO() { request(Call::SHOW_SHARTBOOST_REWARDED_VIDEO); }
void AdmobHelper::SHOW_ADCOLONY_REWARDED_VIDEO() { request(Call::SHOW_ADCOLONY_REWARDED_VIDEO); }
void AdmobHelper::APPNEXT_VIDEO_AD() { request(Call::APPNEXT_VIDEO_AD); }
void AdmobHelper::AppLovin_FullAd() { request(Call::AppLovin_FullAd); }
void AdmobHelper::LeaderBoard() { request(Call::LeaderBoard); }
void AdmobHelper::showVideo() { request(Call::showVideo); }
void AdmobHelper::viewBoard() { request(Call::viewBoard); }
void AdmobHelper::shareTwitter() { request(Call::shareTwitter); }
void AdmobHelper::ShareFb() { request(Call::ShareFb); }
void AdmobHelper::isSignedIn() { request(Call::isSignedIn); }
void AdmobHelper::signIn() { request(Call::signIn); }
void AdmobHelper::signOut() { request(Call::signOut); }

void AdmobHelper::submitScore(long score) {
    const HostCall& r = row(Call::submitScore);
    reach(r, [score](bridge::HostApi& h, const HostCall& hc) {
        return h.call_void_long(AppActivityClassName, hc.method, hc.signature, static_cast<int64_t>(score));
    });
    eng::log("%s", r.log);
}

// The host's achievement methods take no arguments, so the identifiers stay here.
void AdmobHelper::unlockAchievement(const char*) { request(Call::unlockAchievement); }
void AdmobHelper::incrementAchievement(const char*, int) { request(Call::incrementAchievement); }
void AdmobHelper::showAchievements() { request(Call::showAchievements); }
void AdmobHelper::showLeaderboards() { request(Call::showLeaderboards); }
void AdmobHelper::showLeaderboard(const char*) { request(Call::showLeaderboard); }
