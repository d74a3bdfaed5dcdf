#include "input/tga_reader.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "input/picture_claims.h"
#include "input/picture_fault.h"
#include "input/read_ahead.h"

namespace {

[[noreturn]] void Damaged(const std::string& what) { throw PictureFault("the TGA data is damaged (" + what + ")"); }
[[noreturn]] void CutShort(const std::string& what) { throw PictureFault("the TGA data is cut short (" + what + ")"); }

std::uint32_t U16(const std::uint8_t* p) { return p[0] | (std::uint32_t(p[1]) << 8); }

using Rgba = std::array<std::uint8_t, 4>;

// Five bits widened to eight by repeating their top bits, so that 31 is 255.
std::uint8_t Widen5(std::uint32_t v) { return static_cast<std::uint8_t>(v << 3 | v >> 2); }

// A colour of `bits` (15, 16, 24 or 32) stored at `p`, little-endian BGR(A).
// The attribute bits make the 16-bit top bit and the 32-bit fourth byte alpha.
Rgba Colour(const std::uint8_t* p, int bits, bool alpha)
{
    if (bits == 15 || bits == 16) {
        const std::uint32_t v = U16(p);
        const bool opaque = !alpha || bits == 15 || (v & 0x8000) != 0;
        return {Widen5((v >> 10) & 31), Widen5((v >> 5) & 31), Widen5(v & 31), std::uint8_t(opaque ? 255 : 0)};
    }
    return {p[2], p[1], p[0], std::uint8_t(bits == 32 && alpha ? p[3] : 255)};
}

struct Header {
    int type = 0;
    bool mapped = false, grey = false, runLength = false;
    std::uint64_t width = 0, height = 0;
    int bits = 0, bytes = 0;  // a stored pixel
    bool alpha = false, rightToLeft = false, topDown = false;
    std::uint32_t mapFirst = 0;
    std::vector<Rgba> map;
    std::uint64_t pixels = 0;  // offset of the first pixel
};

Header ReadHeader(ByteSource& source, const Limits& limits)
{
    std::uint8_t d[18];
    if (source.ReadAt(0, d, 18) != 18)
        CutShort("the header is cut short");
    Header h;
    h.type = d[2];
    h.mapped = h.type == 1 || h.type == 9;
    h.grey = h.type == 3 || h.type == 11;
    h.runLength = h.type >= 9;
    h.width = U16(d + 12);
    h.height = U16(d + 14);
    h.bits = d[16];
    h.bytes = (h.bits + 7) / 8;
    h.alpha = (d[17] & 0x0F) != 0;
    h.rightToLeft = (d[17] & 0x10) != 0;
    h.topDown = (d[17] & 0x20) != 0;
    const int b = h.bits;
    const bool fits = h.mapped ? (b == 8 || b == 16) && d[1] == 1
        : h.grey               ? b == 8 || b == 16
                               : b == 15 || b == 16 || b == 24 || b == 32;
    if (!fits || (h.type != 1 && h.type != 2 && h.type != 3 && !h.runLength) || h.type > 11)
        throw PictureFault("this TGA is not read (" + std::to_string(b) + " bits a pixel, type "
                               + std::to_string(h.type) + ")",
                           ErrorKind::Unsupported);
    CheckClaimedPixels(h.width, h.height, 4, limits);

    const std::uint64_t mapAt = 18 + std::uint64_t(d[0]);
    const std::uint32_t mapLength = d[1] == 1 ? U16(d + 5) : 0;
    const int mapBits = d[7];
    const int mapBytes = (mapBits + 7) / 8;
    h.pixels = mapAt + std::uint64_t(mapLength) * std::uint64_t(mapBytes);
    if (h.mapped) {
        if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32)
            throw PictureFault("this TGA is not read (colour map of " + std::to_string(mapBits) + " bits)",
                               ErrorKind::Unsupported);
        h.mapFirst = U16(d + 3);
        const std::vector<std::uint8_t> raw = ReadRange(source, mapAt, std::size_t(mapLength) * std::size_t(mapBytes));
        if (raw.size() != std::size_t(mapLength) * std::size_t(mapBytes))
            CutShort("the colour map is cut short");
        for (std::uint32_t i = 0; i < mapLength; ++i)
            h.map.push_back(Colour(raw.data() + std::size_t(i) * std::size_t(mapBytes), mapBits, h.alpha));
    }
    return h;
}

