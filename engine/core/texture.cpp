// PNG decode with libpng (the browser build: our own reader, png_read.h), encode with our own writer
// (png_write.h), and the shared image cache. Decoding is bounded so a hostile file cannot make us
// allocate without limit.
#include "engine/core/texture.h"

#ifndef ENG_LIBPNG
#define ENG_LIBPNG 1
#endif
#if ENG_LIBPNG
#include <png.h>
#endif
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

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
#include "engine/core/png_read.h"
#include "engine/core/render.h"
#include "engine/core/services.h"
#include "engine/core/threads.h"

namespace eng {

namespace {

constexpr uint32_t kMaxSide = 8192;
constexpr uint64_t kMaxPixels = 4096ull * 4096ull;
constexpr long kMaxFileBytes = 64l << 20;
#if !ENG_LIBPNG
constexpr PngLimits kPngLimits{.max_side = kMaxSide, .max_pixels = kMaxPixels};
/// The image data a decoding step inflates and expands: about 1 ms of a phone's processor.
constexpr size_t kDecodeSliceBytes = 128 << 10;
#endif

#if ENG_LIBPNG
bool finish_decode(png_image& img, Image& out) {
    if (img.width == 0 || img.height == 0 || img.width > kMaxSide || img.height > kMaxSide ||
        uint64_t(img.width) * img.height > kMaxPixels) {
        png_image_free(&img);
        return false;
    }
    // A file without an alpha channel (or a transparent colour) is opaque without looking at a pixel.
    const bool has_alpha = (img.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    img.format = PNG_FORMAT_RGBA;
    Image result;
    result.width = int(img.width);
    result.height = int(img.height);
    result.rgba.resize(size_t(img.width) * img.height * 4);
    if (!png_image_finish_read(&img, nullptr, result.rgba.data(), 0, nullptr)) {
        png_image_free(&img);
        return false;
    }
    result.opaque = !has_alpha || image_is_opaque(result);
    out = std::move(result);
    return true;
}

#endif

}  // namespace

bool image_is_opaque(const Image& img) {
    if (img.empty() || img.rgba.size() < size_t(img.width) * img.height * 4) return false;
    const uint8_t* p = img.rgba.data() + 3;
    const uint8_t* end = img.rgba.data() + size_t(img.width) * img.height * 4;
    uint8_t all = 255;
    for (; p < end; p += 4) all &= *p;
    return all == 255;
}

bool decode_png_memory(const uint8_t* data, size_t size, Image& out) {
    out = Image{};
#if ENG_LIBPNG
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data, size)) return false;
    return finish_decode(img, out);
#else
    PngReader reader;
    if (reader.begin(data, size, kPngLimits) == PngReader::Status::failed ||
        reader.step(SIZE_MAX) != PngReader::Status::done)
        return false;
    out = reader.take();
    out.opaque = reader.opaque();
    return true;
#endif
}

namespace {

/// The whole file at `path` (at most kMaxFileBytes); false when it cannot be read or is empty.
bool read_whole(const std::string& path, std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    ok = ok && size > 0 && size <= kMaxFileBytes && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(size_t(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
    std::fclose(f);
    return ok;
}

}  // namespace

bool decode_png_file(const std::string& path, Image& out) {
    out = Image{};
    std::vector<uint8_t> bytes;
    return read_whole(path, bytes) && decode_png_memory(bytes.data(), bytes.size(), out);
}

// Our own reader takes a slice of the image data a step (a big image in one piece would hold a frame
// up for tens of milliseconds on a slow phone); libpng decodes the whole file in the first step.
struct TextureCache::Decoding {
    std::string name;
    uint64_t generation = 0;
    std::string path;
    Image img;
    bool ok = false;
#if !ENG_LIBPNG
    std::vector<uint8_t> bytes;
    PngReader reader;
    bool begun = false;
#endif

    /// The next slice; false once the image is decoded or refused (`ok` says which).
    bool step() {
#if ENG_LIBPNG
        ok = decode_png_file(path, img);
        return false;
#else
        if (!std::exchange(begun, true)) {
            if (!read_whole(path, bytes)) return false;
            if (reader.begin(bytes.data(), bytes.size(), kPngLimits) == PngReader::Status::failed)
                return false;
            return true;  // the image's memory taken: the pixels from the next step on
        }
        const PngReader::Status status = reader.step(kDecodeSliceBytes);
        if (status == PngReader::Status::more) return true;
        ok = status == PngReader::Status::done;
        if (ok) {
            img = reader.take();
            img.opaque = reader.opaque();
        }
        bytes = {};
        return false;
#endif
    }
};

bool write_png(std::FILE* f, const Image& img, RowOrder order) {
    if (img.empty() || img.rgba.size() < size_t(img.width) * img.height * 4) return false;
    const PngPixels pixels{.width = img.width, .height = img.height, .rgba = img.rgba.data(), .order = order};
    return write_png(f, pixels);
}

bool encode_png_file(const std::string& path, const Image& img) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = write_png(f, img, RowOrder::top_first);
    return std::fclose(f) == 0 && ok;
}

bool write_png_atomic(const std::string& path, const Image& img, RowOrder order) {
    return write_file_atomic(path, [&img, order](std::FILE* f) { return write_png(f, img, order); });
}

namespace {

/// Hands the heap's free pages back to the system: big images freed leave holes that would otherwise
/// stay resident. Costs a few milliseconds on a large heap, so it runs on the decoder's thread.
void release_free_memory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace

uint64_t Texture::next_serial() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

Texture::~Texture() {
    if (backend && uploaded_by) uploaded_by->forget(this);
}

bool Texture::restore_pixels() {
    if (has_pixels()) return true;
    if (!from_file_ || image_.empty()) return false;
    Image img;
    const std::string path = Files::instance().resource_path(source_);
    if (path.empty() || !decode_png_file(path, img) || img.width != image_.width ||
        img.height != image_.height)
        return false;
    image_ = std::move(img);
    return true;
}

// The decoder ahead: a queue of (name, path), decoded images waiting for their first get(), and the
// names get() has decoded itself meanwhile (the decoder skips those). step() decodes one image and is
// all a worker thread does in a loop; without a thread the frame loop's owner calls it in slices.
// clear() starts a new generation; what is finished for an older one is dropped.
struct TextureCache::Prefetch {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::pair<std::string, std::string>> queue;
    std::unordered_map<std::string, Image> ready;
    std::unordered_set<std::string> taken;
    std::unique_ptr<Decoding> current;  ///< the image being decoded a slice at a time
    uint64_t generation = 0;
    bool stopping = false;
    bool trim_heap = false;  ///< memory was let go: hand it back to the system (off the frame)
    std::thread worker;

