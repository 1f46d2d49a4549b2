// Particle effects from particle-designer property lists. A list is parsed once per file and shared;
// each system owns a fixed pool of particles (sized from the list at start), so emitting and dying
// never allocate. Every number a list gives is checked: a list that is truncated, asks for absurd
// counts or carries an oversized embedded image is refused as a whole.
#include "engine/core/particles.h"

#include <zlib.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <utility>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/names.h"
#include "engine/core/render.h"
#include "engine/core/trace.h"

namespace eng {

namespace {

// Cap on the raw file text. read_list() stops once the text has passed it, so a huge file costs at
// most this much plus one 64 KiB buffer before it is refused.
constexpr size_t kMaxListBytes = 8u << 20;
constexpr float kPi = 3.14159265358979323846f;
/// Largest lifespan, size and radius we accept; beyond these a list is not a real effect.
constexpr float kMaxSeconds = 3600, kMaxMagnitude = 1e6f;

using Dict = std::unordered_map<std::string, pugi::xml_node>;

/// The top-level dictionary of a property list: key name -> value element.
bool read_dict(const pugi::xml_document& doc, Dict& out, std::string& error) {
    // The elements stored in `out` are handles into `doc`, so the document has to outlive the
    // dictionary; parse_particle_list() keeps both as locals of one call.
    pugi::xml_node dict = doc.child("plist").child("dict");
    if (!dict) {
        error = "no <plist><dict>";
        return false;
    }
    for (pugi::xml_node n = dict.first_child(); n; n = n.next_sibling()) {
        if (std::string_view(n.name()) != "key") continue;
        pugi::xml_node value = n.next_sibling();
        if (!value) {
            error = std::string("key ") + n.text().get() + " has no value";
            return false;
        }
        // A key that appears twice keeps its last value. Stepping `n` onto the value lets the
        // loop's own advance land on the next key, so a value is not looked at as if it were a
        // key.
        out[n.text().get()] = value;
        n = value;
    }
    return true;
}

/// Numbers may come as <real>, <integer> or <string>; anything unparsable or not finite is an error.
bool number(const Dict& d, const char* key, float& out, std::string& error, bool required = false) {
    auto it = d.find(key);
    // An absent optional key counts as success and leaves `out` untouched, which is how the
    // defaults set by ParticleConfig or by the caller survive.
    if (it == d.end()) {
        if (required) error = std::string("missing ") + key;
        return !required;
    }
    const std::string_view kind = it->second.name();
    // A boolean element carries its value in its tag and has no text to parse, so it has to be
    // handled before strtod().
    if (kind == "true" || kind == "false") {
        out = kind == "true" ? 1.0f : 0.0f;
        return true;
    }
    const char* text = it->second.text().get();
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    while (end && (*end == ' ' || *end == '\n' || *end == '\t' || *end == '\r')) ++end;
    // `end == text` means no digits were read, and anything left after the trailing blanks, as in
    // "12px", refuses the number. The magnitude limit also keeps the later casts to float and int
    // in range.
    if (end == text || (end && *end) || !std::isfinite(v) || std::fabs(v) > kMaxMagnitude) {
        error = std::string("bad number for ") + key;
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

// Collects six bits per character and writes a byte whenever eight are there. For "TWFu", T (19)
// and W (22) make 19 * 64 + 22 = 1238 with 12 bits; shifting out the 4 spare bits gives 77, the
// letter M. The spare bits wait for the next character. Blanks are skipped, so wrapped text
// decodes too.
bool base64_decode(std::string_view in, std::vector<uint8_t>& out) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    out.clear();
    out.reserve(in.size() / 4 * 3);
    uint32_t acc = 0;
    int bits = 0;
    bool padding = false;
    for (char c : in) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        const int v = value(c);
        // Once a '=' has been seen, only blanks and further '=' may follow; data after the padding
        // refuses the whole text.
        if (v < 0 || padding) return false;
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t(acc >> bits));
        }
    }
    // Bits left over that do not fill a byte are dropped. Input that yields no byte at all counts
    // as a failure, so callers need no separate check for empty data.
    return !out.empty();
}

