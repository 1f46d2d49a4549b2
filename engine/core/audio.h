// The simple audio engine: one looping background music and fire-and-forget effects. Every call is
// traced; the backend (SDL_mixer, or a silent one) does the playing. Missing files are logged, skipped.
#pragma once

#include <string>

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

private:
    AudioBackend* backend_ = nullptr;
    float music_volume_ = 1, effects_volume_ = 1;
    enum class Music { none, playing, paused } music_ = Music::none;
    std::string music_file_;
    bool music_loop_ = false;
};

}  // namespace eng
