#include "output/gif_writer.h"

#include <algorithm>
#include <array>
#include <gif_lib.h>
#include <memory>
#include <new>

#include "output/atomic_file.h"
#include "output/frame_drawing.h"

namespace {

// What giflib wrote so far; giflib calls back with each piece.
int Append(GifFileType* gif, const GifByteType* data, int size)
{
    try {
        static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), std::size_t(size));
    } catch (const std::bad_alloc&) {
        return 0;  // giflib fails the write, which fails the whole picture
    }
    return size;
}

struct CloseGif {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};
struct FreeMap {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// A GIF's delay is in hundredths of a second; browsers show less than 2 as 10.
int Hundredths(int delayMs) { return std::clamp((delayMs + 5) / 10, 2, 65535); }

// The part of `now` that differs from `before`, as left, top, width and height; one pixel when
// none does, since every frame needs an image.
std::array<int, 4> Changed(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& now, int width,
                           int height)
{
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
            if (before[i] == now[i])
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    if (right < 0)
        return {0, 0, 1, 1};
    return {left, top, right - left + 1, bottom - top + 1};
}

class GifWriter {
public:
    GifWriter()
    {
        int error = 0;
        gif_.reset(EGifOpen(&bytes_, Append, &error));
        if (!gif_)
            Fail(error);
        EGifSetGifVersion(gif_.get(), true);
    }

    void Screen(int width, int height)
    {
        // Dark and outlines, and the lit dots, as the PNG draws them.
        const std::array<GifColorType, 2> colours{{{0, 0, 0}, {0, 0, 255}}};
        const std::unique_ptr<ColorMapObject, FreeMap> map(GifMakeMapObject(2, colours.data()));
        if (!map)
            throw std::bad_alloc();
        Check(EGifPutScreenDesc(gif_.get(), width, height, 1, 0, map.get()));
        // NETSCAPE2.0 with a loop count of 0: for ever.
        const std::array<GifByteType, 3> loop{1, 0, 0};
        Check(EGifPutExtensionLeader(gif_.get(), APPLICATION_EXT_FUNC_CODE));
        Check(EGifPutExtensionBlock(gif_.get(), 11, "NETSCAPE2.0"));
        Check(EGifPutExtensionBlock(gif_.get(), int(loop.size()), loop.data()));
        Check(EGifPutExtensionTrailer(gif_.get()));
    }

    // The part of the picture a frame changes, kept in place for the next.
    void Frame(const std::vector<std::uint8_t>& pixels, int width, std::array<int, 4> part, int delayMs)
    {
        GraphicsControlBlock control{DISPOSE_DO_NOT, false, Hundredths(delayMs), NO_TRANSPARENT_COLOR};
        std::array<GifByteType, 4> extension{};
        EGifGCBToExtension(&control, extension.data());
        Check(EGifPutExtension(gif_.get(), GRAPHICS_EXT_FUNC_CODE, int(extension.size()), extension.data()));
        const auto [left, top, w, h] = part;
        Check(EGifPutImageDesc(gif_.get(), left, top, w, h, false, nullptr));
        std::vector<GifPixelType> line(static_cast<std::size_t>(w));
        for (int y = top; y < top + h; ++y) {
            const auto from = pixels.begin() + std::ptrdiff_t(y) * width + left;
            std::copy(from, from + w, line.begin());
            Check(EGifPutLine(gif_.get(), line.data(), w));
        }
    }

    std::string Finish()
    {
        int error = 0;
        const int closed = EGifCloseFile(gif_.release(), &error);
        if (closed != GIF_OK)
            Fail(error);
        return std::move(bytes_);
    }

private:
    void Check(int status) const
    {
        if (status != GIF_OK)
            Fail(gif_->Error);
    }
    [[noreturn]] static void Fail(int error)
    {
        const char* reason = GifErrorString(error);
        throw WriteError(std::string("cannot write the GIF picture: ")
                         + (reason != nullptr ? reason : "giflib failed"));
    }

    // Declared first, so that it outlives giflib's handle, which writes into it as it closes.
    std::string bytes_;
    std::unique_ptr<GifFileType, CloseGif> gif_;
};

}  // namespace

std::string AnimatedDotMatrixGif(const std::vector<DisplayFrame>& frames, int mostFrames)
{
    if (frames.size() > std::size_t(mostFrames))
        throw VfdError("an animated GIF of the frames shows at most " + std::to_string(mostFrames) + " of them, not "
                           + std::to_string(frames.size()),
                       ErrorKind::TooLarge);
    const FrameDrawer drawer{FrameDrawing::DotMatrix};
    const int width = drawer.Width(), height = drawer.Height();
    GifWriter gif;
    gif.Screen(width, height);
    std::vector<std::uint8_t> before, now(std::size_t(width) * std::size_t(height));
    for (const DisplayFrame& frame : frames) {
        for (int y = 0; y < height; ++y)
            drawer.Row(frame.image, y, now.data() + std::size_t(y) * std::size_t(width));
        gif.Frame(now, width,
                  before.empty() ? std::array<int, 4>{0, 0, width, height} : Changed(before, now, width, height),
                  frame.delayMs);
        before.swap(now);
        now.resize(before.size());
    }
    return gif.Finish();
}