/// gzip or zlib data, inflated to at most `limit` bytes (a larger result is refused, not cut).
bool inflate_bounded(const std::vector<uint8_t>& in, size_t limit, std::vector<uint8_t>& out) {
    z_stream z{};
    if (inflateInit2(&z, 15 + 32) != Z_OK) return false;  // 32: detect gzip or zlib header
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    out.clear();
    int rc = Z_OK;
    uint8_t chunk[16384];
    while (rc == Z_OK) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        const size_t produced = sizeof chunk - z.avail_out;
        // Tested before the chunk is appended, so `out` never grows past `limit`. Z_MEM_ERROR
        // serves here only as a code other than Z_STREAM_END, which makes the final test fail
        // while inflateEnd() still runs.
        if (out.size() + produced > limit) {
            rc = Z_MEM_ERROR;
            break;
        }
        out.insert(out.end(), chunk, chunk + produced);
    }
    // Anything but the stream's proper end (a cut-off stream stops with Z_BUF_ERROR) is refused.
    inflateEnd(&z);
    return rc == Z_STREAM_END;
}

/// The list's own texture: the named file (relative to the list), else the embedded image.
Texture* list_texture(const Dict& d, const std::string& dir, ParticleConfig& out, std::string& error) {
    std::string name;
    if (auto it = d.find("textureFileName"); it != d.end()) name = it->second.text().get();
    if (!name.empty()) {
        // A named file that cannot be loaded is not yet an error: the embedded image gets its
        // turn, and the name is reported only when there is no embedded data either.
        if (Texture* t = TextureCache::instance().get_quiet(dir.empty() ? name : dir + "/" + name)) {
            out.texture = t;
            return t;
        }
    }
    auto it = d.find("textureImageData");
    const std::string_view data =
        it == d.end() ? std::string_view() : std::string_view(it->second.text().get());
    if (data.empty()) {
        error = name.empty() ? "no texture" : "cannot load texture \"" + name + "\"";
        return nullptr;
    }
    // The embedded image passes through base64, inflation and PNG decoding, each step running only
    // if the one before it succeeded. The size limit applies twice, to the inflated PNG and to its
    // pixels at four bytes each, because a small PNG can describe a very large picture.
    std::vector<uint8_t> packed, png;
    Image img;
    if (!base64_decode(data, packed)) {
        error = "embedded texture is not base64";
    } else if (!inflate_bounded(packed, kMaxEmbeddedTextureBytes, png)) {
        error = "embedded texture does not inflate within the size limit";
    } else if (!decode_png_memory(png.data(), png.size(), img) ||
               size_t(img.width) * img.height * 4 > kMaxEmbeddedTextureBytes) {
        error = "embedded texture is not a usable PNG";
    } else {
        out.texture = Ptr<Texture>(new Texture(std::move(img), "embedded"));
        out.texture->release();  // `out.texture` holds the only reference
        return out.texture.get();
    }
    return nullptr;
}

/// Key of each float field, in one table so the reader is one loop.
struct FloatKey {
    const char* key;
    float ParticleConfig::*field;
};

