// Builders shared by the dress-up scene and the photo view.
#include "scaffold/wardrobe.h"

#include "scaffold/design.h"
#include "scaffold/kit.h"

namespace wardrobe {

eng::Sprite* add_sprite(eng::Node* parent, const char* name, const std::string& image, eng::Vec2 design,
                        int z, float sx, float sy) {
    const eng::Vec2 ratio = design_ratios();
    return kit::add_sprite(parent, name, image.c_str(), design, {sx * ratio.x, sy * ratio.y}, z);
}

}  // namespace wardrobe