    /// Takes the next slice of the image being decoded, or starts on the next queued one; false when
    /// there is nothing left to decode. `lock` is held on entry and exit.
    bool step(std::unique_lock<std::mutex>& lock) {
        // An image that get() has decoded itself meanwhile, or of a generation gone, is left.
        if (current && (current->generation != generation || taken.count(current->name))) current.reset();
        while (!current && !queue.empty()) {
            auto [name, path] = std::move(queue.front());
            queue.pop_front();
            if (taken.count(name) || ready.count(name)) continue;
            current = std::make_unique<Decoding>();
            current->name = std::move(name);
            current->path = std::move(path);
            current->generation = generation;
        }
        if (!current) return false;
        std::unique_ptr<Decoding> job = std::move(current);  // this thread's while the lock is free
        lock.unlock();
        const bool more = job->step();
        lock.lock();
        if (more && !current)
            current = std::move(job);
        else if (more)  // another thread took the next image meanwhile: this one again later
            queue.emplace_front(std::move(job->name), std::move(job->path));
        else if (job->ok && job->generation == generation && !taken.count(job->name))
            ready.emplace(std::move(job->name), std::move(job->img));
        return true;
    }

    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || trim_heap || current || !queue.empty(); });
            if (stopping) return;
            if (std::exchange(trim_heap, false)) {
                lock.unlock();
                release_free_memory();
                lock.lock();
            }
            step(lock);
        }
    }

    void start_worker() {
        if (!worker.joinable()) worker = std::thread([this] { run(); });
    }

    /// The decoded image of `name` if it is ready; otherwise the decoder will not decode it.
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

    /// Any one decoded image, with its name.
    bool take_any(std::string& name, Image& out) {
        std::lock_guard<std::mutex> lock(mutex);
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

TextureCache::Prefetch& TextureCache::ahead() {
    if (!prefetch_) prefetch_ = std::make_unique<Prefetch>();
    return *prefetch_;
}

void TextureCache::queue(const std::vector<std::string>& names) {
    Prefetch& p = ahead();
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        for (const std::string& name : names) {
            if (loaded_.count(name) || failed_.count(name) || p.ready.count(name)) continue;
            if (p.current && p.current->name == name) continue;
            if (std::any_of(p.queue.begin(), p.queue.end(), [&](const auto& e) { return e.first == name; }))
                continue;
            std::string path = Files::instance().resource_path(name);
            if (path.empty()) continue;
            p.taken.erase(name);
            p.queue.emplace_back(name, std::move(path));
        }
        if (background_ && !p.queue.empty()) p.start_worker();
    }
    p.wake.notify_all();
}

void TextureCache::expect(const std::vector<std::string>& names) {
    expected_.clear();
    expected_.insert(names.begin(), names.end());
    if (prefetch_) {
        // What was queued or decoded for an expectation that has passed is not wanted any more.
        std::lock_guard<std::mutex> lock(prefetch_->mutex);
        auto& q = prefetch_->queue;
        q.erase(
            std::remove_if(q.begin(), q.end(), [this](const auto& e) { return !expected_.count(e.first); }),
            q.end());
        std::erase_if(prefetch_->ready, [this](const auto& e) { return !expected_.count(e.first); });
        if (prefetch_->current && !expected_.count(prefetch_->current->name)) prefetch_->current.reset();
    }
    trim();
    queue(names);
}

