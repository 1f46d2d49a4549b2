// The banded PNG writer. Each band of rows is filtered (per row, the cheapest of Sub / Up / Paeth by
// the sum of the filtered bytes as signed values) and deflated as a raw stream of its own; every band
// but the last ends on a sync flush, so the streams simply concatenate, and the zlib header and the
// Adler-32 of the whole (combined from the bands') go around them. A band's first row filters against
// the row above it in the caller's buffer, so the bands share nothing and need no copy of the pixels.
#include "engine/core/png_write.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/core/threads.h"

namespace eng {

namespace {

/// Threads at once, the caller's included.
constexpr int kMaxThreads = 8;
/// Bands when their number is chosen from the size: twice the threads, so that whoever finishes
/// first takes another (the rows of a picture differ in cost), each of at least kMinBandRows rows
/// (below that, waking a thread costs more than it saves).
constexpr int kMaxBands = 2 * kMaxThreads;
constexpr int kMinBandRows = 32;
/// Level 1 (the fastest search) with the default strategy: on filtered photos it gives about what
/// libpng's fast setting gives (level 3, no filter).
constexpr int kLevel = 1;
/// Rows filtered at once before they are handed to deflate.
constexpr int kRowsPerChunk = 8;
/// zlib counts bytes in 32 bits: a band holds at most this much, a chunk of rows far less.
constexpr uint64_t kMaxBandBytes = 1ull << 30;
constexpr int kMaxWidth = 1 << 24;
constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
/// A zlib header for a 32 KiB window and the fastest level (its check bits make it a multiple of 31).
constexpr std::array<uint8_t, 2> kZlibHeader = {0x78, 0x01};

/// The filters tried, by their number in the file, in the order filter_row() tries them.
enum Filter : uint8_t { kSub = 1, kUp = 2, kPaeth = 4 };
constexpr std::array<Filter, 3> kFilters = {kSub, kUp, kPaeth};

int absolute(int v) { return v < 0 ? -v : v; }

uint8_t paeth(int a, int b, int c) {
    const int pa = absolute(b - c), pb = absolute(a - c), pc = absolute(b - c + a - c);
    const int b_or_c = pb <= pc ? b : c;
    return uint8_t((pa <= pb) & (pa <= pc) ? a : b_or_c);
}

uint32_t cost(uint8_t filtered) { return uint32_t(absolute(int8_t(filtered))); }

// The costs are summed eight bytes at a time in 16-bit lanes (GCC's and Clang's vector types, one
// SIMD register wherever there is SIMD); filtered bytes stay in -255..255 there.
constexpr size_t kLanes = 8;
using Lanes = int16_t __attribute__((vector_size(2 * kLanes)));
using Bytes = uint8_t __attribute__((vector_size(kLanes)));

Lanes load(const uint8_t* p) {
    Bytes b;
    std::memcpy(&b, p, sizeof b);
    return __builtin_convertvector(b, Lanes);
}

Lanes absolute(Lanes v) {
    const Lanes negative = v < 0;  // all ones where true
    return (v ^ negative) - negative;
}

Lanes pick(Lanes mask, Lanes yes, Lanes no) { return (yes & mask) | (no & ~mask); }

/// |int8(d)| for d in -255..255: the difference as the filtered byte holds it, taken as signed.
Lanes byte_cost(Lanes d) {
    const Lanes a = absolute(d), wrapped = 256 - a;
    return pick(a < wrapped, a, wrapped);
}

void store(uint8_t* p, Lanes v) {
    const Bytes b = __builtin_convertvector(v, Bytes);  // modulo 256, as a filtered byte
    std::memcpy(p, &b, sizeof b);
}

/// Filters a row of `n` bytes (`up` the row above, zeros for the first row) with each filter into
/// `out` (in kFilters' order) and returns what each costs: the sum of the filtered bytes taken as
/// signed values, the usual measure of how well they deflate.
std::array<uint32_t, 3> filter_row(const uint8_t* row, const uint8_t* up, size_t n,
                                   const std::array<uint8_t*, 3>& out) {
    std::array<uint32_t, 3> costs{};
    auto put = [&](size_t i, uint8_t left, uint8_t corner) {
        const std::array<uint8_t, 3> f = {uint8_t(row[i] - left), uint8_t(row[i] - up[i]),
                                          uint8_t(row[i] - paeth(left, up[i], corner))};
        for (size_t k = 0; k < 3; ++k) {
            out[k][i] = f[k];
            costs[k] += cost(f[k]);
        }
    };
    for (size_t i = 0; i < 4; ++i) put(i, 0, 0);
    size_t i = 4;
    // At most 128 a lane a step: 255 steps fit in 16 bits.
    constexpr size_t kSteps = 255;
    while (i + kLanes <= n) {
        Lanes s{}, v{}, d{};
        for (size_t step = 0; step < kSteps && i + kLanes <= n; ++step, i += kLanes) {
            const Lanes x = load(row + i), left = load(row + i - 4), above = load(up + i),
                        corner = load(up + i - 4);
            const Lanes pa = absolute(above - corner), pb = absolute(left - corner),
                        pc = absolute(above - corner + left - corner);
            const Lanes predicted = pick((pa <= pb) & (pa <= pc), left, pick(pb <= pc, above, corner));
            store(out[0] + i, x - left);
            store(out[1] + i, x - above);
            store(out[2] + i, x - predicted);
            s += byte_cost(x - left);
            v += byte_cost(x - above);
            d += byte_cost(x - predicted);
        }
        for (size_t lane = 0; lane < kLanes; ++lane) {
            costs[0] += uint16_t(s[lane]);
            costs[1] += uint16_t(v[lane]);
            costs[2] += uint16_t(d[lane]);
        }
    }
    for (; i < n; ++i) put(i, row[i - 4], up[i - 4]);
    return costs;
}

/// The pixels' rows as the file orders them (top first), whatever their order in the buffer.
struct Rows {
    const uint8_t* rgba;
    size_t bytes;  ///< per row
    int height;
    RowOrder order;
    const uint8_t* row(int y) const {
        return rgba + bytes * size_t(order == RowOrder::top_first ? y : height - 1 - y);
    }
};

/// One band's share of the stream: its deflated bytes, their CRC-32, and the Adler-32 and length of
/// the filtered bytes that went in.
struct Band {
    int first = 0, rows = 0;
    bool last = false;
    std::vector<uint8_t> out;
    uint32_t crc = 0;
    uint32_t adler = 0;
    size_t raw_bytes = 0;
    bool ok = false;
};

/// Hands `in` to deflate, growing the band's output whenever it runs out of room.
bool deflate_into(z_stream& z, Band& band, uint8_t* in, size_t size, int flush) {
    z.next_in = in;
    z.avail_in = uInt(size);
    for (;;) {
        if (z.avail_out == 0) {
            const size_t used = band.out.size();
            band.out.resize(used * 2);
            z.next_out = band.out.data() + used;
            z.avail_out = uInt(band.out.size() - used);
        }
        const int r = deflate(&z, flush);
        if (r == Z_STREAM_ERROR) return false;
        if (flush == Z_FINISH ? r == Z_STREAM_END : z.avail_in == 0 && z.avail_out != 0) return true;
    }
}

void encode_band(const Rows& rows, Band& band) {
    z_stream z{};
    if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    const size_t line = rows.bytes + 1;
    band.raw_bytes = line * size_t(band.rows);
    // A guess that holds the game's pictures (they deflate to well under a quarter); deflate_into()
    // grows it for noisier ones. Sized for the worst case, every band would clear megabytes first.
    band.out.resize(band.raw_bytes / 4 + 4096);
    z.next_out = band.out.data();
    z.avail_out = uInt(band.out.size());
    // Filtered rows waiting for deflate, and two rows for the filters that may lose.
    std::vector<uint8_t> chunk(line * kRowsPerChunk + 2 * rows.bytes);
    uint8_t* spare = chunk.data() + line * kRowsPerChunk;
    const std::vector<uint8_t> zeros(rows.bytes, 0);
    band.adler = uint32_t(adler32(0, nullptr, 0));
    bool ok = true;
    for (int y = band.first, end = band.first + band.rows; ok && y < end;) {
        const int n = std::min(kRowsPerChunk, end - y);
        for (int i = 0; i < n; ++i, ++y) {
            const uint8_t* row = rows.row(y);
            const uint8_t* up = y > 0 ? rows.row(y - 1) : zeros.data();
            uint8_t* out = chunk.data() + line * size_t(i);
            // Sub is written in place; Up and Paeth beside the chunk, copied in if they win.
            const std::array<uint32_t, 3> costs =
                filter_row(row, up, rows.bytes, {out + 1, spare, spare + rows.bytes});
            const auto best = size_t(std::min_element(costs.begin(), costs.end()) - costs.begin());
            if (best > 0) std::memcpy(out + 1, spare + rows.bytes * (best - 1), rows.bytes);
            out[0] = kFilters[best];
        }
        const size_t size = line * size_t(n);
        band.adler = uint32_t(adler32_z(band.adler, chunk.data(), size));
        const int flush = y < end ? Z_NO_FLUSH : band.last ? Z_FINISH : Z_SYNC_FLUSH;
        ok = deflate_into(z, band, chunk.data(), size, flush);
    }
    band.out.resize(band.out.size() - z.avail_out);
    deflateEnd(&z);
    band.crc = uint32_t(crc32_z(0, band.out.data(), band.out.size()));
    band.ok = ok;
}

/// The number of bands for an image of `height` rows of `line` bytes once filtered.
int band_count(int height, size_t line, int threads) {
    if (!kEngineThreads) threads = 1;
    if (threads <= 0) threads = std::clamp(height / kMinBandRows, 1, kMaxBands);
    const uint64_t needed = (uint64_t(height) * line + kMaxBandBytes - 1) / kMaxBandBytes;
    return int(std::min<uint64_t>(std::max<uint64_t>(uint64_t(threads), needed), uint64_t(height)));
}

void put_u32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

/// Receives the file's bytes in order; remembers a failed write and ignores what follows it.
class Sink {
public:
    explicit Sink(std::FILE* f) : file_(f) {}
    explicit Sink(std::vector<uint8_t>& bytes) : bytes_(&bytes) {}
    void put(const uint8_t* data, size_t size) {
        if (size == 0) return;  // (empty parts may come without a buffer)
        if (bytes_)
            bytes_->insert(bytes_->end(), data, data + size);
        else if (ok_)
            ok_ = std::fwrite(data, 1, size, file_) == size;
    }
    bool ok() const { return ok_; }

private:
    std::FILE* file_ = nullptr;
    std::vector<uint8_t>* bytes_ = nullptr;
    bool ok_ = true;
};

/// One chunk: `head` and `tail` (short, may be empty) around `body`; the body's CRC is known already.
void put_chunk(Sink& sink, const char* type, const uint8_t* head, size_t head_size, const uint8_t* body,
               size_t body_size, uint32_t body_crc, const uint8_t* tail, size_t tail_size) {
    std::array<uint8_t, 8> start{};
    put_u32(start.data(), uint32_t(head_size + body_size + tail_size));
    std::copy_n(type, 4, start.begin() + 4);
    // (crc32 of a null buffer would restart the sum: empty parts are left out.)
    uLong crc = crc32(0, start.data() + 4, 4);
    if (head_size) crc = crc32(crc, head, uInt(head_size));
    crc = crc32_combine(crc, body_crc, z_off_t(body_size));
    if (tail_size) crc = crc32(crc, tail, uInt(tail_size));
    std::array<uint8_t, 4> end{};
    put_u32(end.data(), uint32_t(crc));
    sink.put(start.data(), start.size());
    sink.put(head, head_size);
    sink.put(body, body_size);
    sink.put(tail, tail_size);
    sink.put(end.data(), end.size());
}

void put_chunk(Sink& sink, const char* type, const uint8_t* body, size_t body_size) {
    put_chunk(sink, type, nullptr, 0, body, body_size, uint32_t(crc32(0, body, uInt(body_size))), nullptr, 0);
}

bool valid(const PngPixels& p) {
    // The filtered image must fit in memory (a 32-bit build's size_t is the bound there).
    const uint64_t line = uint64_t(std::max(p.width, 0)) * 4 + 1;
    return p.rgba && p.width > 0 && p.height > 0 && p.width <= kMaxWidth &&
           uint64_t(p.height) <= (SIZE_MAX / 2) / line;
}

bool encode(const PngPixels& p, Sink& sink, int threads) {
    const Rows rows{.rgba = p.rgba, .bytes = size_t(p.width) * 4, .height = p.height, .order = p.order};
    const int count = band_count(p.height, rows.bytes + 1, threads);
    std::vector<Band> bands(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Band& b = bands[size_t(i)];
        b.first = int(int64_t(p.height) * i / count);
        b.rows = int(int64_t(p.height) * (i + 1) / count) - b.first;
        b.last = i == count - 1;
    }
    parallel_for(bands.size(), kMaxThreads, [&](size_t i) { encode_band(rows, bands[i]); });
    if (!std::all_of(bands.begin(), bands.end(), [](const Band& b) { return b.ok; })) return false;

    uLong adler = bands[0].adler;
    for (size_t i = 1; i < bands.size(); ++i)
        adler = adler32_combine(adler, bands[i].adler, z_off_t(bands[i].raw_bytes));
    std::array<uint8_t, 4> adler_bytes{};
    put_u32(adler_bytes.data(), uint32_t(adler));

    sink.put(kSignature.data(), kSignature.size());
    std::array<uint8_t, 13> header{};
    put_u32(header.data(), uint32_t(p.width));
    put_u32(header.data() + 4, uint32_t(p.height));
    header[8] = 8;  // bits per channel
    header[9] = 6;  // RGBA; compression, filter method and interlace stay 0
    put_chunk(sink, "IHDR", header.data(), header.size());
    for (const Band& b : bands) {
        const bool first = &b == &bands.front();
        put_chunk(sink, "IDAT", kZlibHeader.data(), first ? kZlibHeader.size() : 0, b.out.data(),
                  b.out.size(), b.crc, adler_bytes.data(), b.last ? adler_bytes.size() : 0);
    }
    put_chunk(sink, "IEND", nullptr, 0);
    return sink.ok();
}

}  // namespace

bool encode_png(const PngPixels& pixels, std::vector<uint8_t>& out, int threads) {
    out.clear();
    if (!valid(pixels)) return false;
    Sink sink(out);
    if (encode(pixels, sink, threads)) return true;
    out.clear();
    return false;
}

bool write_png(std::FILE* f, const PngPixels& pixels, int threads) {
    if (!f || !valid(pixels)) return false;
    Sink sink(f);
    return encode(pixels, sink, threads);
}

}  // namespace eng
