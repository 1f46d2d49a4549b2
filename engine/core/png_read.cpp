// The PNG reader: chunks checked, then the image data inflated into its exact size a piece at a time,
// each whole row unfiltered and its pixels expanded to RGBA8 as soon as it is there. Nothing is read or
// written outside the buffers whose sizes the header fixes, whatever the file says.
#include "engine/core/png_read.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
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

/// Undoes the filter of one row of `bytes` bytes (after its filter byte at `data`), in place; `above`
/// is the row above, unfiltered (zeros above the first); `step` is the distance to the same byte of the
/// pixel before.
bool unfilter(uint8_t* data, const uint8_t* above, size_t bytes, size_t step) {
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

}  // namespace

// The file's chunks as checked by begin(), then the image data inflated into `raw` a piece at a time;
// each row that is whole is unfiltered and expanded into the image as soon as it is there.
struct PngReader::State {
    Header h;
    Colours colours;
    bool transparency = false;
    std::vector<std::pair<const uint8_t*, size_t>> idat;
    size_t next_idat = 0;
    z_stream z{};
    bool z_open = false;
    int z_status = Z_OK;
    std::unique_ptr<uint8_t[]> raw;    ///< not cleared: every byte is inflated before it is read
    std::vector<uint8_t> zeros, line;  ///< the row above the first; one row expanded
    size_t raw_size = 0, inflated = 0;
    // The next row to expand: pass, row in it, its start in `raw`.
    const Pass* passes = &kWhole;
    size_t pass_total = 1, pass = 0, at = 0;
    uint32_t row = 0;
    uint8_t alphas = 255;  ///< every expanded alpha ANDed: 255 while all are opaque
    Image img;

    ~State() {
        if (z_open) inflateEnd(&z);
    }

    /// Inflates until `raw` holds `until` bytes (or all it can); false on a fault or data that ends early.
    bool inflate_to(size_t until) {
        z.next_out = raw.get() + inflated;
        z.avail_out = uInt(until - inflated);
        while (z.avail_out > 0) {
            if (z_status == Z_STREAM_END) return false;  // ended before the image was whole
            if (z.avail_in == 0) {
                if (next_idat == idat.size()) return false;  // truncated
                z.next_in = const_cast<Bytef*>(idat[next_idat].first);
                z.avail_in = uInt(idat[next_idat].second);
                ++next_idat;
                continue;
            }
            z_status = inflate(&z, Z_NO_FLUSH);
            if (z_status != Z_OK && z_status != Z_STREAM_END) return false;
        }
        inflated = until;
        return true;
    }

    /// Unfilters and expands every whole row in `raw` from the next one on; false on a bad filter or index.
    bool expand_rows() {
        const size_t step = std::max<size_t>(1, h.bits_per_pixel() / 8);
        for (; pass < pass_total; ++pass, row = 0) {
            const Pass& p = passes[pass];
            const uint32_t w = pass_count(h.width, p.x0, p.dx), rows = pass_count(h.height, p.y0, p.dy);
            if (!w || !rows) continue;
            const size_t bytes = h.row_bytes(w);
            for (; row < rows; ++row, at += bytes + 1) {
                if (at + bytes + 1 > inflated) return true;  // the rest once it is inflated
                const uint8_t* above = row == 0 ? zeros.data() : raw.get() + at - bytes;
                if (!unfilter(raw.get() + at, above, bytes, step)) return false;
                const uint8_t* pixels = raw.get() + at + 1;
                if (!h.interlaced) {
                    // Rows in order: each appended to the pixels, which were not cleared first.
                    if (h.depth != 8 || h.colour != 6) {
                        if (!expand_row(h, colours, pixels, w, line.data(), 1)) return false;
                        pixels = line.data();
                    }
                    img.rgba.insert(img.rgba.end(), pixels, pixels + size_t(w) * 4);
                    for (uint32_t x = 0; x < w; ++x) alphas &= pixels[4 * size_t(x) + 3];
                    continue;
                }
                uint8_t* dest = img.rgba.data() + ((size_t(p.y0) + size_t(row) * p.dy) * h.width + p.x0) * 4;
                if (!expand_row(h, colours, pixels, w, dest, p.dx)) return false;
                for (uint32_t x = 0; x < w; ++x) alphas &= dest[4 * size_t(x) * p.dx + 3];
            }
        }
        return true;
    }
};

PngReader::PngReader() = default;
PngReader::~PngReader() = default;

PngReader::Status PngReader::fail() {
    state_.reset();
    return status_ = Status::failed;
}