// Turns stored pixels into colours and puts the kept ones in their place.
class Placer {
public:
    Placer(const Header& h, Size kept) : h_(h), kept_(kept) { }

    // The first stored column that is kept: a right-hand origin shows the
    // stored row's end at the left.
    std::uint64_t FirstColumn() const { return h_.rightToLeft ? h_.width - std::uint64_t(kept_.width) : 0; }
    // The stored rows kept, as a range [first, end).
    std::uint64_t FirstRow() const { return h_.topDown ? 0 : h_.height - std::uint64_t(kept_.height); }
    int ShownRow(std::uint64_t stored) const { return int(h_.topDown ? stored : h_.height - 1 - stored); }
    int ShownColumn(std::uint64_t stored) const { return int(h_.rightToLeft ? h_.width - 1 - stored : stored); }

    Rgba Pixel(const std::uint8_t* p) const
    {
        if (h_.mapped) {
            const std::uint32_t index = h_.bits == 8 ? p[0] : U16(p);
            if (index < h_.mapFirst || index - h_.mapFirst >= h_.map.size())
                Damaged("colour " + std::to_string(index) + " is not in the colour map");
            return h_.map[index - h_.mapFirst];
        }
        if (h_.grey) {
            const std::uint8_t alpha = h_.bits == 16 && h_.alpha ? p[1] : 255;
            return {p[0], p[0], p[0], alpha};
        }
        return Colour(p, h_.bits, h_.alpha);
    }
    static void Put(std::uint16_t* row, int x, const Rgba& c) { std::copy(c.begin(), c.end(), row + 4 * x); }

private:
    const Header& h_;
    Size kept_;
};

// Reads the stored bytes of each kept row, top row first, into `bytes`.
template <typename Visit> void ForEachKeptRow(ByteSource& source, const Header& h, Size kept, Visit visit)
{
    const Placer placer(h, kept);
    const std::size_t need = std::size_t(kept.width) * std::size_t(h.bytes);
    std::vector<std::uint8_t> bytes(need);
    for (int y = 0; y < kept.height; ++y) {
        const std::uint64_t stored = h.topDown ? std::uint64_t(y) : h.height - 1 - std::uint64_t(y);
        const std::uint64_t at = h.pixels + (stored * h.width + placer.FirstColumn()) * std::uint64_t(h.bytes);
        if (source.ReadAt(at, bytes.data(), need) != need)
            CutShort("row " + std::to_string(stored) + " is missing");
        if (!visit(y, bytes.data()))
            return;
    }
}

// Paint Shop Pro and others write 32-bit pixels with alpha in the fourth
// byte but no attribute bits; a writer that meant none leaves the byte the
// same in every pixel (mostly 0). The pixels that decide are those read.
// Whether a row's fourth samples differ from the first one seen, which
// `first` keeps from row to row (-1 before any).
template <typename Sample> bool FourthSampleVaries(const Sample* pixels, int width, int& first)
{
    for (int i = 0; i < width; ++i) {
        const int alpha = pixels[4 * std::size_t(i) + 3];
        first = first < 0 ? alpha : first;
        if (alpha != first)
            return true;
    }
    return false;
}

bool FourthByteVaries(ByteSource& source, const Header& h, Size kept)
{
    int first = -1;
    bool varies = false;
    ForEachKeptRow(source, h, kept, [&](int, const std::uint8_t* bytes) {
        varies = FourthSampleVaries(bytes, kept.width, first);
        return !varies;
    });
    return varies;
}

void ReadUncompressed(ByteSource& source, const Header& h, Size kept, RowSink& sink)
{
    const Placer placer(h, kept);
    RowBuffer line(kept.width);
    ForEachKeptRow(source, h, kept, [&](int y, const std::uint8_t* bytes) {
        for (int i = 0; i < kept.width; ++i)
            Placer::Put(line.Samples(), placer.ShownColumn(placer.FirstColumn() + std::uint64_t(i)),
                        placer.Pixel(bytes + std::size_t(i) * std::size_t(h.bytes)));
        return sink.Take(line.Row(y));
    });
}

