// TrueType text through SDL_ttf: white, anti-aliased glyphs on transparent pixels. The label tints them.
//
// The font library is loaded with the first text, not when the program starts: it brings a text shaper
// and its libraries with it (about 2 ms before main), which the first screen, drawn without text, does
// not need.
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/sdl/backends.h"
#include "engine/sdl/library.h"

#ifndef VANTARIS_TTF_LIBRARY
#define VANTARIS_TTF_LIBRARY "libSDL2_ttf-2.0.so.0"
#endif

namespace eng {

/// The font library's functions, looked up in the library once; `ok` when every one was found.
struct Ttf {
    bool ok = false;
#define VANTARIS_TTF_FUNCTIONS(X) \
    X(TTF_Init) X(TTF_Quit) X(TTF_OpenFont) X(TTF_CloseFont) X(TTF_RenderUTF8_Blended)
    VANTARIS_TTF_FUNCTIONS(VANTARIS_LIBRARY_POINTER)
};

namespace {

constexpr int kMaxPointSize = 512;

/// Loads the library on first use; nullptr (logged once) when it cannot be loaded.
const Ttf* ttf() {
    static const Ttf loaded = [] {
        Ttf t;
        VANTARIS_LIBRARY_LOAD(t, VANTARIS_TTF_LIBRARY, VANTARIS_TTF_FUNCTIONS);
        if (!t.ok)
            eng::log_error("no TrueType fonts: cannot load %s: %s", VANTARIS_TTF_LIBRARY, SDL_GetError());
        return t;
    }();
    return loaded.ok ? &loaded : nullptr;
}

}  // namespace

SdlFontBackend::~SdlFontBackend() {
    if (!ttf_) return;
    for (auto& [key, font] : fonts_) ttf_->TTF_CloseFont(font);
    ttf_->TTF_Quit();
}

Image SdlFontBackend::render(const std::string& font_file, float point_size, const std::string& text) {
    Image img;
    if (!tried_) {
        tried_ = true;
        const Ttf* lib = ttf();
        if (lib && lib->TTF_Init() == 0)
            ttf_ = lib;
        else if (lib)
            eng::log_error("no TrueType fonts: %s", SDL_GetError());
    }
    if (!ttf_) return img;  // the label logs the font once
    const int size = std::clamp(int(std::lround(point_size)), 1, kMaxPointSize);
    auto key = std::make_pair(font_file, size);
    auto it = fonts_.find(key);
    if (it == fonts_.end()) it = fonts_.emplace(key, ttf_->TTF_OpenFont(font_file.c_str(), size)).first;
    if (!it->second) return img;  // the label logs the font once
    SDL_Surface* glyphs =
        ttf_->TTF_RenderUTF8_Blended(it->second, text.c_str(), SDL_Color{255, 255, 255, 255});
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
