// Image sprites. Content size is the image's size in points; a missing image gives an empty sprite.
#pragma once

#include <string>

#include "engine/core/node.h"
#include "engine/core/texture.h"

namespace eng {

class Sprite : public Node {
public:
    bool init() override;
    /// `file` as the game names it (looked up in the image cache).
    bool init(const std::string& file);
    bool init(Texture* texture);
    const char* class_name() const override { return "Sprite"; }

    /// Shows another image; keeps position, scale, anchor and flip; takes the new image's size.
    void set_image(const std::string& file);
    void set_texture(Texture* texture);
    Texture* texture() const { return texture_.get(); }
    /// The image file now shown, as the game named it (empty for none).
    const std::string& image() const { return image_; }

    bool flipped_y() const { return flip_y_; }
    void set_flipped_y(bool f) { flip_y_ = f; }
    bool flipped_x() const { return flip_x_; }
    void set_flipped_x(bool f) { flip_x_ = f; }

    void draw(RenderContext& ctx, const Affine& world) override;
    void dump_fields(JsonWriter& out) const override;

private:
    Ptr<Texture> texture_;
    std::string image_;
    bool flip_x_ = false, flip_y_ = false;
};

}  // namespace eng
