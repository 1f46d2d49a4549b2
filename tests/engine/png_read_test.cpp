// Our PNG reader (the browser build's) against libpng (the native build's): the same pixels and the same
// "can be transparent" for every colour type, depth, filter and interlacing a file can have, and for
// every image the game ships; damaged, truncated and oversized files are refused without reading past
// the bytes given.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/png_read.h"
#include "engine/core/texture.h"

namespace {

constexpr eng::PngLimits kLimits{.max_side = 8192, .max_pixels = 4096ull * 4096ull};

using Bytes = std::vector<uint8_t>;

void put32(Bytes& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

void chunk(Bytes& out, const char* type, const Bytes& body) {
    put32(out, uint32_t(body.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    put32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

struct Kind {
    const char* what;
    int colour, depth;
    bool interlaced;
    bool transparency;  ///< a tRNS chunk (palette alphas, or a transparent grey / RGB)
    uint32_t width, height;
};

int channels(int colour) { return colour == 0 || colour == 3 ? 1 : colour == 2 ? 3 : colour == 4 ? 2 : 4; }

/// A file of the kind with made-up samples; each row gets the next filter in turn (the filtered
/// bytes are whatever they come out as: the reader must undo each filter exactly).
Bytes make_png(const Kind& k, size_t palette_entries = 6) {
    const int bits = channels(k.colour) * k.depth;
    const int max_sample = k.colour == 3 ? 5 : (1 << k.depth) - 1;  // 6 palette entries
    uint32_t seed = k.width * 31 + k.height * 7 + uint32_t(bits);
    auto next = [&seed, max_sample] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % uint32_t(max_sample + 1);
    };
    // The samples of every pixel, then each pass packed into rows.
    std::vector<std::vector<uint32_t>> pixels(size_t(k.width) * k.height);
    for (auto& p : pixels)
        for (int c = 0; c < channels(k.colour); ++c) p.push_back(next());
    struct Pass {
        uint32_t x0, y0, dx, dy;
    };
    const std::vector<Pass> passes =
        k.interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                         {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                     : std::vector<Pass>{{0, 0, 1, 1}};
    Bytes raw;
    int filter = 0;
    const size_t step = size_t(std::max(1, bits / 8));
    for (const Pass& pass : passes) {
        Bytes above;
        for (uint32_t y = pass.y0; y < k.height; y += pass.dy) {
            Bytes row;
            size_t bit = 0;
            for (uint32_t x = pass.x0; x < k.width; x += pass.dx) {
                for (uint32_t s : pixels[size_t(y) * k.width + x]) {
                    if (k.depth == 16) {
                        row.push_back(uint8_t(s >> 8));
                        row.push_back(uint8_t(s));
                    } else {
                        if (bit % 8 == 0) row.push_back(0);
                        row.back() |= uint8_t(s << (8 - k.depth - int(bit % 8)));
                    }
                    bit += size_t(k.depth);
                }
            }
            if (row.empty()) continue;
            if (above.empty()) above.assign(row.size(), 0);
            Bytes coded(row.size());
            for (size_t i = 0; i < row.size(); ++i) {
                const int a = i >= step ? row[i - step] : 0, b = above[i],
                          c = i >= step ? above[i - step] : 0;
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                const int predicted[5] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
                coded[i] = uint8_t(row[i] - predicted[filter]);
            }
            raw.push_back(uint8_t(filter));
            raw.insert(raw.end(), coded.begin(), coded.end());
            filter = (filter + 1) % 5;
            above = row;
        }
    }
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header;
    put32(header, k.width);
    put32(header, k.height);
    header.insert(header.end(), {uint8_t(k.depth), uint8_t(k.colour), 0, 0, uint8_t(k.interlaced)});
    chunk(out, "IHDR", header);
    chunk(out, "tEXt", Bytes{'a', 0, 'b'});  // an ancillary chunk both pass over
    if (k.colour == 3) {
        const Bytes palette = {10, 20, 30, 250, 0, 0, 0, 255, 0, 1, 2, 3, 200, 200, 200, 9, 99, 199};
        chunk(out, "PLTE", Bytes(palette.begin(), palette.begin() + long(3 * palette_entries)));
    }
    if (k.transparency) {
        if (k.colour == 3) chunk(out, "tRNS", {0, 128, 255, 7});  // the last two entries stay opaque
        if (k.colour == 0) chunk(out, "tRNS", {0, 1});
        if (k.colour == 2) chunk(out, "tRNS", {0, 1, 0, 0, 0, 1});
    }
    uLongf packed_size = compressBound(uLong(raw.size()));
    Bytes packed(packed_size);
    compress2(packed.data(), &packed_size, raw.data(), uLong(raw.size()), 9);
    packed.resize(packed_size);
    // The image data split over several chunks, as encoders do.
    for (size_t at = 0; at < packed.size(); at += 97)
        chunk(out, "IDAT",
              Bytes(packed.begin() + long(at), packed.begin() + long(std::min(packed.size(), at + 97))));
    chunk(out, "IEND", {});
    return out;
}

/// The reader a few bytes of image data a step (rows cut anywhere, passes met mid-step): what it
/// ends with (done or failed), its image in `out`.
eng::PngReader::Status read_in_steps(const Bytes& file, size_t bytes, eng::Image& out, bool& opaque) {
    eng::PngReader reader;
    eng::PngReader::Status status = reader.begin(file.data(), file.size(), kLimits);
    while (status == eng::PngReader::Status::more) status = reader.step(bytes);
    out = reader.take();
    opaque = reader.opaque();
    return status;
}

void expect_as_libpng(const Bytes& file, const std::string& what,
                      std::initializer_list<size_t> steps = {1, 7, 4096}) {
    eng::Image ours, theirs;
    bool has_alpha = false;
    ASSERT_TRUE(eng::decode_png_memory(file.data(), file.size(), theirs)) << what << ": libpng refuses it";
    ASSERT_TRUE(eng::read_png(file.data(), file.size(), kLimits, ours, has_alpha)) << what;
    EXPECT_EQ(ours.width, theirs.width) << what;
    EXPECT_EQ(ours.height, theirs.height) << what;
    EXPECT_TRUE(ours.rgba == theirs.rgba) << what << ": other pixels";
    EXPECT_EQ(!has_alpha || eng::image_is_opaque(ours), theirs.opaque) << what;
    for (size_t bytes : steps) {
        eng::Image stepped;
        bool opaque = false;
        ASSERT_EQ(read_in_steps(file, bytes, stepped, opaque), eng::PngReader::Status::done) << what;
        EXPECT_TRUE(stepped.rgba == theirs.rgba && stepped.width == theirs.width)
            << what << ": other pixels in steps of " << bytes;
        EXPECT_EQ(opaque, theirs.opaque) << what << " in steps of " << bytes;
    }
}

// Every colour type at every depth, interlaced and not, with and without transparency; sizes that
// leave interlacing passes empty and rows that end inside a byte.
const Kind kKinds[] = {
    {"grey 1 bit", 0, 1, false, false, 13, 5},        {"grey 2 bits", 0, 2, true, false, 9, 9},
    {"grey 4 bits, key", 0, 4, false, true, 7, 3},    {"grey 8 bits, key", 0, 8, true, true, 17, 11},
    {"grey 16 bits", 0, 16, false, false, 5, 4},      {"RGB 8 bits", 2, 8, false, false, 12, 7},
    {"RGB 8 bits, key", 2, 8, true, true, 3, 2},      {"RGB 16 bits", 2, 16, true, false, 6, 6},
    {"palette 1 bit", 3, 1, false, false, 11, 3},     {"palette 2 bits, alphas", 3, 2, true, true, 10, 10},
    {"palette 4 bits", 3, 4, false, false, 5, 5},     {"palette 8 bits, alphas", 3, 8, false, true, 33, 9},
    {"grey + alpha 8 bits", 4, 8, true, false, 8, 8}, {"grey + alpha 16 bits", 4, 16, false, false, 4, 9},
    {"RGBA 8 bits", 6, 8, false, false, 20, 6},       {"RGBA 8 bits interlaced", 6, 8, true, false, 1, 1},
    {"RGBA 16 bits", 6, 16, true, false, 7, 13},
};

TEST(PngRead, EveryKindOfFileGivesLibpngsPixels) {
    for (const Kind& k : kKinds) {
        // Sixteen bits: libpng's simplified reader takes such samples as linear light and converts
        // them; ours keeps their high byte. The game ships none: only the size and that it reads.
        if (k.depth == 16) {
            const Bytes file = make_png(k);
            eng::Image img;
            bool has_alpha = false;
            ASSERT_TRUE(eng::read_png(file.data(), file.size(), kLimits, img, has_alpha)) << k.what;
            EXPECT_EQ(img.width, int(k.width));
            EXPECT_EQ(has_alpha, k.colour >= 4) << k.what;
            continue;
        }
        expect_as_libpng(make_png(k), k.what);
    }
}

TEST(PngRead, EveryImageTheGameShipsGivesLibpngsPixels) {
    size_t count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(VANTARIS_RESOURCES)) {
        if (entry.path().extension() != ".png") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        expect_as_libpng(file, entry.path().string(), {65536});
        ++count;
    }
    EXPECT_GT(count, 100u);
}

TEST(PngRead, DamagedTruncatedAndOversizedFilesAreRefused) {
    const Bytes good = make_png({"palette", 3, 4, true, true, 9, 7});
    eng::Image img;
    bool has_alpha = false;
    ASSERT_TRUE(eng::read_png(good.data(), good.size(), kLimits, img, has_alpha));
    // Cut anywhere before its end: refused, nothing read past the cut (the sanitizer build watches).
    for (size_t cut = 0; cut < good.size(); ++cut) {
        const Bytes part(good.begin(), good.begin() + long(cut));
        EXPECT_FALSE(eng::read_png(part.data(), part.size(), kLimits, img, has_alpha)) << "cut at " << cut;
        EXPECT_TRUE(img.empty());
        bool opaque = false;
        EXPECT_EQ(read_in_steps(part, 3, img, opaque), eng::PngReader::Status::failed) << "cut at " << cut;
        EXPECT_TRUE(img.empty());
    }
    // One byte changed in each critical chunk: its CRC no longer matches.
    const size_t ihdr = 8 + 8 + 2, first_idat = good.size() - 12 - 12;
    for (size_t at : {ihdr, first_idat}) {
        Bytes bad = good;
        bad[at] ^= 0x10;
        EXPECT_FALSE(eng::read_png(bad.data(), bad.size(), kLimits, img, has_alpha)) << "changed at " << at;
    }
    // A damaged ancillary chunk is passed over.
    Bytes note = good;
    note[8 + 25 + 8] ^= 1;  // tEXt's first byte
    EXPECT_TRUE(eng::read_png(note.data(), note.size(), kLimits, img, has_alpha));
    // Larger than the limits allow, before any pixel memory is taken.
    const Bytes wide = make_png({"wide", 0, 1, false, false, 300, 2});
    EXPECT_FALSE(
        eng::read_png(wide.data(), wide.size(), {.max_side = 299, .max_pixels = 1u << 20}, img, has_alpha));
    EXPECT_FALSE(
        eng::read_png(wide.data(), wide.size(), {.max_side = 8192, .max_pixels = 599}, img, has_alpha));
    // A palette index past the palette's end, and no PNG at all.
    const Bytes past = make_png({"palette 8 bits", 3, 8, false, false, 8, 8}, 2);
    EXPECT_FALSE(eng::read_png(past.data(), past.size(), kLimits, img, has_alpha));
    bool opaque = false;
    EXPECT_EQ(read_in_steps(past, 5, img, opaque), eng::PngReader::Status::failed);
    const Bytes png = {0x89, 'P', 'N', 'G'};
    EXPECT_FALSE(eng::read_png(png.data(), png.size(), kLimits, img, has_alpha));
    EXPECT_FALSE(eng::read_png(nullptr, 0, kLimits, img, has_alpha));
}

}  // namespace
