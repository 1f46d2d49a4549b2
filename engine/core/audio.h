// The simple audio engine: one looping background music and fire-and-forget effects. Every call is
// traced; the backend (SDL_mixer, or a silent one) does the playing. Missing files are logged, skipped.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "engine/core/names.h"

namespace eng {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void play_music(const std::string& path, bool loop) = 0;
    virtual void set_music_volume(float v) = 0;
    virtual void pause_music() = 0;
    virtual void resume_music() = 0;
    virtual void stop_music() = 0;
    virtual unsigned play_effect(const std::string& path, bool loop, float pitch, float pan, float gain) = 0;
    virtual void set_effects_volume(float v) = 0;
    virtual void stop_all_effects() = 0;
};

class Audio {
public:
    static Audio& instance();
    /// nullptr: silent (calls are still traced).
    void set_backend(AudioBackend* b) { backend_ = b; }
    /// Installs a backend that comes late (the sound device opens after the first frame): it takes up
    /// the music and the volumes the game has asked for so far.
    void take_up(AudioBackend* b);

    /// `file` as the game names it; resolved through Files.
    void play_music(std::string_view file, bool loop);
    void set_music_volume(float v);
    float music_volume() const { return music_volume_; }
    void pause_music();
    void resume_music();
    void stop_music();
    unsigned play_effect(std::string_view file, bool loop = false, float pitch = 1, float pan = 0,
                         float gain = 1);
    void set_effects_volume(float v);
    float effects_volume() const { return effects_volume_; }
    void stop_all_effects();
    /// Back to the start state (Services::reset()): no backend, full volumes, no sound looked up yet.
    void reset() { *this = Audio(); }

private:
    /// Full path of a sound, or "" (logged once per name) when it is not there.
    const std::string& sound_path(std::string_view file);
    AudioBackend* backend_ = nullptr;
    float music_volume_ = 1, effects_volume_ = 1;
    enum class Music { none, playing, paused } music_ = Music::none;
    std::string music_file_;
    bool music_loop_ = false;
    // A found sound's path is kept, so playing it again builds no string; a missing one is looked
    // for again each time, and reported once.
    NameMap<std::string> found_;
    std::string found_in_;  ///< the resource folder `found_` was filled from
    std::set<std::string, std::less<>> reported_;
    unsigned silent_ids_ = 0;  ///< effect ids handed out without a backend
};

}  // namespace eng
