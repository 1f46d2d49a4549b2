// An off-screen picture: begin, visit nodes into it, end. A sprite can show it (flipped vertically, as
// the picture's rows are kept bottom first), and save_png() queues a PNG save: encoded on a worker
// thread, written atomically into the writable directory, in place once the frame is drawn.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/node.h"
#include "engine/core/render.h"
#include "engine/core/sprite.h"

namespace eng {

class RenderTarget : public Node {
public:
    /// A transparent picture of width x height pixels (1..8192 each; false otherwise).
    bool init(int width, int height);
    ~RenderTarget() override;
    const char* class_name() const override { return "RenderTarget"; }
    /// Starts drawing into the picture, from transparent; world points map 1:1 to its pixels.
    void begin();
    void end();
    /// The picture itself; its rows are stored bottom first, so a sprite showing it is flipped.
    Texture* texture() const { return picture_.get(); }
    /// Between begin() and end(): draws `node` and its visible subtree into the picture, placed as
    /// the running scene would draw it (its parents' transforms included).
    void visit(Node* node);
    /// The picture as a sprite (child of this node), flipped vertically.
    Sprite* sprite() const { return sprite_; }
    /// Queues a save of the picture as `file` in the writable directory, as the frame leaves it;
    /// returns at once. The file appears when the frame is drawn; the trace gets a "file" event when
    /// it is complete.
    void save_png(const std::string& file);
    int pixel_width() const { return width_; }
    int pixel_height() const { return height_; }

private:
    std::unique_ptr<RenderContext> context_;  ///< set between begin() and end()
    int width_ = 0, height_ = 0;
    Sprite* sprite_ = nullptr;
    Ptr<Texture> picture_;
};

/// The one worker that encodes and writes queued pictures, and the results waiting to be reported.
/// The main thread neither copies nor encodes.
class SaveQueue {
public:
    static SaveQueue& instance();
    SaveQueue() = default;
    ~SaveQueue();
    /// Main thread: `picture` (retained here, released in report()) is encoded from its own pixels;
    /// its file takes its place once `released` (at once, or by release_all()).
    void push(Texture* picture, std::string path, std::string name, bool released);
    /// Main thread, when the frame is drawn: every save queued so far may take its place.
    void release_all();
    /// Releases everything and waits until it is written (or has failed).
    void wait_idle();
    /// Main thread, before `picture`'s pixels change: waits while a save that must keep them still
    /// reads them; a save not released yet reads them again after end_change().
    void begin_change(const Texture* picture);
    void end_change();
    /// Main thread: trace the finished files, log the failures, let the pictures go.
    void report();
    /// Writes what is queued, reports it and ends the worker (Services::reset()).
    void reset();
    /// Where there are no threads, a host's own encoder can take the saves off the frame (the
    /// browser's): it takes `image` (rows bottom first; read before it returns), writes the PNG at
    /// `path` when it is ready and then calls `done(ok)` on the main thread. Empty: encoded in the frame.
    using PictureWriter =
        std::function<void(const Image& image, const std::string& path, std::function<void(bool)> done)>;
    void set_picture_writer(PictureWriter writer) { writer_ = std::move(writer); }
    /// The renderer read `picture`'s pixels back in the frames after it was drawn (Renderer::reading):
    /// its saves go to the writer now, or fail when the pixels could not all be read.
    void pixels_read(const Texture* picture, bool ok);

private:
    struct Job {
        Texture* picture = nullptr;
        std::string path, name;
        bool released = false;  ///< its frame is drawn: the file may take its place
        bool stale = false;     ///< the picture changed after it was read, before the release
    };
    struct Result {
        Texture* picture;
        std::string path, name;
        bool ok;
    };
    void run();
    void stop();
    void hand_to_writer(Texture* picture, const std::string& path, const std::string& name);

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> jobs_;
    Job running_;  ///< the worker's job while `busy_`
    std::deque<Result> done_;
    std::deque<Result> unread_;  ///< saves for the writer waiting on their pixels (`ok` unused)
    bool busy_ = false, stopping_ = false;
    const Texture* reading_ = nullptr;
    const Texture* changing_ = nullptr;  ///< its pixels are being changed: not to be read now
    std::thread worker_;
    PictureWriter writer_;
};

/// Blocks until every queued picture save is written (or has failed), then reports them: the trace's
/// "file" events, or a log line for a save that failed. The headless driver calls this after each
/// frame so a file is complete in the frame that saved it; window mode reports on the next frame.
void wait_for_pending_saves();

}  // namespace eng
