// Music and effects on the browser's Web Audio, played by the page's web/audio.js: each file decoded
// once by the browser's own decoder and kept, music and effects as buffer sources (loops gapless),
// mixed off the main thread by the browser. Nothing here runs per frame.
#pragma once

#include <string>

#include "engine/core/audio.h"

namespace eng {

class WebAudioBackend : public AudioBackend {
public:
    /// Makes the page's audio context (it runs from the player's first touch); false when the page
    /// has no Web Audio.
    bool open();
    ~WebAudioBackend() override;
    void play_music(const std::string& path, bool loop) override;
    void set_music_volume(float v) override;
    void pause_music() override;
    void resume_music() override;
    void stop_music() override;
    unsigned play_effect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void set_effects_volume(float v) override;
    void stop_all_effects() override;

private:
    bool open_ = false;
};

}  // namespace eng
