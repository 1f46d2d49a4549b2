// The audio facade (traced calls, file resolution, missing files) and the file locations.
#include <filesystem>

#include "engine/core/audio.h"
#include "engine/core/files.h"
#include "tests/media/media_support.h"

using namespace media_test;

namespace {

/// Records what reaches the backend.
struct FakeAudio : eng::AudioBackend {
    // One string per call, in order of arrival, so a test can check both what was forwarded and
    // the sequence. std::to_string writes six decimals: 0.5 is recorded as "0.500000".
    std::vector<std::string> calls;
    void play_music(const std::string& path, bool loop) override {
        calls.push_back("music " + path + (loop ? " loop" : ""));
    }
    void set_music_volume(float v) override { calls.push_back("music volume " + std::to_string(v)); }
    void pause_music() override { calls.push_back("pause"); }
    void resume_music() override { calls.push_back("resume"); }
    void stop_music() override { calls.push_back("stop"); }
    // The volume parameter is left unnamed and is not recorded, so tests using this fake can check
    // path, loop, pan and gain only.
    unsigned play_effect(const std::string& path, bool loop, float, float pan, float gain) override {
        calls.push_back("effect " + path + (loop ? " loop" : "") + " pan " + std::to_string(pan) + " gain " +
                        std::to_string(gain));
        // A fixed non-zero id, so a test can tell the backend's own answer from the 0 expected for
        // a missing file.
        return 7;
    }
    void set_effects_volume(float v) override { calls.push_back("effects volume " + std::to_string(v)); }
    void stop_all_effects() override { calls.push_back("stop effects"); }
};

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::set_log_to_stderr(false);
        eng::Files::instance().set_resource_root(dir.path());
        // The file only has to exist for its name to resolve; the fake backend never decodes it.
        write_file(dir.file("click.mp3"), "not really sound");
    }
    // Audio is a singleton, while the fakes are locals of the test bodies and already destroyed
    // when this runs, so the pointer must not stay behind.
    void TearDown() override { eng::Audio::instance().set_backend(nullptr); }
    headless::TempDir dir;
    eng::Audio& audio = eng::Audio::instance();
};

TEST_F(AudioTest, SilentAudioTracesEveryCall) {
    TraceCapture trace;
    audio.set_backend(nullptr);
    audio.play_music("Duskfair.mp3", true);
    audio.set_music_volume(1.5f);
    audio.pause_music();
    audio.resume_music();
    audio.stop_music();
    // Even with no backend, an existing file must yield a non-zero id.
    EXPECT_NE(audio.play_effect("click.mp3"), 0u);
    audio.set_effects_volume(0.25f);
    audio.stop_all_effects();
    const std::vector<headless::Json> e = trace.events();
    // Stops the test here on a wrong count, because the checks below index e[0] to e[7].
    ASSERT_EQ(e.size(), 8u);
    EXPECT_TRUE(headless::matches(
        e[0], {{"type", "music"}, {"op", "play"}, {"file", "Duskfair.mp3"}, {"loop", true}}));
    EXPECT_TRUE(headless::matches(e[1], {{"type", "music"}, {"op", "volume"}, {"volume", 1}}))
        << "clamped to 1";
    EXPECT_TRUE(headless::matches(e[2], {{"op", "pause"}}));
    EXPECT_TRUE(headless::matches(e[3], {{"op", "resume"}}));
    EXPECT_TRUE(headless::matches(e[4], {{"op", "stop"}}));
    EXPECT_TRUE(headless::matches(e[5], {{"type", "sound"}, {"file", "click.mp3"}, {"loop", false}}));
    EXPECT_TRUE(headless::matches(e[6], {{"type", "effects-volume"}, {"volume", 0.25}}));
    EXPECT_TRUE(headless::matches(e[7], {{"type", "stop-effects"}}));
    EXPECT_EQ(audio.effects_volume(), 0.25f);
}

TEST_F(AudioTest, BackendGetsResolvedFilesAndMissingOnesAreSkipped) {
    FakeAudio fake;
    audio.set_backend(&fake);
    TraceCapture trace;
    // Pan -3 and gain 2 must arrive limited to -1 and 1, as the recorded string below shows, and
    // the backend's id 7 must come back to the caller.
    EXPECT_EQ(audio.play_effect("click.mp3", true, 1, -3, 2), 7u);
    EXPECT_EQ(audio.play_effect("gone.wav"), 0u);
    // The repeat separates tracing from logging: click.mp3 and two requests for gone.wav make
    // three "sound" events, but gone.wav adds one log line and ../outside.mp3 the other.
    EXPECT_EQ(audio.play_effect("gone.wav"), 0u);
    audio.play_music("../outside.mp3", false);
    ASSERT_EQ(fake.calls.size(), 1u);
    EXPECT_EQ(fake.calls[0], "effect " + dir.file("click.mp3") + " loop pan -1.000000 gain 1.000000");
    EXPECT_EQ(trace.count("sound"), 3u) << "the game's calls are traced whether or not they play";
    EXPECT_EQ(trace.logs().size(), 2u) << "each missing file logged once";
}

TEST(FilesTest, NamesCannotClimbOutOfTheirFolders) {
    eng::Files& f = eng::Files::instance();
    // Files is shared too, so this root stays set afterwards; AudioTest sets its own root in
    // SetUp.
    f.set_resource_root("/res");
    EXPECT_EQ(f.resource_path("fonts/Marker Felt.ttf"), "/res/fonts/Marker Felt.ttf");
    EXPECT_EQ(f.resource_path("multicolor_shine_star copy.plist"), "/res/multicolor_shine_star copy.plist");
    // Backslashes count as separators, and "a/.." is refused although it would only lead back to
    // the root itself. Every refusal is an empty string.
    for (const char* bad : {"", "../x.png", "a/../../x.png", "/etc/passwd", "a\\..\\x", "..", "a/.."})
        EXPECT_EQ(f.resource_path(bad), "") << bad;
    headless::TempDir dir;
    f.set_writable_dir(dir.path() + "/new/nested");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/new/nested")) << "created when missing";
    EXPECT_EQ(f.writable_path("Image_Save.png"), dir.path() + "/new/nested/Image_Save.png");
    EXPECT_EQ(f.writable_path("../Image_Save.png"), "");
}

}  // namespace

// The sound device opens after the first frame: the music the launch asked for starts then, as it
// stands (volume, paused), and what was stopped stays stopped.
TEST_F(AudioTest, ALateBackendTakesUpTheMusicAskedForSoFar) {
    // The backend is handed a resolved path, so the music file must exist here, unlike in the
    // silent test.
    write_file(dir.file("Duskfair.mp3"), "not really music");
    audio.set_backend(nullptr);
    audio.play_music("Duskfair.mp3", true);
    audio.set_music_volume(0.5f);
    audio.pause_music();
    FakeAudio late;
    audio.take_up(&late);
    // The effects volume is read from the facade because an earlier test may have changed it.
    // Pause comes last, as it acts on music already started.
    const std::vector<std::string> expected = {"effects volume " + std::to_string(audio.effects_volume()),
                                               "music volume 0.500000",
                                               "music " + dir.file("Duskfair.mp3") + " loop", "pause"};
    EXPECT_EQ(late.calls, expected);

    // Detaching first means the stop happens with no backend, so the next take_up shows whether
    // the facade itself forgot the music.
    audio.set_backend(nullptr);
    audio.stop_music();
    FakeAudio after_stop;
    audio.take_up(&after_stop);
    EXPECT_EQ(after_stop.calls.size(), 2u) << "volumes only: no music was playing";
}
