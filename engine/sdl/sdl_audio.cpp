// Music and effects on SDL_mixer. Mixer volumes are 0..128; an effect's channel volume is the effects
// volume times the gain it was started with, so a later volume change reaches every playing effect.
// SDL_mixer has no pitch control: effects always play at their own pitch.
//
// The mixer library is loaded when the sound device opens, not when the program starts: it brings
// some forty libraries of codecs and sound servers with it, tens of milliseconds before the first
// frame that a run without sound (headless, muted) never needs.
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/sdl/backends.h"
#include "engine/sdl/library.h"

#ifndef VANTARIS_MIXER_LIBRARY
#define VANTARIS_MIXER_LIBRARY "libSDL2_mixer-2.0.so.0"
#endif

namespace eng {

/// The mixer's functions, looked up in the library once; `ok` when every one was found.
struct Mixer {
    bool ok = false;
// Laid out by hand: clang-format 14 never settles on a layout for this list.
// clang-format off
#define VANTARIS_MIXER_FUNCTIONS(X)                                                                \
    X(Mix_Init) X(Mix_Quit) X(Mix_OpenAudio) X(Mix_CloseAudio) X(Mix_AllocateChannels)             \
    X(Mix_LoadMUS) X(Mix_FreeMusic) X(Mix_PlayMusic) X(Mix_HaltMusic) X(Mix_PauseMusic)            \
    X(Mix_ResumeMusic) X(Mix_VolumeMusic) X(Mix_LoadWAV) X(Mix_FreeChunk) X(Mix_PlayChannel)       \
    X(Mix_HaltChannel) X(Mix_SetPanning) X(Mix_Volume)
    // clang-format on
    VANTARIS_MIXER_FUNCTIONS(VANTARIS_LIBRARY_POINTER)
};

namespace {

constexpr int kChannels = 32;

/// Loads the library on first use; nullptr (and the reason in SDL's error) when it is not there.
const Mixer* mixer() {
    static const Mixer loaded = [] {
        Mixer m;
        VANTARIS_LIBRARY_LOAD(m, VANTARIS_MIXER_LIBRARY, VANTARIS_MIXER_FUNCTIONS);
        return m;
    }();
    return loaded.ok ? &loaded : nullptr;
}

int mixer_volume(float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

}  // namespace

bool SdlAudioBackend::open() {
    mix_ = mixer();
    if (!mix_) {
        eng::log_error("no sound: cannot load %s: %s", VANTARIS_MIXER_LIBRARY, SDL_GetError());
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        eng::log_error("no sound: %s", SDL_GetError());
        return false;
    }
    mix_->Mix_Init(MIX_INIT_MP3);
    if (mix_->Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        eng::log_error("no sound device: %s", SDL_GetError());
        mix_->Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    mix_->Mix_AllocateChannels(kChannels);
    gains_.assign(kChannels, 1.0f);
    open_ = true;
    return true;
}

SdlAudioBackend::~SdlAudioBackend() {
    if (!open_) return;
    mix_->Mix_HaltChannel(-1);
    mix_->Mix_HaltMusic();
    if (music_) mix_->Mix_FreeMusic(music_);
    for (auto& [path, chunk] : effects_)
        if (chunk) mix_->Mix_FreeChunk(chunk);
    mix_->Mix_CloseAudio();
    mix_->Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::play_music(const std::string& path, bool loop) {
    mix_->Mix_HaltMusic();
    if (music_) mix_->Mix_FreeMusic(std::exchange(music_, nullptr));
    music_ = mix_->Mix_LoadMUS(path.c_str());
    if (!music_) {
        eng::log_error("cannot play music %s: %s", path.c_str(), SDL_GetError());
        return;
    }
    mix_->Mix_PlayMusic(music_, loop ? -1 : 1);
}

void SdlAudioBackend::set_music_volume(float v) { mix_->Mix_VolumeMusic(mixer_volume(v)); }
void SdlAudioBackend::pause_music() { mix_->Mix_PauseMusic(); }
void SdlAudioBackend::resume_music() { mix_->Mix_ResumeMusic(); }
void SdlAudioBackend::stop_music() { mix_->Mix_HaltMusic(); }

unsigned SdlAudioBackend::play_effect(const std::string& path, bool loop, float pitch, float pan,
                                      float gain) {
    (void)pitch;
    auto it = effects_.find(path);
    if (it == effects_.end()) {
        Mix_Chunk* chunk = mix_->Mix_LoadWAV(path.c_str());
        if (!chunk) eng::log_error("cannot play sound %s: %s", path.c_str(), SDL_GetError());
        it = effects_.emplace(path, chunk).first;  // a bad file is remembered, not retried every call
    }
    if (!it->second) return 0;
    const int channel = mix_->Mix_PlayChannel(-1, it->second, loop ? -1 : 0);
    if (channel < 0 || channel >= int(gains_.size())) return 0;
    gains_[size_t(channel)] = gain;
    apply_volume(channel);
    // Equal-power pan: -1 left, 0 centre, 1 right.
    const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1) * 0.25f * 3.14159265f;
    mix_->Mix_SetPanning(channel, Uint8(std::lround(std::cos(angle) * 254)),
                         Uint8(std::lround(std::sin(angle) * 254)));
    return ++next_id_;
}

void SdlAudioBackend::apply_volume(int channel) {
    mix_->Mix_Volume(channel, mixer_volume(effects_volume_ * gains_[size_t(channel)]));
}

void SdlAudioBackend::set_effects_volume(float v) {
    effects_volume_ = v;
    for (int c = 0; c < int(gains_.size()); ++c) apply_volume(c);
}

void SdlAudioBackend::stop_all_effects() { mix_->Mix_HaltChannel(-1); }

}  // namespace eng