void TextureCache::prefetch(const std::vector<std::string>& names) {
    expected_.insert(names.begin(), names.end());
    queue(names);
}

void TextureCache::decode_now(const std::vector<std::string>& names, int threads) {
    struct Job {
        std::string name, path;
        Image img;
        bool ok = false;
    };
    std::vector<Job> jobs;
    for (const std::string& name : names) {
        if (loaded_.count(name) || failed_.count(name)) continue;
        if (Image ready; prefetch_ && prefetch_->take(name, ready)) {  // the decoder has done it
            keep(name, std::move(ready));
            continue;
        }
        if (std::string path = Files::instance().resource_path(name); !path.empty())
            jobs.push_back({.name = name, .path = std::move(path), .img = {}, .ok = false});
    }
    parallel_for(jobs.size(), threads,
                 [&jobs](size_t i) { jobs[i].ok = decode_png_file(jobs[i].path, jobs[i].img); });
    for (Job& job : jobs)
        if (job.ok) keep(std::move(job.name), std::move(job.img));
}

bool TextureCache::decode_step() {
    if (!prefetch_) return false;
    std::unique_lock<std::mutex> lock(prefetch_->mutex);
    if (std::exchange(prefetch_->trim_heap, false)) release_free_memory();
    return prefetch_->step(lock);
}

void TextureCache::set_background_decoding(bool on) {
    background_ = on;
    if (!prefetch_) return;
    Prefetch& p = *prefetch_;
    if (!on && p.worker.joinable()) {  // from now on only decode_step() decodes
        {
            std::lock_guard<std::mutex> lock(p.mutex);
            p.stopping = true;
        }
        p.wake.notify_all();
        p.worker.join();
        std::lock_guard<std::mutex> lock(p.mutex);
        p.stopping = false;
    } else if (on) {
        std::lock_guard<std::mutex> lock(p.mutex);
        if (!p.queue.empty()) p.start_worker();
    }
    if (on) p.wake.notify_all();
}

void TextureCache::trim() {
    size_t dropped = 0;
    for (auto it = loaded_.begin(); it != loaded_.end();) {
        const Texture* t = it->second.get();
        if (t->reference_count() == 1 && !expected_.count(t->source())) {
            it = loaded_.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    if (!dropped || !prefetch_) return;
    {
        std::lock_guard<std::mutex> lock(prefetch_->mutex);
        prefetch_->trim_heap = true;
        if (background_) prefetch_->start_worker();
    }
    prefetch_->wake.notify_all();
}

CacheHeld TextureCache::held() const {
    CacheHeld h;
    h.decoded_on_demand = decoded_on_demand_;
    for (const auto& [name, tex] : loaded_) {
        ++h.images;
        const size_t bytes = size_t(std::max(0, tex->width())) * size_t(std::max(0, tex->height())) * 4;
        if (tex->backend) h.uploaded_bytes += bytes;
        h.pixel_bytes += tex->image().rgba.size();
    }
    if (prefetch_) {
        std::lock_guard<std::mutex> lock(prefetch_->mutex);
        for (const auto& [name, img] : prefetch_->ready) {
            ++h.images;
            h.pixel_bytes += img.rgba.size();
        }
    }
    return h;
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
            eng::log_error("cannot load image \"%s\" (tried %s)", name.c_str(),
                           tried.empty() ? "nothing" : tried.c_str());
        }
        return nullptr;
    };
    if (auto it = failed_.find(name); it != failed_.end()) return missing(it->second);
    Image img;
    if (!prefetch_ || !prefetch_->take(name, img)) {
        const std::string path = Files::instance().resource_path(name);  // only what is not decoded yet
        ++decoded_on_demand_;
        if (path.empty() || !decode_png_file(path, img)) return missing(failed_[name]);
    }
    return keep(name, std::move(img));
}

Texture* TextureCache::keep(std::string name, Image img) {
    PoolString key(name.data(), name.size());
    auto* tex = new Texture(std::move(img), std::move(name));
    tex->from_file_ = true;
    Ptr<Texture> held(tex);
    tex->release();  // `held` keeps the only reference
    loaded_.insert_or_assign(std::move(key), std::move(held));
    return tex;
}

Texture* TextureCache::adopt_prefetched() {
    std::string name;
    Image img;
    while (prefetch_ && prefetch_->take_any(name, img))
        if (!loaded_.contains(name)) return keep(std::move(name), std::move(img));
    return nullptr;
}

void TextureCache::clear() {
    loaded_.clear();
    failed_.clear();
    expected_.clear();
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
    background_ = true;
    decoded_on_demand_ = 0;
}

}  // namespace eng