PngReader::Status PngReader::begin(const uint8_t* data, size_t size, const PngLimits& limits) {
    state_ = std::make_unique<State>();
    status_ = Status::more;
    if (!data || size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0)
        return fail();
    State& s = *state_;
    Header& h = s.h;
    Colours& colours = s.colours;
    bool header = false, ended = false;
    for (size_t at = sizeof kSignature; !ended;) {
        if (size - at < 12) return fail();  // truncated before IEND
        const uint32_t length = be32(data + at), type = be32(data + at + 4);
        if (length > 0x7fffffffu || size - at - 12 < length) return fail();
        const uint8_t* body = data + at + 8;
        const bool critical = !(data[at + 4] & 0x20);
        const bool intact =
            uint32_t(crc32(crc32(0, nullptr, 0), data + at + 4, length + 4)) == be32(body + length);
        at += size_t(length) + 12;
        if (!intact) {
            if (critical) return fail();
            continue;  // a damaged note on the side is passed over, as other readers do
        }
        if (!header && type != chunk_type("IHDR")) return fail();
        if (type == chunk_type("IHDR")) {
            if (header || length != 13) return fail();
            header = true;
            h.width = be32(body);
            h.height = be32(body + 4);
            h.depth = body[8];
            h.colour = body[9];
            h.interlaced = body[12] == 1;
            if (h.width == 0 || h.height == 0 || h.width > limits.max_side || h.height > limits.max_side ||
                uint64_t(h.width) * h.height > limits.max_pixels || !valid_depth(h.colour, h.depth) ||
                body[10] != 0 || body[11] != 0 || body[12] > 1)
                return fail();
        } else if (type == chunk_type("PLTE")) {
            if (length % 3 != 0 || length / 3 > 256 || length == 0 || !s.idat.empty()) return fail();
            colours.palette_size = length / 3;
            for (size_t i = 0; i < colours.palette_size; ++i)
                colours.palette[i] = {body[3 * i], body[3 * i + 1], body[3 * i + 2], 255};
        } else if (type == chunk_type("tRNS")) {
            if (h.colour == 3) {
                for (size_t i = 0; i < length && i < colours.palette_size; ++i)
                    colours.palette[i][3] = body[i];
                s.transparency = length > 0;
            } else if ((h.colour == 0 && length == 2) || (h.colour == 2 && length == 6)) {
                colours.key = s.transparency = true;
                for (size_t i = 0; i < length / 2; ++i)
                    colours.key_rgb[i] = uint16_t(body[2 * i] << 8 | body[2 * i + 1]);
            }
        } else if (type == chunk_type("IDAT")) {
            s.idat.emplace_back(body, length);
        } else if (type == chunk_type("IEND")) {
            ended = true;
        } else if (critical) {
            return fail();  // a critical chunk we do not know: the image cannot be read right
        }
    }
    if (s.idat.empty() || (h.colour == 3 && colours.palette_size == 0)) return fail();

    // Every pass's rows, each with its filter byte, one after the other.
    s.passes = h.interlaced ? kAdam7.data() : &kWhole;
    s.pass_total = h.interlaced ? kAdam7.size() : 1;
    size_t widest = 0;
    for (size_t p = 0; p < s.pass_total; ++p) {
        const uint32_t w = pass_count(h.width, s.passes[p].x0, s.passes[p].dx);
        const uint32_t rows = pass_count(h.height, s.passes[p].y0, s.passes[p].dy);
        if (w && rows) s.raw_size += size_t(rows) * (h.row_bytes(w) + 1);
        widest = std::max(widest, h.row_bytes(w));
    }
    if (inflateInit(&s.z) != Z_OK) return fail();
    s.z_open = true;
    s.raw.reset(new uint8_t[s.raw_size]);
    s.zeros.assign(widest, 0);
    s.img.width = int(h.width);
    s.img.height = int(h.height);
    // Interlaced, the passes fill the pixels all over; otherwise the rows are appended in order (a
    // new image's pixels cleared first would cost as much again as the copy).
    if (h.interlaced)
        s.img.rgba.resize(size_t(h.width) * h.height * 4);
    else
        s.img.rgba.reserve(size_t(h.width) * h.height * 4);
    s.line.resize(size_t(h.width) * 4);
    return status_;
}

PngReader::Status PngReader::step(size_t bytes) {
    if (status_ != Status::more) return status_;
    State& s = *state_;
    bytes = std::max<size_t>(bytes, 1);
    const size_t until = s.raw_size - s.inflated > bytes ? s.inflated + bytes : s.raw_size;
    if (!s.inflate_to(until) || !s.expand_rows()) return fail();
    if (s.inflated < s.raw_size) return status_;
    has_alpha_ = s.h.colour == 4 || s.h.colour == 6 || s.transparency;
    opaque_ = !has_alpha_ || s.alphas == 255;
    s.raw.reset();
    if (s.z_open) inflateEnd(&s.z);
    s.z_open = false;
    return status_ = Status::done;
}

Image PngReader::take() {
    if (status_ != Status::done || !state_) return Image{};
    Image out = std::move(state_->img);
    state_.reset();
    return out;
}

bool read_png(const uint8_t* data, size_t size, const PngLimits& limits, Image& out, bool& has_alpha) {
    out = Image{};
    has_alpha = false;
    PngReader reader;
    if (reader.begin(data, size, limits) == PngReader::Status::failed) return false;
    if (reader.step(SIZE_MAX) != PngReader::Status::done) return false;
    has_alpha = reader.has_alpha();
    out = reader.take();
    return true;
}

}  // namespace eng