// Whether the 32-bit fourth byte decides alpha by its values.
bool AlphaByValues(const Header& h) { return h.bits == 32 && !h.alpha && !h.mapped; }

// Opaque, as the attribute bits said, when every pixel's alpha is the same.
void OpaqueIfUniform(Picture& picture)
{
    const std::uint16_t first = picture.Row(0)[3];
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (picture.Row(y)[4 * x + 3] != first)
                return;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            picture.Row(y)[4 * x + 3] = 255;
}

// Steps over the packets from `ahead` on, of `count` bytes, that end at
// pixel `before` at the latest, adding their pixels to `p`; gives the bytes
// they take, which may end past `count`.
template <std::size_t kPixelBytes>
std::size_t StepPackets(const std::uint8_t* ahead, std::size_t count, std::uint64_t& p, std::uint64_t before)
{
    std::size_t used = 0;
    while (used < count) {
        const unsigned head = ahead[used];
        const std::uint64_t pixels = (head & 0x7F) + 1;
        if (p + pixels > before)
            break;
        // A repeat packet holds one pixel, a raw one all of them: no
        // branch, since the two come mixed at random.
        const std::uint64_t rawMask = std::uint64_t(head >> 7) - 1;
        used += 1 + (1 + ((pixels - 1) & rawMask)) * kPixelBytes;
        p += pixels;
    }
    return used;
}

std::size_t StepPackets(std::size_t pixelBytes, const std::uint8_t* ahead, std::size_t count, std::uint64_t& p,
                        std::uint64_t before)
{
    switch (pixelBytes) {
    case 1: return StepPackets<1>(ahead, count, p, before);
    case 2: return StepPackets<2>(ahead, count, p, before);
    case 3: return StepPackets<3>(ahead, count, p, before);
    default: return StepPackets<4>(ahead, count, p, before);
    }
}

// Packets may run on from one row into the next; the stored pixels are one
// sequence. A packet outside the kept rows is stepped over as a whole. The
// kept rows, stored row r at `rowOf(r)`, are asked for in stored order, r
// never less than before; a null row ends the decoding there.
template <typename RowOf> void ReadRunLength(ByteSource& source, const Header& h, Size kept, RowOf&& rowOf)
{
    const Placer placer(h, kept);
    const std::uint64_t w = h.width;
    const std::uint64_t bandStart = placer.FirstRow() * w;
    const std::uint64_t bandEnd = bandStart + std::uint64_t(kept.height) * w;
    const std::uint64_t total = w * h.height;
    const std::uint64_t firstColumn = placer.FirstColumn();
    const std::uint64_t endColumn = firstColumn + std::uint64_t(kept.width);
    // Longer reads than a buffered source's window, so that they go straight into place.
    ReadAhead in(source, h.pixels, 2 * BufferedSource::kWindow);
    std::vector<std::uint8_t> packet(std::size_t(128) * std::size_t(h.bytes));
    const std::size_t pixelBytes = std::size_t(h.bytes);
    std::uint64_t p = 0;
    while (p < bandEnd) {
        // The packets that end before the kept rows are passed in one loop
        // over the bytes read ahead; none of them can pass the last pixel.
        if (p < bandStart)
            in.Skip(StepPackets(pixelBytes, in.Ahead(), in.AheadCount(), p, bandStart));
        const int head = in.Next();
        if (head == -1)
            CutShort("row " + std::to_string(p / w) + " is missing");
        const std::uint64_t count = std::uint64_t(head & 0x7F) + 1;
        const bool repeat = (head & 0x80) != 0;
        if (p + count > total)
            Damaged("a packet runs past the last pixel");
        const std::uint64_t stored = (repeat ? 1 : count) * std::uint64_t(h.bytes);
        const std::uint64_t from = std::max(p, bandStart), to = std::min(p + count, bandEnd);
        if (from >= to) {
            in.Skip(stored);
            p += count;
            continue;
        }
        if (in.Read(packet.data(), stored) != stored)
            CutShort("row " + std::to_string(p / w) + " is missing");
        const Rgba same = repeat ? placer.Pixel(packet.data()) : Rgba{};
        for (std::uint64_t r = from / w; r <= (to - 1) / w; ++r) {
            const std::uint64_t rowStart = r * w;
            const std::uint64_t c0 = std::max({from, rowStart + firstColumn}) - rowStart;
            const std::uint64_t c1 = std::min(to, rowStart + endColumn) - rowStart;
            std::uint16_t* row = rowOf(r);
            if (row == nullptr)
                return;
            for (std::uint64_t c = c0; c < c1; ++c) {
                const Rgba colour
                    = repeat ? same : placer.Pixel(packet.data() + (rowStart + c - p) * std::uint64_t(h.bytes));
                Placer::Put(row, placer.ShownColumn(c), colour);
            }
        }
        p += count;
    }
}

