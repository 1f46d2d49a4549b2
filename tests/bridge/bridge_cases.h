// Every AdmobHelper call with the host method it must reach and the engine-log line it must write,
// shared by the in-process and the Java VM tests. Written out by hand from the host's interface, so a
// slip in the bridge's own table shows up here.
#pragma once

#include "bridge/AdmobHelper.h"

namespace bridge_cases {

// Pairs each bridge call with what it should cause, so a test can loop over the table, run call
// and compare the host method, signature and log line with the row. The same row serves a host
// that has the method and one that lacks it, because the expected log line does not depend on
// that. Calls that need arguments are wrapped in lambdas with fixed values, which a test checking
// arguments has to know.
struct Case {
    const char* bridge;  ///< the AdmobHelper method, for messages
    // A plain function pointer: static methods without parameters fit directly, and a lambda fits
    // only if it captures nothing.
    void (*call)();
    // Must be spelled exactly as the host spells it, even where the bridge's name differs:
    // exitDialog reaches "extiDialog".
    const char* method;  ///< the host's static method
    // JNI notation: "()V" takes nothing and returns nothing, "(J)V" takes one 64-bit integer.
    // unlockAchievement is given a name but has "()V", so that name does not reach the host.
    const char* signature;
    const char* log;  ///< the log line written found or not; nullptr: none
};

// Names do not map one to one, so a row must not be "corrected" by analogy. LeaderBoard reaches
// viewBoard, while viewBoard reaches showLeaderBoard, as does showLeaderboards; showLeaderboard,
// with a small b, is a different host method. SHOW_SHARTBOOST_MOREAPP and
// SHOW_SHARTBOOST_VIDEO_ADD share one host method and differ only in their log line. getScale_View
// has no row, since it takes an answer back from the host.
inline const Case kCases[] = {
    {"hideAd", &AdmobHelper::hideAd, "hideAd", "()V", nullptr},
    {"showAd", &AdmobHelper::showAd, "showAd", "()V", nullptr},
    {"facebook_page", &AdmobHelper::facebook_page, "facebook_page", "()V", nullptr},
    {"showAdFullScreen", &AdmobHelper::showAdFullScreen, "showFullAd", "()V", "Android full screen called"},
    {"Prealod_fullad", &AdmobHelper::Prealod_fullad, "Prealod_fullad", "()V", nullptr},
    {"shareApp", &AdmobHelper::shareApp, "shareApp", "()V", nullptr},
    {"rateUs", &AdmobHelper::rateUs, "rateUs", "()V", nullptr},
    {"moreGames", &AdmobHelper::moreGames, "moreGames", "()V", nullptr},
    {"game_desc", &AdmobHelper::game_desc, "game_desc", "()V", nullptr},
    {"playphone_showLederBoard", &AdmobHelper::playphone_showLederBoard, "playphone_showLederBoard", "()V",
     nullptr},
    {"playphone_submitscore", &AdmobHelper::playphone_submitscore, "playphone_submitscore", "()V", nullptr},
    {"exitDialog", &AdmobHelper::exitDialog, "extiDialog", "()V", nullptr},
    {"SHOW_CHARTBOOST_FULLSCREEN", &AdmobHelper::SHOW_CHARTBOOST_FULLSCREEN, "showChartboost_FULLAD", "()V",
     "CHARTBOOST FULLAD CALLED"},
    {"SHOW_SHARTBOOST_MOREAPP", &AdmobHelper::SHOW_SHARTBOOST_MOREAPP, "showChartboost_MOREAPP", "()V",
     "CHARTBOOST MOREAPP CALLED"},
    {"SHOW_SHARTBOOST_VIDEO_ADD", &AdmobHelper::SHOW_SHARTBOOST_VIDEO_ADD, "showChartboost_MOREAPP", "()V",
     "CHARTBOOST VIDEO_ADD CALLED"},
    {"SHOW_SHARTBOOST_REWARDED_VIDEO", &AdmobHelper::SHOW_SHARTBOOST_REWARDED_VIDEO,
     "showChartboost_VIDEOADD", "()V", "CHARTBOOST REWARDED_VIDEO CALLED"},
    {"SHOW_ADCOLONY_REWARDED_VIDEO", &AdmobHelper::SHOW_ADCOLONY_REWARDED_VIDEO, "Adcolony_V4V_Video", "()V",
     "ADCOLONY REWARDED_VIDEO CALLED"},
    {"APPNEXT_VIDEO_AD", &AdmobHelper::APPNEXT_VIDEO_AD, "APPNEXT_VIDEO_AD", "()V",
     "APPNEXT_VIDEO_AD CALLED"},
    {"AppLovin_FullAd", &AdmobHelper::AppLovin_FullAd, "AppLovin_FullAd", "()V", "AppLovin_FullAd CALLED"},
    {"LeaderBoard", &AdmobHelper::LeaderBoard, "viewBoard", "()V", "LeaderBoard CALLED"},
    {"showVideo", &AdmobHelper::showVideo, "displayVideoAds", "()V", "showVideo"},
    {"viewBoard", &AdmobHelper::viewBoard, "showLeaderBoard", "()V", "showLeaderBoard"},
    {"shareTwitter", &AdmobHelper::shareTwitter, "shareTwitter", "()V", "shareTwitter"},
    {"ShareFb", &AdmobHelper::ShareFb, "shareFb", "()V", "ShareFb"},
    {"isSignedIn", &AdmobHelper::isSignedIn, "isSignedIn", "()V", "isSignedIn"},
    {"signIn", &AdmobHelper::signIn, "gameServicesSignIn", "()V", "signIn leaderboard"},
    {"signOut", &AdmobHelper::signOut, "gameServicesSignOut", "()V", "gameServicesSignOut leaderboard"},
    {"submitScore", [] { AdmobHelper::submitScore(1234567890123L); }, "Submit_Score", "(J)V",
     "Submit_Score leaderboard"},
    {"unlockAchievement", [] { AdmobHelper::unlockAchievement("first_spa"); }, "unlockAchievement", "()V",
     "unlockAchievement leaderboard"},
    {"incrementAchievement", [] { AdmobHelper::incrementAchievement("spa_visits", 3); },
     "incrementAchievement", "()V", "incrementAchievement leaderboard"},
    {"showAchievements", &AdmobHelper::showAchievements, "showAchievements", "()V",
     "showAchievements leaderboard"},
    {"showLeaderboards", &AdmobHelper::showLeaderboards, "showLeaderBoard", "()V",
     "showLeaderBoard leaderboard"},
    {"showLeaderboard", [] { AdmobHelper::showLeaderboard("weekly"); }, "showLeaderboard", "()V",
     "showLeaderboard leaderboard"},
};

}  // namespace bridge_cases
