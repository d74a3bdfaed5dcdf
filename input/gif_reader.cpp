#include "input/gif_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "input/gif_lzw.h"
#include "input/picture_fault.h"

namespace {

// The reasons are worded as giflib words them, which earlier versions of
// this reader passed on.
[[noreturn]] void Damaged(const char* reason)
{
    throw PictureFault(std::string("the GIF data is damaged or cut short (") + reason + ")");
}

constexpr const char* kNotGif = "Data is not in GIF format";
constexpr const char* kWrongRecord = "Wrong record type detected";
constexpr const char* kReadFailed = "Failed to read from given file";
constexpr const char* kEndTooSoon = "Image EOF detected before image complete";
constexpr const char* kDefect = "Image is defective, decoding aborted";

using Colours = std::vector<std::array<std::uint8_t, 3>>;

struct Frame {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    Colours colours;
    int transparent = -1;
    int disposal = 0;  // 2: back to transparent, 3: back to what was there before
    int delayMs = 0;
    int codeSize = 0;
};

// The GIF's records, read by our own code since giflib refuses image data
// whose code size is above 8 bits, which browsers read. Its faults have
// giflib's names, as the refusals have always given them.
class GifFile {
public:
    explicit GifFile(ByteSource& source) : file_(source)
    {
        std::uint8_t stamp[6];
        Read(stamp, 6);
        if (std::memcmp(stamp, "GIF", 3) != 0)
            Damaged(kNotGif);
        width_ = Word();
        height_ = Word();
        const int flags = Byte();
        Byte();  // background
        Byte();  // aspect
        if (flags & 0x80)
            global_ = ColourTable(flags);
    }

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Reads records up to the next image; its transparent index, disposal
    // and delay come from the graphic control extension before it. False at
    // the end.
    bool NextFrame(Frame& frame)
    {
        frame = Frame{};
        for (;;) {
            const int type = Byte();
            if (type == ';')
                return false;
            if (type == '!') {
                const int code = Byte();
                bool first = true;
                while (const int length = Byte()) {
                    std::uint8_t block[255];
                    Read(block, std::size_t(length));
                    if (first && code == 0xf9 && length >= 4) {
                        frame.transparent = (block[0] & 1) ? block[3] : -1;
                        frame.disposal = (block[0] >> 2) & 7;
                        frame.delayMs = 10 * (block[1] | (block[2] << 8));
                    }
                    first = false;
                }
                continue;
            }
            if (type != ',')
                Damaged(kWrongRecord);
            frame.left = Word();
            frame.top = Word();
            frame.width = Word();
            frame.height = Word();
            const int flags = Byte();
            frame.interlaced = (flags & 0x40) != 0;
            frame.colours = (flags & 0x80) ? ColourTable(flags) : global_;
            frame.codeSize = Byte();
            // Codes of more than 12 bits do not exist.
            if (frame.codeSize > 11)
                Damaged(kReadFailed);
            if (frame.width <= 0 || frame.height <= 0)
                throw PictureFault("the picture has no pixels (" + std::to_string(frame.width) + " x "
                                   + std::to_string(frame.height) + ")");
            return true;
        }
    }

    // The next data sub-block after an image's code size; empty at its end.
    std::span<const std::uint8_t> NextBlock()
    {
        const std::size_t length = Byte();
        Read(block_.data(), length);
        return {block_.data(), length};
    }

private:
    void Read(std::uint8_t* to, std::size_t count)
    {
        if (file_.Read(to, count) != count)
            Damaged(kReadFailed);
    }
    int Byte()
    {
        std::uint8_t b = 0;
        Read(&b, 1);
        return b;
    }
    int Word()
    {
        const int low = Byte();
        return low | (Byte() << 8);
    }
    Colours ColourTable(int flags)
    {
        Colours colours(std::size_t(1) << ((flags & 7) + 1));
        for (auto& c : colours)
            Read(c.data(), 3);
        return colours;
    }

