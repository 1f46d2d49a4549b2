// Each call goes to the page's audio object (Module.vantarisAudio, web/audio.js) with the file's path
// in the page's file system; the page reads, decodes and plays it.
#include "engine/web/web_audio.h"

#include <emscripten.h>

namespace eng {

namespace {

// clang-format off
EM_JS(int, page_audio_open, (), {
    const audio = Module["vantarisAudio"];
    return audio && audio.open() ? 1 : 0;
});
// Looks up the page's object without a check, so it may run only after page_audio_open returned 1.
EM_JS(void, page_audio_close, (), { Module["vantarisAudio"].close(); });
// UTF8ToString copies the path into a JavaScript string, so the C++ buffer need only last for this
// call.
EM_JS(void, page_play_music, (const char* path, int loop), {
    Module["vantarisAudio"].playMusic(UTF8ToString(path), loop !== 0);
});
// `what` indexes the array, so its order must match enum Call: kStopMusic is 3 and picks the
// fourth entry, stopMusic. The entries are functions so that only the picked one runs; those that
// take no volume ignore `value`.
EM_JS(void, page_music_call, (int what, double value), {
    const audio = Module["vantarisAudio"];
    [() => audio.setMusicVolume(value), () => audio.pauseMusic(), () => audio.resumeMusic(),
     () => audio.stopMusic(), () => audio.setEffectsVolume(value), () => audio.stopAllEffects()][what]();
});
EM_JS(int, page_play_effect, (const char* path, int loop, double pitch, double pan, double gain), {
    return Module["vantarisAudio"].playEffect(UTF8ToString(path), loop !== 0, pitch, pan, gain);
});
// clang-format on

enum Call { kMusicVolume, kPauseMusic, kResumeMusic, kStopMusic, kEffectsVolume, kStopEffects };

}  // namespace

bool WebAudioBackend::open() {
    // The calls below use the page's object without looking for it, so they count on this having
    // succeeded.
    open_ = page_audio_open() != 0;
    return open_;
}

WebAudioBackend::~WebAudioBackend() {
    // After a failed open there may be no page object to call close on.
    if (open_) page_audio_close();
}

void WebAudioBackend::play_music(const std::string& path, bool loop) { page_play_music(path.c_str(), loop); }
void WebAudioBackend::set_music_volume(float v) { page_music_call(kMusicVolume, v); }
void WebAudioBackend::pause_music() { page_music_call(kPauseMusic, 0); }
void WebAudioBackend::resume_music() { page_music_call(kResumeMusic, 0); }
void WebAudioBackend::stop_music() { page_music_call(kStopMusic, 0); }

unsigned WebAudioBackend::play_effect(const std::string& path, bool loop, float pitch, float pan,
                                      float gain) {
    // The page's int is converted modulo 2^32, so -1 would arrive as 4294967295.
    return unsigned(page_play_effect(path.c_str(), loop, pitch, pan, gain));
}

void WebAudioBackend::set_effects_volume(float v) { page_music_call(kEffectsVolume, v); }
void WebAudioBackend::stop_all_effects() { page_music_call(kStopEffects, 0); }

}  // namespace eng
