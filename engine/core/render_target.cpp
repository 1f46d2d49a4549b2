// Off-screen pictures and their queued PNG saves. Drawing between begin() and end() goes straight to
// the renderer's off-screen surface; a save copies the picture after the frame's drawing and hands it
// to one worker thread, which encodes it and writes it atomically. The main thread never waits for
// the encoding, except in wait_for_pending_saves(), which the headless driver calls by design.
#include "engine/core/render_target.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/core/director.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/render.h"
#include "engine/core/trace.h"

namespace eng {

namespace {

constexpr int kMaxSide = 8192;

/// Swaps rows top <-> bottom in place (the picture is kept bottom row first, files top row first).
void flip_rows(Image& img) {
    const size_t stride = size_t(img.width) * 4;
    std::vector<uint8_t> row(stride);
    for (int top = 0, bottom = img.height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = &img.rgba[size_t(top) * stride];
        uint8_t* b = &img.rgba[size_t(bottom) * stride];
        std::memcpy(row.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, row.data(), stride);
    }
}

Image blank(int w, int h) {
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.assign(size_t(w) * h * 4, 0);
    return img;
}

/// The one worker that encodes and writes queued pictures, and the results waiting to be reported.
class SaveQueue {
public:
    static SaveQueue& instance() {
        static SaveQueue queue;
        return queue;
    }

    void push(Image img, std::string path, std::string name) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.push_back({std::move(img), std::move(path), std::move(name)});
            if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
        }
        wake_.notify_all();
    }

    void wait_idle() {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    }

    /// Main thread: trace the finished files, log the failures.
    void report() {
        std::deque<Result> done;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done.swap(done_);
        }
        for (const Result& r : done) {
            if (r.ok)
                Trace::event("file").field("path", r.name).end();
            else
                eng::log("cannot save the picture %s", r.path.c_str());
        }
    }

    ~SaveQueue() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (worker_.joinable()) worker_.join();
    }

private:
    struct Job {
        Image image;
        std::string path, name;
    };
    struct Result {
        std::string path, name;
        bool ok;
    };

    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stopping, and nothing is left to write
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
            lock.unlock();
            flip_rows(job.image);
            const bool ok = write_png_atomic(job.path, job.image);
            lock.lock();
            done_.push_back({std::move(job.path), std::move(job.name), ok});
            busy_ = false;
            // Window mode: reported at the start of the next frame. Headless: wait_idle() got there first.
            Director::instance().post_to_main([] { SaveQueue::instance().report(); });
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> jobs_;
    std::deque<Result> done_;
    bool busy_ = false, stopping_ = false;
    std::thread worker_;
};

}  // namespace

bool RenderTarget::init(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        eng::log("render target of %d x %d pixels refused", width, height);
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
    if (!context_) {
        // No renderer (a test without a platform): the picture stays transparent.
        picture_->set_image(blank(width_, height_));
        return;
    }
    context_->flush();
    Image img = context_->renderer()->end_target();
    context_.reset();
    if (img.width != width_ || img.height != height_ || img.rgba.size() != size_t(width_) * height_ * 4) {
        eng::log("render target: the renderer gave no picture");
        img = blank(width_, height_);
    }
    flip_rows(img);
    picture_->set_image(std::move(img));
}

void RenderTarget::save_png(const std::string& file) {
    const std::string path = Files::instance().writable_path(file);
    if (path.empty()) {
        eng::log("cannot save a picture as \"%s\"", file.c_str());
        return;
    }
    // The texture, not this node, is held: the target may be gone by the time the frame is drawn.
    Ptr<Texture> picture = picture_;
    Director::instance().after_draw([picture, path, file] {
        SaveQueue::instance().push(picture->image(), path, file);
    });
}

void wait_for_pending_saves() {
    SaveQueue::instance().wait_idle();
    SaveQueue::instance().report();
}

}  // namespace eng
