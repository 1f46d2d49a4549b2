// Off-screen pictures and their queued PNG saves. Drawing between begin() and end() goes straight to
// the renderer's off-screen surface, which then becomes the picture's texture; a save hands the
// picture at once to one worker thread, which encodes it from the picture's own pixels into a
// temporary file while the frame goes on, and renames it into place once the frame is drawn (a
// picture drawn again in that frame is encoded again). The main thread neither copies nor encodes;
// it waits only in wait_for_pending_saves() (the headless driver, by design) and when a picture is
// drawn again while a save is still reading it.
#include "engine/core/render_target.h"

#include <cstdlib>
#include <memory>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "engine/core/director.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/render.h"
#include "engine/core/services.h"
#include "engine/core/threads.h"
#include "engine/core/trace.h"

namespace eng {

namespace {

constexpr int kMaxSide = 8192;
constexpr int kWorkerNice = 10;

Image blank(int w, int h) {
    Image img;
    img.width = w;
    img.height = h;
    // Copied from zeroed memory, not filled with a value: the browser builds most of the game for
    // size, and the linker may keep that build's copy of the vector's fill, which clears a byte a
    // call (a photo's 768 x 1024 picture cost its frame 14 ms); a copy of bytes is one memmove.
    const size_t bytes = size_t(w) * size_t(h) * 4;
    const std::unique_ptr<uint8_t, void (*)(void*)> zeros(static_cast<uint8_t*>(std::calloc(bytes, 1)),
                                                          std::free);
    if (zeros)
        img.rgba.assign(zeros.get(), zeros.get() + bytes);
    else
        img.rgba.assign(bytes, 0);
    return img;
}

}  // namespace

SaveQueue& SaveQueue::instance() { return Services::get().saves; }

namespace {

/// The renderer still reading `picture` back, if one is.
Renderer* reading(const Texture* picture) {
    Renderer* r = Director::instance().renderer();
    return r && r->reading(picture) ? r : nullptr;
}

}  // namespace

void SaveQueue::hand_to_writer(Texture* picture, const std::string& path, const std::string& name) {
    writer_(picture->image(), path, [this, picture, path, name](bool ok) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_.push_back({picture, path, name, ok});
        }
        report();
    });
}

void SaveQueue::push(Texture* picture, std::string path, std::string name, bool released) {
    picture->retain();
    if (!kEngineThreads && writer_) {
        // Pixels still coming back from the GPU: handed over once they are in (pixels_read).
        if (reading(picture))
            unread_.push_back({picture, std::move(path), std::move(name), false});
        else
            hand_to_writer(picture, path, name);
        return;
    }
    // This encoder reads the pixels at once: all of them first.
    if (Renderer* r = reading(picture)) r->finish_reads();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!kEngineThreads) {
            // No threads: the save takes its time in this frame (the after-draw work).
            const bool ok = write_png_atomic(path, picture->image(), RowOrder::bottom_first);
            done_.push_back({picture, std::move(path), std::move(name), ok});
            Director::instance().post_to_main([] { SaveQueue::instance().report(); });
            return;
        }
        jobs_.push_back(
            {.picture = picture, .path = std::move(path), .name = std::move(name), .released = released});
        if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    }
    wake_.notify_all();
}

void SaveQueue::pixels_read(const Texture* picture, bool ok) {
    std::deque<Result> ready;
    for (auto it = unread_.begin(); it != unread_.end();) {
        if (it->picture != picture) {
            ++it;
            continue;
        }
        ready.push_back(std::move(*it));
        it = unread_.erase(it);
    }
    for (Result& r : ready) {
        if (ok) {
            hand_to_writer(r.picture, r.path, r.name);
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_.push_back(std::move(r));
        }
        report();
    }
}

void SaveQueue::release_all() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Job& j : jobs_) j.released = true;
        if (busy_) running_.released = true;
    }
    wake_.notify_all();
}

void SaveQueue::wait_idle() {
    if (!unread_.empty())
        if (Renderer* r = Director::instance().renderer()) r->finish_reads();
    release_all();
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void SaveQueue::begin_change(const Texture* picture) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // A save whose frame is drawn has its pixels: they stay until it has read them.
        idle_.wait(lock, [&] {
            if (busy_ && reading_ == picture) return false;
            for (const Job& j : jobs_)
                if (j.picture == picture && j.released) return false;
            return true;
        });
        changing_ = picture;
        // Read before its frame is drawn: read again, as a save takes the picture as the frame leaves it.
        if (busy_ && running_.picture == picture && !running_.released) running_.stale = true;
    }
    wake_.notify_all();
}

void SaveQueue::end_change() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        changing_ = nullptr;
    }
    wake_.notify_all();
}

