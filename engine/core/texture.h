// Decoded images and the shared image cache. Images are decoded on the CPU (so sizes are known even
// when nothing is drawn); a renderer uploads a texture lazily the first time it draws it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/names.h"
#include "engine/core/ref.h"

namespace eng {

class Renderer;

/// RGBA8 pixels, rows top to bottom, not premultiplied.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool empty() const { return width <= 0 || height <= 0; }
};

/// Reads a PNG file; false (and `out` left empty) on any error. Bounded in size.
bool decode_png_file(const std::string& path, Image& out);
/// Decodes PNG bytes in memory (embedded particle textures); bounded in size.
bool decode_png_memory(const uint8_t* data, size_t size, Image& out);
/// Writes `img` as a PNG file (not atomic; see write_png_atomic).
bool encode_png_file(const std::string& path, const Image& img);
/// Writes `img` as a PNG file atomically (write_file_atomic in files.h).
bool write_png_atomic(const std::string& path, const Image& img);

class Texture : public Ref {
public:
    explicit Texture(Image img, std::string source) : image_(std::move(img)), source_(std::move(source)) {}
    int width() const { return image_.width; }
    int height() const { return image_.height; }
    const Image& image() const { return image_; }
    /// Replaces the pixels (render targets); bumps the generation so renderers re-upload.
    void set_image(Image img) {
        image_ = std::move(img);
        ++generation_;
    }
    /// The pixels, to be changed in place (render targets reuse their buffer); bumps the generation.
    Image& edit_image() {
        ++generation_;
        return image_;
    }
    uint64_t generation() const { return generation_; }
    const std::string& source() const { return source_; }
    /// Opaque slot for the renderer's own texture object.
    void* backend = nullptr;
    uint64_t backend_generation = 0;
    /// The renderer that made `backend`: told when the texture dies (Renderer::forget) so it can free it.
    Renderer* uploaded_by = nullptr;
    ~Texture() override;

private:
    Image image_;
    std::string source_;
    uint64_t generation_ = 1;
};

/// One load per file name. A file that cannot be read gives nullptr and one log line (once per name).
class TextureCache {
public:
    static TextureCache& instance();
    TextureCache();
    ~TextureCache();
    /// `name` as the game names it; resolved through Files. Returns a texture owned by the cache.
    Texture* get(const std::string& name);
    /// Like get() but logs nothing on failure (callers that have a fallback of their own).
    Texture* get_quiet(const std::string& name);
    /// Decodes these images on a background thread, so that a later get() finds them decoded and a
    /// scene that shows many new images is built without decoding them in its frame. Silent: what
    /// cannot be decoded is left for get() to report. Names are resolved through Files now. Without
    /// threads (the browser) adopt_prefetched() decodes them one at a time instead.
    void prefetch(const std::vector<std::string>& names);
    /// The PNG files directly in the resource folder, by name (what prefetch() is usually given).
    static std::vector<std::string> resource_images();
    /// Moves one image the background decoder has finished into the cache and returns its texture;
    /// nullptr when none is waiting. Lets the renderer upload images ahead, in frames with time left.
    Texture* adopt_prefetched();
    void clear();
    /// clear(), and the background decoder stopped (Services::reset()).
    void reset();

private:
    struct Prefetch;
    Texture* load(const std::string& name, bool report);
    Texture* keep(std::string name, Image img);
    PoolNameMap<Ptr<Texture>> loaded_;
    std::unordered_map<std::string, bool> failed_;
    std::unique_ptr<Prefetch> prefetch_;
};

}  // namespace eng