    SourceCursor file_;
    int width_ = 0, height_ = 0;
    Colours global_;
    std::array<std::uint8_t, 255> block_{};
};

Frame FirstFrame(GifFile& gif)
{
    Frame frame;
    if (!gif.NextFrame(frame))
        throw PictureFault("the GIF holds no picture");
    return frame;
}

// One decoded row of a frame onto a row of `width` pixels, cut at its right
// edge; the transparent index leaves what is there, every other is opaque.
void DrawRow(const Frame& frame, const std::vector<std::uint8_t>& line, std::uint16_t* row, int width)
{
    for (int x = 0; x < frame.width && frame.left + x < width; ++x) {
        const int index = line[static_cast<std::size_t>(x)];
        if (index == frame.transparent)
            continue;
        std::uint8_t rgba[4] = {0, 0, 0, 255};
        if (std::size_t(index) < frame.colours.size())
            std::copy_n(frame.colours[std::size_t(index)].begin(), 3, rgba);
        BlendOver(rgba, row + 4 * std::size_t(frame.left + x));
    }
}

// How many of a frame's columns fall on a row of `width` pixels.
std::size_t ColumnsOn(const Frame& frame, int width)
{
    return static_cast<std::size_t>(std::clamp(width - frame.left, 0, frame.width));
}

// The rows of an interlaced frame in the order they are stored.
std::vector<int> RowOrder(int height, bool interlaced)
{
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            order.push_back(y);
        return order;
    }
    const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < height; y += steps[pass])
            order.push_back(y);
    return order;
}

// A frame's image data through our own LZW decoder, which keeps reading
// once the code table is full, as browsers do.
class FrameData {
public:
    FrameData(GifFile& gif, const Frame& frame)
        : gif_(gif), left_(std::size_t(frame.width) * std::size_t(frame.height)),
          lzw_(frame.codeSize, [this] { return Pull(); })
    {
    }
    FrameData(const FrameData&) = delete;
    FrameData& operator=(const FrameData&) = delete;

    // The next row's indices, of which the first `kept` go into `line` and
    // the rest are decoded but not kept; once the frame's last pixel is in,
    // the rest of its blocks is passed over.
    void ReadLine(std::vector<std::uint8_t>& line, std::size_t kept)
    {
        kept = std::min(kept, line.size());
        Check(lzw_.Read(line.data(), kept));
        Check(lzw_.Skip(line.size() - kept));
        left_ -= std::min(left_, line.size());
        if (left_ == 0)
            SkipRest();
    }

    // Passes over what is left of the frame's data, by its blocks' lengths.
    void SkipRest()
    {
        while (!ended_)
            Pull();
    }

private:
    static void Check(GifLzw::Fault fault)
    {
        if (fault == GifLzw::Fault::EndTooSoon)
            Damaged(kEndTooSoon);
        if (fault != GifLzw::Fault::None)
            Damaged(kDefect);
    }

    std::span<const std::uint8_t> Pull()
    {
        if (ended_)
            return {};
        const std::span<const std::uint8_t> block = gif_.NextBlock();
        ended_ = block.empty();
        return block;
    }

    GifFile& gif_;
    std::size_t left_;
    bool ended_ = false;
    GifLzw lzw_;
};

}  // namespace

void ReadGif(ByteSource& source, RowSink& sink, const Limits& limits)
{
    const std::size_t budget = limits.decodeBudget;
    GifFile gif(source);
    const Frame frame = FirstFrame(gif);
    const int screenWidth = gif.Width() > 0 ? gif.Width() : frame.left + frame.width;
    const int screenHeight = gif.Height() > 0 ? gif.Height() : frame.top + frame.height;
    // An interlaced frame is read whole to reach its top rows, but for a
    // sink that takes its passes as they come.
    const bool passes = frame.interlaced && sink.TakesPasses();
    if (frame.interlaced && !passes && 8 * double(frame.width) * double(frame.height) > double(budget))
        throw TooLargeToDecode("the picture is " + std::to_string(frame.width) + " x " + std::to_string(frame.height)
                                   + " pixels",
                               8 * double(frame.width) * double(frame.height), double(budget));

    const Size kept = Kept({screenWidth, screenHeight}, sink);
    CheckPixelRows({screenWidth, screenHeight}, kept, limits);
    sink.Begin({{screenWidth, screenHeight}, 8, Picture::Alpha::Straight});
    std::vector<std::uint8_t> line(static_cast<std::size_t>(frame.width));
    FrameData data(gif, frame);
    if (!frame.interlaced) {
        // The screen around the frame is transparent.
        RowBuffer out(kept.width);
        for (int y = 0; y < kept.height; ++y) {
            out.Clear();
            if (y >= frame.top && y - frame.top < frame.height) {
                data.ReadLine(line, ColumnsOn(frame, out.Width()));
                DrawRow(frame, line, out.Samples(), out.Width());
            }
            if (!sink.Take(out.Row(y)))
                return;
        }
        return;
    }
    if (passes) {
        // The screen's rows around the frame first, transparent, then the
        // frame's as they are stored; none below the last one wanted.
        RowBuffer out(kept.width);
        int lastWanted = kept.height - 1;
        const auto give = [&](int y) {
            if (y <= lastWanted && !sink.Take(out.Row(y)))
                lastWanted = y;
        };
        for (int y = 0; y < kept.height; ++y)
            if (y < frame.top || y - frame.top >= frame.height) {
                out.Clear();
                give(y);
            }
        for (const int y : RowOrder(frame.height, true)) {
            if (frame.top + y > lastWanted) {
                data.ReadLine(line, 0);
                continue;
            }
            out.Clear();
            data.ReadLine(line, ColumnsOn(frame, out.Width()));
            DrawRow(frame, line, out.Samples(), out.Width());
            give(frame.top + y);
        }
        return;
    }
    CheckHeldWhole({screenWidth, screenHeight}, kept, budget);
    Picture picture(kept.width, kept.height, 8);  // all transparent
    int keptRows = 0;
    const int rowsInView = std::clamp(kept.height - frame.top, 0, frame.height);
    for (const int y : RowOrder(frame.height, true)) {
        if (keptRows == rowsInView)
            break;  // every row in view has come
        if (frame.top + y >= kept.height) {
            data.ReadLine(line, 0);
            continue;
        }
        data.ReadLine(line, ColumnsOn(frame, picture.Width()));
        ++keptRows;
        DrawRow(frame, line, picture.Row(frame.top + y), picture.Width());
    }
    DeliverRows(picture, sink);
}

