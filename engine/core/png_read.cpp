// The PNG reader: chunks checked, the image data inflated in one pass into its exact size, each row
// unfiltered, then every pixel expanded to RGBA8. Nothing is read or written outside the buffers whose
// sizes the header fixes, whatever the file says.
#include "engine/core/png_read.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "engine/core/texture.h"

namespace eng {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint32_t chunk_type(const char (&name)[5]) { return be32(reinterpret_cast<const uint8_t*>(name)); }

struct Header {
    uint32_t width = 0, height = 0;
    int depth = 0, colour = 0;
    bool interlaced = false;
    int channels() const { return colour == 0 ? 1 : colour == 2 ? 3 : colour == 3 ? 1 : colour == 4 ? 2 : 4; }
    size_t bits_per_pixel() const { return size_t(channels()) * size_t(depth); }
    /// The bytes of one filtered row of `w` pixels, its filter byte not counted.
    size_t row_bytes(uint32_t w) const { return (size_t(w) * bits_per_pixel() + 7) / 8; }
};

bool valid_depth(int colour, int depth) {
    switch (colour) {
        case 0:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6:
            return depth == 8 || depth == 16;
        default:
            return false;
    }
}

/// The seven passes of an interlaced image (x0, y0, dx, dy); one pass of every pixel otherwise.
struct Pass {
    uint32_t x0, y0, dx, dy;
};
constexpr std::array<Pass, 7> kAdam7 = {
    {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};
constexpr Pass kWhole = {0, 0, 1, 1};

uint32_t pass_count(uint32_t size, uint32_t start, uint32_t step) {
    return size > start ? (size - start + step - 1) / step : 0;
}

uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

/// Undoes the filters of `rows` rows of `bytes` bytes each (each after its filter byte), in place;
/// `step` is the distance to the same byte of the pixel before. The row above the first is zeros.
bool unfilter(uint8_t* data, uint32_t rows, size_t bytes, size_t step) {
    std::vector<uint8_t> zeros(bytes, 0);
    const uint8_t* above = zeros.data();
    for (uint32_t y = 0; y < rows; ++y) {
        const uint8_t filter = data[0];
        uint8_t* row = data + 1;
        const size_t first = std::min(step, bytes);
        switch (filter) {
            case 0:
                break;
            case 1:
                for (size_t i = step; i < bytes; ++i) row[i] = uint8_t(row[i] + row[i - step]);
                break;
            case 2:
                for (size_t i = 0; i < bytes; ++i) row[i] = uint8_t(row[i] + above[i]);
                break;
            case 3:
                for (size_t i = 0; i < first; ++i) row[i] = uint8_t(row[i] + (above[i] >> 1));
                for (size_t i = step; i < bytes; ++i)
                    row[i] = uint8_t(row[i] + ((row[i - step] + above[i]) >> 1));
                break;
            case 4:
                for (size_t i = 0; i < first; ++i) row[i] = uint8_t(row[i] + above[i]);
                for (size_t i = step; i < bytes; ++i)
                    row[i] = uint8_t(row[i] + paeth(row[i - step], above[i], above[i - step]));
                break;
            default:
                return false;
        }
        above = row;
        data += bytes + 1;
    }
    return true;
}

struct Colours {
    std::array<std::array<uint8_t, 4>, 256> palette{};
    size_t palette_size = 0;
    bool key = false;  ///< a transparent colour (grey or RGB, at the file's depth)
    uint16_t key_rgb[3] = {};
};

/// Sample `index` of a row at `depth` bits (1, 2, 4, 8 or 16; 16 gives the whole value).
uint32_t sample(const uint8_t* row, size_t index, int depth) {
    if (depth == 8) return row[index];
    if (depth == 16) return uint32_t(row[2 * index]) << 8 | row[2 * index + 1];
    const size_t bit = index * size_t(depth);
    return (row[bit / 8] >> (8 - depth - int(bit % 8))) & ((1u << depth) - 1);
}

/// A sample scaled to 8 bits: low depths stretched over 0-255, sixteen bits their high byte.
uint8_t to8(uint32_t v, int depth) {
    switch (depth) {
        case 1:
            return uint8_t(v * 255);
        case 2:
            return uint8_t(v * 85);
        case 4:
            return uint8_t(v * 17);
        case 16:
            return uint8_t(v >> 8);
        default:
            return uint8_t(v);
    }
}

/// Expands one unfiltered row of `count` pixels into RGBA8 at `out`, `step` pixels apart.
bool expand_row(const Header& h, const Colours& c, const uint8_t* row, uint32_t count, uint8_t* out,
                size_t step) {
    const int d = h.depth;
    if (d == 8 && h.colour == 6 && step == 1) {  // the common case: the row is the pixels
        std::memcpy(out, row, size_t(count) * 4);
        return true;
    }
    for (uint32_t x = 0; x < count; ++x, out += 4 * step) {
        switch (h.colour) {
            case 0: {
                const uint32_t g = sample(row, x, d);
                out[0] = out[1] = out[2] = to8(g, d);
                out[3] = c.key && g == c.key_rgb[0] ? 0 : 255;
                break;
            }
            case 2: {
                const uint32_t r = sample(row, 3 * size_t(x), d), g = sample(row, 3 * size_t(x) + 1, d),
                               b = sample(row, 3 * size_t(x) + 2, d);
                out[0] = to8(r, d);
                out[1] = to8(g, d);
                out[2] = to8(b, d);
                out[3] = c.key && r == c.key_rgb[0] && g == c.key_rgb[1] && b == c.key_rgb[2] ? 0 : 255;
                break;
            }
            case 3: {
                const uint32_t i = sample(row, x, d);
                if (i >= c.palette_size) return false;  // an index past the palette
                std::memcpy(out, c.palette[i].data(), 4);
                break;
            }
            case 4:
                out[0] = out[1] = out[2] = to8(sample(row, 2 * size_t(x), d), d);
                out[3] = to8(sample(row, 2 * size_t(x) + 1, d), d);
                break;
            default:
                for (int k = 0; k < 4; ++k) out[k] = to8(sample(row, 4 * size_t(x) + size_t(k), d), d);
                break;
        }
    }
    return true;
}

/// Inflates the image data (the IDAT chunks' bytes in order) into exactly `size` bytes.
bool inflate_all(const std::vector<std::pair<const uint8_t*, size_t>>& parts, std::vector<uint8_t>& out,
                 size_t size) {
    out.resize(size);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_out = out.data();
    z.avail_out = uInt(size);
    int status = Z_OK;
    for (const auto& [bytes, length] : parts) {
        z.next_in = const_cast<Bytef*>(bytes);
        z.avail_in = uInt(length);
        while (z.avail_in > 0 && z.avail_out > 0 && status == Z_OK) status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK || z.avail_out == 0)
            break;  // the end, a fault, or every byte there (extra ignored)
    }
    const bool whole = z.avail_out == 0 && (status == Z_OK || status == Z_STREAM_END);
    inflateEnd(&z);
    return whole;
}

}  // namespace

