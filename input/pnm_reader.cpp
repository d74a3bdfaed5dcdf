#include "input/pnm_reader.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "input/picture_claims.h"
#include "input/picture_fault.h"
#include "input/read_ahead.h"

namespace {

// Far more than any side a picture has, small enough for the sums below.
constexpr std::uint64_t kLargestNumber = std::uint64_t(1) << 32;

bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// What a byte of plain samples is, for passing over them without their values.
enum ByteKind : std::uint8_t { kOther, kDigit, kBit, kBlank, kComment };

constexpr std::array<std::uint8_t, 256> kByteKinds = [] {
    std::array<std::uint8_t, 256> kinds{};
    for (int c = '0'; c <= '9'; ++c)
        kinds[std::size_t(c)] = c <= '1' ? kBit : kDigit;
    for (const char c : {' ', '\t', '\n', '\r', '\v', '\f'})
        kinds[std::size_t(c)] = kBlank;
    kinds['#'] = kComment;
    return kinds;
}();

class PnmText {
public:
    PnmText(ReadAhead& in, const std::string& format) : in_(in), format_(format) { }

    [[noreturn]] void Damaged(const std::string& what) const
    {
        throw PictureFault("the " + format_ + " data is damaged (" + what + ")");
    }
    [[noreturn]] void CutShort(int row) const
    {
        throw PictureFault("the " + format_ + " data is cut short (row " + std::to_string(row) + " is missing)");
    }

