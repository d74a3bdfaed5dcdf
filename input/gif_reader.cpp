#include "input/gif_reader.h"

#include <algorithm>
#include <cstring>
#include <gif_lib.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "input/picture_fault.h"

namespace {

int ReadFromSource(GifFileType* gif, GifByteType* out, int count)
{
    auto* file = static_cast<SourceCursor*>(gif->UserData);
    return static_cast<int>(file->Read(out, static_cast<std::size_t>(std::max(count, 0))));
}

struct GifClose {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};

[[noreturn]] void Damaged(int error)
{
    const char* reason = GifErrorString(error);
    throw PictureFault(std::string("the GIF data is damaged or cut short (") + (reason ? reason : "unknown error")
                       + ")");
}

struct Frame {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    const ColorMapObject* colours = nullptr;
    int transparent = -1;
    int disposal = 0;  // 2: back to transparent, 3: back to what was there before
    int delayMs = 0;
};

// Reads records up to the next image; its transparent index, disposal and
// delay come from the graphic control extension before it. False at the end.
bool NextFrame(GifFileType* gif, Frame& frame)
{
    frame = Frame{};
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            Damaged(gif->Error);
        if (type == TERMINATE_RECORD_TYPE)
            return false;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
                Damaged(gif->Error);
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
                frame.transparent = (block[1] & 1) ? block[4] : -1;
                frame.disposal = (block[1] >> 2) & 7;
                frame.delayMs = 10 * (block[2] | (block[3] << 8));
            }
            while (block != nullptr)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                    Damaged(gif->Error);
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR)
            Damaged(gif->Error);
        const GifImageDesc& desc = gif->Image;
        frame.left = desc.Left;
        frame.top = desc.Top;
        frame.width = desc.Width;
        frame.height = desc.Height;
        frame.interlaced = desc.Interlace;
        frame.colours = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
        if (frame.width <= 0 || frame.height <= 0)
            throw PictureFault("the picture has no pixels (" + std::to_string(frame.width) + " x "
                               + std::to_string(frame.height) + ")");
        return true;
    }
}

Frame FirstFrame(GifFileType* gif)
{
    Frame frame;
    if (!NextFrame(gif, frame))
        throw PictureFault("the GIF holds no picture");
    return frame;
}

// One decoded row of a frame onto a row of `width` pixels, cut at its right
// edge; the transparent index leaves what is there.
void DrawRow(const Frame& frame, const std::vector<GifPixelType>& line, std::uint16_t* row, int width)
{
    for (int x = 0; x < frame.width && frame.left + x < width; ++x) {
        const int index = line[static_cast<std::size_t>(x)];
        if (index == frame.transparent)
            continue;
        std::uint16_t* p = row + 4 * std::size_t(frame.left + x);
        if (frame.colours != nullptr && index < frame.colours->ColorCount) {
            const GifColorType& c = frame.colours->Colors[index];
            p[0] = c.Red;
            p[1] = c.Green;
            p[2] = c.Blue;
        } else {
            p[0] = p[1] = p[2] = 0;
        }
        p[3] = 255;
    }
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

}  // namespace