// A plain float setting needs only a row here to be read. A key missing from the list leaves the
// field at its ParticleConfig default.
constexpr FloatKey kFloatKeys[] = {
    {"duration", &ParticleConfig::duration},
    {"particleLifespan", &ParticleConfig::lifespan},
    {"particleLifespanVariance", &ParticleConfig::lifespan_var},
    {"angle", &ParticleConfig::angle},
    {"angleVariance", &ParticleConfig::angle_var},
    {"speed", &ParticleConfig::speed},
    {"speedVariance", &ParticleConfig::speed_var},
    {"radialAcceleration", &ParticleConfig::radial_accel},
    {"radialAccelVariance", &ParticleConfig::radial_accel_var},
    {"tangentialAcceleration", &ParticleConfig::tangential_accel},
    {"tangentialAccelVariance", &ParticleConfig::tangential_accel_var},
    {"startParticleSize", &ParticleConfig::start_size},
    {"startParticleSizeVariance", &ParticleConfig::start_size_var},
    {"finishParticleSize", &ParticleConfig::end_size},
    {"finishParticleSizeVariance", &ParticleConfig::end_size_var},
    {"rotationStart", &ParticleConfig::start_spin},
    {"rotationStartVariance", &ParticleConfig::start_spin_var},
    {"rotationEnd", &ParticleConfig::end_spin},
    {"rotationEndVariance", &ParticleConfig::end_spin_var},
    {"maxRadius", &ParticleConfig::max_radius},
    {"maxRadiusVariance", &ParticleConfig::max_radius_var},
    {"minRadius", &ParticleConfig::min_radius},
    {"minRadiusVariance", &ParticleConfig::min_radius_var},
    {"rotatePerSecond", &ParticleConfig::rotate_per_second},
    {"rotatePerSecondVariance", &ParticleConfig::rotate_per_second_var},
};

// The full key is the prefix plus a channel name: "startColor" and "Red" give "startColorRed",
// stored in start_color[0]. Green, blue and alpha follow at indices 1 to 3.
struct ColorKey {
    const char* prefix;
    float (ParticleConfig::*field)[4];
};

constexpr ColorKey kColorKeys[] = {
    {"startColor", &ParticleConfig::start_color},
    {"startColorVariance", &ParticleConfig::start_color_var},
    {"finishColor", &ParticleConfig::end_color},
    {"finishColorVariance", &ParticleConfig::end_color_var},
};

}  // namespace

// Fills `out` from the list's text and answers whether all of it is usable. `out` is reset first,
// so nothing carries over from earlier use, but after a failure it may be partly filled and should
// be discarded.
bool parse_particle_list(const std::string& xml, const std::string& dir, ParticleConfig& out,
                         std::string& error) {
    out = ParticleConfig{};
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        error = std::string("not a property list (") + parsed.description() + ")";
        return false;
    }
    Dict d;
    if (!read_dict(doc, d, error)) return false;

    // Read as floats because number() writes floats; they become ints only after the checks below.
    // The initial values stand when the list lacks the key.
    float max_particles = 0, emitter = 0, src = 770, dst = 771;
    // The && chain stops at the first bad value, and the loops below make no further number()
    // calls once `ok` is false, so `error` names the first offending key.
    bool ok = number(d, "maxParticles", max_particles, error, true) &&
              number(d, "emitterType", emitter, error) && number(d, "blendFuncSource", src, error) &&
              number(d, "blendFuncDestination", dst, error) && number(d, "gravityx", out.gravity.x, error) &&
              number(d, "gravityy", out.gravity.y, error) &&
              number(d, "sourcePositionVariancex", out.source_var.x, error) &&
              number(d, "sourcePositionVariancey", out.source_var.y, error);
    for (const FloatKey& k : kFloatKeys) ok = ok && number(d, k.key, out.*k.field, error);
    static constexpr const char* kChannels[4] = {"Red", "Green", "Blue", "Alpha"};
    for (const ColorKey& k : kColorKeys)
        for (int i = 0; i < 4 && ok; ++i)
            ok = number(d, (std::string(k.prefix) + kChannels[i]).c_str(), (out.*k.field)[i], error);
    if (!ok) return false;

    // Checked before the cast to int, and a fraction such as 12.5 is refused rather than cut. Zero
    // passes; init() then leaves the system with nothing to emit.
    if (max_particles < 0 || max_particles > float(kMaxParticleCount) ||
        max_particles != std::floor(max_particles)) {
        error = "maxParticles out of range";
        return false;
    }
    if (emitter != 0 && emitter != 1) {
        error = "unknown emitterType";
        return false;
    }
    // The limit covers the longest life variance can produce: a lifespan of 3000 with a variance
    // of 700 is refused, since 3700 exceeds 3600. A duration of -1 is the one negative value
    // allowed, and update() treats it as endless.
    if (out.lifespan < 0 || out.lifespan + out.lifespan_var > kMaxSeconds || out.lifespan_var < 0 ||
        (out.duration < 0 && out.duration != -1) || out.duration > kMaxSeconds) {
        error = "lifespan or duration out of range";
        return false;
    }
    out.max_particles = int(max_particles);
    out.emitter_type = int(emitter);
    out.blend_src = int(src);
    out.blend_dst = int(dst);
    // The texture comes last, so a list with bad numbers is refused before any image is loaded or
    // decoded.
    return list_texture(d, dir, out, error) != nullptr;
}