    // Skips white space and comments, which run to the end of their line.
    void SkipBlank()
    {
        for (;;) {
            const int c = in_.Peek();
            if (IsSpace(c)) {
                in_.Next();
            } else if (c == '#') {
                SkipComment();
            } else {
                return;
            }
        }
    }
    void SkipComment()
    {
        int d = 0;
        while ((d = in_.Next()) != -1 && d != '\n' && d != '\r') { }
    }
    // Passes over the next `count` samples of row `row` (bits, for a plain
    // PBM) as Number or Bit would read them, refusing what they refuse, but
    // looking at each byte once: a row far wider than the view costs its
    // bytes, not its samples' values.
    void SkipSamples(std::uint64_t count, bool bits, int row)
    {
        const std::uint8_t unit = bits ? kBit : kDigit;
        bool inNumber = false;
        while (count > 0 || inNumber) {
            const std::uint8_t* p = in_.Ahead();
            const std::size_t n = in_.AheadCount();
            if (n == 0) {
                if (in_.Peek() != -1)
                    continue;
                if (count > 0)
                    CutShort(row);
                return;
            }
            std::size_t i = 0;
            // Blocks of numbers and blanks alone that do not reach the last
            // sample are counted with no branch and no table, on bytes, in a
            // loop of a fixed count, which the compiler makes vector code of:
            // a twelfth of the time of the loop below.
            constexpr std::size_t kBlock = 256;
            const std::uint8_t range = bits ? 2 : 10;
            const std::uint8_t lone = bits ? 1 : 0;  // a bit counts alone, a digit only after no digit
            while (n - i > kBlock) {
                const std::uint8_t* q = p + i;
                const std::uint8_t first = std::uint8_t(q[0] - '0') < range;
                std::uint32_t starts = first & (lone | !inNumber);
                std::uint8_t other = !(first | IsSpace(q[0]));
                std::uint16_t later = 0;
                for (std::size_t j = 1; j <= kBlock; ++j) {
                    const std::uint8_t unit = std::uint8_t(q[j] - '0') < range;
                    const std::uint8_t before = std::uint8_t(q[j - 1] - '0') < range;
                    const std::uint8_t blank = (q[j] == ' ') | (std::uint8_t(q[j] - '\t') < 5);
                    later += std::uint8_t(unit & (lone | (before ^ 1)));
                    other |= (unit | blank) ^ 1;
                }
                starts += later;
                if (other != 0 || starts >= count)
                    break;
                count -= starts;
                inNumber = !bits && std::uint8_t(q[kBlock] - '0') < range;
                i += kBlock + 1;
            }
            for (; i < n; ++i) {
                const std::uint8_t kind = kByteKinds[p[i]];
                if (kind == unit || (!bits && kind == kBit)) {
                    if (bits || !inNumber)
                        --count;
                    inNumber = !bits;
                    if (count == 0 && bits) {
                        in_.Skip(i + 1);
                        return;
                    }
                    continue;
                }
                if (inNumber && count == 0) {
                    in_.Skip(i);
                    return;
                }
                inNumber = false;
                if (kind == kBlank)
                    continue;
                if (kind == kComment)
                    break;
                Damaged(bits ? "a bit is neither 0 nor 1" : "a sample is not a number");
            }
            in_.Skip(i);
            if (i < n)
                SkipComment();
        }
    }
    // A decimal number after blanks; -1 at the end of the input.
    std::int64_t Number(const char* what)
    {
        SkipBlank();
        int c = in_.Peek();
        if (c == -1)
            return -1;
        if (c < '0' || c > '9')
            Damaged(std::string(what) + " is not a number");
        std::uint64_t value = 0;
        while ((c = in_.Peek()) >= '0' && c <= '9') {
            in_.Next();
            value = std::min(value * 10 + std::uint64_t(c - '0'), kLargestNumber);
        }
        return static_cast<std::int64_t>(value);
    }
    std::uint64_t HeaderNumber(const char* what)
    {
        const std::int64_t value = Number(what);
        if (value < 0)
            throw PictureFault("the " + format_ + " data is cut short (the header is cut short)");
        return static_cast<std::uint64_t>(value);
    }
    // One plain PBM bit, which needs no blank around it.
    int Bit(int row)
    {
        SkipBlank();
        const int c = in_.Next();
        if (c == -1)
            CutShort(row);
        if (c != '0' && c != '1')
            Damaged("a bit is neither 0 nor 1");
        return c - '0';
    }

private:
    ReadAhead& in_;
    const std::string& format_;
};

struct PnmHeader {
    int kind = 0;  // 1 to 6, as in P1 to P6
    std::uint64_t width = 0, height = 0, maxval = 1;
    std::uint64_t samples = 0;  // offset of the first sample
};

// A sample widened to the row's precision: 8 bits up to a maxval of 255,
// 16 above, rounded to the nearest.
struct Scale {
    // Must not be 0, as it is the divisor below; the header check sees to that.
    std::uint64_t maxval;
    std::uint64_t top;
    std::uint16_t operator()(std::uint64_t v) const
    {
        v = std::min(v, maxval);
        // Adding half of maxval before dividing rounds to the nearest: 50 of 100 becomes (50 * 255
        // + 50) / 100 = 128.
        return static_cast<std::uint16_t>(top == maxval ? v : (v * top + maxval / 2) / maxval);
    }
};

void ReadRaw(ByteSource& source, const PnmHeader& h, const std::string& format, Size kept, RowSink& sink)
{
    const bool wide = h.maxval > 255;
    const std::uint64_t sampleBytes = wide ? 2 : 1;
    const std::uint64_t channels = h.kind == 6 ? 3 : 1;
    // The distance between rows in the file, which counts the whole width. Bitmap rows are padded
    // to a full byte, so a width of 10 takes 2 bytes.
    const std::uint64_t stride = h.kind == 4 ? (h.width + 7) / 8 : h.width * channels * sampleBytes;
    // Only the bytes of the columns in view: 3 kept pixels of a bitmap need 1 byte, whatever the
    // stride.
    const std::size_t need
        = h.kind == 4 ? (std::size_t(kept.width) + 7) / 8 : std::size_t(kept.width) * channels * sampleBytes;
    const Scale scale{h.maxval, wide ? 65535u : 255u};
    const std::uint16_t opaque = wide ? 65535 : 255;
    std::vector<std::uint8_t> bytes(need);
    RowBuffer line(kept.width);
    for (int y = 0; y < kept.height; ++y) {
        if (source.ReadAt(h.samples + stride * std::uint64_t(y), bytes.data(), need) != need)
            throw PictureFault("the " + format + " data is cut short (row " + std::to_string(y) + " is missing)");
        // Two-byte samples are stored high byte first: bytes 1 and 2 make 258 before scaling.
        const auto sample = [&](std::size_t i) -> std::uint16_t {
            return scale(wide ? (std::uint64_t(bytes[2 * i]) << 8) | bytes[2 * i + 1] : bytes[i]);
        };
        for (int x = 0; x < kept.width; ++x) {
            if (h.kind == 4) {
                // The leftmost pixel is the highest bit, and a set bit is black. Pixel 10 is bit 5
                // of byte 1.
                const std::uint16_t v = (bytes[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
                line.Set(x, v, v, v, 255);
            } else if (h.kind == 5) {
                const std::uint16_t v = sample(std::size_t(x));
                line.Set(x, v, v, v, opaque);
            } else {
                const std::size_t i = 3 * std::size_t(x);
                line.Set(x, sample(i), sample(i + 1), sample(i + 2), opaque);
            }
        }
        if (!sink.Take(line.Row(y)))
            return;
    }
}

void ReadPlain(PnmText& text, const PnmHeader& h, Size kept, RowSink& sink)
{
    const bool wide = h.maxval > 255;
    const Scale scale{h.maxval, wide ? 65535u : 255u};
    const std::uint16_t opaque = wide ? 65535 : 255;
    const int channels = h.kind == 3 ? 3 : 1;
    RowBuffer line(kept.width);
    for (int y = 0; y < kept.height; ++y) {
        for (std::uint64_t x = 0; x < std::uint64_t(kept.width); ++x) {
            std::uint16_t v[3] = {};
            for (int c = 0; c < channels; ++c) {
                if (h.kind == 1) {
                    v[c] = text.Bit(y) ? 0 : 255;
                    continue;
                }
                const std::int64_t n = text.Number("a sample");
                if (n < 0)
                    text.CutShort(y);
                v[c] = scale(static_cast<std::uint64_t>(n));
            }
            if (channels == 1)
                line.Set(int(x), v[0], v[0], v[0], h.kind == 1 ? 255 : opaque);
            else
                line.Set(int(x), v[0], v[1], v[2], opaque);
        }
        text.SkipSamples((h.width - std::uint64_t(kept.width)) * std::uint64_t(channels), h.kind == 1, y);
        if (!sink.Take(line.Row(y)))
            return;
    }
}

}  // namespace

void ReadPnm(ByteSource& source, RowSink& sink, const Limits& limits)
{
    ReadAhead in(source, 0, 4096);
    const int p = in.Next();
    const int digit = in.Next();
    if (p != 'P' || digit < '1' || digit > '6')
        throw PictureFault("the file is not a PBM, PGM or PPM");
    PnmHeader h;
    h.kind = digit - '0';
    const int family = (h.kind - 1) % 3;  // bitmap, grey, colour
    const std::string format = family == 0 ? "PBM" : family == 1 ? "PGM" : "PPM";
    PnmText text(in, format);
    h.width = text.HeaderNumber("the width");
    h.height = text.HeaderNumber("the height");
    if (family != 0) {
        h.maxval = text.HeaderNumber("the maxval");
        if (h.maxval == 0 || h.maxval > 65535)
            text.Damaged("maxval " + std::to_string(h.maxval) + " is not from 1 to 65535");
    }
    // One white-space byte ends the header.
    if (!IsSpace(in.Next()))
        text.Damaged("the header does not end in white space");
    h.samples = in.Position();

    const bool wide = h.maxval > 255;
    CheckClaimedPixels(h.width, h.height, family == 0 ? 1 : family == 1 ? (wide ? 2 : 1) : (wide ? 8 : 4), limits);
    const std::uint64_t pixels = h.width * h.height;
    const std::uint64_t sampleBytes = wide ? 2 : 1;
    // Plain samples take a digit each, and the numbers a space between them.
    const std::uint64_t need[] = {pixels,
                                  2 * pixels - 1,
                                  6 * pixels - 1,
                                  (h.width + 7) / 8 * h.height,
                                  pixels * sampleBytes,
                                  3 * pixels * sampleBytes};
    CheckClaimedBytes(format.c_str(), h.width, h.height, need[h.kind - 1], source, h.samples);

    const Size full{int(std::min<std::uint64_t>(h.width, 1 << 30)), int(std::min<std::uint64_t>(h.height, 1 << 30))};
    const Size kept = Kept(full, sink);
    sink.Begin({full, wide ? 16 : 8, Picture::Alpha::Straight});
    if (h.kind >= 4)
        ReadRaw(source, h, format, kept, sink);
    else
        ReadPlain(text, h, kept, sink);
}
