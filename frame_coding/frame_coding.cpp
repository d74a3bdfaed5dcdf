#include "frame_coding/frame_coding.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <optional>

#include "frame_coding/frame_ops.h"

namespace {

using namespace frame_ops;

constexpr int kBytes = kDisplayBytes;

// Which ops a frame may use.
struct Ops {
    bool skip = false, run = false, copyAhead = false, copyBack = false;
};

Ops OpsFor(FrameCoding coding, bool first)
{
    if (coding == FrameCoding::Rle || (first && coding == FrameCoding::Delta))
        return {false, true, false, false};
    if (first)
        return {false, true, false, true};
    if (coding == FrameCoding::Delta)
        return {true, false, true, true};
    return {true, true, true, true};
}

int HeadBytes(std::uint8_t kind, int count) { return count <= CountMask(kind) ? 1 : 2; }

// An op's head, its value if it has one, then its count if the head cannot hold it.
void PutOp(std::vector<std::uint8_t>& out, std::uint8_t kind, int count, std::optional<std::uint8_t> value = {})
{
    const bool fits = count <= CountMask(kind);
    out.push_back(static_cast<std::uint8_t>(kind | (fits ? count : 0)));
    if (value)
        out.push_back(*value);
    if (!fits)
        out.push_back(static_cast<std::uint8_t>(count));
}

// The shortest ops that turn `base` (what the image holds before them: the frame before, maybe
// shifted) into `want`, by dynamic programming from the last byte back: at each byte, every op and
// count that can start there.
std::vector<std::uint8_t> ShortestOps(const DisplayImage& want, const std::optional<DisplayImage>& base, Ops ops)
{
    constexpr int kNone = std::numeric_limits<int>::max() / 2;
    // From each byte: how many stay as they are, repeat it, or can be copied, and from where.
    std::array<int, kBytes + 1> same{}, repeats{}, copies{}, copyOffset{};
    for (int p = kBytes - 1; p >= 0; --p) {
        const auto at = static_cast<std::size_t>(p);
        same[at] = base && (*base)[at] == want[at] ? same[at + 1] + 1 : 0;
        repeats[at] = p + 1 < kBytes && want[at] == want[at + 1] ? repeats[at + 1] + 1 : 1;
    }
    for (int d = -128; d <= 127; ++d) {
        if (d == 0 || (d > 0 && !(ops.copyAhead && base)) || (d < 0 && !ops.copyBack))
            continue;
        int length = 0;
        for (int p = kBytes - 1; p >= 0; --p) {
            const int from = p + d;
            const bool equal = from >= 0 && from < kBytes
                && (d > 0 ? (*base)[static_cast<std::size_t>(from)] : want[static_cast<std::size_t>(from)])
                    == want[static_cast<std::size_t>(p)];
            length = equal ? length + 1 : 0;
            if (length > copies[static_cast<std::size_t>(p)]) {
                copies[static_cast<std::size_t>(p)] = length;
                copyOffset[static_cast<std::size_t>(p)] = d;
            }
        }
    }
    struct Step {
        int cost = kNone;
        std::uint8_t kind = kLiteral;
        int count = 0;
    };
    std::array<Step, kBytes + 1> best{};
    best[kBytes].cost = 0;
    for (int p = kBytes - 1; p >= 0; --p) {
        const auto at = static_cast<std::size_t>(p);
        Step& step = best[at];
        if (ops.skip && same[at] == kBytes - p) {
            step = {0, kSkip, 0};  // the rest stays: the frame's data end here
            continue;
        }
        const auto consider = [&](std::uint8_t kind, int count, int cost) {
            cost += best[at + static_cast<std::size_t>(count)].cost;
            if (cost < step.cost)
                step = {cost, kind, count};
        };
        for (int n = 1; n <= std::min(kLongestCount, kBytes - p); ++n) {
            if (ops.skip && n <= same[at])
                consider(kSkip, n, HeadBytes(kSkip, n));
            if (ops.run && n <= repeats[at])
                consider(want[at] == 0 ? kDark : kRun, n, want[at] == 0 ? HeadBytes(kDark, n) : HeadBytes(kRun, n) + 1);
            if (n <= copies[at])
                consider(kCopy, n, HeadBytes(kCopy, n) + 1);
            consider(kLiteral, n, HeadBytes(kLiteral, n) + n);
        }
    }
    std::vector<std::uint8_t> out;
    for (int p = 0; p < kBytes && best[static_cast<std::size_t>(p)].count > 0;) {
        const Step& step = best[static_cast<std::size_t>(p)];
        std::optional<std::uint8_t> value;
        if (step.kind == kRun)
            value = want[static_cast<std::size_t>(p)];
        if (step.kind == kCopy)
            value = static_cast<std::uint8_t>(static_cast<std::int8_t>(copyOffset[static_cast<std::size_t>(p)]));
        PutOp(out, step.kind, step.count, value);
        if (step.kind == kLiteral)
            out.insert(out.end(), want.begin() + p, want.begin() + p + step.count);
        p += step.count;
    }
    return out;
}

// The frame before moved left by `columns` in both bands, with the columns that come in from `want`.
DisplayImage Shifted(const DisplayImage& before, const DisplayImage& want, int columns)
{
    DisplayImage image{};
    for (int q = 0; q < kBytes; ++q) {
        const int column = q < kDisplayColumns ? q : q - kDisplayColumns;
        image[static_cast<std::size_t>(q)] = column + columns < kDisplayColumns
            ? before[static_cast<std::size_t>(q + columns)]
            : want[static_cast<std::size_t>(q)];
    }
    return image;
}

// A shift is a whole frame: the first number of columns that moves the frame before into `want`.
std::optional<int> ExactShift(const DisplayImage& before, const DisplayImage& want)
{
    for (int columns = 1; columns <= kLongestShift; ++columns)
        if (Shifted(before, want, columns) == want)
            return columns;
    return std::nullopt;
}

std::vector<std::uint8_t> ShiftOps(const DisplayImage& want, int columns)
{
    std::vector<std::uint8_t> out;
    PutOp(out, kCopy, columns, 0);
    for (const int band : {0, kDisplayColumns})
        for (int column = kDisplayColumns - columns; column < kDisplayColumns; ++column)
            out.push_back(want[static_cast<std::size_t>(band + column)]);
    return out;
}

std::vector<std::uint8_t> CodeFrame(const DisplayImage& want, const DisplayImage* before, FrameCoding coding)
{
    const Ops ops = OpsFor(coding, before == nullptr);
    std::vector<std::uint8_t> out
        = ShortestOps(want, before ? std::optional<DisplayImage>(*before) : std::nullopt, ops);
    if (before != nullptr && ops.copyAhead)
        if (const std::optional<int> columns = ExactShift(*before, want)) {
            std::vector<std::uint8_t> shifted = ShiftOps(want, *columns);
            if (shifted.size() < out.size())
                out = std::move(shifted);
        }
    // 280 coded bytes are a raw frame to the decoder.
    if (out.size() >= static_cast<std::size_t>(kBytes))
        out.assign(want.begin(), want.end());
    return out;
}

}  // namespace

CodedFrames EncodeFrames(const std::vector<DisplayImage>& frames, FrameCoding coding)
{
    CodedFrames coded;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::vector<std::uint8_t> frame = CodeFrame(frames[i], i == 0 ? nullptr : &frames[i - 1], coding);
        coded.bytes.insert(coded.bytes.end(), frame.begin(), frame.end());
        coded.offsets.push_back(static_cast<std::uint32_t>(coded.bytes.size()));
    }
    return coded;
}