void ReadGif(ByteSource& source, RowSink& sink, const Limits& limits)
{
    const std::size_t budget = limits.decodeBudget;
    SourceCursor file(source);
    int error = 0;
    const std::unique_ptr<GifFileType, GifClose> gif(DGifOpen(&file, ReadFromSource, &error));
    if (!gif)
        Damaged(error);
    const Frame frame = FirstFrame(gif.get());
    const int screenWidth = gif->SWidth > 0 ? gif->SWidth : frame.left + frame.width;
    const int screenHeight = gif->SHeight > 0 ? gif->SHeight : frame.top + frame.height;
    // An interlaced frame is read whole to reach its top rows.
    if (frame.interlaced && double(frame.width) * double(frame.height) > double(budget) / 8)
        throw PictureFault("the picture is " + std::to_string(frame.width) + " x " + std::to_string(frame.height)
                               + " pixels, more than this program decodes at once",
                           ErrorKind::TooLarge);

    const Size kept = Kept({screenWidth, screenHeight}, sink);
    sink.Begin({{screenWidth, screenHeight}, 8, Picture::Alpha::Straight});
    std::vector<GifPixelType> line(static_cast<std::size_t>(frame.width));
    if (!frame.interlaced) {
        // The screen around the frame is transparent.
        RowBuffer out(kept.width);
        for (int y = 0; y < kept.height; ++y) {
            out.Clear();
            if (y >= frame.top && y - frame.top < frame.height) {
                if (DGifGetLine(gif.get(), line.data(), frame.width) == GIF_ERROR)
                    Damaged(gif->Error);
                DrawRow(frame, line, out.Samples(), out.Width());
            }
            if (!sink.Take(out.Row(y)))
                return;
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
        if (DGifGetLine(gif.get(), line.data(), frame.width) == GIF_ERROR)
            Damaged(gif->Error);
        if (frame.top + y >= kept.height)
            continue;
        ++keptRows;
        DrawRow(frame, line, picture.Row(frame.top + y), picture.Width());
    }
    DeliverRows(picture, sink);
}

namespace {

// Passes over what is left of a frame's data, by its blocks' lengths.
void SkipRest(GifFileType* gif)
{
    GifByteType* block = nullptr;
    do
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR)
            Damaged(gif->Error);
    while (block != nullptr);
}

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
// decodes no further than its last row on the canvas.
void DrawFrame(GifFileType* gif, const Frame& frame, Picture& canvas, std::vector<GifPixelType>& line)
{
    line.resize(static_cast<std::size_t>(frame.width));
    int left = std::clamp(canvas.Height() - frame.top, 0, frame.height);
    int read = 0;
    if (left > 0)
        for (const int y : RowOrder(frame.height, frame.interlaced)) {
            if (DGifGetLine(gif, line.data(), frame.width) == GIF_ERROR)
                Damaged(gif->Error);
            ++read;
            if (frame.top + y >= canvas.Height())
                continue;
            DrawRow(frame, line, canvas.Row(frame.top + y), canvas.Width());
            if (--left == 0)
                break;
        }
    // giflib passes over the rest itself once a frame's last row is read.
    if (read < frame.height)
        SkipRest(gif);
}

// Clears a frame's place on the canvas to transparent.
void ClearFrame(const Frame& frame, Picture& canvas)
{
    for (int y = std::max(frame.top, 0); y < std::min(frame.top + frame.height, canvas.Height()); ++y)
        for (int x = std::max(frame.left, 0); x < std::min(frame.left + frame.width, canvas.Width()); ++x)
            canvas.Set(x, y, 0, 0, 0, 0);
}

}  // namespace

int ReadGifFrames(ByteSource& source, Size visible, const Limits& limits, const FrameVisitor& visit)
{
    const std::size_t budget = limits.decodeBudget;
    const int maxFrames = limits.maxFrames;
    SourceCursor file(source);
    int error = 0;
    const std::unique_ptr<GifFileType, GifClose> gif(DGifOpen(&file, ReadFromSource, &error));
    if (!gif)
        Damaged(error);
    int count = 0;
    std::optional<Picture> canvas;
    std::optional<Picture> beforeLast;
    Frame last;
    std::vector<GifPixelType> line;
    // The frames' rows up to the view are decoded: that work has a bound.
    double decoded = 0;
    Frame frame;
    while (NextFrame(gif.get(), frame)) {
        if (count == maxFrames)
            throw PictureFault("the GIF has more than " + std::to_string(maxFrames) + " frames", ErrorKind::TooLarge);
        if (!canvas) {
            const int screenWidth = gif->SWidth > 0 ? gif->SWidth : frame.left + frame.width;
            const int screenHeight = gif->SHeight > 0 ? gif->SHeight : frame.top + frame.height;
            const Size kept = VisiblePart({screenWidth, screenHeight}, visible);
            const double canvasBytes = 8 * double(kept.width) * double(kept.height);
            if (canvasBytes > double(budget) / 4)
                throw PictureFault("the GIF's frames are more than this program decodes at once", ErrorKind::TooLarge);
            canvas.emplace(kept.width, kept.height, 8);
        } else if (last.disposal == 2) {
            ClearFrame(last, *canvas);
        } else if (last.disposal == 3 && beforeLast) {
            *canvas = *beforeLast;
        }
        decoded += double(frame.width) * RowsToDecode(frame, canvas->Height());
        if (decoded > double(budget) / 4)
            throw PictureFault("the GIF's frames are more than this program decodes at once", ErrorKind::TooLarge);
        if (frame.disposal == 3)
            beforeLast = *canvas;
        DrawFrame(gif.get(), frame, *canvas, line);
        visit(*canvas, frame.delayMs);
        ++count;
        last = frame;
    }
    if (count == 0)
        throw PictureFault("the GIF holds no picture");
    return count;
}
