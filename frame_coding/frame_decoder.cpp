#include "frame_coding/frame_decoder.h"

#include <cstdint>

#include "frame_coding/frame_ops.h"

namespace {

using namespace frame_ops;

// Reads one frame's bytes with the bounds that the firmware's decoder takes on trust.
class FrameReader {
public:
    FrameReader(const CodedFrames& coded, std::size_t index)
        : coded_(coded), index_(index), at_(coded.offsets[index]), end_(coded.offsets[index + 1])
    {
    }

    bool AtEnd() const { return at_ == end_; }
    std::size_t Left() const { return end_ - at_; }

    std::uint8_t Next(const char* what)
    {
        if (at_ == end_)
            Fail("the frame's data end inside " + std::string(what));
        return coded_.bytes[at_++];
    }

    [[noreturn]] void Fail(const std::string& why) const
    {
        throw FrameCodingError("frame " + std::to_string(index_ + 1) + ", coded byte " + std::to_string(at_) + ": "
                               + why);
    }

private:
    const CodedFrames& coded_;
    std::size_t index_;
    std::size_t at_, end_;
};

void Shift(FrameReader& in, int columns, DisplayImage& image)
{
    if (columns >= kDisplayColumns)
        in.Fail("a shift of " + std::to_string(columns) + " columns");
    for (int q = 0; q < kDisplayBytes; ++q) {
        const int column = q < kDisplayColumns ? q : q - kDisplayColumns;
        image[static_cast<std::size_t>(q)] = column + columns < kDisplayColumns
            ? image[static_cast<std::size_t>(q + columns)]
            : in.Next("a shift's columns");
    }
}

}  // namespace

void DecodeFrame(const CodedFrames& coded, std::size_t index, DisplayImage& image)
{
    FrameReader in(coded, index);
    if (in.Left() == kDisplayBytes) {
        for (std::uint8_t& byte : image)
            byte = in.Next("a raw frame");
        return;
    }
    int q = 0;
    while (!in.AtEnd()) {
        const std::uint8_t head = in.Next("an op");
        const std::uint8_t kind = head & kKindMask;
        int count = head & kCountMask;
        if (count == 0)
            count = in.Next("an op's count") + kShortestLongCount;
        const std::uint8_t value = kind == kRun || kind == kCopy ? in.Next("an op's value") : 0;
        if (kind == kCopy && value == 0) {
            Shift(in, count, image);
            q = 0;
            continue;
        }
        if (q + count > kDisplayBytes)
            in.Fail("an op of " + std::to_string(count) + " bytes from display byte " + std::to_string(q)
                    + " runs past the display");
        const int offset = static_cast<std::int8_t>(value);
        if (kind == kCopy && (q + offset < 0 || q + count + offset > kDisplayBytes))
            in.Fail("a copy from " + std::to_string(offset) + " bytes away reaches outside the display");
        for (int i = 0; i < count; ++i, ++q) {
            std::uint8_t& byte = image[static_cast<std::size_t>(q)];
            if (kind == kLiteral)
                byte = in.Next("a literal op's bytes");
            else if (kind == kRun)
                byte = value;
            else if (kind == kCopy)
                byte = image[static_cast<std::size_t>(q + offset)];
        }
    }
}

std::vector<DisplayImage> DecodeFrames(const CodedFrames& coded)
{
    const std::vector<std::uint32_t>& offsets = coded.offsets;
    if (offsets.size() < 2)
        throw FrameCodingError("the offsets name no frame");
    if (offsets.front() != 0)
        throw FrameCodingError("the first frame begins at coded byte " + std::to_string(offsets.front()) + ", not 0");
    for (std::size_t i = 1; i < offsets.size(); ++i)
        if (offsets[i] < offsets[i - 1] || offsets[i] > coded.bytes.size())
            throw FrameCodingError("frame " + std::to_string(i) + " ends at coded byte " + std::to_string(offsets[i])
                                   + ", outside " + std::to_string(offsets[i - 1]) + ".."
                                   + std::to_string(coded.bytes.size()));
    if (offsets.back() != coded.bytes.size())
        throw FrameCodingError("the last frame ends at coded byte " + std::to_string(offsets.back()) + " of "
                               + std::to_string(coded.bytes.size()));
    std::vector<DisplayImage> frames;
    DisplayImage image{};
    for (std::size_t i = 0; i + 1 < offsets.size(); ++i) {
        DecodeFrame(coded, i, image);
        frames.push_back(image);
    }
    return frames;
}
