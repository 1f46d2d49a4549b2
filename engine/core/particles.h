// Particle effects read from particle-designer property lists (gravity and radius modes). A finished
// system stays in the tree, draws nothing and costs nothing per frame until it is removed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/texture.h"

namespace eng {

/// Everything a property list sets. Parsed once per file and shared.
struct ParticleConfig {
    int max_particles = 0;
    float duration = -1;   ///< -1: endless
    int emitter_type = 0;  ///< 0 gravity, 1 radius
    float lifespan = 0, lifespan_var = 0;
    float angle = 0, angle_var = 0;
    float speed = 0, speed_var = 0;
    Vec2 gravity, source_var;
    float radial_accel = 0, radial_accel_var = 0, tangential_accel = 0, tangential_accel_var = 0;
    float start_size = 0, start_size_var = 0, end_size = 0, end_size_var = 0;
    float start_spin = 0, start_spin_var = 0, end_spin = 0, end_spin_var = 0;
    float start_color[4] = {1, 1, 1, 1}, start_color_var[4] = {};
    float end_color[4] = {1, 1, 1, 1}, end_color_var[4] = {};
    float max_radius = 0, max_radius_var = 0, min_radius = 0, rotate_per_second = 0,
          rotate_per_second_var = 0;
    float min_radius_var = 0;
    int blend_src = 770, blend_dst = 771;
    Ptr<Texture> texture;
};

/// Parses `xml` (the list's text); `dir` resolves a texture named by file. False on any error.
bool parse_particle_list(const std::string& xml, const std::string& dir, ParticleConfig& out,
                         std::string& error);

class ParticleSystem : public Node {
public:
    /// `file` as the game names it (".plist"); a bad or missing file gives an empty, inactive system.
    bool init(std::string_view file);
    ~ParticleSystem() override;
    const char* class_name() const override { return "ParticleSystem"; }
    const std::string& file() const;
    /// Still emitting (or has live particles).
    bool active() const;
    size_t particle_count() const { return count_; }
    void draw(RenderContext& ctx, const Affine& world) override;
    void dump_fields(JsonWriter& out) const override;
    void on_enter() override;

private:
    void update(float dt);
    struct Particle;
    const std::string* file_ = nullptr;  ///< the name as the list cache keeps it
    const ParticleConfig* config_ = nullptr;
    PoolVector<Particle>* particles_ = nullptr;
    size_t count_ = 0;
    float elapsed_ = 0, emit_counter_ = 0;
    bool emitting_ = false;
    uint32_t rng_ = 1;  ///< the system's own random source, so effects never consume the game's values
};

/// Reads these lists ahead (at launch), so that the first effect made from each costs no reading in
/// its frame. Silent: a list that cannot be used is left for the first effect to report.
void preload_particle_lists(const std::vector<std::string>& files);

/// Forgets every list read and restarts the systems' seed sequence: the particle module's part of
/// Services::reset(). No particle system may be alive (they point into the lists).
void reset_particle_lists();

/// Largest particle count a list may ask for, and largest embedded texture (decompressed bytes).
constexpr int kMaxParticleCount = 10000;
constexpr size_t kMaxEmbeddedTextureBytes = 4u << 20;

}  // namespace eng
