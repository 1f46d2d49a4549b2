// PNG decode / encode with libpng and the shared image cache. Decoding is bounded so a hostile file
// cannot make us allocate without limit.
#include "engine/core/texture.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/render.h"
#include "engine/core/services.h"
#include "engine/core/threads.h"

namespace eng {

namespace {

constexpr uint32_t kMaxSide = 8192;
constexpr uint64_t kMaxPixels = 4096ull * 4096ull;
constexpr long kMaxFileBytes = 64l << 20;

bool finish_decode(png_image& img, Image& out) {
    if (img.width == 0 || img.height == 0 || img.width > kMaxSide || img.height > kMaxSide ||
        uint64_t(img.width) * img.height > kMaxPixels) {
        png_image_free(&img);
        return false;
    }
    img.format = PNG_FORMAT_RGBA;
    Image result;
    result.width = int(img.width);
    result.height = int(img.height);
    result.rgba.resize(size_t(img.width) * img.height * 4);
    if (!png_image_finish_read(&img, nullptr, result.rgba.data(), 0, nullptr)) {
        png_image_free(&img);
        return false;
    }
    out = std::move(result);
    return true;
}

}  // namespace

bool decode_png_memory(const uint8_t* data, size_t size, Image& out) {
    out = Image{};
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data, size)) return false;
    return finish_decode(img, out);
}

bool decode_png_file(const std::string& path, Image& out) {
    out = Image{};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<uint8_t> bytes;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    ok = ok && size > 0 && size <= kMaxFileBytes && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(size_t(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
    std::fclose(f);
    return ok && decode_png_memory(bytes.data(), bytes.size(), out);
}

namespace {

bool write_png_stream(std::FILE* f, const Image& img) {
    if (img.empty() || img.rgba.size() < size_t(img.width) * img.height * 4) return false;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(img.width);
    png.height = png_uint_32(img.height);
    png.format = PNG_FORMAT_RGBA;
    const bool ok = png_image_write_to_stdio(&png, f, 0, img.rgba.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return ok;
}

}  // namespace

bool encode_png_file(const std::string& path, const Image& img) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = write_png_stream(f, img);
    return std::fclose(f) == 0 && ok;
}

bool write_png_atomic(const std::string& path, const Image& img) {
    return write_file_atomic(path, [&img](std::FILE* f) { return write_png_stream(f, img); });
}

Texture::~Texture() {
    if (backend && uploaded_by) uploaded_by->forget(this);
}

// The background decoder: a queue of (name, path), decoded images waiting for their first get(),
// and the names get() has decoded itself meanwhile (the worker skips those). clear() starts a new
// generation; what the worker finishes for an older one is dropped.
struct TextureCache::Prefetch {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::pair<std::string, std::string>> queue;
    std::unordered_map<std::string, Image> ready;
    std::unordered_set<std::string> taken;
    uint64_t generation = 0;
    bool stopping = false;
    std::thread worker;

    /// No threads: decodes the first queued image that nobody has taken (caller holds the lock).
    void decode_next() {
        while (!queue.empty()) {
            auto [name, path] = std::move(queue.front());
            queue.pop_front();
            if (taken.count(name) || ready.count(name)) continue;
            Image img;
            if (decode_png_file(path, img)) ready.emplace(std::move(name), std::move(img));
            return;
        }
    }

    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            if (stopping) return;
            auto [name, path] = std::move(queue.front());
            queue.pop_front();
            if (taken.count(name) || ready.count(name)) continue;
            const uint64_t started = generation;
            lock.unlock();
            Image img;
            const bool ok = decode_png_file(path, img);
            lock.lock();
            if (ok && started == generation && !taken.count(name))
                ready.emplace(std::move(name), std::move(img));
        }
    }

    /// The decoded image of `name` if the worker has it; otherwise the worker will not decode it.
    bool take(const std::string& name, Image& out) {
        std::lock_guard<std::mutex> lock(mutex);
        if (auto it = ready.find(name); it != ready.end()) {
            out = std::move(it->second);
            ready.erase(it);
            return true;
        }
        taken.insert(name);
        return false;
    }

    /// Any one decoded image, with its name. Without threads the next queued image is decoded here,
    /// so the renderer's time left in a frame drives the decoding, a slice at a time.
    bool take_any(std::string& name, Image& out) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!kEngineThreads) decode_next();
        if (ready.empty()) return false;
        auto node = ready.extract(ready.begin());
        name = std::move(node.key());
        out = std::move(node.mapped());
        return true;
    }

    ~Prefetch() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (worker.joinable()) worker.join();
    }
};

TextureCache& TextureCache::instance() { return Services::get().textures; }

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() = default;

void TextureCache::prefetch(const std::vector<std::string>& names) {
    if (!prefetch_) prefetch_ = std::make_unique<Prefetch>();
    Prefetch& p = *prefetch_;
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        for (const std::string& name : names) {
            if (loaded_.count(name) || failed_.count(name)) continue;
            std::string path = Files::instance().resource_path(name);
            if (!path.empty()) p.queue.emplace_back(name, std::move(path));
        }
        if (kEngineThreads && !p.worker.joinable()) p.worker = std::thread([&p] { p.run(); });
    }
    p.wake.notify_all();
}

std::vector<std::string> TextureCache::resource_images() { return Files::instance().resource_files(".png"); }

Texture* TextureCache::get(const std::string& name) { return load(name, true); }

Texture* TextureCache::get_quiet(const std::string& name) { return load(name, false); }

Texture* TextureCache::load(const std::string& name, bool report) {
    if (name.empty()) return nullptr;
    if (auto it = loaded_.find(name); it != loaded_.end()) return it->second.get();
    // failed_ remembers whether the miss was logged: a quiet miss must not use up the one line that a
    // later, ordinary lookup owes the log. A known miss costs a lookup only (animations ask every frame).
    auto missing = [&](bool& logged) -> Texture* {
        if (report && !logged) {
            logged = true;
            const std::string tried = Files::instance().resource_path(name);
            eng::log("cannot load image \"%s\" (tried %s)", name.c_str(),
                     tried.empty() ? "nothing" : tried.c_str());
        }
        return nullptr;
    };
    if (auto it = failed_.find(name); it != failed_.end()) return missing(it->second);
    Image img;
    if (!prefetch_ || !prefetch_->take(name, img)) {
        const std::string path = Files::instance().resource_path(name);  // only what is not decoded yet
        if (path.empty() || !decode_png_file(path, img)) return missing(failed_[name]);
    }
    return keep(name, std::move(img));
}

Texture* TextureCache::keep(std::string name, Image img) {
    PoolString key(name.data(), name.size());
    auto* tex = new Texture(std::move(img), std::move(name));
    Ptr<Texture> held(tex);
    tex->release();  // `held` keeps the only reference
    loaded_.insert_or_assign(std::move(key), std::move(held));
    return tex;
}

Texture* TextureCache::adopt_prefetched() {
    std::string name;
    Image img;
    if (!prefetch_ || !prefetch_->take_any(name, img)) return nullptr;
    if (loaded_.contains(name)) return nullptr;  // never: get() takes an image before decoding it itself
    return keep(std::move(name), std::move(img));
}

void TextureCache::clear() {
    loaded_.clear();
    failed_.clear();
    if (prefetch_) {
        std::lock_guard<std::mutex> lock(prefetch_->mutex);
        prefetch_->queue.clear();
        prefetch_->ready.clear();
        prefetch_->taken.clear();
        ++prefetch_->generation;
    }
}

void TextureCache::reset() {
    clear();
    prefetch_.reset();  // joins the worker
}

}  // namespace eng
