// Our PNG writer: what it writes decodes (through libpng, our decoder) to exactly the pixels given,
// whatever the shape, the number of bands and the row order; bad input and failed writes say false.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/png_write.h"
#include "engine/core/texture.h"

namespace {

enum class Content { random, flat, gradient };

/// Pixels top row first, as the decoder gives them back.
eng::Image picture(int width, int height, Content content) {
    eng::Image img;
    img.width = width;
    img.height = height;
    img.rgba.resize(size_t(width) * height * 4);
    uint32_t seed = uint32_t(width * 7919 + height);
    for (size_t i = 0; i < img.rgba.size(); ++i) {
        const size_t x = (i / 4) % size_t(width), y = i / 4 / size_t(width);
        seed = seed * 1664525u + 1013904223u;
        switch (content) {
            case Content::random:
                img.rgba[i] = uint8_t(seed >> 24);
                break;
            case Content::flat:
                img.rgba[i] = uint8_t(i % 4 == 3 ? 255 : 40 * (i % 4 + 1));
                break;
            case Content::gradient:
                img.rgba[i] = uint8_t(x * (i % 4 + 1) + y * 3 + (seed >> 30));
                break;
        }
    }
    return img;
}

/// The same pixels with the bottom row first, as a render target keeps them.
std::vector<uint8_t> bottom_first(const eng::Image& img) {
    std::vector<uint8_t> out(img.rgba.size());
    const size_t row = size_t(img.width) * 4;
    for (int y = 0; y < img.height; ++y)
        std::copy_n(img.rgba.begin() + long(row * y), row, out.begin() + long(row * (img.height - 1 - y)));
    return out;
}

struct Shape {
    const char* what;
    int width, height;
    int threads;  ///< 0: the writer picks
    eng::RowOrder order;
    Content content;
};

constexpr Shape kShapes[] = {
    {"one pixel", 1, 1, 0, eng::RowOrder::top_first, Content::random},
    {"one column", 1, 300, 0, eng::RowOrder::bottom_first, Content::gradient},
    {"one row", 500, 1, 0, eng::RowOrder::top_first, Content::gradient},
    {"bands of unequal height", 61, 97, 4, eng::RowOrder::top_first, Content::random},
    {"more threads than rows", 33, 5, 8, eng::RowOrder::bottom_first, Content::random},
    {"flat, on one thread", 64, 64, 1, eng::RowOrder::top_first, Content::flat},
    {"a photo's size, bottom row first", 768, 1024, 0, eng::RowOrder::bottom_first, Content::gradient},
    {"a photo's size of noise", 768, 1024, 0, eng::RowOrder::top_first, Content::random},
};

TEST(PngWrite, DecodesToTheSamePixels) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.what);
        const eng::Image img = picture(s.width, s.height, s.content);
        const std::vector<uint8_t> flipped = bottom_first(img);
        const uint8_t* pixels = s.order == eng::RowOrder::top_first ? img.rgba.data() : flipped.data();
        std::vector<uint8_t> png;
        ASSERT_TRUE(eng::encode_png({.width = s.width, .height = s.height, .rgba = pixels, .order = s.order},
                                    png, s.threads));
        eng::Image back;
        ASSERT_TRUE(eng::decode_png_memory(png.data(), png.size(), back));
        EXPECT_EQ(back.width, s.width);
        EXPECT_EQ(back.height, s.height);
        EXPECT_TRUE(back.rgba == img.rgba) << "the pixels differ";
    }
}

TEST(PngWrite, RefusesBadInput) {
    const std::vector<uint8_t> pixels(64, 7);
    const struct {
        const char* what;
        eng::PngPixels p;
    } bad[] = {
        {"no buffer", {.width = 2, .height = 2, .rgba = nullptr}},
        {"no width", {.width = 0, .height = 2, .rgba = pixels.data()}},
        {"negative height", {.width = 2, .height = -3, .rgba = pixels.data()}},
        {"rows too long", {.width = INT_MAX, .height = 1, .rgba = pixels.data()}},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.what);
        std::vector<uint8_t> png(10, 1);
        EXPECT_FALSE(eng::encode_png(b.p, png));
        EXPECT_TRUE(png.empty());
        std::FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(eng::write_png(f, b.p));
        EXPECT_EQ(std::ftell(f), 0) << "something was written";
        std::fclose(f);
    }
    EXPECT_FALSE(eng::write_png(nullptr, {.width = 2, .height = 2, .rgba = pixels.data()}));
}

// A full device (ENOSPC on every write, as the fault tests' shim makes a data folder): the stream
// writer notices its first failed write, the file writer the failed close of a small file.
TEST(PngWrite, AFailedWriteIsReported) {
    const eng::Image img = picture(256, 256, Content::random);
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(eng::write_png(full, {.width = img.width, .height = img.height, .rgba = img.rgba.data()}));
    std::fclose(full);
    EXPECT_FALSE(eng::encode_png_file("/dev/full", picture(2, 2, Content::flat)));
}

}  // namespace