// ---- The system ------------------------------------------------------------------------------------

struct ParticleSystem::Particle {
    // Slots are reused without being cleared. Emission must therefore write every field that the
    // stepping code of its emitter type and draw() read; a field added here needs a value there
    // too.
    Vec2 pos;     ///< relative to where it was emitted from
    Vec2 origin;  ///< the emitter's world position at emission (particles stay where they were born)
    Vec2 dir;     ///< gravity mode: velocity
    float radial = 0, tangential = 0;
    float angle = 0, degrees_per_second = 0, radius = 0, delta_radius = 0;  ///< radius mode
    float color[4], delta_color[4];
    float size = 0, delta_size = 0, spin = 0, delta_spin = 0;
    float life = 0;
};

namespace {

struct LoadedList {
    std::unique_ptr<ParticleConfig> config;  ///< nullptr: the file was refused (and logged once)
};

using ListCache = NameMap<LoadedList>;

// Systems keep plain pointers to an entry's key and config, so entries must stay where they are
// while others are added.
ListCache& lists() {
    static ListCache cache;
    return cache;
}

/// Each system gets its own seed from a process-wide sequence, so runs repeat exactly.
constexpr uint32_t kFirstSeed = 0x9e3779b9u;
uint32_t g_seeds = kFirstSeed;

/// Reads and checks one list; nullptr (and `error` set) when it cannot be used.
std::unique_ptr<ParticleConfig> read_list(const std::string& file, std::string& error) {
    const std::string path = Files::instance().resource_path(file);
    std::string text;
    if (std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() <= kMaxListBytes)
            text.append(buf, n);
        std::fclose(f);
        if (text.size() > kMaxListBytes) error = "file too large";
    } else {
        error = "cannot open it";
    }
    const size_t slash = file.rfind('/');
    // "fx/fire.plist" gives "fx", so a texture named in that list is looked up as "fx/" plus its
    // name. A file without a slash gives an empty directory, and the texture name is used as it
    // stands.
    const std::string dir = slash == std::string::npos ? std::string() : file.substr(0, slash);
    auto config = std::make_unique<ParticleConfig>();
    // A read error skips the parser, so text cut at the size cap is not taken for a complete list.
    if (!error.empty() || !parse_particle_list(text, dir, *config, error)) return nullptr;
    return config;
}

/// The cache's entry for `file`, read on first use (a refused list is logged then, once).
ListCache::value_type& load_list(std::string_view file) {
    ListCache& cache = lists();
    if (auto it = cache.find(file); it != cache.end()) return *it;
    // The entry goes in before the file is read. If the list is refused, it stays with a null
    // config, and later calls return it without reading or logging again.
    auto& entry = *cache.try_emplace(std::string(file)).first;
    std::string error;
    entry.second.config = read_list(entry.first, error);
    if (!entry.second.config)
        eng::log_error("cannot use particle list \"%s\": %s", entry.first.c_str(), error.c_str());
    return entry;
}

}  // namespace

// Destroys the configs and names that systems point to, so no system created earlier may be used
// afterwards. Restarting the seed gives the next systems the same random sequences as in a fresh
// process.
void reset_particle_lists() {
    lists().clear();
    g_seeds = kFirstSeed;
}

