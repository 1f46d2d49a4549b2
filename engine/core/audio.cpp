// The audio facade: traces every call the game makes, resolves file names and forwards to the backend.
// Volumes are clamped to 0..1 so the trace shows what is actually applied.
#include "engine/core/audio.h"

#include <unistd.h>

#include <algorithm>
#include <set>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/names.h"
#include "engine/core/services.h"
#include "engine/core/trace.h"

namespace eng {

namespace {

// NaN fails every comparison, so std::clamp would hand it back unchanged; the self-comparison
// catches it and gives 0. 1.7 becomes 1, -0.2 becomes 0.
float clamp01(float v) { return v != v ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

// Lives at namespace scope because sound_path() returns it by reference.
const std::string kNoSound;

}  // namespace

Audio& Audio::instance() { return Services::get().audio; }

// The result refers into found_ or to kNoSound; a later call that sees a new resource root clears
// found_, so use it at once rather than keep it.
const std::string& Audio::sound_path(std::string_view file) {
    // Kept paths belong to the root they were resolved under. reported_ survives the change, so a
    // name already logged as missing stays quiet under the new root.
    if (found_in_ != Files::instance().resource_root()) {
        found_in_ = Files::instance().resource_root();
        found_.clear();
    }
    if (auto it = found_.find(file); it != found_.end()) return it->second;
    const std::string name(file);
    std::string path = Files::instance().resource_path(name);
    if (!path.empty() && ::access(path.c_str(), R_OK) == 0)
        return found_.emplace(name, std::move(path)).first->second;
    if (reported_.insert(name).second) eng::log_error("cannot find sound \"%s\"", name.c_str());
    return kNoSound;
}

// Volumes go first, so the music starts at the level asked for. The backend has no call to start
// paused, so paused music is started and then paused.
void Audio::take_up(AudioBackend* b) {
    backend_ = b;
    if (!b) return;
    b->set_effects_volume(effects_volume_);
    b->set_music_volume(music_volume_);
    if (music_ == Music::none) return;
    if (const std::string& path = sound_path(music_file_); !path.empty()) b->play_music(path, music_loop_);
    if (music_ == Music::paused) b->pause_music();
}

// The request is recorded before the backend check, even for a missing file, so that take_up() can
// start it later.
void Audio::play_music(std::string_view file, bool loop) {
    Trace::event("music").field("op", "play").field("file", file).field("loop", loop).end();
    music_ = Music::playing;
    music_file_ = file;
    music_loop_ = loop;
    if (!backend_) return;
    const std::string& path = sound_path(file);
    if (!path.empty()) backend_->play_music(path, loop);
}

void Audio::set_music_volume(float v) {
    music_volume_ = clamp01(v);
    Trace::event("music").field("op", "volume").field("volume", music_volume_).end();
    if (backend_) backend_->set_music_volume(music_volume_);
}

void Audio::pause_music() {
    Trace::event("music").field("op", "pause").end();
    // Only playing music becomes paused: a pause after stop_music() leaves the state at none, and
    // take_up() then starts nothing.
    if (music_ == Music::playing) music_ = Music::paused;
    if (backend_) backend_->pause_music();
}

void Audio::resume_music() {
    Trace::event("music").field("op", "resume").end();
    if (music_ == Music::paused) music_ = Music::playing;
    if (backend_) backend_->resume_music();
}

void Audio::stop_music() {
    Trace::event("music").field("op", "stop").end();
    music_ = Music::none;
    if (backend_) backend_->stop_music();
}

unsigned Audio::play_effect(std::string_view file, bool loop, float pitch, float pan, float gain) {
    Trace::event("sound").field("file", file).field("loop", loop).end();
    // Counting up first makes the silent ids 1, 2, 3, distinct from the 0 returned for a missing
    // file. Without a backend the file is not looked up.
    if (!backend_) return ++silent_ids_;
    const std::string& path = sound_path(file);
    if (path.empty()) return 0;
    return backend_->play_effect(path, loop, pitch, std::clamp(pan, -1.0f, 1.0f), clamp01(gain));
}

void Audio::set_effects_volume(float v) {
    effects_volume_ = clamp01(v);
    Trace::event("effects-volume").field("volume", effects_volume_).end();
    if (backend_) backend_->set_effects_volume(effects_volume_);
}

void Audio::stop_all_effects() {
    Trace::event("stop-effects").end();
    if (backend_) backend_->stop_all_effects();
}

}  // namespace eng
