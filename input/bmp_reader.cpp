#include "input/bmp_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "input/picture_fault.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
// The largest header a BMP has is 124 bytes; with its masks and a palette of
// 256 colours, everything before the pixels fits in the first few KB.
constexpr std::uint32_t kLargestInfo = 1024;
constexpr std::size_t kHeadBytes = 4096;

[[noreturn]] void Damaged(const std::string& what) { throw PictureFault("the BMP data is damaged (" + what + ")"); }

struct Bytes {
    const std::uint8_t* data;
    std::size_t size;

    std::uint32_t U16(std::size_t at) const
    {
        if (at + 2 > size)
            Damaged("the header is cut short");
        return data[at] | (std::uint32_t(data[at + 1]) << 8);
    }
    std::uint32_t U32(std::size_t at) const { return U16(at) | (U16(at + 2) << 16); }
};

// One channel of a bit-field pixel, widened to 8 bits by repeating its bits
// below themselves, as the common decoders widen it: five bits 10000 give
// 132, 11111 give 255. A channel wider than 8 bits keeps its top bits.
struct Field {
    std::uint32_t mask = 0;
    int shift = 0;
    int width = 0;

    explicit Field(std::uint32_t m = 0) : mask(m)
    {
        if (mask == 0)
            return;
        shift = std::countr_zero(mask);
        width = std::bit_width(mask >> shift);
    }
    std::uint16_t operator()(std::uint32_t pixel) const
    {
        if (mask == 0)
            return 0;
        const std::uint32_t value = (pixel & mask) >> shift;
        if (width > 8)
            return static_cast<std::uint16_t>(value >> (width - 8));
        std::uint32_t repeated = 0;
        int bits = 0;
        for (; bits < 8; bits += width)
            repeated = repeated << width | value;
        return static_cast<std::uint16_t>(repeated >> (bits - 8));
    }
};

struct Header {
    std::int64_t width = 0, height = 0;
    bool topDown = false;
    int bits = 0;
    std::uint32_t compression = kRgb;
    std::size_t pixels = 0;  // offset of the pixel data
    std::vector<std::array<std::uint8_t, 3>> palette;
    Field red, green, blue, alpha;
};

Header ReadHeader(const Bytes& in)
{
    Header h;
    h.pixels = in.U32(10);
    const std::uint32_t infoSize = in.U32(14);
    const bool os2 = infoSize == 12;
    if ((!os2 && infoSize < 16) || infoSize > kLargestInfo)
        Damaged("unknown header size " + std::to_string(infoSize));
    std::uint32_t planes = 0, colours = 0;
    if (os2) {
        h.width = in.U16(18);
        h.height = in.U16(20);
        planes = in.U16(22);
        h.bits = static_cast<int>(in.U16(24));
    } else {
        h.width = static_cast<std::int32_t>(in.U32(18));
        h.height = static_cast<std::int32_t>(in.U32(22));
        planes = in.U16(26);
        h.bits = static_cast<int>(in.U16(28));
        h.compression = infoSize >= 20 ? in.U32(30) : kRgb;
        colours = infoSize >= 36 ? in.U32(46) : 0;
    }
    if (h.height < 0) {
        h.topDown = true;
        h.height = -h.height;
    }
    if (h.width <= 0 || h.height <= 0)
        throw PictureFault("the picture has no pixels (" + std::to_string(h.width) + " x " + std::to_string(h.height)
                           + ")");
    if (planes != 1)
        Damaged(std::to_string(planes) + " planes");
    const int b = h.bits;
    const std::uint32_t c = h.compression;
    const bool fits = (c == kRgb && (b == 1 || b == 4 || b == 8 || b == 16 || b == 24 || b == 32))
        || (c == kRle8 && b == 8) || (c == kRle4 && b == 4)
        || ((c == kBitFields || c == kAlphaBitFields) && (b == 16 || b == 32));
    if (!fits)
        throw PictureFault("this BMP is not read (" + std::to_string(b) + " bits, compression " + std::to_string(c)
                               + ")",
                           ErrorKind::Unsupported);
    if ((c == kRle8 || c == kRle4) && h.topDown)
        Damaged("a top-down picture cannot be compressed");

    const std::size_t afterInfo = 14 + infoSize;
    std::size_t paletteAt = afterInfo;
    if (c == kBitFields || c == kAlphaBitFields) {
        // A short header is followed by its masks; a longer one holds them.
        const std::size_t masks = infoSize >= 52 ? 54 : afterInfo;
        h.red = Field(in.U32(masks));
        h.green = Field(in.U32(masks + 4));
        h.blue = Field(in.U32(masks + 8));
        if (infoSize >= 56 || c == kAlphaBitFields)
            h.alpha = Field(in.U32(masks + 12));
        if (infoSize < 52)
            paletteAt += c == kAlphaBitFields ? 16 : 12;
    } else if (b == 16) {
        h.red = Field(0x7C00);
        h.green = Field(0x03E0);
        h.blue = Field(0x001F);
    } else if (b == 32) {
        h.red = Field(0x00FF0000);
        h.green = Field(0x0000FF00);
        h.blue = Field(0x000000FF);
    }
    if (b <= 8) {
        const std::size_t entry = os2 ? 3 : 4;
        const std::size_t count = colours == 0 || colours > (1u << b) ? (std::size_t(1) << b) : colours;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = paletteAt + entry * i;
            if (at + 3 > in.size || at + 3 > h.pixels)
                break;
            h.palette.push_back({in.data[at + 2], in.data[at + 1], in.data[at]});
        }
    }
    return h;
}