void preload_particle_lists(const std::vector<std::string>& files) {
    ListCache& cache = lists();
    for (const std::string& file : files) {
        if (cache.contains(file)) continue;
        std::string error;
        // A refused list is neither logged nor cached here, so load_list() tries it again on first
        // use and reports it then.
        if (auto config = read_list(file, error)) cache[file].config = std::move(config);
    }
}

bool ParticleSystem::init(std::string_view file) {
    auto& [name, list] = load_list(file);
    file_ = &name;
    set_anchor({0.5f, 0.5f});
    config_ = list.config.get();
    if (!config_) return true;  // an empty, inactive system: the game goes on without the effect
    // Nothing to emit (no particles, or a lifespan of 0, which gives no emission rate): finished at once.
    emitting_ = config_->max_particles > 0 && config_->lifespan > 0;
    if (emitting_) particles_ = pool_new<PoolVector<Particle>>(size_t(config_->max_particles));
    g_seeds = g_seeds * 1664525u + 1013904223u;
    rng_ = g_seeds | 1u;
    return true;
}

ParticleSystem::~ParticleSystem() { pool_delete(particles_); }

const std::string& ParticleSystem::file() const {
    static const std::string none;
    return file_ ? *file_ : none;
}

// Stays true after emission ends until the last live particle is gone.
bool ParticleSystem::active() const { return emitting_ || count_ > 0; }

void ParticleSystem::on_enter() {
    Node::on_enter();
    // update() uses the config and the pool without checking them, so the timer is armed only for
    // an active system.
    if (active()) schedule_named("particles", [this](float dt) { update(dt); });
}

namespace {

/// -1..1 from the system's xorshift source.
float signed_unit(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    // Maps the 32-bit state onto the range: 0xffffffff gives 1, and a state near the middle gives
    // about 0.
    return float(s) / float(0xffffffffu) * 2.0f - 1.0f;
}

}  // namespace

