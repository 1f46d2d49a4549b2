// Particle lists: which files are read and which are refused, and what a running system does.
#include <zlib.h>

#include <filesystem>
#include <map>

#include "engine/core/files.h"
#include "engine/core/layer.h"
#include "engine/core/particles.h"
#include "engine/core/pool.h"
#include "engine/core/render.h"
#include "tests/media/media_support.h"

using namespace media_test;

namespace {

/// A property list with the keys a designer exports; `overrides` replace or add entries
/// (value "" removes the key). Values are raw XML elements ("<real>1</real>").
std::string plist(const std::map<std::string, std::string>& overrides = {}) {
    // These defaults make a list the reader accepts as it stands, so a test names only the keys it
    // is about. The texture dot.png is the file that SetUp() writes into the resource root. Since
    // the map is ordered, the keys come out alphabetically, angle first, whatever order they have
    // here.
    std::map<std::string, std::string> keys = {
        {"maxParticles", "<integer>50</integer>"},
        {"duration", "<real>-1</real>"},
        {"emitterType", "<integer>0</integer>"},
        {"particleLifespan", "<real>1.0</real>"},
        {"particleLifespanVariance", "<real>0.2</real>"},
        {"angle", "<real>90</real>"},
        {"angleVariance", "<real>10</real>"},
        {"speed", "<real>100</real>"},
        {"speedVariance", "<real>10</real>"},
        {"gravityx", "<real>0</real>"},
        {"gravityy", "<real>-50</real>"},
        {"startParticleSize", "<real>20</real>"},
        {"finishParticleSize", "<real>-1</real>"},
        {"startColorRed", "<real>1</real>"},
        {"startColorAlpha", "<real>1</real>"},
        {"finishColorAlpha", "<real>0</real>"},
        {"blendFuncSource", "<integer>770</integer>"},
        {"blendFuncDestination", "<integer>1</integer>"},
        {"textureFileName", "<string>dot.png</string>"},
    };
    // An empty value for a key that is not among the defaults does nothing, and a key that is not
    // there yet is added.
    for (const auto& [k, v] : overrides) {
        if (v.empty())
            keys.erase(k);
        else
            keys[k] = v;
    }
    // Values are pasted in unescaped, which lets a test put in wrong element types or bad numbers.
    // A value that is itself broken XML would break the whole list.
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [k, v] : keys) out += "\t<key>" + k + "</key>\n\t" + v + "\n";
    return out + "</dict>\n</plist>\n";
}