// Writes pixels of the header's kinds into a row of `width` pixels; a
// column outside it is not kept.
class Writer {
public:
    explicit Writer(const Header& h) : h_(h) { }

    void Index(std::uint16_t* row, int width, std::int64_t x, unsigned index) const
    {
        if (row == nullptr || x >= width)
            return;
        if (index < h_.palette.size()) {
            const auto& c = h_.palette[index];
            Put(row, x, c[0], c[1], c[2], 255);
        } else {
            Put(row, x, 0, 0, 0, 255);
        }
    }
    void Packed(std::uint16_t* row, int width, std::int64_t x, std::uint32_t pixel) const
    {
        if (row == nullptr || x >= width)
            return;
        Put(row, x, h_.red(pixel), h_.green(pixel), h_.blue(pixel), h_.alpha.mask != 0 ? h_.alpha(pixel) : 255);
    }
    static void Put(std::uint16_t* row, std::int64_t x, std::uint16_t red, std::uint16_t green, std::uint16_t blue,
                    std::uint16_t alpha)
    {
        std::uint16_t* p = row + 4 * x;
        p[0] = red;
        p[1] = green;
        p[2] = blue;
        p[3] = alpha;
    }

private:
    const Header& h_;
};

// Reads only the stored rows that are kept, in the order they are shown.
void ReadUncompressed(ByteSource& source, const Header& h, Size kept, RowSink& sink)
{
    const Writer out(h);
    const std::uint64_t stride = (std::uint64_t(h.width) * std::uint64_t(h.bits) + 31) / 32 * 4;
    const int columns = kept.width;
    const std::size_t need = (std::size_t(columns) * std::size_t(h.bits) + 7) / 8;
    std::vector<std::uint8_t> bytes(need);
    RowBuffer line(columns);
    std::uint16_t* const shown = line.Samples();
    for (int y = 0; y < kept.height; ++y) {
        const std::int64_t fileRow = h.topDown ? y : h.height - 1 - y;
        const std::uint64_t at = h.pixels + stride * std::uint64_t(fileRow);
        if (source.ReadAt(at, bytes.data(), need) != need)
            throw PictureFault("the BMP data is cut short (row " + std::to_string(fileRow) + " is missing)");
        const std::uint8_t* row = bytes.data();
        for (int x = 0; x < columns; ++x) {
            switch (h.bits) {
            case 1: out.Index(shown, columns, x, (row[x / 8] >> (7 - x % 8)) & 1); break;
            case 4: out.Index(shown, columns, x, (row[x / 2] >> (x % 2 ? 0 : 4)) & 15); break;
            case 8: out.Index(shown, columns, x, row[x]); break;
            case 16: out.Packed(shown, columns, x, row[2 * x] | (std::uint32_t(row[2 * x + 1]) << 8)); break;
            case 24: Writer::Put(shown, x, row[3 * x + 2], row[3 * x + 1], row[3 * x], 255); break;
            default:
                out.Packed(shown, columns, x,
                           row[4 * x] | (std::uint32_t(row[4 * x + 1]) << 8) | (std::uint32_t(row[4 * x + 2]) << 16)
                               | (std::uint32_t(row[4 * x + 3]) << 24));
            }
        }
        if (!sink.Take(line.Row(y)))
            return;
    }
}

