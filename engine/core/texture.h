// Decoded images and the shared image cache. Images are decoded on the CPU (so sizes are known even
// when nothing is drawn); a renderer uploads a texture lazily the first time it draws it, and the
// cache's images give their pixels up once uploaded. An image lives as long as something holds it
// (a sprite, an animation, a particle system) or the game expects to show it soon.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/names.h"
#include "engine/core/png_write.h"
#include "engine/core/ref.h"

namespace eng {

class Renderer;

/// RGBA8 pixels, rows top to bottom, not premultiplied.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    /// Every pixel's alpha is 255, as found when the file was decoded (false when not known): such an
    /// image draws the same without blending, which a renderer may then skip.
    bool opaque = false;
    bool empty() const { return width <= 0 || height <= 0; }
};

/// Whether every pixel of `img` has an alpha of 255 (an empty image is not opaque).
bool image_is_opaque(const Image& img);

/// Reads a PNG file; false (and `out` left empty) on any error. Bounded in size.
bool decode_png_file(const std::string& path, Image& out);
/// Decodes PNG bytes in memory (embedded particle textures); bounded in size.
bool decode_png_memory(const uint8_t* data, size_t size, Image& out);
/// Writes `img` as PNG into `f` (png_write.h), top row first in the file; false on bad input or a
/// write error.
bool write_png(std::FILE* f, const Image& img, RowOrder order);
/// Writes `img` as a PNG file (not atomic; see write_png_atomic).
bool encode_png_file(const std::string& path, const Image& img);
/// Writes `img` as a PNG file atomically (write_file_atomic in files.h), top row first in the file.
bool write_png_atomic(const std::string& path, const Image& img, RowOrder order = RowOrder::top_first);

class Texture : public Ref {
public:
    explicit Texture(Image img, std::string source)
        : image_(std::move(img)), source_(std::move(source)), serial_(next_serial()) {}
    /// A number no other texture of this process has (a texture made where a freed one was has another).
    uint64_t serial() const { return serial_; }
    int width() const { return image_.width; }
    int height() const { return image_.height; }
    /// The pixels; after upload_done() an image of the cache keeps only its size (see has_pixels()).
    const Image& image() const { return image_; }
    bool has_pixels() const { return !image_.rgba.empty(); }
    /// No transparent pixel (Image::opaque); kept after the pixels are given up.
    bool opaque() const { return image_.opaque; }
    /// The renderer has its own copy now: the cache's images free their pixels (nothing reads them
    /// back), other textures (labels, render targets) keep theirs.
    void upload_done() {
        if (!from_file_) return;
        image_.rgba.clear();
        image_.rgba.shrink_to_fit();
    }
    /// Decodes the file again when the pixels were given up (a new renderer uploads from scratch);
    /// false when there is nothing to upload.
    bool restore_pixels();
    /// Replaces the pixels (render targets); bumps the generation so renderers re-upload.
    void set_image(Image img) {
        image_ = std::move(img);
        ++generation_;
    }
    /// The pixels, to be changed in place (render targets reuse their buffer); bumps the generation.
    Image& edit_image() {
        ++generation_;
        image_.opaque = false;
        return image_;
    }
    uint64_t generation() const { return generation_; }
    const std::string& source() const { return source_; }
    /// Opaque slot for the renderer's own texture object.
    void* backend = nullptr;
    uint64_t backend_generation = 0;
    /// The size `backend` was made with, and whether it is a drawing surface handed over by the
    /// renderer (a render target's picture) rather than an upload.
    int backend_width = 0, backend_height = 0;
    bool backend_is_surface = false;
    /// The renderer that made `backend`: told when the texture dies (Renderer::forget) so it can free it.
    Renderer* uploaded_by = nullptr;
    ~Texture() override;

private:
    friend class TextureCache;
    Image image_;
    std::string source_;
    uint64_t generation_ = 1;
    uint64_t serial_;
    static uint64_t next_serial();
    bool from_file_ = false;  ///< made by the cache from a resource file (its pixels can be read again)
};

/// What the cache holds now: images, the bytes of decoded pixels still in memory (decoded ahead and
/// not uploaded yet, or never drawn) and of the images a renderer has uploaded.
struct CacheHeld {
    size_t images = 0;
    size_t pixel_bytes = 0;
    size_t uploaded_bytes = 0;
    /// Images get() had to decode itself so far (not decoded ahead): each costs its frame the decode.
    size_t decoded_on_demand = 0;
};

/// One load per file name. A file that cannot be read gives nullptr and one log line (once per name).
///
/// Lifetime: a texture stays while something holds it or its name is expected (expect()); trim()
/// lets the others go. Decoding ahead: expected images are decoded off the frame, by a worker thread
/// or, where there are no threads, in slices with decode_step(), and the renderer uploads them in the
/// time drawn frames leave (adopt_prefetched()).
class TextureCache {
public:
    static TextureCache& instance();
    TextureCache();
    ~TextureCache();
    /// `name` as the game names it; resolved through Files. Returns a texture owned by the cache.
    Texture* get(const std::string& name);
    /// Like get() but logs nothing on failure (callers that have a fallback of their own).
    Texture* get_quiet(const std::string& name);
    /// The images the game will show soon (the running screen's and the next ones'), replacing the
    /// earlier expectation: they survive trim(), and those not loaded yet are decoded ahead in this
    /// order. Images no longer expected and held by nothing go at once. Silent: what cannot be
    /// decoded is left for get() to report.
    void expect(const std::vector<std::string>& names);
    /// Adds to the expectation (decoded after what is queued already).
    void prefetch(const std::vector<std::string>& names);
    /// Decodes these images now, on `threads` threads at once, and waits (the first screen's, before
    /// the first frame). Silent like expect().
    void decode_now(const std::vector<std::string>& names, int threads);
    /// Decodes one expected image on the calling thread; false when none is left. With
    /// set_background_decoding(false) this is the only way expected images get decoded.
    bool decode_step();
    /// On (the default): a worker thread decodes what is expected. Off: the frame loop's owner calls
    /// decode_step() between frames.
    void set_background_decoding(bool on);
    /// Lets go of every image that nothing holds and nobody expects, and hands freed memory back to the
    /// system (a screen was left).
    void trim();
    /// The PNG files directly in the resource folder, by name.
    static std::vector<std::string> resource_images();
    /// Moves one image the decoder has finished into the cache and returns its texture; nullptr when
    /// none is waiting. Lets the renderer upload images ahead, in frames with time left.
    Texture* adopt_prefetched();
    CacheHeld held() const;
    void clear();
    /// clear(), and the background decoder stopped (Services::reset()).
    void reset();

private:
    struct Decoding;
    struct Prefetch;
    Prefetch& ahead();
    Texture* load(const std::string& name, bool report);
    Texture* keep(std::string name, Image img);
    void queue(const std::vector<std::string>& names);
    PoolNameMap<Ptr<Texture>> loaded_;
    std::unordered_map<std::string, bool> failed_;
    std::unordered_set<std::string> expected_;
    std::unique_ptr<Prefetch> prefetch_;
    bool background_ = true;
    size_t decoded_on_demand_ = 0;
};

}  // namespace eng
