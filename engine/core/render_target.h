// An off-screen picture: begin, visit nodes into it, end. A sprite can show it (flipped vertically, as
// the picture's rows come top first), and save_png() queues a PNG save that runs after the frame is
// drawn, encodes on a worker thread and writes atomically into the writable directory.
#pragma once

#include <string>

#include "engine/core/node.h"
#include "engine/core/sprite.h"

namespace eng {

class RenderTarget : public Node {
public:
    bool init(int width, int height);
    const char* class_name() const override { return "RenderTarget"; }
    void begin();
    void end();
    /// Between begin() and end(): draws `node` and its visible subtree into the picture, placed as
    /// the running scene would draw it (its parents' transforms included).
    void visit(Node* node);
    /// The picture as a sprite (child of this node), flipped vertically.
    Sprite* sprite() const { return sprite_; }
    /// Queues a save of the current picture as `file` in the writable directory; returns at once.
    /// The trace gets a "file" event when the file is complete.
    void save_png(const std::string& file);
    int pixel_width() const { return width_; }
    int pixel_height() const { return height_; }

private:
    int width_ = 0, height_ = 0;
    Sprite* sprite_ = nullptr;
    Ptr<Texture> picture_;
};

}  // namespace eng