// Standard base64 with padding and no line breaks, for texture bytes embedded in a list. Every
// three bytes become four characters; a remainder of one or two bytes is padded with '=' to a full
// group, and empty input gives an empty string.
std::string base64(const std::string& bytes) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size because size() - 2 would wrap round for inputs shorter than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts through uint8_t matter: where char is signed, a byte of 0x80 or more would
        // otherwise widen to a negative number and set the bits of its neighbours. "Man" gives
        // 0x4D616E, whose six-bit groups 19, 22, 5 and 46 come out as "TWFu".
        const uint32_t v =
            uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += abc[(v >> s) & 63];
    }
    // One byte left gives two characters and "==", two left give three and "=": "M" becomes
    // "TQ==", "Ma" becomes "TWE=".
    if (i < bytes.size()) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += abc[(v >> 18) & 63];
        out += abc[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? abc[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Packs the bytes into one gzip stream in memory with a single deflate() call, which is why the
// output buffer must be large enough from the start.
std::string gzip(const std::string& bytes) {
    // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer instead of its
    // own zlib wrapper.
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    // deflateBound() has to follow deflateInit2(), as the bound depends on the chosen settings and
    // wrapper. With that much room Z_FINISH can complete in one call.
    std::string out(deflateBound(&z, uLong(bytes.size())) + 64, '\0');
    // zlib's input pointer is not const by default, but deflate() only reads through it.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = uInt(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    // The buffer was sized for the worst case, so it is cut to the bytes really written. total_out
    // is read while the stream still exists, before deflateEnd().
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Gives each test a temporary folder as resource root, with a white 8 x 8 dot.png in it, so lists
// and textures are found by bare file names. The director, the file lookup and the texture cache
// are shared by the whole program, hence the clean-up on both sides of a test.
class Particles : public ::testing::Test {
protected:
    void SetUp() override {
        eng::set_log_to_stderr(false);
        eng::Files::instance().set_resource_root(dir.path());
        // Tests reuse the name dot.png in different folders; a texture cached under that name
        // earlier must not stand in for this test's file.
        eng::TextureCache::instance().clear();
        ASSERT_TRUE(eng::encode_png_file(dir.file("dot.png"), solid_image(8, 8, {255, 255, 255, 255})));
        png_bytes = read_file(dir.file("dot.png"));
    }
    void TearDown() override {
        eng::Director::instance().reset();
        eng::TextureCache::instance().clear();
    }
    headless::TempDir dir;
    std::string png_bytes;
};

// Runs the reader over a table in which nearly every case differs from the good list in one
// respect, so a wrong verdict points at that rule. The checks do not stop at the first failure,
// and each prints the case's description.
TEST_F(Particles, ReaderAcceptsGoodListsAndRefusesBadOnes) {
    // The embedded form is gzip first, then base64; the bad cases below break one of these layers
    // or the PNG inside.
    const std::string embedded = "<string>" + base64(gzip(png_bytes)) + "</string>";
    // Four times the embedded limit of zeros, which gzip packs into a few kilobytes.
    const std::string bomb =
        "<string>" + base64(gzip(std::string(4 * eng::kMaxEmbeddedTextureBytes, '\0'))) + "</string>";
    const std::string full = plist();
    struct Case {
        const char* what;
        std::string xml;
        bool ok;
    } cases[] = {
        {"gravity mode with a texture file", full, true},
        {"radius mode",
         plist({{"emitterType", "<integer>1</integer>"},
                {"maxRadius", "<real>100</real>"},
                {"minRadius", "<real>0</real>"},
                {"rotatePerSecond", "<real>90</real>"}}),
         true},
        {"numbers given as strings", plist({{"speed", "<string>12.5</string>"}}), true},
        {"embedded texture, no file", plist({{"textureFileName", ""}, {"textureImageData", embedded}}), true},
        {"missing file, embedded fallback",
         plist({{"textureFileName", "<string>gone.png</string>"}, {"textureImageData", embedded}}), true},
        {"zero particles", plist({{"maxParticles", "<integer>0</integer>"}}), true},
        {"truncated file", full.substr(0, full.size() / 2), false},
        {"not a property list", "<html><body>hello</body></html>", false},
        {"empty file", "", false},
        {"no maxParticles", plist({{"maxParticles", ""}}), false},
        {"huge particle count", plist({{"maxParticles", "<integer>100000000</integer>"}}), false},
        {"negative particle count", plist({{"maxParticles", "<integer>-5</integer>"}}), false},
        {"fractional particle count", plist({{"maxParticles", "<real>10.5</real>"}}), false},
        {"not a number", plist({{"speed", "<real>fast</real>"}}), false},
        {"infinite number", plist({{"speed", "<real>inf</real>"}}), false},
        {"not-a-number", plist({{"gravityy", "<real>nan</real>"}}), false},
        {"unknown emitter type", plist({{"emitterType", "<integer>7</integer>"}}), false},
        {"endless lifespan", plist({{"particleLifespan", "<real>1e9</real>"}}), false},
        {"no texture at all", plist({{"textureFileName", ""}}), false},
        {"missing texture file", plist({{"textureFileName", "<string>gone.png</string>"}}), false},
        {"texture path climbing out", plist({{"textureFileName", "<string>../../etc/passwd</string>"}}),
         false},
        {"embedded data not base64",
         plist({{"textureFileName", ""}, {"textureImageData", "<string>@@@@</string>"}}), false},
        {"embedded data not gzip",
         plist({{"textureFileName", ""},
                {"textureImageData", "<string>" + base64("plain bytes") + "</string>"}}),
         false},
        {"embedded gzip cut short",
         plist({{"textureFileName", ""},
                {"textureImageData", "<string>" + base64(gzip(png_bytes).substr(0, 30)) + "</string>"}}),
         false},
        {"embedded gzip bomb", plist({{"textureFileName", ""}, {"textureImageData", bomb}}), false},
        {"embedded gzip of something not PNG",
         plist({{"textureFileName", ""},
                {"textureImageData", "<string>" + base64(gzip("not a png at all")) + "</string>"}}),
         false},
    };
    for (const Case& c : cases) {
        // Config and error are new for each case, so a texture or message left by the case before
        // cannot satisfy the checks.
        eng::ParticleConfig config;
        std::string error;
        const bool ok = eng::parse_particle_list(c.xml, "", config, error);
        EXPECT_EQ(ok, c.ok) << c.what << ": " << error;
        if (ok) {
            // An accepted list must come with a loaded texture, even the one with zero particles.
            EXPECT_TRUE(config.texture) << c.what;
            EXPECT_LE(config.max_particles, eng::kMaxParticleCount) << c.what;
        } else {
            // A refusal must give its reason.
            EXPECT_FALSE(error.empty()) << c.what;
        }
    }
}

TEST_F(Particles, ReaderKeepsTheListsValues) {
    eng::ParticleConfig c;
    std::string error;
    // Only three keys are set here; the other values checked below come from the defaults in
    // plist().
    ASSERT_TRUE(eng::parse_particle_list(plist({{"emitterType", "<integer>1</integer>"},
                                                {"maxRadius", "<real>120</real>"},
                                                {"startColorGreen", "<real>0.25</real>"}}),
                                         "", c, error))
        << error;
    EXPECT_EQ(c.max_particles, 50);
    EXPECT_EQ(c.emitter_type, 1);
    EXPECT_FLOAT_EQ(c.max_radius, 120);
    EXPECT_FLOAT_EQ(c.gravity.y, -50);
    EXPECT_FLOAT_EQ(c.start_color[1], 0.25f);
    // The -1 is handed on as it is in the list, not replaced by the start size at this stage.
    EXPECT_FLOAT_EQ(c.end_size, -1);
    EXPECT_EQ(c.blend_src, 770);
    EXPECT_EQ(c.blend_dst, 1);
    EXPECT_EQ(eng::blend_from_factors(c.blend_src, c.blend_dst), eng::Blend::additive);
}

TEST_F(Particles, TextureIsFoundNextToTheList) {
    // The folder must exist before the image can be written into it.
    std::filesystem::create_directories(dir.file("fx"));
    ASSERT_TRUE(eng::encode_png_file(dir.file("fx/spark.png"), solid_image(4, 4, {255, 0, 0, 255})));
    eng::ParticleConfig c;
    std::string error;
    // The third argument is the list's own folder, relative to the resource root. spark.png exists
    // only under fx, and its width of 4 tells it from the 8-wide dot.png.
    ASSERT_TRUE(
        eng::parse_particle_list(plist({{"textureFileName", "<string>spark.png</string>"}}), "fx", c, error))
        << error;
    EXPECT_EQ(c.texture->width(), 4);
}

TEST_F(Particles, EveryListTheGameShipsIsRead) {
    // Replaces the temporary root from SetUp(), as the shipped lists refer to shipped textures.
    eng::Files::instance().set_resource_root(VANTARIS_RESOURCES);
    int lists = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(VANTARIS_RESOURCES)) {
        if (entry.path().extension() != ".plist") continue;
        ++lists;
        const std::string rel = std::filesystem::relative(entry.path(), VANTARIS_RESOURCES).string();
        // The folder part is what the reader needs to find textures beside the list: "a/b.plist"
        // gives "a", and a list at the top level gives "".
        const size_t slash = rel.rfind('/');
        eng::ParticleConfig c;
        std::string error;
        EXPECT_TRUE(eng::parse_particle_list(
            read_file(entry.path()), slash == std::string::npos ? "" : rel.substr(0, slash), c, error))
            << rel << ": " << error;
    }
    // Without this the test would pass on a folder holding no lists at all.
    EXPECT_GT(lists, 0);
}

/// A running scene with one system in it, stepped frame by frame.
struct Stage {
    // The member initialiser runs before the constructor body, so the scene exists when the
    // director starts it. Time in frames() is simulated in steps of 1/60 s, so 60 frames are one
    // second however fast the test runs.
    eng::Scene* scene = eng::make<eng::Scene>();
    Stage() { eng::Director::instance().run_with_scene(scene); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng::Director::instance().frame(1.0f / 60);
    }
};

TEST_F(Particles, EndlessSystemEmitsUpToItsCount) {
    write_file(dir.file("endless.plist"), plist({{"maxParticles", "<integer>30</integer>"}}));
    Stage stage;
    auto* fx = eng::make<eng::ParticleSystem>(std::string("endless.plist"));
    ASSERT_TRUE(fx);
    stage.scene->add_child(fx);
    // Ten frames are about 0.17 s, enough for a few particles at 30 per second.
    stage.frames(10);
    EXPECT_GT(fx->particle_count(), 0u);
    // By now 130 frames, about 2.2 s, have passed. That is longer than the longest life of 1.2 s,
    // so births and deaths balance; the lower bound of 20 leaves room for the variance in life.
    stage.frames(120);
    EXPECT_TRUE(fx->active());
    EXPECT_LE(fx->particle_count(), 30u);
    EXPECT_GE(fx->particle_count(), 20u);  // 30 per second for a one-second life
}

TEST_F(Particles, FinishedSystemStaysButCostsNothing) {
    write_file(dir.file("burst.plist"), plist({{"duration", "<real>0.1</real>"},
                                               {"particleLifespan", "<real>0.3</real>"},
                                               {"particleLifespanVariance", "<real>0</real>"}}));
    Stage stage;
    auto* fx = eng::make<eng::ParticleSystem>(std::string("burst.plist"));
    ASSERT_TRUE(fx);
    stage.scene->add_child(fx);
    // Three frames are 0.05 s, still inside the 0.1 s of emission.
    stage.frames(3);
    EXPECT_GT(fx->particle_count(), 0u);
    EXPECT_EQ(fx->timer_count(), 1u);
    // Emission ends at 0.1 s and the last particle dies 0.3 s later, at about 0.4 s; with no
    // variance in life, 63 frames (1.05 s) are well past that.
    stage.frames(60);
    EXPECT_FALSE(fx->active());
    EXPECT_EQ(fx->particle_count(), 0u);
    EXPECT_EQ(fx->timer_count(), 0u) << "a finished system keeps no per-frame work";
    EXPECT_EQ(fx->parent(), stage.scene) << "it stays in the tree until removed";
}

// The praise keeps every finished burst in the scene: however many there are, they hold no particles,
// so the memory after hundreds of bursts is what it was after the first.
TEST_F(Particles, FinishedBurstsKeepNoParticleMemory) {
    if (!eng::pool_recycles()) GTEST_SKIP() << "the sanitizer build gives every block to the heap";
    write_file(dir.file("big.plist"), plist({{"maxParticles", "<integer>220</integer>"},
                                             {"duration", "<real>0.05</real>"},
                                             {"particleLifespan", "<real>0.1</real>"},
                                             {"particleLifespanVariance", "<real>0</real>"}}));
    Stage stage;
    auto burst = [&] {
        auto* fx = eng::make<eng::ParticleSystem>(std::string("big.plist"));
        stage.scene->add_child(fx);
        // Twelve frames are 0.2 s, more than the 0.05 s of emission plus 0.1 s of life. Each burst
        // is therefore over before the next begins, and only one at a time needs particle memory.
        stage.frames(12);
        EXPECT_FALSE(fx->active());
    };
    burst();
    // Measured after one whole burst, so the memory a single burst needs is already in the
    // baseline and later ones can reuse it.
    const eng::PoolStats first = eng::pool_stats();
    for (int i = 0; i < 300; ++i) burst();
    const eng::PoolStats after = eng::pool_stats();
    // 220 particles (the largest praise) take about 25 KB: kept, 300 bursts would need 7 MiB more.
    EXPECT_LE(after.slabs, first.slabs + 2) << "finished bursts hold their particles";
    // Particle memory taken from the heap instead of the slabs would show up here, so the count
    // must match exactly.
    EXPECT_EQ(after.heap_blocks, first.heap_blocks);
    EXPECT_EQ(stage.scene->children().size(), 301u) << "the bursts themselves stay in the tree";
}

TEST_F(Particles, SystemsWithNothingToEmitAreFinishedAtOnce) {
    // Both lists keep the default duration of -1, so it is not running out of time that finishes
    // them: one has no particles to emit, the other has 50 that would live for no time.
    write_file(dir.file("none.plist"), plist({{"maxParticles", "<integer>0</integer>"}}));
    write_file(dir.file("instant.plist"), plist({{"particleLifespan", "<real>0</real>"}}));
    Stage stage;
    for (const char* file : {"none.plist", "instant.plist"}) {
        auto* fx = eng::make<eng::ParticleSystem>(std::string(file));
        stage.scene->add_child(fx);
        stage.frames(2);
        EXPECT_FALSE(fx->active()) << file;
        EXPECT_EQ(fx->timer_count(), 0u) << file;
    }
}

TEST_F(Particles, BadOrMissingFileGivesAnEmptySystemAndOneLogLine) {
    // The first 100 characters end inside the first entry, so the dictionary is never closed.
    write_file(dir.file("broken.plist"), plist().substr(0, 100));
    // Opened before any system is made, so that messages logged while a file is being loaded are
    // caught too.
    TraceCapture trace;
    Stage stage;
    // broken.plist comes twice on purpose: four systems, but three different bad files and so
    // three log lines.
    for (const char* file : {"broken.plist", "broken.plist", "absent.plist", "../escape.plist"}) {
        auto* fx = eng::make<eng::ParticleSystem>(std::string(file));
        ASSERT_TRUE(fx) << file;
        stage.scene->add_child(fx);
        // A failed load still gives a usable node, inactive from the start, that remembers the
        // name it was asked for.
        EXPECT_FALSE(fx->active()) << file;
        EXPECT_EQ(fx->file(), file);
    }
    // Running the empty systems must not add further log lines.
    stage.frames(5);
    const std::vector<std::string> logs = trace.logs();
    // This has to be an ASSERT, since the lines below index into the list.
    ASSERT_EQ(logs.size(), 3u) << "one line per bad file, not per system";
    EXPECT_NE(logs[0].find("broken.plist"), std::string::npos) << logs[0];
    EXPECT_NE(logs[1].find("absent.plist"), std::string::npos) << logs[1];
}

TEST_F(Particles, SystemDrawsItsParticlesHeadless) {
    // With no speed, spread or gravity the particles pile up on the emitter's position, so one
    // known pixel is enough to check.
    write_file(dir.file("still.plist"), plist({{"speed", "<real>0</real>"},
                                               {"speedVariance", "<real>0</real>"},
                                               {"angleVariance", "<real>0</real>"},
                                               {"gravityy", "<real>0</real>"},
                                               {"startParticleSize", "<real>40</real>"},
                                               {"finishColorAlpha", "<real>1</real>"},
                                               {"startColorGreen", "<real>0</real>"},
                                               {"startColorBlue", "<real>0</real>"},
                                               {"finishColorGreen", "<real>0</real>"},
                                               {"finishColorBlue", "<real>0</real>"},
                                               {"blendFuncDestination", "<integer>771</integer>"}}));
    Stage stage;
    // Opens the platform if needed and installs its renderer in the director, which must happen
    // before anything is drawn.
    ASSERT_TRUE(headless_platform());
    auto* fx = eng::make<eng::ParticleSystem>(std::string("still.plist"));
    fx->set_position(200, 300);
    stage.scene->add_child(fx);
    // Twenty frames are a third of a second, shorter than the shortest life of 0.8 s, so every
    // particle emitted so far is still there.
    stage.frames(20);
    ASSERT_TRUE(eng::platform_screenshot(dir.file("shot.png")));
    eng::Image shot;
    ASSERT_TRUE(eng::decode_png_file(dir.file("shot.png"), shot));
    // World y runs upwards and image rows run down from the top, so y 300 is row 724 of 1024. The
    // 40-unit particles make an offset of one row harmless.
    const eng::Color4B c = pixel(shot, 200, 1024 - 300);
    EXPECT_GT(c.r, 200) << c;
    EXPECT_LT(c.g, 40) << c;
    // Far outside the particles, where the frame must have stayed black.
    const eng::Color4B away = pixel(shot, 600, 100);
    EXPECT_EQ(away.r, 0) << away;
}

}  // namespace