void ParticleSystem::update(float dt) {
    const ParticleConfig& c = *config_;
    PoolVector<Particle>& pool = *particles_;
    auto vary = [this](float base, float var) { return base + var * signed_unit(rng_); };
    const Affine world = node_to_world();
    const Vec2 here = world.apply(Vec2{0, 0});

    if (emitting_) {
        const float rate = c.lifespan > 0 ? float(c.max_particles) / c.lifespan : 0;
        if (rate > 0) {
            emit_counter_ += dt;
            const float every = 1.0f / rate;
            while (count_ < pool.size() && emit_counter_ > every) {
                emit_counter_ -= every;
                Particle& p = pool[count_++];
                p.life = std::max(0.0f, vary(c.lifespan, c.lifespan_var));
                p.pos = {vary(0, c.source_var.x), vary(0, c.source_var.y)};
                p.origin = here;
                for (int i = 0; i < 4; ++i) {
                    p.color[i] = std::clamp(vary(c.start_color[i], c.start_color_var[i]), 0.0f, 1.0f);
                    const float end = std::clamp(vary(c.end_color[i], c.end_color_var[i]), 0.0f, 1.0f);
                    p.delta_color[i] = p.life > 0 ? (end - p.color[i]) / p.life : 0;
                }
                p.size = std::max(0.0f, vary(c.start_size, c.start_size_var));
                // An end size of -1 keeps the start size.
                const float end_size =
                    c.end_size == -1 ? p.size : std::max(0.0f, vary(c.end_size, c.end_size_var));
                p.delta_size = p.life > 0 ? (end_size - p.size) / p.life : 0;
                p.spin = vary(c.start_spin, c.start_spin_var);
                p.delta_spin = p.life > 0 ? (vary(c.end_spin, c.end_spin_var) - p.spin) / p.life : 0;
                const float a = vary(c.angle, c.angle_var) * kPi / 180;
                if (c.emitter_type == 0) {
                    const float speed = vary(c.speed, c.speed_var);
                    p.dir = {std::cos(a) * speed, std::sin(a) * speed};
                    p.radial = vary(c.radial_accel, c.radial_accel_var);
                    p.tangential = vary(c.tangential_accel, c.tangential_accel_var);
                } else {
                    p.angle = a;
                    p.radius = vary(c.max_radius, c.max_radius_var);
                    p.delta_radius =
                        p.life > 0 ? (vary(c.min_radius, c.min_radius_var) - p.radius) / p.life : 0;
                    p.degrees_per_second = vary(c.rotate_per_second, c.rotate_per_second_var) * kPi / 180;
                }
            }
        }
        elapsed_ += dt;
        if (c.duration != -1 && elapsed_ > c.duration) emitting_ = false;
    }

    for (size_t i = 0; i < count_;) {
        Particle& p = pool[i];
        p.life -= dt;
        if (p.life <= 0) {
            p = pool[--count_];  // the last one takes the dead one's slot
            continue;
        }
        if (c.emitter_type == 0) {
            const float len = std::sqrt(p.pos.x * p.pos.x + p.pos.y * p.pos.y);
            const Vec2 radial = len > 0 ? Vec2{p.pos.x / len, p.pos.y / len} : Vec2{};
            const Vec2 accel = Vec2{radial.x * p.radial, radial.y * p.radial} +
                               Vec2{-radial.y * p.tangential, radial.x * p.tangential} + c.gravity;
            p.dir += accel * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degrees_per_second * dt;
            p.radius += p.delta_radius * dt;
            p.pos = {-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius};
        }
        for (int k = 0; k < 4; ++k) p.color[k] += p.delta_color[k] * dt;
        p.size = std::max(0.0f, p.size + p.delta_size * dt);
        p.spin += p.delta_spin * dt;
        ++i;
    }
    // Finished: drop the timer so the system costs nothing until it is removed, and give the particle
    // pool back, so a scene that keeps its finished bursts (the praise) holds no particles for them and
    // the next burst reuses the same memory.
    if (!active()) {
        unschedule_named("particles");
        pool_delete(std::exchange(particles_, nullptr));
    }
}

void ParticleSystem::draw(RenderContext& ctx, const Affine& world) {
    // Also keeps a system without a config from reaching the dereference below, since only
    // update() raises `count_`.
    if (count_ == 0) return;
    const ParticleConfig& c = *config_;
    const Blend blend = blend_from_factors(c.blend_src, c.blend_dst);
    const Affine to_node = world.inverse();
    const uint8_t alpha = opacity();
    for (size_t i = 0; i < count_; ++i) {
        const Particle& p = (*particles_)[i];
        // Born elsewhere: shift by how far the emitter moved since, in the node's own space.
        const Vec2 centre = p.pos + to_node.apply(p.origin);
        const float half = p.size / 2;
        // Applied right to left: the quad turns about its own centre, moves to its place in node
        // space, then takes the node's world transform, so scaling the node scales the particles
        // as well.
        const Affine m = world * Affine::translate(centre.x, centre.y) * Affine::rotate_cw(p.spin);
        const Vec2 corners[4] = {m.apply(Vec2{-half, -half}), m.apply(Vec2{half, -half}),
                                 m.apply(Vec2{half, half}), m.apply(Vec2{-half, half})};
        // Clamps because the stepped colours can drift slightly out of range, then rounds to
        // nearest: 0.5 becomes 128. The node's opacity scales alpha only, so 128 at opacity 128
        // gives 128 * 128 / 255 = 64.
        auto channel = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
        const Color4B col{channel(p.color[0]), channel(p.color[1]), channel(p.color[2]),
                          uint8_t(channel(p.color[3]) * alpha / 255)};
        ctx.quad(c.texture.get(), blend, corners, 0, 0, 1, 1, col);
    }
}

void ParticleSystem::dump_fields(JsonWriter& out) const {
    Node::dump_fields(out);
    out.field("file", file());
    out.field("active", active());
}

}  // namespace eng