namespace {

// The rows of a frame on a canvas `height` rows high that a reader decodes
// to reach all of the frame's rows on it.
double RowsToDecode(const Frame& frame, int height)
{
    const int shown = std::clamp(height - frame.top, 0, frame.height);
    if (shown == 0)
        return 0;
    return frame.interlaced ? frame.height : shown;
}

// Draws a frame's rows onto the canvas, as a viewer composes it, and
// decodes its rows no further than its last one of the `height` rows in
// view: those below the canvas are decoded and not drawn.
void DrawFrame(GifFile& gif, const Frame& frame, Picture& canvas, int height, std::vector<std::uint8_t>& line)
{
    line.resize(static_cast<std::size_t>(frame.width));
    FrameData data(gif, frame);
    const std::size_t columns = ColumnsOn(frame, canvas.Width());
    int left = std::clamp(height - frame.top, 0, frame.height);
    if (left > 0)
        for (const int y : RowOrder(frame.height, frame.interlaced)) {
            if (frame.top + y >= height) {
                data.ReadLine(line, 0);
                continue;
            }
            const bool drawn = frame.top + y < canvas.Height();
            data.ReadLine(line, drawn ? columns : 0);
            if (drawn)
                DrawRow(frame, line, canvas.Row(frame.top + y), canvas.Width());
            if (--left == 0)
                break;
        }
    data.SkipRest();
}

FramePlace PlaceOf(const Frame& frame) { return {frame.left, frame.top, frame.width, frame.height}; }

}  // namespace

int ReadGifFrames(ByteSource& source, Size visible, const Limits& limits, const FrameVisitor& visit, Size drawn)
{
    GifFile gif(source);
    FrameCanvas canvas("GIF", limits);
    Frame last;
    std::vector<std::uint8_t> line;
    Frame frame;
    while (gif.NextFrame(frame)) {
        canvas.CheckRoom();
        if (!canvas.Started()) {
            const int screenWidth = gif.Width() > 0 ? gif.Width() : frame.left + frame.width;
            const int screenHeight = gif.Height() > 0 ? gif.Height() : frame.top + frame.height;
            canvas.Start({screenWidth, screenHeight}, visible, drawn);
        } else if (last.disposal == 2) {
            canvas.Clear(PlaceOf(last));
        } else if (last.disposal == 3) {
            canvas.Restore();
        }
        canvas.Decoding(double(frame.width) * RowsToDecode(frame, canvas.Kept().height));
        if (frame.disposal == 3)
            canvas.Save();
        DrawFrame(gif, frame, canvas.Drawing(PlaceOf(frame)), canvas.Kept().height, line);
        canvas.Show(visit, frame.delayMs);
        last = frame;
    }
    if (canvas.Frames() == 0)
        throw PictureFault("the GIF holds no picture");
    return canvas.Frames();
}