// Steps over the runs and literals from `p` while a whole one is left
// before `end`, up to any other escape (the end of a row or the picture, a
// move), and gives the pixels they cover: for what is not shown, where only
// a row's end and its width matter. `kFour`: 4-bit pixels.
template <bool kFour> std::int64_t StepRecords(const std::uint8_t*& p, const std::uint8_t* end)
{
    std::int64_t pixels = 0;
    // One record; false at any other escape or one not wholly before `end`.
    // Runs and literals come mixed at random: no branch between them.
    const auto step = [&]() -> bool {
        if (end - p < 2)
            return false;
        const std::uint32_t count = p[0], value = p[1];
        // A count of 0 and a value under 3, without a branch on the count.
        if ((count << 8 | value) < 3)
            return false;
        const std::uint32_t bytes = kFour ? (value + 1) / 2 : value;
        const std::uint32_t run = 0u - std::uint32_t(count != 0);  // all ones for a run
        const std::ptrdiff_t length = 2 + ((bytes + bytes % 2) & ~run);
        if (end - p < length)
            return false;
        pixels += (count & run) | (value & ~run);
        p += length;
        return true;
    };
#if defined(__SSE2__)
    // Eight runs at once while none of them is an escape: their counts are
    // the low bytes of 16-bit lanes, added up eight bytes to a lane. Tried
    // again after every eight records, for where runs alone follow.
    const __m128i low = _mm_set1_epi16(0x00FF), zero = _mm_setzero_si128();
    __m128i sums = zero;
    const auto total
        = [&] { return pixels + _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)); };
    for (;;) {
        for (; end - p >= 16; p += 16) {
            const __m128i counts = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), low);
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(counts, zero)) != 0)
                break;
            sums = _mm_add_epi64(sums, _mm_sad_epu8(counts, zero));
        }
        for (int i = 0; i < 8; ++i)
            if (!step())
                return total();
    }
#else
    while (step()) { }
    return pixels;
#endif
}

// Each index's pixel as Writer::Index gives it, to be copied in place.
using RunColours = std::array<std::array<std::uint16_t, 4>, 256>;

RunColours ColoursOf(const Header& h)
{
    RunColours colours{};
    for (unsigned i = 0; i < colours.size(); ++i)
        Writer(h).Index(colours[i].data(), 1, 0, i);
    return colours;
}

// A row of `width` pixels of index 0, which pixels no run reaches keep.
void FillUnreached(std::uint16_t* row, int width, const RunColours& colours)
{
    for (int x = 0; x < width; ++x)
        std::memcpy(row + 4 * std::size_t(x), colours[0].data(), sizeof colours[0]);
}