void SaveQueue::report() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Nothing finished (headless runs ask after every frame): back before making a queue, which
    // allocates.
    if (done_.empty()) return;
    std::deque<Result> done;
    done.swap(done_);
    lock.unlock();
    for (const Result& r : done) {
        if (r.ok) {
            Trace::event("file").field("path", r.name).end();
            Files::instance().written(r.path);
        } else {
            eng::log_error("cannot save the picture %s", r.path.c_str());
        }
        r.picture->release();
    }
}

void SaveQueue::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    stopping_ = false;
}

void SaveQueue::reset() {
    stop();  // the worker writes what is queued before it ends
    // Saves whose pixels never came back fail (the renderer went first, or never told).
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Result& r : unread_) done_.push_back(std::move(r));
        unread_.clear();
    }
    report();
}

SaveQueue::~SaveQueue() { stop(); }

void SaveQueue::run() {
#if defined(SYS_gettid)
    // Below the frame loop's priority: encoding is background work and must not slow frames down.
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), kWorkerNice);
#endif
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping, and nothing is left to write
        running_ = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        PendingFile file(running_.path);
        bool ok = false;
        do {
            wake_.wait(lock, [this] { return changing_ != running_.picture; });
            running_.stale = false;
            reading_ = running_.picture;
            const Texture* picture = running_.picture;
            lock.unlock();
            // Encoded from the picture's own pixels (kept bottom row first; the file gets them top
            // first) and written beside its place while the frame goes on.
            ok = file.write(
                [picture](std::FILE* f) { return write_png(f, picture->image(), RowOrder::bottom_first); });
            lock.lock();
            reading_ = nullptr;
            idle_.notify_all();
            // The file takes its place once the frame that saved the picture is drawn.
            wake_.wait(lock, [this] { return running_.released || running_.stale || stopping_; });
        } while (running_.stale);
        lock.unlock();
        ok = ok && file.commit();
        lock.lock();
        done_.push_back({running_.picture, std::move(running_.path), std::move(running_.name), ok});
        busy_ = false;
        // Window mode: reported at the start of the next frame. Headless: wait_idle() got there first.
        Director::instance().post_to_main([] { SaveQueue::instance().report(); });
        idle_.notify_all();
    }
}

bool RenderTarget::init(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        eng::log_error("render target of %d x %d pixels refused", width, height);
        return false;
    }
    width_ = width;
    height_ = height;
    picture_ = Ptr<Texture>(new Texture(blank(width, height), "render target"));
    picture_->release();  // `picture_` holds the only reference
    sprite_ = make<Sprite>(picture_.get());
    if (!sprite_) return false;
    sprite_->set_flipped_y(true);
    add_child(sprite_);
    return true;
}

RenderTarget::~RenderTarget() = default;

void RenderTarget::begin() {
    Renderer* r = Director::instance().renderer();
    if (!r || context_) return;
    r->begin_target(width_, height_, Color4B{0, 0, 0, 0});
    context_ = std::make_unique<RenderContext>(r);
}

void RenderTarget::visit(Node* node) {
    if (!context_ || !node) return;
    Node* parent = node->parent();
    node->Node::visit(*context_, parent ? parent->node_to_world() : Affine::identity());
}

void RenderTarget::end() {
    SaveQueue& saves = SaveQueue::instance();
    saves.begin_change(picture_.get());
    if (context_) {
        context_->flush();
        context_->renderer()->end_target_as(*picture_);  // into the picture's own buffer and texture
        context_.reset();
        const Image& img = picture_->image();
        if (img.width != width_ || img.height != height_ || img.rgba.size() != size_t(width_) * height_ * 4) {
            eng::log_error("render target: the renderer gave no picture");
            picture_->set_image(blank(width_, height_));
        }
    } else {
        // No renderer (a test without a platform): the picture stays transparent.
        picture_->set_image(blank(width_, height_));
    }
    saves.end_change();
}

void RenderTarget::save_png(const std::string& file) {
    const std::string path = Files::instance().writable_path(file);
    if (path.empty()) {
        eng::log_error("cannot save a picture as \"%s\"", file.c_str());
        return;
    }
    if (kEngineThreads && !context_) {
        // Encoded at once while the frame goes on; the file takes its place when the frame is drawn.
        SaveQueue::instance().push(picture_.get(), path, file, false);
        Director::instance().after_draw([] { SaveQueue::instance().release_all(); });
        return;
    }
    // The texture, not this node, is held: the target may be gone by the time the frame is drawn.
    Ptr<Texture> picture = picture_;
    Director::instance().after_draw(
        [picture, path, file] { SaveQueue::instance().push(picture.get(), path, file, true); });
}

void wait_for_pending_saves() {
    SaveQueue::instance().wait_idle();
    SaveQueue::instance().report();
}

}  // namespace eng
