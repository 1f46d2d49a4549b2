// TrueType text through SDL_ttf: white, anti-aliased glyphs on transparent pixels. The label tints them.
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/sdl/backends.h"

namespace eng {

namespace {

constexpr int kMaxPointSize = 512;

}  // namespace

SdlFontBackend::~SdlFontBackend() {
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
}

Image SdlFontBackend::render(const std::string& font_file, float point_size, const std::string& text) {
    const int size = std::clamp(int(std::lround(point_size)), 1, kMaxPointSize);
    auto key = std::make_pair(font_file, size);
    auto it = fonts_.find(key);
    if (it == fonts_.end()) it = fonts_.emplace(key, TTF_OpenFont(font_file.c_str(), size)).first;
    Image img;
    if (!it->second) return img;  // the label logs the font once
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(it->second, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!glyphs) return img;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(glyphs);
    if (!rgba) return img;
    img.width = rgba->w;
    img.height = rgba->h;
    img.rgba.resize(size_t(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int row = 0; row < rgba->h; ++row)
        std::memcpy(&img.rgba[size_t(row) * rgba->w * 4],
                    static_cast<uint8_t*>(rgba->pixels) + size_t(row) * rgba->pitch, size_t(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return img;
}

}  // namespace eng