bool read_png(const uint8_t* data, size_t size, const PngLimits& limits, Image& out, bool& has_alpha) {
    out = Image{};
    has_alpha = false;
    if (!data || size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0)
        return false;
    Header h;
    Colours colours;
    std::vector<std::pair<const uint8_t*, size_t>> idat;
    bool header = false, ended = false, transparency = false;
    for (size_t at = sizeof kSignature; !ended;) {
        if (size - at < 12) return false;  // truncated before IEND
        const uint32_t length = be32(data + at), type = be32(data + at + 4);
        if (length > 0x7fffffffu || size - at - 12 < length) return false;
        const uint8_t* body = data + at + 8;
        const bool critical = !(data[at + 4] & 0x20);
        const bool intact =
            uint32_t(crc32(crc32(0, nullptr, 0), data + at + 4, length + 4)) == be32(body + length);
        at += size_t(length) + 12;
        if (!intact) {
            if (critical) return false;
            continue;  // a damaged note on the side is passed over, as other readers do
        }
        if (!header && type != chunk_type("IHDR")) return false;
        if (type == chunk_type("IHDR")) {
            if (header || length != 13) return false;
            header = true;
            h.width = be32(body);
            h.height = be32(body + 4);
            h.depth = body[8];
            h.colour = body[9];
            h.interlaced = body[12] == 1;
            if (h.width == 0 || h.height == 0 || h.width > limits.max_side || h.height > limits.max_side ||
                uint64_t(h.width) * h.height > limits.max_pixels || !valid_depth(h.colour, h.depth) ||
                body[10] != 0 || body[11] != 0 || body[12] > 1)
                return false;
        } else if (type == chunk_type("PLTE")) {
            if (length % 3 != 0 || length / 3 > 256 || length == 0 || !idat.empty()) return false;
            colours.palette_size = length / 3;
            for (size_t i = 0; i < colours.palette_size; ++i)
                colours.palette[i] = {body[3 * i], body[3 * i + 1], body[3 * i + 2], 255};
        } else if (type == chunk_type("tRNS")) {
            if (h.colour == 3) {
                for (size_t i = 0; i < length && i < colours.palette_size; ++i)
                    colours.palette[i][3] = body[i];
                transparency = length > 0;
            } else if ((h.colour == 0 && length == 2) || (h.colour == 2 && length == 6)) {
                colours.key = transparency = true;
                for (size_t i = 0; i < length / 2; ++i)
                    colours.key_rgb[i] = uint16_t(body[2 * i] << 8 | body[2 * i + 1]);
            }
        } else if (type == chunk_type("IDAT")) {
            idat.emplace_back(body, length);
        } else if (type == chunk_type("IEND")) {
            ended = true;
        } else if (critical) {
            return false;  // a critical chunk we do not know: the image cannot be read right
        }
    }
    if (idat.empty() || (h.colour == 3 && colours.palette_size == 0)) return false;

    // Every pass's rows, each with its filter byte, one after the other.
    const Pass* passes = h.interlaced ? kAdam7.data() : &kWhole;
    const size_t pass_total = h.interlaced ? kAdam7.size() : 1;
    size_t raw_size = 0;
    for (size_t p = 0; p < pass_total; ++p) {
        const uint32_t w = pass_count(h.width, passes[p].x0, passes[p].dx);
        const uint32_t rows = pass_count(h.height, passes[p].y0, passes[p].dy);
        if (w && rows) raw_size += size_t(rows) * (h.row_bytes(w) + 1);
    }
    std::vector<uint8_t> raw;
    if (!inflate_all(idat, raw, raw_size)) return false;

    Image img;
    img.width = int(h.width);
    img.height = int(h.height);
    img.rgba.resize(size_t(h.width) * h.height * 4);
    const size_t step = std::max<size_t>(1, h.bits_per_pixel() / 8);
    uint8_t* at = raw.data();
    for (size_t p = 0; p < pass_total; ++p) {
        const Pass& pass = passes[p];
        const uint32_t w = pass_count(h.width, pass.x0, pass.dx),
                       rows = pass_count(h.height, pass.y0, pass.dy);
        if (!w || !rows) continue;
        const size_t bytes = h.row_bytes(w);
        if (!unfilter(at, rows, bytes, step)) return false;
        for (uint32_t y = 0; y < rows; ++y, at += bytes + 1) {
            uint8_t* dest =
                img.rgba.data() + ((size_t(pass.y0) + size_t(y) * pass.dy) * h.width + pass.x0) * 4;
            if (!expand_row(h, colours, at + 1, w, dest, pass.dx)) return false;
        }
    }
    has_alpha = h.colour == 4 || h.colour == 6 || transparency;
    out = std::move(img);
    return true;
}

}  // namespace eng