// The kept rows decoded one at a time into one row, each given to
// `done(stored row, samples)` once the packets have filled it, in stored
// order, until `done` says false.
template <typename Done> void ForEachRunRow(ByteSource& source, const Header& h, Size kept, Done&& done)
{
    const std::uint64_t first = Placer(h, kept).FirstRow();
    const std::uint64_t end = first + std::uint64_t(kept.height);
    RowBuffer row(kept.width);
    std::uint64_t current = first;
    bool more = true;
    ReadRunLength(source, h, kept, [&](std::uint64_t r) -> std::uint16_t* {
        while (more && current < r)
            more = done(current++, row.Samples());
        return more ? row.Samples() : nullptr;
    });
    while (more && current < end)
        more = done(current++, row.Samples());
}

// The fourth byte of the kept pixels, read as alpha, is not the same in all of them.
bool RunAlphaVaries(ByteSource& source, Header h, Size kept)
{
    h.alpha = true;
    int first = -1;
    bool varies = false;
    ForEachRunRow(source, h, kept, [&](std::uint64_t, const std::uint16_t* samples) {
        varies = FourthSampleVaries(samples, kept.width, first);
        return !varies;
    });
    return varies;
}

// Each kept row goes to a sink that takes rows in any order as the packets
// leave it, bottom first from a bottom-up origin: one row is held. Rows
// below one the sink wants no more after are not given.
void StreamRunLength(ByteSource& source, const Header& h, Size kept, RowSink& sink)
{
    const Placer placer(h, kept);
    int lastWanted = kept.height - 1;
    ForEachRunRow(source, h, kept, [&](std::uint64_t stored, const std::uint16_t* samples) {
        const int y = placer.ShownRow(stored);
        if (y <= lastWanted && !sink.Take({y, samples, kept.width}))
            lastWanted = y;
        // From the top down, every row left is below it.
        return !h.topDown || y < lastWanted;
    });
}

void ReadRunLengthWhole(ByteSource& source, Header h, Size full, Size kept, RowSink& sink, const Limits& limits)
{
    CheckHeldWhole(full, kept, limits.decodeBudget);
    Picture picture(kept.width, kept.height, 8);
    const bool byValues = AlphaByValues(h);
    h.alpha = h.alpha || byValues;
    const Placer placer(h, kept);
    ReadRunLength(source, h, kept, [&](std::uint64_t r) { return picture.Row(placer.ShownRow(r)); });
    if (byValues)
        OpaqueIfUniform(picture);
    DeliverRows(picture, sink);
}

}  // namespace

void ReadTga(ByteSource& source, RowSink& sink, const Limits& limits)
{
    Header h = ReadHeader(source, limits);
    if (!h.runLength)
        CheckClaimedBytes("TGA", h.width, h.height, h.width * h.height * std::uint64_t(h.bytes), source, h.pixels);
    const Size full{int(h.width), int(h.height)};
    const Size kept = Kept(full, sink);
    sink.Begin({full, 8, Picture::Alpha::Straight});
    const bool byValues = AlphaByValues(h);
    if (!h.runLength) {
        if (byValues)
            h.alpha = FourthByteVaries(source, h, kept);
        return ReadUncompressed(source, h, kept, sink);
    }
    if (!sink.TakesPasses())
        return ReadRunLengthWhole(source, h, full, kept, sink, limits);
    if (byValues)
        h.alpha = RunAlphaVaries(source, h, kept);
    StreamRunLength(source, h, kept, sink);
}
