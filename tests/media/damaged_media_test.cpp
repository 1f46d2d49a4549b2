// Sounds and the font of resources/ damaged (cut short, bits flipped; seeded), through the SDL
// backends that read them in a window: on SDL's dummy sound device every sound is loaded as music and
// as an effect and played a moment, the font renders a line. Nothing crashes, a file that cannot be
// used is named in one log line per way it was asked for, and a sanitizer build sees no bad read.
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/sdl/backends.h"
#include "tests/media/media_support.h"
#include "tests/support/damage.h"

using namespace media_test;
namespace fs = std::filesystem;

namespace {

constexpr uint64_t kSeed = 20261227;

std::vector<std::string> resource_files(std::initializer_list<const char*> extensions) {
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(VANTARIS_RESOURCES))
        for (const char* ext : extensions)
            if (entry.is_regular_file() && entry.path().extension() == ext)
                out.push_back(fs::relative(entry.path(), VANTARIS_RESOURCES).string());
    std::sort(out.begin(), out.end());
    return out;
}

int lines_naming(const std::vector<std::string>& logs, const std::string& path) {
    int n = 0;
    for (const std::string& line : logs) n += line.find(path) != std::string::npos;
    return n;
}

// The game's own sounds, whole, as the generator encodes them (mono mp3 at an average bit rate): the
// mixer loads every one as music and as an effect without a word of complaint.
TEST(DamagedMedia, EveryWholeSoundLoadsInTheMixer) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    eng::set_log_to_stderr(false);
    eng::SdlAudioBackend audio;
    ASSERT_TRUE(audio.open()) << SDL_GetError();
    TraceCapture trace;
    const std::vector<std::string> names = resource_files({".mp3", ".wav"});
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        const std::string path = std::string(VANTARIS_RESOURCES) + "/" + name;
        audio.play_music(path, false);
        EXPECT_NE(audio.play_effect(path, false, 1, 0, 1), 0u) << name;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        audio.stop_music();
        audio.stop_all_effects();
        EXPECT_EQ(lines_naming(trace.logs(), name), 0) << name << " was refused";
    }
}

TEST(DamagedMedia, EverySoundPlaysOrIsNamedOnce) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    eng::set_log_to_stderr(false);
    eng::SdlAudioBackend audio;
    ASSERT_TRUE(audio.open()) << SDL_GetError();
    headless::TempDir dir;
    TraceCapture trace;
    int cases = 0, refused = 0;
    for (const std::string& name : resource_files({".mp3", ".wav", ".ogg"})) {
        for (headless::Damage how : {headless::Damage::truncated, headless::Damage::flipped}) {
            SCOPED_TRACE(name + " " + headless::damage_name(how));
            const std::string path =
                dir.file(std::to_string(cases++) + "-" + fs::path(name).filename().string());
            write_file(path, headless::damage(read_file(std::string(VANTARIS_RESOURCES) + "/" + name), name,
                                              how, kSeed));
            audio.play_music(path, false);
            audio.play_effect(path, false, 1, 0, 1);
            audio.play_effect(path, false, 1, 0, 1);  // a refused effect is remembered, not logged again
            std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the device thread decodes
            audio.stop_music();
            audio.stop_all_effects();
            const int named = lines_naming(trace.logs(), path);
            EXPECT_LE(named, 2) << "once as music, once as an effect";
            refused += named > 0;
        }
    }
    EXPECT_GT(cases, 0);
    std::printf("damaged sounds: %d of %d refused and named\n", refused, cases);
}

TEST(DamagedMedia, DamagedFontRendersOrGivesNothing) {
    ASSERT_TRUE(headless_platform());
    ASSERT_TRUE(eng::FontBackend::current());
    headless::TempDir dir;
    int cases = 0;
    for (const std::string& name : resource_files({".ttf"})) {
        for (headless::Damage how : {headless::Damage::truncated, headless::Damage::flipped}) {
            SCOPED_TRACE(name + " " + headless::damage_name(how));
            const std::string path = dir.file(std::to_string(cases++) + ".ttf");
            write_file(path, headless::damage(read_file(std::string(VANTARIS_RESOURCES) + "/" + name), name,
                                              how, kSeed));
            for (float size : {12.0f, 40.0f}) {
                const eng::Image line = eng::FontBackend::current()->render(path, size, "Pretty! 123");
                EXPECT_TRUE(line.empty() ||
                            line.rgba.size() == static_cast<size_t>(line.width) * line.height * 4);
            }
        }
    }
    EXPECT_GT(cases, 0);
}

}  // namespace
