/*
 * Plays coded frames back into display images, refusing data that break the format. DecodeFrames
 * checks the offsets first, then runs DecodeFrame over one image that carries the result of each
 * frame into the next. Within a frame, a reader hands out the bytes up to the frame's end and
 * words the errors with their position.
 */
#include "frame_coding/frame_decoder.h"

#include <cstdint>

#include "frame_coding/frame_ops.h"

namespace {

using namespace frame_ops;

// Reads one frame's bytes with the bounds that the firmware's decoder takes on trust.
class FrameReader {
public:
    // The offsets are taken as checked: the index must exist, and the end must lie within the
    // bytes and not before the start, or Left would wrap.
    FrameReader(const CodedFrames& coded, std::size_t index)
        : coded_(coded), index_(index), at_(index == 0 ? 0 : coded.offsets[index - 1]), end_(coded.offsets[index])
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
        // Frames are numbered from 1 in messages, coded bytes from 0; the byte named is the next
        // one unread.
        throw FrameCodingError("frame " + std::to_string(index_ + 1) + ", coded byte " + std::to_string(at_) + ": "
                               + why);
    }

private:
    const CodedFrames& coded_;
    std::size_t index_;
    std::size_t at_, end_;
};

}  // namespace

// As the firmware's decoder does it: a shift, and a raw frame, are each two bands of a copy and
// then the band's columns that come in.
void DecodeFrame(const CodedFrames& coded, std::size_t index, DisplayImage& image)
{
    FrameReader in(coded, index);
    // The phase counts down the four parts of a shift or raw frame: copy, literal, copy, literal.
    // A shift of 3 copies 137 bytes and reads 3, twice. The starting value of 140 makes a raw
    // frame copy 0 and read 140, twice.
    int q = 0, phase = 0, value = kDisplayColumns;
    if (in.Left() == kDisplayBytes)
        phase = 4;
    while (!in.AtEnd()) {
        std::uint8_t kind = 0;
        int count = 0;
        if (phase > 0) {
            kind = phase % 2 == 1 ? kLiteral : kCopy;
            count = phase % 2 == 1 ? value : kDisplayColumns - value;
            --phase;
        } else {
            const std::uint8_t head = in.Next("an op");
            kind = KindOf(head);
            count = head & CountMask(kind);
            // This also supplies the 0 that a dark run writes.
            value = 0;
            if (kind == kRun || kind == kCopy)
                value = in.Next("an op's value");
            // The value byte comes before the long count, so the two reads cannot change places.
            // Head 0x80 followed by 200 is 200 dark bytes.
            if (count == 0)
                count = in.Next("an op's count");
            if (count == 0)
                in.Fail("an op of no bytes");
            if (kind == kCopy && value == 0) {
                if (count > kLongestShift)
                    in.Fail("a shift of " + std::to_string(count) + " columns");
                value = count;
                phase = 4;
                // The display position has not moved; the next rounds take the four parts from the
                // phase.
                continue;
            }
        }
        if (q + count > kDisplayBytes)
            in.Fail("an op of " + std::to_string(count) + " bytes from display byte " + std::to_string(q)
                    + " runs past the display");
        const int offset = static_cast<std::int8_t>(value);
        // A raw frame's 140 turns negative as a signed byte, but its copies have a count of 0 and
        // so pass.
        if (kind == kCopy && count > 0 && (q + offset < 0 || q + count + offset > kDisplayBytes))
            in.Fail("a copy from " + std::to_string(offset) + " bytes away reaches outside the display");
        // Bytes go in ascending order: a copy from ahead reads the previous frame, and one from 2
        // back repeats the last two bytes written. A skip writes nothing but still moves on.
        for (int i = 0; i < count; ++i, ++q) {
            std::uint8_t& byte = image[static_cast<std::size_t>(q)];
            if (kind == kLiteral)
                byte = in.Next("a literal op's bytes");
            else if (kind == kRun || kind == kDark)
                byte = static_cast<std::uint8_t>(value);
            else if (kind == kCopy)
                byte = image[static_cast<std::size_t>(q + offset)];
        }
    }
    if (phase > 0)
        in.Fail("the frame's data end inside a shift's columns");
}

std::vector<DisplayImage> DecodeFrames(const CodedFrames& coded)
{
    const std::vector<std::uint32_t>& offsets = coded.offsets;
    if (offsets.empty())
        throw FrameCodingError("the offsets name no frame");
    // Equal offsets are allowed: an empty frame repeats the one before it.
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const std::uint32_t start = i == 0 ? 0 : offsets[i - 1];
        if (offsets[i] < start || offsets[i] > coded.bytes.size())
            throw FrameCodingError("frame " + std::to_string(i + 1) + " ends at coded byte "
                                   + std::to_string(offsets[i]) + ", outside " + std::to_string(start) + ".."
                                   + std::to_string(coded.bytes.size()));
    }
    if (offsets.back() != coded.bytes.size())
        throw FrameCodingError("the last frame ends at coded byte " + std::to_string(offsets.back()) + " of "
                               + std::to_string(coded.bytes.size()));
    std::vector<DisplayImage> frames;
    // Starts dark, so bytes the first frame skips come out as 0.
    DisplayImage image{};
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        DecodeFrame(coded, i, image);
        frames.push_back(image);
    }
    return frames;
}
