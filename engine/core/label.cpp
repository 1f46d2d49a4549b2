// Text labels: each line is rasterised by the font backend and the lines are composed into one white
// image, aligned within the label's dimensions (or the text's own size when it has none). The colour
// and opacity tint that image when it is drawn.
#include "engine/core/label.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/render.h"
#include "engine/core/services.h"
#include "engine/core/trace.h"

namespace eng {

// The backend pointer lives in the shared Services state, so a label uses whichever one is
// installed when it rasterises. init(), and set_text() when the text differs, run rasterise(),
// which splits the text at newlines, has each line rendered, copies the results into one
// transparent image and hands that to the texture. draw() never rasterises: a label set up before
// a backend was installed stays blank until its text changes or init() runs again.
FontBackend* FontBackend::current() { return Services::get().fonts.backend; }

void FontBackend::install(FontBackend* backend) { Services::get().fonts.backend = backend; }

namespace {

// A result below zero is kept: 120 used in a room of 100, centred, gives -10, and blit() then
// trims both sides.
float align_offset(float room, float used, int where) {  // where: 0 start, 1 centre, 2 end
    return where == 0 ? 0 : where == 1 ? (room - used) / 2 : room - used;
}

/// Copies `src` into `dst` with its top-left corner at (x, y), clipped to `dst`.
void blit(const Image& src, Image& dst, int x, int y) {
    for (int row = 0; row < src.height; ++row) {
        const int dy = y + row;
        if (dy < 0 || dy >= dst.height) continue;
        // With x = -10, a 120-wide source and a 100-wide target, from is 10 and to is 110, so 100
        // pixels land at column 0.
        const int from = std::max(0, -x), to = std::min(src.width, dst.width - x);
        if (from >= to) continue;
        std::memcpy(&dst.rgba[(size_t(dy) * dst.width + x + from) * 4],
                    &src.rgba[(size_t(row) * src.width + from) * 4], size_t(to - from) * 4);
    }
}

}  // namespace

bool Label::init(const std::string& text, const std::string& font_file, float font_size, Size dimensions,
                 TextAlign h, TextVAlign v) {
    text_ = text;
    font_ = font_file;
    font_size_ = font_size;
    dimensions_ = dimensions;
    halign_ = h;
    valign_ = v;
    set_anchor({0.5f, 0.5f});
    rasterise();
    return true;
}

void Label::set_text(const std::string& text) {
    // Equal text is not tried again, even if the last attempt produced no image.
    if (text == text_) return;
    text_ = text;
    rasterise();
}

void Label::rasterise() {
    Image composed;
    FontBackend* backend = FontBackend::current();
    if (backend && !text_.empty()) {
        const std::string path = Files::instance().resource_path(font_);
        std::vector<Image> lines;
        int width = 0, height = 0;
        bool failed = path.empty();
        // The <= gives a trailing newline its own empty line: for "a\n" the second pass starts at
        // 2, the text's size.
        for (size_t start = 0; !failed && start <= text_.size();) {
            size_t end = text_.find('\n', start);
            if (end == std::string::npos) end = text_.size();
            // An empty line still takes a line's height.
            const std::string line = end > start ? text_.substr(start, end - start) : std::string(" ");
            lines.push_back(backend->render(path, font_size_, line));
            failed = lines.back().empty();
            // The substituted space only supplies a height, so its pixels are cleared.
            if (end == start) std::fill(lines.back().rgba.begin(), lines.back().rgba.end(), 0);
            width = std::max(width, lines.back().width);
            height += lines.back().height;
            start = end + 1;
        }
        if (failed) {
            if (Services::get().fonts.reported.insert(font_).second)
                eng::log_error("cannot use font \"%s\"", font_.c_str());
        } else {
            // Both sides must be positive: 200 by 0 falls back to the text's own size. ceil()
            // turns 100.5 into 101 pixels.
            const bool boxed = dimensions_.width > 0 && dimensions_.height > 0;
            composed.width = boxed ? int(std::ceil(dimensions_.width)) : width;
            composed.height = boxed ? int(std::ceil(dimensions_.height)) : height;
            composed.rgba.assign(size_t(composed.width) * composed.height * 4, 0);
            int y = int(align_offset(float(composed.height), float(height), int(valign_)));
            for (const Image& line : lines) {
                blit(line, composed,
                     int(align_offset(float(composed.width), float(line.width), int(halign_))), y);
                y += line.height;
            }
        }
    }
    // Empty text, no backend or an unusable font ends here; dropping the texture is what makes
    // draw() skip the label.
    if (composed.empty()) {
        texture_.reset();
        set_content_size(dimensions_.width > 0 ? dimensions_ : Size{});
        return;
    }
    // Read before composed is moved away below.
    const Size size{float(composed.width), float(composed.height)};
    if (texture_) {
        texture_->set_image(std::move(composed));
    } else {
        auto* tex = new Texture(std::move(composed), "label:" + font_);
        texture_ = tex;
        tex->release();  // `texture_` holds the only reference
    }
    set_content_size(size);
}

void Label::draw(RenderContext& ctx, const Affine& world) {
    if (!texture_) return;
    const Color3B c = color();
    ctx.rect(texture_.get(), Blend::alpha, world, content_size(), Color4B{c.r, c.g, c.b, opacity()});
}

void Label::dump_fields(JsonWriter& out) const {
    Node::dump_fields(out);
    out.field("text", text_);
    out.field("font", font_);
    out.field("font_size", font_size_);
}

}  // namespace eng
