// The game's application object and the native start hook that the host's glue calls once.
#pragma once

#include "engine/core/application.h"
#include "engine/core/math.h"

/// The music the game plays from its launch on, looped (the browser build fetches it last: it starts
/// when it has arrived).
inline constexpr const char* kGameMusic = "Duskfair.mp3";

/// The one application object: display set-up, music, first-run keys and the first scene.
class VantarisApplication : public eng::Application {
public:
    bool on_launch() override;
    void on_background() override;
    void on_foreground() override;
    void init_context_attributes() override;
};

/// The design resolution chosen for a device frame, and whether it is a tall phone.
struct DisplayChoice {
    eng::Size design;
    bool tall_phone = false;
    /// Set with show-all, then again at once with exact-fit (every frame not in the table).
    bool exact_fit = false;
};
DisplayChoice choose_display(eng::Size frame);

/// Native start hook: one platform-log line under "main", then the application object (never freed).
/// `jni_env` is the host's Java environment (JNIEnv*), or nullptr on the desktop host; with a Java
/// environment the host bridge talks to the Java activity.
void vantaris_native_start(void* jni_env);

/// Puts every process-wide variable back to its start value, the game state's and the bridge's
/// banner flag (tests that run several game sessions in one process).
void reset_globals();
