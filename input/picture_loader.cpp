#include "input/picture_loader.h"

#include "input/bmp_reader.h"
#include "input/gif_reader.h"
#include "input/input_file.h"
#include "input/jpeg_reader.h"
#include "input/picture_fault.h"
#include "input/png_reader.h"
#include "input/webp_reader.h"

namespace {

[[noreturn]] void Refuse(const std::string& name, const std::string& reason)
{
    throw LoadError("Cannot load " + name + ": " + reason);
}

// Runs a read of `source`; a fault becomes a LoadError naming the picture,
// with the read's own failure as the reason when there was one, since that
// is what went wrong rather than damage. A read that failed is refused even
// when the reader made do with what came before it.
template <typename Read> auto Named(ByteSource& source, const std::string& name, Read read) -> decltype(read())
{
    try {
        auto result = read();
        if (const std::string failure = source.Failure(); !failure.empty())
            Refuse(name, failure);
        return result;
    } catch (const PictureFault& fault) {
        const std::string failure = source.Failure();
        Refuse(name, failure.empty() ? std::string(fault.what()) : failure);
    }
}

// The input's first bytes, read and sniffed once on the way to a reader;
// an empty input or one that is no picture is refused.
PictureFormat SniffReadable(ByteSource& source)
{
    const std::vector<std::uint8_t> first = ReadRange(source, 0, kFirstBytes);
    if (first.empty())
        throw PictureFault("the file is empty");
    const PictureFormat format = SniffPictureFormat(first.data(), first.size());
    if (format == PictureFormat::Unknown)
        throw PictureFault(std::string("not a picture in a format this program reads (") + kReadableFormats + ")");
    return format;
}

Picture Decode(ByteSource& source, Size visible, const OutsideReaders& readers)
{
    switch (const PictureFormat format = SniffReadable(source)) {
    case PictureFormat::Png: return ReadPngTopLeft(source, visible, kDecodeBudget);
    case PictureFormat::Jpeg: return ReadJpegTopLeft(source, visible, kDecodeBudget);
    case PictureFormat::Tiff: {
        if (!readers.tiff)
            throw PictureFault("TIFF is not read here");
        return readers.tiff(source, visible);
    }
    case PictureFormat::Gif: return ReadGifTopLeft(source, visible, kDecodeBudget);
    case PictureFormat::Bmp: return ReadBmpTopLeft(source, visible);
    case PictureFormat::WebP: {
        const std::vector<std::uint8_t> bytes = ReadWhole(source, kDecodeBudget);
        return ReadWebpTopLeft(bytes.data(), bytes.size(), visible);
    }
    default: {
        if (!readers.others)
            throw PictureFault(std::string(DisplayName(format)) + " is not read here");
        return readers.others(format, source, visible);
    }
    }
}

}  // namespace

std::unique_ptr<ByteSource> OpenPicture(const std::string& path, const std::string& name, std::size_t limit)
{
    try {
        return OpenInput(path, limit);
    } catch (const InputError& error) {
        Refuse(name, error.what());
    }
}

Picture DecodeSource(ByteSource& source, const std::string& name, Size visible, const OutsideReaders& readers)
{
    return Named(source, name, [&] { return Decode(source, visible, readers); });
}

Picture DecodePicture(const std::uint8_t* data, std::size_t size, const std::string& name, Size visible,
                      const OutsideReaders& readers)
{
    MemorySource source(data, size);
    return DecodeSource(source, name, visible, readers);
}

Picture LoadPicture(const std::string& path, const std::string& name, Size visible, const OutsideReaders& readers)
{
    return DecodeSource(*OpenPicture(path, name, kDecodeBudget), name, visible, readers);
}

namespace {

std::vector<AnimationFrame> ReadAnimation(ByteSource& source, Size visible)
{
    const PictureFormat format = SniffReadable(source);
    if (format != PictureFormat::Gif)
        throw PictureFault(std::string("frames are read from an animated GIF, and this is ") + DisplayName(format));
    std::vector<AnimationFrame> frames = ReadGifFrames(source, visible, kDecodeBudget, kMaxFrames);
    if (frames.size() < 2)
        throw PictureFault("the GIF has one frame, not an animation");
    return frames;
}

}  // namespace

std::vector<AnimationFrame> DecodeAnimation(ByteSource& source, const std::string& name, Size visible)
{
    return Named(source, name, [&] { return ReadAnimation(source, visible); });
}
