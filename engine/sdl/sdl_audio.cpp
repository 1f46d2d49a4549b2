// Music and effects on SDL_mixer. Mixer volumes are 0..128; an effect's channel volume is the effects
// volume times the gain it was started with, so a later volume change reaches every playing effect.
// SDL_mixer has no pitch control: effects always play at their own pitch.
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/sdl/backends.h"

namespace eng {

namespace {

constexpr int kChannels = 32;

int mixer_volume(float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

}  // namespace

bool SdlAudioBackend::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        eng::log_error("no sound: %s", SDL_GetError());
        return false;
    }
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        eng::log_error("no sound device: %s", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(kChannels);
    gains_.assign(kChannels, 1.0f);
    open_ = true;
    return true;
}

SdlAudioBackend::~SdlAudioBackend() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [path, chunk] : effects_)
        if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::play_music(const std::string& path, bool loop) {
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(std::exchange(music_, nullptr));
    music_ = Mix_LoadMUS(path.c_str());
    if (!music_) {
        eng::log_error("cannot play music %s: %s", path.c_str(), Mix_GetError());
        return;
    }
    Mix_PlayMusic(music_, loop ? -1 : 1);
}

void SdlAudioBackend::set_music_volume(float v) { Mix_VolumeMusic(mixer_volume(v)); }
void SdlAudioBackend::pause_music() { Mix_PauseMusic(); }
void SdlAudioBackend::resume_music() { Mix_ResumeMusic(); }
void SdlAudioBackend::stop_music() { Mix_HaltMusic(); }

unsigned SdlAudioBackend::play_effect(const std::string& path, bool loop, float pitch, float pan,
                                      float gain) {
    (void)pitch;
    auto it = effects_.find(path);
    if (it == effects_.end()) {
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) eng::log_error("cannot play sound %s: %s", path.c_str(), Mix_GetError());
        it = effects_.emplace(path, chunk).first;  // a bad file is remembered, not retried every call
    }
    if (!it->second) return 0;
    const int channel = Mix_PlayChannel(-1, it->second, loop ? -1 : 0);
    if (channel < 0 || channel >= int(gains_.size())) return 0;
    gains_[size_t(channel)] = gain;
    apply_volume(channel);
    // Equal-power pan: -1 left, 0 centre, 1 right.
    const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1) * 0.25f * 3.14159265f;
    Mix_SetPanning(channel, Uint8(std::lround(std::cos(angle) * 254)),
                   Uint8(std::lround(std::sin(angle) * 254)));
    return ++next_id_;
}

void SdlAudioBackend::apply_volume(int channel) {
    Mix_Volume(channel, mixer_volume(effects_volume_ * gains_[size_t(channel)]));
}

void SdlAudioBackend::set_effects_volume(float v) {
    effects_volume_ = v;
    for (int c = 0; c < int(gains_.size()); ++c) apply_volume(c);
}

void SdlAudioBackend::stop_all_effects() { Mix_HaltChannel(-1); }

}  // namespace eng
