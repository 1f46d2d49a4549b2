// TrueType text labels. The text is rasterised by the font backend; content size is the text's size.
#pragma once

#include <set>
#include <string>

#include "engine/core/node.h"
#include "engine/core/texture.h"

namespace eng {

enum class TextAlign { left, center, right };
enum class TextVAlign { top, center, bottom };

/// Rasterises text; installed by the platform backend. Without one, labels have size 0 and draw nothing.
class FontBackend {
public:
    virtual ~FontBackend() = default;
    /// White text on transparent pixels; empty image when the font cannot be used (logged by caller).
    virtual Image render(const std::string& font_file, float point_size, const std::string& text) = 0;
    /// The backend labels use now (nullptr: none); the platform installs its own when it opens.
    static FontBackend* current();
    static void install(FontBackend* backend);
};

/// The font service's state (kept by Services): the backend in use, and the fonts that could not be
/// used, each reported once.
struct Fonts {
    FontBackend* backend = nullptr;
    std::set<std::string> reported;
};

class Label : public Node {
public:
    /// `font_file` as the game names it ("fonts/Marker Felt.ttf").
    bool init(const std::string& text, const std::string& font_file, float font_size, Size dimensions = {},
              TextAlign h = TextAlign::left, TextVAlign v = TextVAlign::top);
    const char* class_name() const override { return "Label"; }
    void set_text(const std::string& text);
    const std::string& text() const { return text_; }
    const std::string& font() const { return font_; }
    float font_size() const { return font_size_; }
    void set_text_color(Color3B c) { set_color(c); }

    void draw(RenderContext& ctx, const Affine& world) override;
    void dump_fields(JsonWriter& out) const override;

private:
    void rasterise();
    std::string text_, font_;
    float font_size_ = 0;
    Size dimensions_;
    TextAlign halign_ = TextAlign::left;
    TextVAlign valign_ = TextVAlign::top;
    Ptr<Texture> texture_;
};

}  // namespace eng