// RLE runs from the bottom row up, so the view's rows come last. A run
// costs the same whatever its length: what lies outside the view is passed
// in one step. A run or a move past the picture's edge is damage. The rows
// `width` pixels wide are where `viewRow` says: file row r (0 is the first
// stored row), or null when it is not shown, r never less than before.
template <typename ViewRow>
void ReadRunLength(ByteSource& source, const Header& h, int width, const RunColours& colours, ViewRow&& viewRow)
{
    const auto put = [&](std::uint16_t* row, std::int64_t x, unsigned index) {
        std::memcpy(row + 4 * x, colours[index].data(), sizeof colours[index]);
    };
    const bool four = h.compression == kRle4;
    // Runs are read in order, a chunk at a time: longer than a buffered
    // source's window, so that its bytes are read straight into the chunk.
    std::vector<std::uint8_t> chunk(2 * BufferedSource::kWindow);
    std::uint64_t chunkAt = h.pixels;
    std::size_t pos = 0, filled = 0;
    std::int64_t x = 0, r = 0;
    // The view's rows are the last ones stored; stop once they are done.
    const std::int64_t lastNeeded = h.height - 1;
    const auto cutShort
        = [&] { throw PictureFault("the BMP data is cut short (row " + std::to_string(r) + " is missing)"); };
    const auto refill = [&] {
        if (pos == filled) {
            chunkAt += filled;
            filled = source.ReadAt(chunkAt, chunk.data(), chunk.size());
            pos = 0;
            if (filled == 0)
                cutShort();
        }
    };
    const auto next = [&]() -> unsigned {
        refill();
        return chunk[pos++];
    };
    const auto skip = [&](std::size_t count) {
        while (count > 0) {
            refill();
            const std::size_t step = std::min(count, filled - pos);
            pos += step;
            count -= step;
        }
    };
    const auto pastEdge = [&](std::int64_t right) {
        if (right > h.width)
            Damaged("a run passes the right edge of row " + std::to_string(r));
    };
    // The pixels of the view's columns, from x on, of a run of `count`.
    const auto shownOf = [&](unsigned count) -> unsigned {
        return x >= width ? 0u : static_cast<unsigned>(std::min<std::int64_t>(count, width - x));
    };
    std::vector<std::uint8_t> literal(256);
    while (r <= lastNeeded) {
        // Where nothing is shown, the runs and literals in the window are
        // passed in one loop; one past the edge leaves x past it, since x
        // only grows.
        if (viewRow(r) == nullptr || x >= width) {
            const std::uint8_t* p = chunk.data() + pos;
            x += four ? StepRecords<true>(p, chunk.data() + filled) : StepRecords<false>(p, chunk.data() + filled);
            pos = static_cast<std::size_t>(p - chunk.data());
            pastEdge(x);
        }
        const unsigned count = next();
        const unsigned value = next();
        if (count > 0) {
            pastEdge(x + count);
            if (std::uint16_t* const row = viewRow(r))
                for (unsigned i = 0, shown = shownOf(count); i < shown; ++i)
                    put(row, x + i, four ? (i % 2 ? value & 15 : value >> 4) : value);
            x += count;
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++r;
        } else if (value == 1) {  // end of picture
            return;
        } else if (value == 2) {  // move right and up
            const unsigned right = next();
            const unsigned up = next();
            pastEdge(x + right);
            x += right;
            r += up;
            if (r > lastNeeded + 1 || (r == lastNeeded + 1 && x > 0))
                Damaged("a move passes the top of the picture");
        } else {  // `value` literal pixels, padded to a whole 16-bit word
            pastEdge(x + value);
            const unsigned bytes = four ? (value + 1) / 2 : value;
            const unsigned stored = bytes + bytes % 2;
            std::uint16_t* const row = viewRow(r);
            if (row == nullptr || x >= width) {
                skip(stored);
            } else {
                for (unsigned i = 0; i < stored; ++i)
                    literal[i] = static_cast<std::uint8_t>(next());
                for (unsigned i = 0, shown = shownOf(value); i < shown; ++i) {
                    const unsigned byte = literal[four ? i / 2 : i];
                    put(row, x + i, four ? (i % 2 ? byte & 15 : byte >> 4) : byte);
                }
            }
            x += value;
        }
    }
}

}  // namespace

void ReadBmp(ByteSource& source, RowSink& sink, const Limits& limits)
{
    const std::vector<std::uint8_t> head = ReadRange(source, 0, kHeadBytes);
    const Header h = ReadHeader(Bytes{head.data(), head.size()});
    const Size full{int(std::min<std::int64_t>(h.width, 1 << 30)), int(std::min<std::int64_t>(h.height, 1 << 30))};
    const Size kept = Kept(full, sink);
    sink.Begin({full, 8, Picture::Alpha::Straight});
    if ((h.compression == kRle8 || h.compression == kRle4) && sink.TakesPasses()) {
        // Each row goes to the sink as the runs leave it, bottom first: one
        // row is held, and none below the last one wanted is given.
        const RunColours colours = ColoursOf(h);
        RowBuffer row(kept.width);
        std::int64_t current = 0;  // the file row being decoded
        int lastWanted = kept.height - 1;
        const auto finishRow = [&] {
            const int y = static_cast<int>(h.height - 1 - current);
            if (y <= lastWanted && !sink.Take(row.Row(y)))
                lastWanted = y;
            FillUnreached(row.Samples(), row.Width(), colours);
            ++current;
        };
        FillUnreached(row.Samples(), row.Width(), colours);
        ReadRunLength(source, h, kept.width, colours, [&](std::int64_t r) {
            while (current < r)
                finishRow();
            return row.Samples();
        });
        while (current < h.height)
            finishRow();
    } else if (h.compression == kRle8 || h.compression == kRle4) {
        CheckHeldWhole(full, kept, limits.decodeBudget);
        Picture picture(kept.width, kept.height, 8);
        const RunColours colours = ColoursOf(h);
        for (int y = 0; y < picture.Height(); ++y)
            FillUnreached(picture.Row(y), picture.Width(), colours);
        // The view's rows come last: they are decoded into the picture first.
        ReadRunLength(source, h, picture.Width(), colours, [&](std::int64_t r) -> std::uint16_t* {
            const std::int64_t y = h.height - 1 - r;
            return y >= 0 && y < picture.Height() ? picture.Row(static_cast<int>(y)) : nullptr;
        });
        DeliverRows(picture, sink);
    } else {
        ReadUncompressed(source, h, kept, sink);
    }
}
